#!/usr/bin/python3
"""Builds data/template/report_template.xlsm, the workbook the spreadsheet
report is written into.

The workbook is macro-enabled and has two sheets:
  "Report"   the readable, printable report: the form values and the report
             tables, all taken from EMS_DATA by formulas;
  "EMS_DATA" where the program writes the form values (A1..B10) and the eight
             report tables (from row 12).
Its VBA project holds the workbook's and sheets' document modules and one
small standard module.

The package is written part by part (no spreadsheet library can write a VBA
project), with fixed dates and fixed obfuscation bytes, so that running the
script again gives the same file byte for byte.

Usage: /usr/bin/python3 scripts/make_report_template.py [output path]
"""
import os
import random
import struct
import sys
import zipfile

REPORT_SHEET = "Report"
DATA_SHEET = "EMS_DATA"
MIRRORED_ROWS = 400      # report-table rows the Report sheet shows
MIRRORED_COLUMNS = 12    # A..L
FIRST_DATA_ROW = 12      # where the program starts the table blocks
FIRST_MIRROR_ROW = 9     # where the Report sheet shows them

# ---------------------------------------------------------------------------
# VBA project (the layout of vbaProject.bin: a compound file holding the
# project's streams, with the module sources in the VBA compression format)

PROJECT_ID = "{6F3A2C1E-8B4D-4E27-9A51-3C0D7E9B2F64}"
DOCUMENT_BASE_WORKBOOK = "0{00020819-0000-0000-C000-000000000046}"
DOCUMENT_BASE_SHEET = "0{00020820-0000-0000-C000-000000000046}"
CODE_PAGE = 1252


def document_module(name, base):
    return ("Attribute VB_Name = \"%s\"\r\n"
            "Attribute VB_Base = \"%s\"\r\n"
            "Attribute VB_GlobalNameSpace = False\r\n"
            "Attribute VB_Creatable = False\r\n"
            "Attribute VB_PredeclaredId = True\r\n"
            "Attribute VB_Exposed = True\r\n"
            "Attribute VB_TemplateDerived = False\r\n"
            "Attribute VB_Customizable = True\r\n") % (name, base)


STANDARD_MODULE_NAME = "ReportMacros"
STANDARD_MODULE = (
    "Attribute VB_Name = \"ReportMacros\"\r\n"
    "Option Explicit\r\n"
    "\r\n"
    "' Brings the printable report sheet to the front.\r\n"
    "Public Sub ShowReport()\r\n"
    "    ThisWorkbook.Worksheets(\"Report\").Activate\r\n"
    "End Sub\r\n")

# (module name, source, is a document module); the document modules carry
# the code names that workbook.xml and the sheets name.
MODULES = [
    ("ThisWorkbook", document_module("ThisWorkbook", DOCUMENT_BASE_WORKBOOK), True),
    ("Sheet1", document_module("Sheet1", DOCUMENT_BASE_SHEET), True),
    ("Sheet2", document_module("Sheet2", DOCUMENT_BASE_SHEET), True),
    (STANDARD_MODULE_NAME, STANDARD_MODULE, False),
]


def vba_compress(data):
    """The VBA compressed container. Full 4096-byte chunks are stored raw;
    the last chunk is a compressed chunk of literal tokens only, which every
    decompressor reads and which is small enough for our short sources."""
    out = bytearray(b"\x01")
    for start in range(0, len(data), 4096):
        chunk = data[start:start + 4096]
        if len(chunk) == 4096:
            out += struct.pack("<H", 0x3000 | (4096 + 2 - 3)) + chunk
            continue
        body = bytearray()
        for i in range(0, len(chunk), 8):
            body.append(0)  # flag byte: eight literals
            body += chunk[i:i + 8]
        size = len(body) + 2
        if size > 4098:
            raise ValueError("module too large for literal-only chunks")
        out += struct.pack("<H", 0x8000 | 0x3000 | (size - 3)) + body
    return bytes(out)


