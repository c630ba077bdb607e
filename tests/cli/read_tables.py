"""Reads a set of data tables back as a user's script or spreadsheet would,
and prints them in one plain form, so that every way of reading them can be
compared with the others and with the report tables:

  read_tables.py ENGINE PATH

ENGINE is how the tables are read:
  csv       PATH is a directory of CSV files, read with Python's csv module
  json      PATH is a directory of JSON files, read with the json module
  openpyxl  PATH is a workbook, read with openpyxl (typed cells, the header
            row frozen)
  resaved   the same for a workbook another program saved (which need not
            keep the frozen row)
  pandas    PATH is a workbook, read with pandas.read_excel
  pandas-csv  PATH is a directory of CSV files, read with pandas.read_csv
A single table file (trips.csv, trips.json, trips.xlsx) is read the same way.

For each table it prints "table NAME", "columns" with the names, one line
per row (cells tab-separated: date-times YYYY-MM-DDTHH:MM:SS, numbers with
two decimals, whole numbers plain, no value empty), "totals" with
NAME=VALUE pairs, and "context" with the vehicle and the range. It checks on
the way what each form promises (the kinds of the cells, a text column held
as text, every row as wide as the header) and fails naming what broke it.
"""
import csv
import datetime
import glob
import json
import os
import sys

CONTEXT = ["vehicle", "range_from", "range_to"]
TABLE_ORDER = ["drive", "parking", "acceleration", "braking", "overspeed", "fuel", "speed", "summary", "trips"]


def fail(message):
    sys.stderr.write("read_tables: %s\n" % message)
    sys.exit(1)


def plain(value, kind, where):
    """A cell in the one plain form, after checking its type against its kind."""
    if value is None or value == "" or (isinstance(value, float) and value != value):
        return ""
    if kind == "datetime":
        if isinstance(value, str):
            try:
                value = datetime.datetime.strptime(value, "%Y-%m-%dT%H:%M:%S")
            except ValueError:
                fail("%s: %r is not a date-time" % (where, value))
        if hasattr(value, "to_pydatetime"):
            value = value.to_pydatetime()
        if not isinstance(value, datetime.datetime):
            fail("%s: %r is not a date-time" % (where, value))
        return value.strftime("%Y-%m-%dT%H:%M:%S")
    if kind == "number":
        if isinstance(value, str):
            value = float(value)
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            fail("%s: %r is not a number" % (where, value))
        return "%.2f" % value
    if kind == "integer":
        if isinstance(value, str):
            value = int(value)
        if isinstance(value, float) and value == int(value):
            value = int(value)
        if isinstance(value, bool) or not isinstance(value, int):
            fail("%s: %r is not a whole number" % (where, value))
        return str(value)
    if not isinstance(value, str):
        fail("%s: %r is not a text" % (where, value))
    return value


class Table:
    def __init__(self, name):
        self.name, self.columns, self.kinds, self.rows, self.totals, self.context = name, [], [], [], {}, []


def kinds_from_columns_csv(path):
    kinds = {}
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            kinds[(row["table"], row["column"])] = row["kind"]
    return kinds


def read_csv_dir(path):
    files = sorted(glob.glob(os.path.join(path, "*.csv"))) if os.path.isdir(path) else [path]
    columns_file = os.path.join(os.path.dirname(files[0]), "columns.csv")
    kinds = kinds_from_columns_csv(columns_file) if os.path.exists(columns_file) else {}
    tables, totals = [], {}
    for file in files:
        name = os.path.splitext(os.path.basename(file))[0]
        with open(file, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))
        if name == "columns":
            continue
        if name == "totals":
            for row in rows[1:]:
                totals.setdefault(row[0], {})[row[1]] = row[2]
            continue
        t = Table(name)
        header = rows[0]
        if header[-3:] != CONTEXT:
            fail("%s: the last columns are %r" % (file, header[-3:]))
        if len({len(r) for r in rows}) != 1:
            fail("%s: rows of different widths" % file)
        t.columns = header[:-3]
        # A file of its own (trips.csv) has no columns.csv beside it: the
        # kinds are then read off its cells.
        t.kinds = [kinds.get((name, c), guess_kind(rows[1:], i)) for i, c in enumerate(t.columns)]
        for r, row in enumerate(rows[1:]):
            t.rows.append([plain(v, k, "%s row %d" % (name, r + 1)) for v, k in zip(row[:-3], t.kinds)])
            t.context = row[-3:]
        tables.append(t)
    for t in tables:
        t.totals = {k: plain(v, t.kinds[t.columns.index(k)], t.name + " totals") for k, v in
                    totals.get(t.name, {}).items()}
    return tables


def guess_kind(rows, i):
    values = [r[i] for r in rows if r[i] != ""]
    if values and all(len(v) == 19 and v[10] == "T" for v in values):
        return "datetime"
    if values and all(v.lstrip("-").isdigit() for v in values):
        return "integer"
    try:
        if values:
            [float(v) for v in values]
            return "number"
    except ValueError:
        pass
    return "text"


