"""Reads a table export back as a spreadsheet script would: a CSV file with
Python's csv module or a JSON file with its json module. Prints the vehicle
and range, the column kinds, then the header and every row, tab-separated,
numbers as the tables print them (two decimals, whole numbers for counts)."""
import csv
import json
import sys


def from_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    header = rows[0]
    assert header[-3:] == ["Vehicle", "Range from", "Range to"], header
    widths = {len(r) for r in rows}
    assert widths == {len(header)}, widths
    context = rows[1][-3:] if len(rows) > 1 else None
    return None, context, [r[:-3] for r in rows]


def from_json(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    columns = data["columns"]
    names = [c["name"] for c in columns]
    kinds = [c["kind"] for c in columns]
    out = [names]
    for row in data["rows"]:
        cells = []
        for name, kind in zip(names, kinds):
            value = row[name]
            if value is None:
                cells.append("")
            elif kind == "number":
                cells.append("%.2f" % value)
            elif kind == "integer":
                assert isinstance(value, int), (name, value)
                cells.append(str(value))
            else:
                cells.append(value)
        out.append(cells)
    context = [data["vehicle"], data["range"]["from"], data["range"]["to"]] if data["rows"] else None
    return kinds, context, out


if __name__ == "__main__":
    path = sys.argv[1]
    kinds, context, rows = (from_json if path.endswith(".json") else from_csv)(path)
    if context:
        sys.stdout.write("context\t" + "\t".join(context) + "\n")
    if kinds:
        sys.stdout.write("kinds\t" + "\t".join(kinds) + "\n")
    for r in rows:
        sys.stdout.write("\t".join(r) + "\n")