def vba_decompress(container):
    """Reads a compressed container back; used to check vba_compress."""
    assert container[0] == 1
    out = bytearray()
    pos = 1
    while pos < len(container):
        header = struct.unpack_from("<H", container, pos)[0]
        size = (header & 0x0FFF) + 3
        compressed = header & 0x8000
        end = pos + size
        pos += 2
        chunk_start = len(out)
        if not compressed:
            out += container[pos:pos + 4096]
            pos += 4096
            continue
        while pos < end:
            flags = container[pos]
            pos += 1
            for bit in range(8):
                if pos >= end:
                    break
                if not flags & (1 << bit):
                    out.append(container[pos])
                    pos += 1
                    continue
                token = struct.unpack_from("<H", container, pos)[0]
                pos += 2
                done = len(out) - chunk_start
                bits = max((done - 1).bit_length(), 4)
                length_mask = 0xFFFF >> bits
                offset = (token >> (16 - bits)) + 1
                length = (token & length_mask) + 3
                for _ in range(length):
                    out.append(out[-offset])
    return bytes(out)


def project_key(project_id):
    return sum(project_id.encode("ascii")) & 0xFF


def vba_encrypt(data, rng):
    """The VBA project's data obfuscation (for its protection, password and
    visibility entries), as a hexadecimal text."""
    seed = rng.randrange(256)
    version_enc = seed ^ 2
    key = project_key(PROJECT_ID)
    key_enc = seed ^ key
    out = bytearray([seed, version_enc, key_enc])
    unencrypted1, encrypted1, encrypted2 = key, key_enc, version_enc
    plain = [rng.randrange(256) for _ in range((seed & 6) // 2)]
    plain += list(struct.pack("<I", len(data))) + list(data)
    for byte in plain:
        enc = byte ^ ((encrypted2 + unencrypted1) & 0xFF)
        out.append(enc)
        encrypted2, encrypted1, unencrypted1 = encrypted1, enc, byte
    return out.hex().upper()


def vba_decrypt(text):
    raw = bytes.fromhex(text)
    seed, version_enc, key_enc = raw[0], raw[1], raw[2]
    assert seed ^ version_enc == 2
    key = seed ^ key_enc
    unencrypted1, encrypted1, encrypted2 = key, key_enc, version_enc
    plain = []
    for enc in raw[3:]:
        byte = enc ^ ((encrypted2 + unencrypted1) & 0xFF)
        plain.append(byte)
        encrypted2, encrypted1, unencrypted1 = encrypted1, enc, byte
    ignored = (seed & 6) // 2
    length = struct.unpack("<I", bytes(plain[ignored:ignored + 4]))[0]
    return key, bytes(plain[ignored + 4:ignored + 4 + length])


def record(record_id, payload):
    return struct.pack("<HI", record_id, len(payload)) + payload


def utf16(text):
    return text.encode("utf-16-le")


def mbcs(text):
    return text.encode("cp1252")


def dir_stream():
    d = bytearray()
    d += record(0x0001, struct.pack("<I", 1))            # SYSKIND: 32-bit Windows
    d += record(0x0002, struct.pack("<I", 0x0409))       # LCID
    d += record(0x0014, struct.pack("<I", 0x0409))       # LCIDINVOKE
    d += record(0x0003, struct.pack("<H", CODE_PAGE))    # CODEPAGE
    d += record(0x0004, mbcs("VBAProject"))              # NAME
    d += record(0x0005, b"") + record(0x0040, b"")       # DOCSTRING, unicode
    d += record(0x0006, b"") + record(0x003D, b"")       # HELPFILEPATH 1, 2
    d += record(0x0007, struct.pack("<I", 0))            # HELPCONTEXT
    d += record(0x0008, struct.pack("<I", 0))            # LIBFLAGS
    d += struct.pack("<HIIH", 0x0009, 4, 1, 0)           # VERSION 1.0
    d += record(0x000C, b"") + record(0x003C, b"")       # CONSTANTS, unicode
    # No references: the modules use only the host's and VBA's own objects.
    d += record(0x000F, struct.pack("<H", len(MODULES)))  # MODULES
    d += record(0x0013, struct.pack("<H", 0xFFFF))       # PROJECTCOOKIE
    for name, _source, is_document in MODULES:
        d += record(0x0019, mbcs(name))                  # MODULENAME
        d += record(0x0047, utf16(name))                 # MODULENAMEUNICODE
        d += record(0x001A, mbcs(name)) + record(0x0032, utf16(name))  # STREAMNAME
        d += record(0x001C, b"") + record(0x0048, b"")   # DOCSTRING
        d += record(0x0031, struct.pack("<I", 0))        # OFFSET: source at 0
        d += record(0x001E, struct.pack("<I", 0))        # HELPCONTEXT
        d += record(0x002C, struct.pack("<H", 0xFFFF))   # COOKIE
        d += struct.pack("<HI", 0x0022 if is_document else 0x0021, 0)  # TYPE
        d += struct.pack("<HI", 0x002B, 0)               # module terminator
    d += struct.pack("<HI", 0x0010, 0)                   # dir terminator
    return bytes(d)


def project_stream(rng):
    lines = ['ID="%s"' % PROJECT_ID]
    for name, _source, is_document in MODULES:
        lines.append("Document=%s/&H00000000" % name if is_document else "Module=%s" % name)
    lines += ['Name="VBAProject"',
              'HelpContextID="0"',
              'VersionCompatible32="393222000"',
              'CMG="%s"' % vba_encrypt(b"\x00\x00\x00\x00", rng),   # not protected
              'DPB="%s"' % vba_encrypt(b"\x00", rng),               # no password
              'GC="%s"' % vba_encrypt(b"\xFF", rng),                # visible
              "",
              "[Host Extender Info]",
              "&H00000001={3832D640-CF90-11CF-8E43-00A0C911005A};VBE;&H00000000",
              "",
              "[Workspace]"]
    lines += ["%s=0, 0, 0, 0, C" % name for name, _s, _d in MODULES]
    return mbcs("\r\n".join(lines) + "\r\n")


def project_wm_stream():
    out = bytearray()
    for name, _source, _doc in MODULES:
        out += mbcs(name) + b"\x00" + utf16(name) + b"\x00\x00"
    return bytes(out + b"\x00\x00")


# _VBA_PROJECT: the reserved signature and version 0xFFFF, which tells the
# host that no compiled cache follows and the sources are to be compiled.
VBA_PROJECT_STREAM = b"\xCC\x61\xFF\xFF\x00\x00\x00"

# --- compound file (version 3, 512-byte sectors, 64-byte mini sectors) ---

FREESECT, ENDOFCHAIN, FATSECT, NOSTREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF


class Entry:
    def __init__(self, name, kind, data=b"", children=()):
        self.name, self.kind, self.data = name, kind, data
        self.children = list(children)
        self.left = self.right = self.child = NOSTREAM
        self.red = False
        self.start, self.size = ENDOFCHAIN, 0


def cfb_order(name):
    # Siblings are ordered by name length first, then by the upper-case name.
    return (len(name), name.upper())


def build_tree(entries, index_of, depth=0, depths=None):
    """A balanced binary tree of sibling entries; returns the root's index."""
    if not entries:
        return NOSTREAM
    middle = len(entries) // 2
    node = entries[middle]
    depths.append((node, depth))
    node.left = build_tree(entries[:middle], index_of, depth + 1, depths)
    node.right = build_tree(entries[middle + 1:], index_of, depth + 1, depths)
    return index_of[id(node)]


def compound_file(root_children):
    root = Entry("Root Entry", 5, children=root_children)
    order = []

    def walk(entry):
        order.append(entry)
        for child in entry.children:
            walk(child)
    walk(root)
    index_of = {id(e): i for i, e in enumerate(order)}
    for entry in order:
        if entry.children:
            siblings = sorted(entry.children, key=lambda e: cfb_order(e.name))
            depths = []
            entry.child = build_tree(siblings, index_of, 0, depths)
            # Colour the deepest level red when the tree is not perfect, so
            # that every path holds the same number of black entries.
            deepest = max(d for _e, d in depths)
            perfect = len(siblings) == 2 ** (deepest + 1) - 1
            for node, d in depths:
                node.red = (not perfect) and d == deepest

    # Every stream is below the 4096-byte cutoff, so all live in the mini stream.
    mini_stream = bytearray()
    mini_fat = []
    for entry in order:
        if entry.kind != 2:
            continue
        assert len(entry.data) < 4096
        entry.size = len(entry.data)
        if not entry.data:
            continue
        first = len(mini_stream) // 64
        count = (len(entry.data) + 63) // 64
        entry.start = first
        mini_fat += [first + k + 1 for k in range(count - 1)] + [ENDOFCHAIN]
        mini_stream += entry.data + b"\x00" * (count * 64 - len(entry.data))
    root.size = len(mini_stream)

    dir_sectors = (len(order) + 3) // 4
    mini_fat_sectors = (len(mini_fat) * 4 + 511) // 512
    mini_stream_sectors = (len(mini_stream) + 511) // 512
    fat = [FATSECT]
    first_dir = len(fat)
    fat += [first_dir + k + 1 for k in range(dir_sectors - 1)] + [ENDOFCHAIN]
    first_mini_fat = len(fat)
    fat += [first_mini_fat + k + 1 for k in range(mini_fat_sectors - 1)] + [ENDOFCHAIN]
    first_mini_stream = len(fat)
    fat += [first_mini_stream + k + 1 for k in range(mini_stream_sectors - 1)] + [ENDOFCHAIN]
    assert len(fat) <= 128, "one FAT sector is enough for the project"
    root.start = first_mini_stream if mini_stream else ENDOFCHAIN

    header = bytearray(512)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 24, 0x003E, 0x0003, 0xFFFE, 9, 6)
    struct.pack_into("<IIIIIIIII", header, 40, 0, 1, first_dir, 0, 4096,
                     first_mini_fat, mini_fat_sectors, ENDOFCHAIN, 0)
    difat = [0] + [FREESECT] * 108
    struct.pack_into("<109I", header, 76, *difat)

    fat_sector = struct.pack("<128I", *(fat + [FREESECT] * (128 - len(fat))))
    directory = bytearray()
    for entry in order:
        e = bytearray(128)
        name = utf16(entry.name)
        e[0:len(name)] = name
        struct.pack_into("<HBB", e, 64, len(name) + 2, entry.kind, 0 if entry.red else 1)
        struct.pack_into("<III", e, 68, entry.left, entry.right, entry.child)
        start = entry.start if entry.kind in (2, 5) else 0
        size = entry.size if entry.kind in (2, 5) else 0
        if entry.kind == 2 and not entry.data:
            start = ENDOFCHAIN
        struct.pack_into("<IQ", e, 116, start, size)
        directory += e
    while len(directory) < dir_sectors * 512:
        unused = bytearray(128)
        struct.pack_into("<III", unused, 68, NOSTREAM, NOSTREAM, NOSTREAM)
        directory += unused
    mini_fat_bytes = struct.pack("<%dI" % len(mini_fat), *mini_fat)
    mini_fat_bytes += struct.pack("<I", FREESECT) * ((mini_fat_sectors * 512 - len(mini_fat_bytes)) // 4)
    mini_stream += b"\x00" * (mini_stream_sectors * 512 - len(mini_stream))
    return bytes(header + fat_sector + directory + mini_fat_bytes + mini_stream)


def vba_project_bin():
    rng = random.Random(20261214)  # fixed, so that the template is reproducible
    modules = [Entry(name, 2, vba_compress(mbcs(source))) for name, source, _d in MODULES]
    vba = Entry("VBA", 1, children=[Entry("_VBA_PROJECT", 2, VBA_PROJECT_STREAM),
                                    Entry("dir", 2, vba_compress(dir_stream()))] + modules)
    return compound_file([Entry("PROJECT", 2, project_stream(rng)),
                          Entry("PROJECTwm", 2, project_wm_stream()), vba])


def check_vba_project(data):
    """Reads the project back with the standard library alone."""
    for _name, source, _d in MODULES:
        assert vba_decompress(vba_compress(mbcs(source))) == mbcs(source)
    assert vba_decompress(vba_compress(dir_stream())) == dir_stream()
    assert vba_decompress(vba_compress(bytes(range(256)) * 20)) == bytes(range(256)) * 20
    rng = random.Random(1)
    for payload in (b"\x00", b"\xFF", b"\x00\x00\x00\x00"):
        key, plain = vba_decrypt(vba_encrypt(payload, rng))
        assert plain == payload and key == project_key(PROJECT_ID)
    # A published example of the obfuscation: four zero bytes.
    assert vba_decrypt("41435A5A5E5A5E5A5E5A5E")[1] == b"\x00\x00\x00\x00"
    assert data[:8] == bytes.fromhex("D0CF11E0A1B11AE1") and len(data) % 512 == 0


# ---------------------------------------------------------------------------
# Workbook parts

NS_MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
XML_DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'

CONTENT_TYPES = XML_DECL + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.ms-excel.sheet.macroEnabled.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/worksheets/sheet2.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '<Override PartName="/xl/styles.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
    '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>'
    '<Override PartName="/docProps/app.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>'
    '</Types>')

ROOT_RELS = XML_DECL + (
    '<Relationships xmlns="%s">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="xl/workbook.xml"/>'
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" '
    'Target="docProps/core.xml"/>'
    '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" '
    'Target="docProps/app.xml"/>'
    '</Relationships>') % NS_PKG_REL

WORKBOOK_RELS = XML_DECL + (
    '<Relationships xmlns="%s">'
    '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
    '<Relationship Id="rId2" Type="%s/worksheet" Target="worksheets/sheet2.xml"/>'
    '<Relationship Id="rId3" Type="%s/styles" Target="styles.xml"/>'
    '<Relationship Id="rId4" Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" '
    'Target="vbaProject.bin"/>'
    '</Relationships>') % (NS_PKG_REL, NS_REL, NS_REL, NS_REL)

LAST_MIRROR_ROW = FIRST_MIRROR_ROW + MIRRORED_ROWS - 1

WORKBOOK = XML_DECL + (
    '<workbook xmlns="%s" xmlns:r="%s">'
    '<workbookPr codeName="ThisWorkbook"/>'
    '<bookViews><workbookView xWindow="0" yWindow="0" windowWidth="28800" windowHeight="15000" activeTab="0"/></bookViews>'
    '<sheets><sheet name="%s" sheetId="1" r:id="rId1"/><sheet name="%s" sheetId="2" r:id="rId2"/></sheets>'
    '<definedNames>'
    '<definedName name="_xlnm.Print_Area" localSheetId="0">OFFSET(%s!$A$1,0,0,%s!$N$1,%d)</definedName>'
    '<definedName name="_xlnm.Print_Titles" localSheetId="0">%s!$1:$7</definedName>'
    '</definedNames>'
    '<calcPr calcId="191029" fullCalcOnLoad="1"/>'
    '</workbook>') % (NS_MAIN, NS_REL, REPORT_SHEET, DATA_SHEET, REPORT_SHEET, REPORT_SHEET,
                  MIRRORED_COLUMNS, REPORT_SHEET)

# Styles: 0 normal, 1 title, 2 label, 3 value with a rule below, 4 table cell;
# rules: 0 a block's title row, 1 a row with data.
STYLES = XML_DECL + (
    '<styleSheet xmlns="%s">'
    '<fonts count="3">'
    '<font><sz val="10"/><name val="Arial"/><family val="2"/></font>'
    '<font><b/><sz val="10"/><name val="Arial"/><family val="2"/></font>'
    '<font><b/><sz val="16"/><name val="Arial"/><family val="2"/></font>'
    '</fonts>'
    '<fills count="3">'
    '<fill><patternFill patternType="none"/></fill>'
    '<fill><patternFill patternType="gray125"/></fill>'
    '<fill><patternFill patternType="solid"><fgColor rgb="FFE7ECF3"/><bgColor indexed="64"/></patternFill></fill>'
    '</fills>'
    '<borders count="2">'
    '<border><left/><right/><top/><bottom/><diagonal/></border>'
    '<border><left/><right/><top/><bottom style="thin"><color rgb="FF7F7F7F"/></bottom><diagonal/></border>'
    '</borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="5">'
    '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
    '<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/>'
    '<xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1"/>'
    '<xf numFmtId="0" fontId="0" fillId="0" borderId="1" xfId="0" applyBorder="1" applyAlignment="1">'
    '<alignment horizontal="left"/></xf>'
    '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1">'
    '<alignment horizontal="left" vertical="top" wrapText="1"/></xf>'
    '</cellXfs>'
    '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
    '<dxfs count="2"><dxf><font><b/></font><fill><patternFill patternType="solid">'
    '<bgColor rgb="FFE7ECF3"/></patternFill></fill></dxf>'
    '<dxf><border><left style="hair"><color rgb="FFBFBFBF"/></left><right style="hair"><color rgb="FFBFBFBF"/></right>'
    '<top style="hair"><color rgb="FFBFBFBF"/></top><bottom style="hair"><color rgb="FFBFBFBF"/></bottom></border></dxf>'
    '</dxfs>'
    '<tableStyles count="0" defaultTableStyle="TableStyleMedium9" defaultPivotStyle="PivotStyleLight16"/>'
    '</styleSheet>') % NS_MAIN

CORE = XML_DECL + (
    '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
    'xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
    '<dc:title>Driving report</dc:title><dc:creator>Quorvan Analysis</dc:creator>'
    '<dcterms:created xsi:type="dcterms:W3CDTF">2026-01-01T00:00:00Z</dcterms:created>'
    '<dcterms:modified xsi:type="dcterms:W3CDTF">2026-01-01T00:00:00Z</dcterms:modified>'
    '</cp:coreProperties>')

APP = XML_DECL + (
    '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" '
    'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
    '<Application>Quorvan Analysis</Application><DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop>'
    '<HeadingPairs><vt:vector size="2" baseType="variant"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>'
    '<vt:variant><vt:i4>2</vt:i4></vt:variant></vt:vector></HeadingPairs>'
    '<TitlesOfParts><vt:vector size="2" baseType="lpstr"><vt:lpstr>%s</vt:lpstr><vt:lpstr>%s</vt:lpstr>'
    '</vt:vector></TitlesOfParts>'
    '<AppVersion>16.0300</AppVersion></Properties>') % (REPORT_SHEET, DATA_SHEET)


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def text_cell(ref, text, style):
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, xml_escape(text))


