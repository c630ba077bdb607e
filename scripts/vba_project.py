"""The VBA project of the report template (xl/vbaProject.bin): a compound
file holding the project's streams, with the module sources in the VBA
compression format. Written with fixed obfuscation bytes, so that the same
project comes out byte for byte every time.
"""
import random
import struct

REPORT_SHEET = "Report"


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
    "    ThisWorkbook.Worksheets(\"%s\").Activate\r\n"
    "End Sub\r\n") % REPORT_SHEET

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
