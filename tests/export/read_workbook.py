#!/usr/bin/python3
"""An independent reader of a written report workbook, for the tests.

  read_workbook.py cells FILE SHEET      one line per non-empty cell:
                                         ref TAB kind TAB value (kind s: text,
                                         n: number, f: formula)
  read_workbook.py compare TEMPLATE FILE [PART...]
                                         every entry of TEMPLATE other than
                                         the named parts must be in FILE with
                                         the same compressed bytes, CRC and
                                         method; prints "same" or the first
                                         difference
  read_workbook.py validate FILE         every XML part parses, every part has
                                         a content type, every internal
                                         relationship points at a part;
                                         prints "valid" or the problem
  read_workbook.py strip FILE OUT        writes a copy of FILE whose formula
                                         cells carry no cached results, so
                                         that a spreadsheet program must
                                         compute every one
  read_workbook.py computed FILE SHEET CSV
                                         the cached results of SHEET's formula
                                         cells against the sheet as a
                                         spreadsheet program computed it (its
                                         CSV); prints "same" and the number of
                                         formula cells, or the differences

Texts in the output escape backslash, tab, newline and carriage return.
"""
import posixpath
import struct
import sys
import xml.etree.ElementTree as ET
import zipfile


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def cells(path, sheet):
    import openpyxl
    book = openpyxl.load_workbook(path, keep_vba=True)
    if sheet not in book.sheetnames:
        print("no sheet " + sheet)
        return 1
    for row in book[sheet].iter_rows():
        for cell in row:
            value = cell.value
            if value is None:
                continue
            if isinstance(value, str) and value.startswith("="):
                kind = "f"
            elif isinstance(value, (int, float)):
                kind = "n"
                value = repr(value)
            else:
                kind = "s"
            print("%s\t%s\t%s" % (cell.coordinate, kind, escape(str(value))))
    return 0


def raw_entry(path, info):
    with open(path, "rb") as f:
        f.seek(info.header_offset)
        header = f.read(30)
        name_length, extra_length = struct.unpack("<HH", header[26:30])
        f.seek(info.header_offset + 30 + name_length + extra_length)
        return f.read(info.compress_size)


def compare(template, written, changed):
    before = zipfile.ZipFile(template)
    after = zipfile.ZipFile(written)
    names_after = {i.filename: i for i in after.infolist()}
    for info in before.infolist():
        if info.filename in changed:
            continue
        other = names_after.get(info.filename)
        if other is None:
            print("missing " + info.filename)
            return 1
        if (info.CRC, info.compress_type, info.compress_size, info.file_size) != \
                (other.CRC, other.compress_type, other.compress_size, other.file_size):
            print("changed " + info.filename)
            return 1
        if raw_entry(template, info) != raw_entry(written, other):
            print("recompressed " + info.filename)
            return 1
        if before.read(info.filename) != after.read(other.filename):
            print("content " + info.filename)
            return 1
    extra = set(names_after) - {i.filename for i in before.infolist()}
    if extra:
        print("added " + " ".join(sorted(extra)))
        return 1
    print("same")
    return 0


def validate(path):
    package = zipfile.ZipFile(path)
    if package.testzip() is not None:
        print("bad CRC")
        return 1
    names = package.namelist()
    ns_types = "{http://schemas.openxmlformats.org/package/2006/content-types}"
    types = ET.fromstring(package.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower() for d in types.iter(ns_types + "Default")}
    overrides = {o.get("PartName").lower() for o in types.iter(ns_types + "Override")}
    for name in names:
        if name.endswith("/") or name == "[Content_Types].xml":
            continue
        extension = name.rsplit(".", 1)[-1].lower()
        if ("/" + name).lower() not in overrides and extension not in defaults:
            print("no content type for " + name)
            return 1
        if extension in ("xml", "rels"):
            try:
                ET.fromstring(package.read(name))
            except ET.ParseError as error:
                print("bad XML in %s: %s" % (name, error))
                return 1
    for part in overrides:
        if part[1:] not in [n.lower() for n in names]:
            print("content type for a missing part " + part)
            return 1
    ns_rel = "{http://schemas.openxmlformats.org/package/2006/relationships}"
    for name in names:
        if not name.endswith(".rels"):
            continue
        folder = posixpath.dirname(posixpath.dirname(name))
        for rel in ET.fromstring(package.read(name)).iter(ns_rel + "Relationship"):
            if rel.get("TargetMode") == "External":
                continue
            target = rel.get("Target")
            resolved = target[1:] if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
            if resolved not in names:
                print("%s points at missing %s" % (name, resolved))
                return 1
    print("valid")
    return 0


def strip(path, out):
    import re
    source = zipfile.ZipFile(path)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            data = source.read(info.filename)
            if info.filename.startswith("xl/worksheets/") and info.filename.endswith(".xml"):
                text = data.decode("utf-8")
                # A formula cell's result: its <v> after the formula, and its type.
                text = re.sub(r'(<c [^>]*?) t="(?:str|b|e|n)"([^>]*>\s*<f)', r"\1\2", text)
                text = re.sub(r"(</f>|<f [^>]*/>)<v[^>]*>[^<]*</v>", r"\1", text)
                data = text.encode("utf-8")
            target.writestr(info, data)
    return 0


def shown_value(value):
    if value is None:
        return ""
    if isinstance(value, bool):
        return "TRUE" if value else "FALSE"
    if isinstance(value, float) and value == int(value):
        return str(int(value))
    return str(value)


def computed(path, sheet, csv_path):
    import csv
    import openpyxl
    formulas = openpyxl.load_workbook(path, keep_vba=True)[sheet]
    values = openpyxl.load_workbook(path, keep_vba=True, data_only=True)[sheet]
    with open(csv_path, newline="", encoding="utf-8") as f:
        lines = list(csv.reader(f))
    differences, count = [], 0
    for row in formulas.iter_rows():
        for cell in row:
            if not (isinstance(cell.value, str) and cell.value.startswith("=")):
                continue
            count += 1
            mine = shown_value(values[cell.coordinate].value)
            r, c = cell.row - 1, cell.column - 1
            theirs = lines[r][c] if r < len(lines) and c < len(lines[r]) else ""
            if mine != theirs:
                try:
                    if abs(float(mine) - float(theirs)) < 1e-9:
                        continue
                except ValueError:
                    pass
                differences.append("%s: cached %r, computed %r" % (cell.coordinate, mine, theirs))
    if differences:
        print("\n".join(differences[:20]))
        return 1
    print("same %d" % count)
    return 0


def main():
    command = sys.argv[1]
    if command == "strip":
        return strip(sys.argv[2], sys.argv[3])
    if command == "computed":
        return computed(sys.argv[2], sys.argv[3], sys.argv[4])
    if command == "cells":
        return cells(sys.argv[2], sys.argv[3])
    if command == "compare":
        return compare(sys.argv[2], sys.argv[3], set(sys.argv[4:]))
    if command == "validate":
        return validate(sys.argv[2])
    return 2


if __name__ == "__main__":
    sys.exit(main())