def formula_cell(ref, formula, style):
    # No cached value: the workbook is recalculated when it is opened.
    return '<c r="%s" s="%d"><f>%s</f></c>' % (ref, style, xml_escape(formula))


def data(ref):
    """The value of an EMS_DATA cell, or nothing while it is empty."""
    return 'IF(%s!%s="","",%s!%s)' % (DATA_SHEET, ref, DATA_SHEET, ref)


def joined(*refs):
    return "TRIM(" + '&" "&'.join("%s!%s" % (DATA_SHEET, r) for r in refs) + ")"


def printed_rows():
    """The rows to print: the header and the mirrored rows up to the last
    row that EMS_DATA fills, so that the empty rest prints no pages."""
    area = "%s!$A$%d:$A$%d" % (DATA_SHEET, FIRST_DATA_ROW, FIRST_DATA_ROW + MIRRORED_ROWS - 1)
    last = "SUMPRODUCT(MAX((%s<>\"\")*ROW(%s)))" % (area, area)
    return "MAX(%d,%s-%d)" % (FIRST_MIRROR_ROW - 1, last, FIRST_DATA_ROW - FIRST_MIRROR_ROW)


def report_sheet():
    label, value = 2, 3
    header = [
        (1, [text_cell("A1", "Driving Report", 1), text_cell("H1", "Report No.", label),
             formula_cell("I1", data("A2"), value), formula_cell("N1", printed_rows(), 0)]),
        (3, [text_cell("A3", "Company", label), formula_cell("B3", data("A3"), value),
             text_cell("E3", "Branch", label), formula_cell("F3", data("B3"), value)]),
        (4, [text_cell("A4", "Start", label), formula_cell("B4", joined("A4", "B4"), value),
             text_cell("E4", "End", label), formula_cell("F4", joined("A5", "B5"), value)]),
        (5, [text_cell("A5", "Start meter", label), formula_cell("B5", data("A6"), value),
             text_cell("E5", "Car", label), formula_cell("F5", joined("A7", "B7"), value)]),
        (6, [text_cell("A6", "Driver", label), formula_cell("B6", joined("A8", "B8"), value),
             text_cell("E6", "Passenger", label), formula_cell("F6", joined("A9", "B9"), value)]),
        (7, [text_cell("A7", "Over-speed at", label), formula_cell("B7", data("A10"), value),
             text_cell("E7", "Speed interval (s)", label), formula_cell("F7", data("B10"), value)]),
    ]
    rows = ['<row r="%d">%s</row>' % (r, "".join(cells)) for r, cells in header]
    for k in range(MIRRORED_ROWS):
        row = FIRST_MIRROR_ROW + k
        source_row = FIRST_DATA_ROW + k
        cells = "".join(formula_cell("%s%d" % (column_name(c), row),
                                     data("%s%d" % (column_name(c), source_row)), 4)
                        for c in range(MIRRORED_COLUMNS))
        rows.append('<row r="%d">%s</row>' % (row, cells))
    last_column = column_name(MIRRORED_COLUMNS - 1)
    table_area = "A%d:%s%d" % (FIRST_MIRROR_ROW, last_column, LAST_MIRROR_ROW)
    # A block's title row has a text in column A and nothing else; rows with
    # data get cell rules, empty rows stay blank on paper.
    title_row = 'AND($A%d<>"",SUMPRODUCT(LEN($B%d:$%s%d))=0)' % (
        FIRST_MIRROR_ROW, FIRST_MIRROR_ROW, last_column, FIRST_MIRROR_ROW)
    data_row = 'SUMPRODUCT(LEN($B%d:$%s%d))>0' % (FIRST_MIRROR_ROW, last_column, FIRST_MIRROR_ROW)
    # Column N holds the number of rows to print; it is no part of the report.
    cols = ('<cols><col min="1" max="%d" width="16.7109375" customWidth="1"/>'
            '<col min="14" max="14" width="9.140625" hidden="1" customWidth="1"/></cols>') % MIRRORED_COLUMNS
    return XML_DECL + (
        '<worksheet xmlns="%s" xmlns:r="%s">'
        '<sheetPr codeName="Sheet1"><pageSetUpPr fitToPage="1"/></sheetPr>'
        '<dimension ref="A1:N%d"/>'
        '<sheetViews><sheetView tabSelected="1" workbookViewId="0"><selection activeCell="A1" sqref="A1"/></sheetView></sheetViews>'
        '<sheetFormatPr defaultRowHeight="12.75"/>'
        '%s<sheetData>%s</sheetData>'
        '<conditionalFormatting sqref="%s"><cfRule type="expression" dxfId="0" priority="1">'
        '<formula>%s</formula></cfRule><cfRule type="expression" dxfId="1" priority="2">'
        '<formula>%s</formula></cfRule></conditionalFormatting>'
        '<printOptions gridLines="0"/>'
        '<pageMargins left="0.5" right="0.5" top="0.6" bottom="0.6" header="0.3" footer="0.3"/>'
        '<pageSetup paperSize="9" orientation="landscape" fitToWidth="1" fitToHeight="0"/>'
        '<headerFooter><oddFooter>&amp;CPage &amp;P of &amp;N</oddFooter></headerFooter>'
        '</worksheet>') % (NS_MAIN, NS_REL, LAST_MIRROR_ROW, cols, "".join(rows),
                           table_area, xml_escape(title_row), xml_escape(data_row))