def read_json_dir(path):
    files = sorted(glob.glob(os.path.join(path, "*.json"))) if os.path.isdir(path) else [path]
    tables = []
    for file in files:
        with open(file, encoding="utf-8") as f:
            data = json.load(f)
        t = Table(data["table"])
        t.columns = [c["name"] for c in data["columns"]]
        t.kinds = [c["kind"] for c in data["columns"]]
        for c in data["columns"]:
            if not isinstance(c["label"], str) or not (c["unit"] is None or isinstance(c["unit"], str)):
                fail("%s: column %r" % (file, c))
        for r, row in enumerate(data["rows"]):
            if list(row) != t.columns:
                fail("%s row %d: keys %r" % (file, r + 1, list(row)))
            for c, k in zip(t.columns, t.kinds):
                if k in ("number", "integer") and isinstance(row[c], str):
                    fail("%s row %d: %s is a text" % (file, r + 1, c))
            t.rows.append([plain(row[c], k, "%s row %d" % (file, r + 1)) for c, k in zip(t.columns, t.kinds)])
        t.totals = {k: plain(v, t.kinds[t.columns.index(k)], file + " totals") for k, v in data["totals"].items()}
        if not isinstance(data["vehicle"], str):
            fail("%s: the vehicle is not a text" % file)
        if t.rows:
            t.context = [data["vehicle"], data["range"]["from"], data["range"]["to"]]
        tables.append(t)
    return tables


def workbook_kinds(sheets):
    kinds = {}
    for row in sheets.get("columns", []):
        kinds[(row[0], row[1])] = row[2]
    return kinds


def read_openpyxl(path, frozen=True):
    import openpyxl
    book = openpyxl.load_workbook(path)
    sheets = {name: [[c.value for c in row] for row in book[name].iter_rows()] for name in book.sheetnames}
    for name in book.sheetnames:
        if frozen and book[name].freeze_panes != "A2":
            fail("%s: the header row of %s is not frozen" % (path, name))
    return tables_from_sheets(sheets, path, typed=True)


def read_pandas_excel(path):
    import pandas
    frames = pandas.read_excel(path, sheet_name=None, dtype={"vehicle": str})
    sheets = {}
    for name, frame in frames.items():
        sheets[name] = [list(frame.columns)] + [[None if pandas.isna(v) else v for v in row]
                                               for row in frame.itertuples(index=False)]
    for name in TABLE_ORDER:
        if name not in frames:
            continue
        for column, dtype in frames[name].dtypes.items():
            if column in ("start", "end", "time", "range_from", "range_to") and len(frames[name]) and \
                    not str(dtype).startswith("datetime64"):
                fail("%s: pandas reads %s.%s as %s" % (path, name, column, dtype))
    return tables_from_sheets(sheets, path, typed=True)


def read_pandas_csv(path):
    import pandas
    files = sorted(glob.glob(os.path.join(path, "*.csv")))
    kinds = kinds_from_columns_csv(os.path.join(path, "columns.csv"))
    tables, totals = [], pandas.read_csv(os.path.join(path, "totals.csv"), dtype={"vehicle": str})
    for file in files:
        name = os.path.splitext(os.path.basename(file))[0]
        if name in ("columns", "totals"):
            continue
        dates = [c for (t, c), k in kinds.items() if t == name and k == "datetime"]
        frame = pandas.read_csv(file, dtype={"vehicle": str}, parse_dates=dates)
        t = Table(name)
        t.columns = list(frame.columns)[:-3]
        t.kinds = [kinds[(name, c)] for c in t.columns]
        for r, row in enumerate(frame.itertuples(index=False)):
            t.rows.append([plain(None if pandas.isna(v) else v, k, "%s row %d" % (name, r + 1))
                           for v, k in zip(row, t.kinds)])
            t.context = [row[-3], plain(row[-2], "datetime", name), plain(row[-1], "datetime", name)]
        for _, total in totals[totals.table == name].iterrows():
            t.totals[total.column] = plain(total.value, t.kinds[t.columns.index(total.column)], name + " totals")
        tables.append(t)
    return tables


def tables_from_sheets(sheets, path, typed):
    kinds = workbook_kinds(sheets)
    tables = []
    for name, rows in sheets.items():
        if name in ("columns", "totals", "settings"):
            continue
        header = rows[0]
        if list(header[-3:]) != CONTEXT:
            fail("%s: sheet %s ends with %r" % (path, name, header[-3:]))
        t = Table(name)
        t.columns = list(header[:-3])
        t.kinds = [kinds.get((name, c), "text") for c in t.columns]
        for r, row in enumerate(rows[1:]):
            t.rows.append([plain(v, k, "%s row %d" % (name, r + 1)) for v, k in zip(row[:-3], t.kinds)])
            if typed and not isinstance(row[-3], str):
                fail("%s: the vehicle of %s row %d is %r, not a text" % (path, name, r + 1, row[-3]))
            t.context = [row[-3], plain(row[-2], "datetime", name), plain(row[-1], "datetime", name)]
        tables.append(t)
    for row in sheets.get("totals", [])[1:]:
        for t in tables:
            if t.name == row[0]:
                t.totals[row[1]] = plain(row[2], t.kinds[t.columns.index(row[1])], path + " totals")
    return tables


def main():
    engine, path = sys.argv[1], sys.argv[2]
    read = {"csv": read_csv_dir, "json": read_json_dir, "openpyxl": read_openpyxl, "pandas": read_pandas_excel,
            "pandas-csv": read_pandas_csv, "resaved": lambda p: read_openpyxl(p, frozen=False)}[engine]
    tables = sorted(read(path), key=lambda t: TABLE_ORDER.index(t.name) if t.name in TABLE_ORDER else 99)
    out = []
    for t in tables:
        out.append("table\t" + t.name)
        out.append("columns\t" + "\t".join(t.columns))
        out.append("kinds\t" + "\t".join(t.kinds))
        out.extend("\t".join(r) for r in t.rows)
        out.append("totals\t" + "\t".join("%s=%s" % (k, v) for k, v in sorted(t.totals.items())))
        out.append("context\t" + "\t".join(t.context))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