def data_sheet():
    return XML_DECL + (
        '<worksheet xmlns="%s" xmlns:r="%s">'
        '<sheetPr codeName="Sheet2"/>'
        '<dimension ref="A1"/>'
        '<sheetViews><sheetView workbookViewId="0"/></sheetViews>'
        '<sheetFormatPr defaultRowHeight="12.75"/>'
        '<cols><col min="1" max="%d" width="14.7109375" customWidth="1"/></cols>'
        '<sheetData/>'
        '<pageMargins left="0.5" right="0.5" top="0.6" bottom="0.6" header="0.3" footer="0.3"/>'
        '</worksheet>') % (NS_MAIN, NS_REL, MIRRORED_COLUMNS)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "template",
                                                                "report_template.xlsm")
    vba = vba_project_bin()
    check_vba_project(vba)
    parts = [
        ("[Content_Types].xml", CONTENT_TYPES.encode()),
        ("_rels/.rels", ROOT_RELS.encode()),
        ("docProps/core.xml", CORE.encode()),
        ("docProps/app.xml", APP.encode()),
        ("xl/workbook.xml", WORKBOOK.encode()),
        ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS.encode()),
        ("xl/styles.xml", STYLES.encode()),
        ("xl/worksheets/sheet1.xml", report_sheet().encode()),
        ("xl/worksheets/sheet2.xml", data_sheet().encode()),
        ("xl/vbaProject.bin", vba),
    ]
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    partial = target + ".partial"
    with zipfile.ZipFile(partial, "w") as package:
        for name, content in parts:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0
            info.external_attr = 0
            package.writestr(info, content, compresslevel=9)
    os.replace(partial, target)
    print("wrote %s" % target)


if __name__ == "__main__":
    main()
