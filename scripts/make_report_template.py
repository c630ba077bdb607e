#!/usr/bin/python3
"""Builds the workbook templates the spreadsheet report is written into: one
with English labels (data/template/report_template.xlsm) and one with
Japanese labels (data/template/report_template_Japanese.xlsm).

Each template is macro-enabled and has two sheets:
  "Report"   the printable report, all formulas: a form block like a paper
             form, then the eight sections (title, column headers, rows,
             total) down two panels, A4 landscape;
  "EMS_DATA" (hidden) where the program writes the form values (A1..B10), the
             eight report tables (from row 12) and, from J1, what the Report
             sheet needs to lay the sections out: each table's row count,
             the line its section starts on, its column headers and the
             total rows the table blocks leave out.
The layout of the Report sheet is described to the program by the defined
name QuorvanReportLayout (see export/printed_report.h); the program places
the sections, and sets the print area to end with the last line used.

The section titles and column headers come from EMS_DATA, so they follow the
program's skin; the labels of the form block come with the template.

The package is written part by part (no spreadsheet library writes a VBA
project), with fixed dates, so that running the script again gives the same
files byte for byte.

Usage: /usr/bin/python3 scripts/make_report_template.py [OUTPUT_DIRECTORY]
"""
import math
import os
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vba_project  # noqa: E402

REPORT_SHEET = vba_project.REPORT_SHEET
DATA_SHEET = "EMS_DATA"

# ---------------------------------------------------------------------------
# What the program writes into EMS_DATA

FIRST_DATA_ROW = 12       # the title row of the first table block
AREA_COLUMN = 9           # J: the helper area, rows 1 to 10
AREA_ROW_LINES = 9        # J9: the lines the report needs
LEFT_OUT_ROW = {0: 9, 7: 10}  # the drive and summary tables' last rows
TAB_COUNT = 8
# The form as the tables write dates and times (V1 start, V2 end, V3 the
# end's time alone) and the speed unit (V4), when the program gives them.
SHOWN_AREA_CELL = 12
SHOWN_START, SHOWN_END, SHOWN_END_TIME, SHOWN_SPEED_UNIT = range(4)
# Beside a table block's row, from column M on: the text the sheet shows for
# a cell where it differs from the cell's own (one date and duration form,
# "-" for an economy not known).
SHOWN_COLUMN = 12
SHOWN_CELLS = {(1, 4), (4, 4), (5, 0), (5, 3), (7, 8)}  # (tab, column) that may have one

# ---------------------------------------------------------------------------
# Languages: the labels of the form block and the sheet's own texts

# Each label in English and in Japanese.
LABELS = {
    "title": ("Driving Report", "運行日報"),
    "report": ("Report No.", "報告書番号"),
    "company": ("Company", "会社名"),
    "branch": ("Branch", "営業所"),
    "model": ("Car model", "車種"),
    "number": ("Car number", "車両番号"),
    "start": ("Start", "開始"),
    "end": ("End", "終了"),
    "meter": ("Start meter", "開始時メーター"),
    "driver": ("Driver", "運転者"),
    "passenger": ("Passenger", "同乗者"),
    "eco": ("Over-speed above", "速度超過の基準"),
    "interval": ("Speed interval", "速度の集計間隔"),
    "seconds": ("s", "秒"),
    "continued": (" (continued)", "（続き）"),
    "none": ("No entries", "該当なし"),
    "more": ("The report goes on beyond this page: every row is in the sheet EMS_DATA.",
             "以降のページは印刷されません。すべての行はシート EMS_DATA にあります。"),
}

# Fonts in points: "size" is the sheet's own (column widths count its
# digits), "lines" that of the sections' lines, "row" their height.
LANGUAGES = {
    "English": {"file": "report_template.xlsm", "font": "Arial", "size": 7.5, "lines": 7, "row": 11,
                "labels": {key: texts[0] for key, texts in LABELS.items()}},
    "Japanese": {"file": "report_template_Japanese.xlsm", "font": "Noto Sans CJK JP", "size": 7.5, "lines": 7,
                 "row": 11, "labels": {key: texts[1] for key, texts in LABELS.items()}},
}

# ---------------------------------------------------------------------------
# The Report sheet's geometry

# Column widths in characters of the body font. The left panel shows the
# tables with a place, the right panel the summary, the fuel table and the
# speed table in bands.
COLUMNS = [18.5, 28, 9.5, 9.5, 9.5,             # A-E: left panel
           1.5,                                 # F: between the panels
           18.5] + [10] * 9                     # G-P: right panel
LEFT_PANEL = (0, 5)    # first column, number of columns
RIGHT_PANEL = (6, 10)

FORM_SIZE = 8
TITLE_ROW_HEIGHT = 20
RULE_ROW_HEIGHT = 4
FORM_ROWS = 3
FORM_ROW_HEIGHT = 13
SPACER_ROW_HEIGHT = 5
FIRST_LINE_ROW = 3 + FORM_ROWS + 1   # row 7: line 0 of the sections

HEAD_LINES = 3        # title, two lines of column headers
CONTINUED_LINES = 3   # the same at the top of a page a section runs onto
GAP_LINES = 1
PAGES = 25            # pages the sheet has formulas for

# A4 landscape, margins in inches.
PAGE_HEIGHT = 595.3
MARGINS = {"left": 0.3, "right": 0.3, "top": 0.3, "bottom": 0.5, "header": 0.2, "footer": 0.2}


def page_lines(row_height):
    """Lines on the first page and on each later page; one spare line each,
    so that rounding in a spreadsheet program never pushes a line over."""
    body = PAGE_HEIGHT - (MARGINS["top"] + MARGINS["bottom"]) * 72
    titles = TITLE_ROW_HEIGHT + RULE_ROW_HEIGHT
    form = FORM_ROWS * FORM_ROW_HEIGHT + SPACER_ROW_HEIGHT
    later = int((body - titles) // row_height) - 1
    first = int((body - titles - form) // row_height) - 1
    return first, later


# ---------------------------------------------------------------------------
# The sections. For each tab: its panel, and per panel column what it shows.
#   ("field", column, decimals)      a table column; numbers with decimals
#   ("pair", date column, column)    a date and a time in one cell
#   ("band", band, column, decimals) a column of band N (speed table)
# decimals None: the text as it is.

TWO = 2
SECTIONS = {
    # Drive: a start row and an end row per drive; the total distance below.
    0: {"panel": "left", "record": 2, "total": "left-out",
        "cells": [("pair", 0, 1), ("field", 2, None), ("field", 3, TWO)]},
    # Parking: stopped and moved off, place, duration.
    1: {"panel": "left", "record": 1,
        "cells": [("pair", 0, 1), ("field", 3, None), ("field", 2, None), ("field", 4, None)]},
    2: {"panel": "left", "record": 1, "cells": [("pair", 0, 1), ("field", 2, None), ("field", 3, TWO)]},
    3: {"panel": "left", "record": 1, "cells": [("pair", 0, 1), ("field", 2, None), ("field", 3, TWO)]},
    # Over-speed: start and end rows; distance, duration, top speed.
    4: {"panel": "left", "record": 2,
        "cells": [("pair", 0, 1), ("field", 2, None), ("field", 3, TWO), ("field", 4, None), ("field", 5, TWO)]},
    # Summary: date and start, end, distance, average speed, the two counts,
    # over-speed distance, fuel economy; the totals below.
    7: {"panel": "right", "record": 1, "total": "left-out",
        "cells": [("pair", 0, 2), ("field", 3, None), ("field", 1, TWO), ("field", 4, TWO), ("field", 5, 0),
                  ("field", 6, 0), ("field", 7, TWO), ("field", 8, TWO)]},
    # Fuel: its last row is the weighted average.
    5: {"panel": "right", "record": 1, "total": "last",
        "cells": [("pair", 0, 1), ("field", 2, TWO), ("field", 3, TWO)]},
    # Speed: five bands of start time and average speed.
    6: {"panel": "right", "record": 1, "bands": 5,
        "cells": [("band", b, c, d) for b in range(5) for c, d in ((1, None), (3, TWO))]},
}
PANELS = {"left": [0, 1, 2, 3, 4], "right": [7, 5, 6]}
PANEL_COLUMNS = {"left": LEFT_PANEL, "right": RIGHT_PANEL}


def layout_description(first, later, capacity):
    entries = ["sheet %s" % REPORT_SHEET, "area %s1" % column_name(AREA_COLUMN), "first %d" % FIRST_LINE_ROW,
               "pages %d %d" % (first, later), "capacity %d" % capacity,
               "lines %d %d %d" % (HEAD_LINES, CONTINUED_LINES, GAP_LINES)]
    for name in ("left", "right"):
        entries.append("panel " + " ".join(str(t) for t in PANELS[name]))
    for tab, section in sorted(SECTIONS.items()):
        if section.get("bands", 1) > 1:
            entries.append("bands %d %d" % (tab, section["bands"]))
        if section.get("total") == "left-out":
            entries.append("total %d" % tab)
        elif section.get("total") == "last":
            entries.append("total %d last" % tab)
    return "; ".join(entries)


# ---------------------------------------------------------------------------
# Helpers

def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(ord("A") + rest) + name
    return name


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def ems(ref):
    return "%s!%s" % (DATA_SHEET, ref)


def area_ref(row, column):
    """An absolute EMS_DATA cell of the helper area (0-based from J1)."""
    return ems("$%s$%d" % (column_name(AREA_COLUMN + column), 1 + row))


# ---------------------------------------------------------------------------
# Hidden helper columns of the Report sheet

HELPER_FIRST = 17   # R
LINE, PAGE, POS = 17, 18, 19          # R, S, T: per line
PANEL_HELPERS = ["k", "start", "ps", "cont", "j", "tab", "kind", "vr", "vc"]
PANEL_HELPER_FIRST = {"left": 20, "right": 20 + len(PANEL_HELPERS)}  # U.., AD..
TAB_TABLE = 40     # AO: one row per tab
TAB_FIELDS = ["count", "title_row", "rows", "bands", "body", "total", "total_row", "spare", "columns", "record",
              "title"]
HEADER_TABLE = {"left": 56, "right": 56 + 4 * 5}   # BE..: per panel column h, split, line 1, line 2
LAST_HELPER = HEADER_TABLE["right"] + 4 * RIGHT_PANEL[1] - 1


def helper(panel, name, row):
    return "$%s%d" % (column_name(PANEL_HELPER_FIRST[panel] + PANEL_HELPERS.index(name)), row)


def tab_field(name, tab_expr):
    col = column_name(TAB_TABLE + TAB_FIELDS.index(name))
    return "INDEX($%s$1:$%s$%d,%s+1)" % (col, col, TAB_COUNT, tab_expr)


def starts_range(panel):
    col = column_name(PANEL_HELPER_FIRST[panel] + PANEL_HELPERS.index("start"))
    return "$%s$1:$%s$%d" % (col, col, len(PANELS[panel]))


def tabs_range(panel):
    col = column_name(PANEL_HELPER_FIRST[panel] + PANEL_HELPERS.index("tab"))
    return "$%s$1:$%s$%d" % (col, col, len(PANELS[panel]))


# ---------------------------------------------------------------------------
# Styles

class Styles:
    """Collects fonts, fills, borders and cell formats; indexes are stable in
    the order first asked for."""

    def __init__(self, font, size):
        self.font_name, self.size = font, size
        self.fonts, self.fills, self.borders, self.xfs, self.dxfs = [], [], [], [], []
        self.fill("none")
        self.fill("gray125")
        self.border()
        self.cell()  # the default format

    def _index(self, items, value):
        if value not in items:
            items.append(value)
        return items.index(value)

    def font(self, size=None, bold=False, color=None):
        return self._index(self.fonts, (size or self.size, bold, color))

    def fill(self, pattern="solid", color=None):
        return self._index(self.fills, (pattern, color))

    def border(self, bottom=None, top=None, box=None):
        return self._index(self.borders, (bottom, top, box))

    def cell(self, size=None, bold=False, color=None, fill=None, horizontal=None, vertical="center", wrap=False,
             shrink=False, bottom=None, top=None, box=None):
        font = self.font(size, bold, color)
        fill_id = self.fill("solid", fill) if fill else 0
        border = self.border(bottom, top, box)
        return self._index(self.xfs, (font, fill_id, border, horizontal, vertical, wrap, shrink))

    def rule(self, bold=False, color=None, fill=None, bottom=None, top=None, italic=False):
        return self._index(self.dxfs, (bold, color, fill, bottom, top, italic))

    @staticmethod
    def _side(name, side):
        if not side:
            return "<%s/>" % name
        style, color = side
        return '<%s style="%s"><color rgb="FF%s"/></%s>' % (name, style, color, name)

    def xml(self):
        fonts = "".join('<font>%s<sz val="%s"/>%s<name val="%s"/><family val="2"/></font>' % (
            "<b/>" if bold else "", size, '<color rgb="FF%s"/>' % color if color else "", self.font_name)
            for size, bold, color in self.fonts)
        fills = "".join('<fill><patternFill patternType="%s">%s</patternFill></fill>' % (
            pattern, '<fgColor rgb="FF%s"/><bgColor indexed="64"/>' % color if color else "")
            for pattern, color in self.fills)
        borders = "".join("<border>%s%s%s%s<diagonal/></border>" % (
            self._side("left", box), self._side("right", box), self._side("top", top or box),
            self._side("bottom", bottom or box)) for bottom, top, box in self.borders)
        xfs = []
        for font, fill, border, horizontal, vertical, wrap, shrink in self.xfs:
            alignment = "".join(['horizontal="%s" ' % horizontal if horizontal else "",
                                 'vertical="%s" ' % vertical if vertical else "",
                                 'wrapText="1" ' if wrap else "", 'shrinkToFit="1" ' if shrink else ""])
            xfs.append('<xf numFmtId="0" fontId="%d" fillId="%d" borderId="%d" xfId="0"%s%s%s>%s</xf>' % (
                font, fill, border, ' applyFont="1"' if font else "", ' applyFill="1"' if fill else "",
                ' applyBorder="1"' if border else "",
                '<alignment %s/>' % alignment.strip() if alignment else ""))
        dxfs = []
        for bold, color, fill, bottom, top, italic in self.dxfs:
            font = ("<b/>" if bold else "") + ("<i/>" if italic else "") + (
                '<color rgb="FF%s"/>' % color if color else "")
            parts = "<font>%s</font>" % font if font else ""
            if fill:
                parts += '<fill><patternFill patternType="solid"><bgColor rgb="FF%s"/></patternFill></fill>' % fill
            if bottom or top:
                parts += "<border>%s%s</border>" % (self._side("top", top), self._side("bottom", bottom))
            dxfs.append("<dxf>%s</dxf>" % parts)
        return XML_DECL + (
            '<styleSheet xmlns="%s">'
            '<fonts count="%d">%s</fonts><fills count="%d">%s</fills><borders count="%d">%s</borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            '<cellXfs count="%d">%s</cellXfs>'
            '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
            '<dxfs count="%d">%s</dxfs>'
            '<tableStyles count="0" defaultTableStyle="TableStyleMedium9" defaultPivotStyle="PivotStyleLight16"/>'
            '</styleSheet>') % (NS_MAIN, len(self.fonts), fonts, len(self.fills), fills, len(self.borders), borders,
                                len(self.xfs), "".join(xfs), len(self.dxfs), "".join(dxfs))


INK = "1F3864"      # titles and labels
RULE = "8497B0"     # rules under titles and headers
HAIR = "C9D1DE"     # lines between rows
HEADER_FILL = "DCE3EE"
SHADE = "F2F4F8"
LABEL_FILL = "EEF1F6"


# ---------------------------------------------------------------------------
# Cells

def text_cell(ref, text, style):
    return '<c r="%s" s="%d" t="inlineStr"><is><t>%s</t></is></c>' % (ref, style, xml_escape(text))


def number_cell(ref, value, style=0):
    return '<c r="%s" s="%d"><v>%s</v></c>' % (ref, style, value)


def formula_cell(ref, formula, style):
    # No cached value: the workbook is recalculated when it is opened.
    return '<c r="%s" s="%d"><f>%s</f></c>' % (ref, style, xml_escape(formula))


class SharedFormulas:
    """Formulas written once per column and shared down the rows, so that a
    long sheet stays small; each later row refers to the first one."""

    def __init__(self):
        self.next_id = 0
        self.first = {}

    def cell(self, column, row, first_row, last_row, formula, style):
        ref = "%s%d" % (column_name(column), row)
        if row == first_row:
            si = self.next_id
            self.next_id += 1
            self.first[column] = si
            return '<c r="%s" s="%d"><f t="shared" ref="%s%d:%s%d" si="%d">%s</f></c>' % (
                ref, style, column_name(column), first_row, column_name(column), last_row, si, xml_escape(formula))
        return '<c r="%s" s="%d"><f t="shared" si="%d"/></c>' % (ref, style, self.first[column])


# ---------------------------------------------------------------------------
# Formulas of the section lines

def value(col, row_expr, col_offset_expr="0"):
    return "INDEX(%s!$A:$BZ,%s,%s+%d)" % (DATA_SHEET, row_expr, col_offset_expr, col + 1)


def shown_value(tab, col, row_expr, col_offset_expr="0"):
    """A table cell as the sheet shows it: its shown text where the program
    wrote one, else the cell."""
    if (tab, col) not in SHOWN_CELLS:
        return value(col, row_expr, col_offset_expr)
    own = value(col, row_expr, col_offset_expr)
    shown_text = value(SHOWN_COLUMN + col, row_expr, col_offset_expr)
    return 'IF(%s&""="",%s,%s)' % (shown_text, own, shown_text)


def shown(expr, decimals):
    """A value as printed: empty stays empty, a number gets its decimals."""
    if decimals is None:
        return '%s&""' % expr
    return 'IF(%s&""="","",IF(ISNUMBER(%s),FIXED(%s,%d,TRUE),%s&""))' % (expr, expr, expr, decimals, expr)


def cell_value(column, panel, row, tab):
    vr, vc = helper(panel, "vr", row), helper(panel, "vc", row)
    kind = column[0]
    if kind == "field":
        return shown(shown_value(tab, column[1], vr, vc), column[2])
    if kind == "pair":
        return 'TRIM(%s&" "&%s)' % (shown(shown_value(tab, column[1], vr, vc), None),
                                    shown(shown_value(tab, column[2], vr, vc), None))
    band, col, decimals = column[1], column[2], column[3]
    tab = helper(panel, "tab", row)
    rows = tab_field("rows", tab)
    bands = tab_field("bands", tab)
    j = helper(panel, "j", row)
    at = "%s+%d" % (vr, band)
    if col == 1:
        # A start time takes its date with it: in the first band always, in
        # the others when the day has changed since the first band.
        date, first_date = value(0, at), value(0, vr)
        text = 'TRIM(IF(%s,%s&" ","")&%s)' % ("TRUE" if band == 0 else '%s&""<>%s&""' % (date, first_date),
                                              shown(date, None), shown(value(1, at), None))
    else:
        text = shown(value(col, at), decimals)
    return 'IF(%s*%s+%d<%s,%s,"")' % (j, bands, band, rows, text)


def line_formula(panel, column_index, row, labels):
    kind = helper(panel, "kind", row)
    k = helper(panel, "k", row)
    tab = helper(panel, "tab", row)
    first = column_index == 0
    title = 'IF(%s=7,%s&%s,%s)' % (kind, tab_field("title", tab), quoted(labels["continued"]), tab_field("title", tab))
    table = HEADER_TABLE[panel] + 4 * column_index
    header = 'INDEX($%s$1:$%s$%d,%s+1,%s-1)&""' % (column_name(table + 2), column_name(table + 3), TAB_COUNT, tab, kind)
    choices = []
    for section_tab in PANELS[panel]:
        cells = SECTIONS[section_tab]["cells"]
        choices.append(cell_value(cells[column_index], panel, row, section_tab)
                       if column_index < len(cells) else '""')
    body = "CHOOSE(%s,%s)" % (k, ",".join(choices))
    return 'IF(%s=0,"",IF(OR(%s=1,%s=7),%s,IF(%s<4,%s,IF(%s=6,%s,%s))))' % (
        kind, kind, kind, title if first else '""', kind, header, kind,
        quoted(labels["none"]) if first else '""', body)


def panel_helper_formulas(panel, row, first, later):
    """The helper cells of one line of a panel: which section it shows, and
    what line of it."""
    h = lambda name: helper(panel, name, row)  # noqa: E731
    line, page, pos = ("$%s%d" % (column_name(c), row) for c in (LINE, PAGE, POS))
    page_end = "(%d+%s*%d)" % (first, h("ps"), later)
    return {
        "k": "IFERROR(MATCH(%s,%s,1),0)" % (line, starts_range(panel)),
        "start": None,  # rows 1.. hold the starts; lines use INDEX below
        "ps": "IF(%s=0,0,IF(%s<%d,0,1+INT((%s-%d)/%d)))" % (
            h("k"), "INDEX(%s,%s)" % (starts_range(panel), h("k")), first,
            "INDEX(%s,%s)" % (starts_range(panel), h("k")), first, later),
        # A page the section runs onto repeats its title and headers, when
        # rows of it are left for that page.
        "cont": "IF(AND(%s>0,%s>%s,%s<%d,%s-INDEX(%s,%s)-%d+(%s-%s-1)*%d<%s+%s),1,0)" % (
            h("k"), page, h("ps"), pos, CONTINUED_LINES, page_end, starts_range(panel), h("k"), HEAD_LINES,
            page, h("ps"), later - CONTINUED_LINES, tab_field("body", h("tab")), tab_field("total", h("tab"))),
        "j": "IF(%s=0,0,IF(%s=%s,%s-INDEX(%s,%s)-%d,%s-INDEX(%s,%s)-%d+(%s-%s-1)*%d+%s-%d))" % (
            h("k"), page, h("ps"), line, starts_range(panel), h("k"), HEAD_LINES,
            page_end, starts_range(panel), h("k"), HEAD_LINES, page, h("ps"), later - CONTINUED_LINES, pos,
            CONTINUED_LINES),
        "tab": "IF(%s=0,0,INDEX(%s,%s))" % (h("k"), tabs_range(panel), h("k")),
        "kind": ("IF(%s=0,0,IF(%s=1,IF(%s=0,7,%s+1),IF(AND(%s=%s,%s-INDEX(%s,%s)<%d),%s-INDEX(%s,%s)+1,"
                 "IF(%s<%s,IF(%s=0,6,4),IF(AND(%s=%s,%s=1),5,0)))))") % (
            h("k"), h("cont"), pos, pos, page, h("ps"), line, starts_range(panel), h("k"), HEAD_LINES,
            line, starts_range(panel), h("k"),
            h("j"), tab_field("body", h("tab")), tab_field("rows", h("tab")),
            h("j"), tab_field("body", h("tab")), tab_field("total", h("tab"))),
        "vr": "IF(%s=5,%s,%s+1+%s*%s)" % (h("kind"), tab_field("total_row", h("tab")), tab_field("title_row", h("tab")),
                                           h("j"), tab_field("bands", h("tab"))),
        "vc": "IF(AND(%s=5,%s=1),%d,0)" % (h("kind"), tab_field("spare", h("tab")), AREA_COLUMN + 2),
    }


# ---------------------------------------------------------------------------
# Column headers: each header text is shown on two lines. A header whose
# table has two header rows keeps them as its lines; a long one is split at
# the blank nearest its middle (or, without blanks, before a bracket or in
# the middle).

def first_line(h):
    return 'IFERROR(LEFT(%s,FIND(CHAR(10),%s)-1),%s)' % (h, h, h)


def second_line(h):
    return 'IFERROR(MID(%s,FIND(CHAR(10),%s)+1,999),"")' % (h, h)


def header_text(column, tab):
    """The header text of a panel cell, with a line feed where its lines part."""
    raw = lambda col: area_ref(tab, 2 + col)  # noqa: E731
    kind = column[0]
    if kind == "field":
        return raw(column[1])
    if kind == "band" and column[1] > 0:
        return raw(column[2])
    date, col = (column[1], column[2]) if kind == "pair" else (0, column[2])
    if kind == "band" and col != 1:
        return raw(col)
    # A date and a time: "Date / Time", and the time's second line under it.
    top = '%s&" / "&%s' % (first_line(raw(date)), first_line(raw(col)))
    return 'IF(%s="",%s,%s&CHAR(10)&%s)' % (second_line(raw(col)), top, top, second_line(raw(col)))


def split_position(h, width):
    """Where a header of one line is split, 0 when it fits on one."""
    middle = "(INT(LEN(%s)/2)+1)" % h
    head = "LEFT(%s,%s)" % (h, middle)
    before = 'FIND(CHAR(1),SUBSTITUTE(%s," ",CHAR(1),LEN(%s)-LEN(SUBSTITUTE(%s," ",""))))' % (head, head, head)
    after = 'FIND(" ",%s,%s)' % (h, middle)
    # Without blanks: before a bracket, or in the middle.
    nearest = 'IFERROR(IF(%s-%s<=IFERROR(%s,999)-%s,%s,%s),IFERROR(%s,IFERROR(FIND("(",%s),%s)))' % (
        middle, before, after, middle, before, after, after, h, middle)
    return 'IF(OR(ISNUMBER(FIND(CHAR(10),%s)),LENB(%s)<=%d),0,%s)' % (h, h, int(width - 1), nearest)


def header_block(panel, row):
    """One row (tab) of a panel's header table: per column the text, where
    it splits, and its two lines (the upper one empty for a short header)."""
    tab = row - 1
    cells = []
    first_col = PANEL_COLUMNS[panel][0]
    section = SECTIONS.get(tab)
    for index in range(PANEL_COLUMNS[panel][1]):
        table = HEADER_TABLE[panel] + 4 * index
        refs = [column_name(table + i) + str(row) for i in range(4)]
        if section is None or section["panel"] != panel or index >= len(section["cells"]):
            continue
        width = COLUMNS[first_col + index]
        h, split = refs[0], refs[1]
        cells.append(formula_cell(refs[0], header_text(section["cells"][index], tab), 0))
        cells.append(formula_cell(refs[1], split_position(h, width), 0))
        has_break = "ISNUMBER(FIND(CHAR(10),%s))" % h
        upper = 'IF(%s,%s,IF(%s=0,"",LEFT(%s,%s-1)))' % (has_break, first_line(h), split, h, split)
        lower = 'IF(%s,%s,IF(%s=0,%s,MID(%s,%s+IF(MID(%s,%s,1)=" ",1,0),999)))' % (
            has_break, second_line(h), split, h, h, split, h, split)
        cells.append(formula_cell(refs[2], upper, 0))
        cells.append(formula_cell(refs[3], lower, 0))
    return cells


# ---------------------------------------------------------------------------
# The tab table: one row per tab with what the lines of its section need

def tab_table_row(tab, panel_column_count):
    row = tab + 1
    section = SECTIONS[tab]
    col = lambda name: column_name(TAB_TABLE + TAB_FIELDS.index(name))  # noqa: E731
    ref = lambda name: "%s%d" % (col(name), row)  # noqa: E731
    total = section.get("total")
    formulas = {
        "count": "N(%s)" % area_ref(tab, 0),
        "title_row": "%d" % FIRST_DATA_ROW if tab == 0 else "%s%d+%s%d+2" % (
            col("title_row"), row - 1, col("count"), row - 1),
        "rows": "MAX(0,%s-%d)" % (ref("count"), 1 if total == "last" else 0),
        "body": "MAX(1,ROUNDUP(%s/%s,0))" % (ref("rows"), ref("bands")),
        "total_row": ("%s+%s" % (ref("title_row"), ref("count"))) if total == "last" else None,
        "title": "%s&\"\"" % ems("$%s$1" % column_name(tab)),
    }
    constants = {
        "bands": section.get("bands", 1),
        "total": 1 if total else 0,
        "spare": 1 if total == "left-out" else 0,
        "columns": len(section["cells"]) if section.get("bands", 1) == 1 else panel_column_count,
        "record": section["record"],
    }
    if total == "left-out":
        constants["total_row"] = LEFT_OUT_ROW[tab]
    cells = []
    for name in TAB_FIELDS:
        r = ref(name)
        if name in constants:
            cells.append(number_cell(r, constants[name]))
        elif formulas.get(name) is not None:
            cells.append(formula_cell(r, formulas[name], 0))
        else:
            cells.append(number_cell(r, 0))
    return cells


# ---------------------------------------------------------------------------
# The Report sheet

def report_sheet(language):
    setup = LANGUAGES[language]
    labels = setup["labels"]
    first, later = page_lines(setup["row"])
    capacity = first + (PAGES - 1) * later
    last_row = FIRST_LINE_ROW + capacity - 1
    styles = Styles(setup["font"], setup["size"])
    s = {
        "title": styles.cell(size=15, bold=True, color=INK, vertical="bottom"),
        "report_label": styles.cell(size=FORM_SIZE, color=INK, horizontal="right", vertical="bottom"),
        "report": styles.cell(size=13, bold=True, horizontal="center", box=("medium", INK),
                              shrink=True),
        "bar": styles.cell(size=FORM_SIZE, vertical="bottom", color=INK, shrink=True),
        "rule": styles.cell(bottom=("medium", INK)),
        "label": styles.cell(size=FORM_SIZE, color=INK, fill=LABEL_FILL, box=("thin", RULE), shrink=True),
        "value": styles.cell(size=FORM_SIZE, box=("thin", RULE), shrink=True),
        "left": styles.cell(size=setup["lines"], horizontal="left", shrink=True),
        "right": styles.cell(size=setup["lines"], horizontal="right", shrink=True),
    }
    # Conditional formats of the lines, by kind: they must not overlap, as a
    # spreadsheet program applies only the first one that holds.
    rules = {
        "title": styles.rule(bold=True, color=INK, bottom=("medium", RULE)),
        "header": styles.rule(bold=True, color=INK, fill=HEADER_FILL),
        "header_last": styles.rule(bold=True, color=INK, fill=HEADER_FILL, bottom=("thin", RULE)),
        "shaded": styles.rule(fill=SHADE, bottom=("hair", HAIR)),
        "row": styles.rule(bottom=("hair", HAIR)),
        "none": styles.rule(italic=True, color="7F7F7F", bottom=("hair", HAIR)),
        "total": styles.rule(bold=True, top=("thin", RULE), bottom=("thin", RULE)),
    }

    row_heights = {1: TITLE_ROW_HEIGHT, 2: RULE_ROW_HEIGHT, 3 + FORM_ROWS: SPACER_ROW_HEIGHT}
    for r in range(3, 3 + FORM_ROWS):
        row_heights[r] = FORM_ROW_HEIGHT
    rows = {}

    def put(row, cell):
        rows.setdefault(row, []).append(cell)

    # The title bar, printed at the top of every page.
    field = lambda ref: 'IF(%s="","",%s&"")' % (ems(ref), ems(ref))  # noqa: E731
    clock = lambda ref: ('IFERROR(RIGHT("0"&LEFT({r},FIND(":",{r})-1),2)&":"&RIGHT("0"&MID({r},FIND(":",{r})+1,2),2),'
                         '{r}&"")').format(r=ems(ref))  # noqa: E731
    shown_form = lambda index: area_ref(index, SHOWN_AREA_CELL)  # noqa: E731
    # The program's own form of a moment when it wrote one, else the form's.
    moment = lambda index, date, time: 'IF(%s<>"",%s&"",TRIM(%s&" "&%s))' % (  # noqa: E731
        shown_form(index), shown_form(index), field(date), clock(time))
    joined = lambda *refs: "TRIM(" + '&" "&'.join(field(r) for r in refs) + ")"  # noqa: E731
    # A car number left empty is written as its bare dashes: show nothing.
    car_number = 'IF(SUBSTITUTE(%s&"","-","")="","",%s&"")' % (ems("B7"), ems("B7"))
    put(1, text_cell("A1", labels["title"], s["title"]))
    put(1, '<c r="B1" s="%d"/>' % s["title"])
    put(1, formula_cell("C1", 'IF(%s="","",IF(%s<>"",%s&" – "&IF(%s=%s,%s,%s)&"",TRIM(%s&" "&%s&" – "&IF(%s=%s,"",'
                              '%s&" ")&%s)))' % (
        ems("A4"), shown_form(SHOWN_START), shown_form(SHOWN_START), ems("A5"), ems("A4"),
        shown_form(SHOWN_END_TIME), shown_form(SHOWN_END), field("A4"), clock("B4"), ems("A5"), ems("A4"),
        field("A5"), clock("B5")), s["bar"]))
    labelled = lambda key, formula: 'IF(%s="","",%s&"  "&%s)' % (formula, quoted(labels[key]), formula)  # noqa: E731
    put(1, formula_cell("G1", labelled("number", car_number), s["bar"]))
    put(1, formula_cell("I1", labelled("driver", joined("A8", "B8")), s["bar"]))
    put(1, text_cell("L1", labels["report"], s["report_label"]))
    put(1, formula_cell("M1", field("A2"), s["report"]))
    for c in ("D1", "E1", "H1", "J1", "K1", "N1", "O1", "P1"):
        put(1, '<c r="%s" s="%d"/>' % (c, s["report"] if c[0] in "NOP" else s["bar"]))
    merges = ["A1:B1", "C1:E1", "G1:H1", "I1:K1", "M1:P1"]
    for c in range(len(COLUMNS)):
        put(2, '<c r="%s2" s="%d"/>' % (column_name(c), s["rule"]))

    # The form block: four label and value pairs a row, boxed.
    form = [
        [("company", field("A3")), ("branch", field("B3")), ("model", field("A7")), ("number", car_number)],
        [("start", moment(SHOWN_START, "A4", "B4")), ("end", moment(SHOWN_END, "A5", "B5")), ("meter", field("A6")),
         ("eco", 'IF(%s="","",%s&IF(%s="",""," "&%s))' % (ems("A10"), field("A10"), shown_form(SHOWN_SPEED_UNIT),
                                                          shown_form(SHOWN_SPEED_UNIT)))],
        [("driver", joined("A8", "B8")), ("passenger", joined("A9", "B9")),
         ("interval", 'IF(%s="","",%s&" %s")' % (ems("B10"), ems("B10"), labels["seconds"])), None],
    ]
    # (first and last label column, first and last value column) of each pair
    slots = [(0, 0, 1, 1), (2, 2, 3, 4), (6, 6, 7, 9), (10, 11, 12, 15)]
    for offset, pairs in enumerate(form):
        r = 3 + offset
        for slot, pair in zip(slots, pairs):
            label_first, label_last, value_first, value_last = slot
            if pair is None:
                continue
            key, formula = pair
            put(r, text_cell("%s%d" % (column_name(label_first), r), labels[key], s["label"]))
            for c in range(label_first + 1, label_last + 1):
                put(r, '<c r="%s%d" s="%d"/>' % (column_name(c), r, s["label"]))
            put(r, formula_cell("%s%d" % (column_name(value_first), r), formula, s["value"]))
            for c in range(value_first + 1, value_last + 1):
                put(r, '<c r="%s%d" s="%d"/>' % (column_name(c), r, s["value"]))
            for first_col, last_col in ((label_first, label_last), (value_first, value_last)):
                if last_col > first_col:
                    merges.append("%s%d:%s%d" % (column_name(first_col), r, column_name(last_col), r))

    # Helper tables in rows 1 to 8 of the hidden columns.
    for tab in range(TAB_COUNT):
        panel = SECTIONS[tab]["panel"]
        for cell in tab_table_row(tab, PANEL_COLUMNS[panel][1]):
            put(tab + 1, cell)
    for panel in ("left", "right"):
        for index, tab in enumerate(PANELS[panel]):
            r = index + 1
            put(r, formula_cell("%s%d" % (column_name(PANEL_HELPER_FIRST[panel] + 1), r),
                                "IF(%s=\"\",\"\",%s)" % (area_ref(tab, 1), area_ref(tab, 1)), 0))
            put(r, number_cell("%s%d" % (column_name(PANEL_HELPER_FIRST[panel] + PANEL_HELPERS.index("tab")), r),
                               tab))
        for tab in range(TAB_COUNT):
            for cell in header_block(panel, tab + 1):
                put(tab + 1, cell)

    # The lines.
    shared = SharedFormulas()
    line_styles = {0: s["left"], 1: s["left"]}
    for r in range(FIRST_LINE_ROW, last_row + 1):
        row_heights[r] = setup["row"]
        for c in (LINE, PAGE, POS):
            line, page = "$%s%d" % (column_name(LINE), r), "$%s%d" % (column_name(PAGE), r)
            formula = {LINE: "ROW()-%d" % FIRST_LINE_ROW,
                       PAGE: "IF({q}<{f},0,1+INT(({q}-{f})/{l}))".format(q=line, f=first, l=later),
                       POS: "{q}-IF({p}=0,0,{f}+({p}-1)*{l})".format(q=line, p=page, f=first, l=later)}[c]
            put(r, shared.cell(c, r, FIRST_LINE_ROW, last_row, formula, 0))
        for panel in ("left", "right"):
            first_col, count = PANEL_COLUMNS[panel]
            formulas = panel_helper_formulas(panel, r, first, later)
            for i, name in enumerate(PANEL_HELPERS):
                if formulas[name] is None:
                    continue
                put(r, shared.cell(PANEL_HELPER_FIRST[panel] + i, r, FIRST_LINE_ROW, last_row, formulas[name], 0))
            for index in range(count):
                style = s["left"] if index == 0 or (panel == "left" and index == 1) else s["right"]
                formula = line_formula(panel, index, r, labels)
                if panel == "left" and index == 0:
                    # The last line says so when the report goes on past it.
                    formula = 'IF(AND($%s%d=%d,N(%s)>%d),%s,%s)' % (
                        column_name(LINE), r, capacity - 1, area_ref(AREA_ROW_LINES - 1, 0), capacity, quoted(labels["more"]), formula)
                put(r, shared.cell(first_col + index, r, FIRST_LINE_ROW, last_row, formula, style))

    conditional = []
    for panel in ("left", "right"):
        first_col, count = PANEL_COLUMNS[panel]
        top_left = "%s%d" % (column_name(first_col), FIRST_LINE_ROW)
        area = "%s:%s%d" % (top_left, column_name(first_col + count - 1), last_row)
        kind = helper(panel, "kind", FIRST_LINE_ROW)
        j = helper(panel, "j", FIRST_LINE_ROW)
        tab = helper(panel, "tab", FIRST_LINE_ROW)
        used = "COLUMN()-%d<%s" % (first_col + 1, tab_field("columns", tab))
        tests = [
            ("title", "OR(%s=1,%s=7)" % (kind, kind)),
            ("header", "AND(%s=2,%s)" % (kind, used)),
            ("header_last", "AND(%s=3,%s)" % (kind, used)),
            ("shaded", "AND(%s=4,%s,MOD(INT(%s/%s),2)=1)" % (kind, used, j, tab_field("record", tab))),
            ("row", "AND(%s=4,%s)" % (kind, used)),
            ("none", "AND(%s=6,%s)" % (kind, used)),
            ("total", "AND(%s=5,%s)" % (kind, used)),
        ]
        rules_xml = "".join('<cfRule type="expression" dxfId="%d" priority="%d" stopIfTrue="1"><formula>%s</formula>'
                            '</cfRule>' % (rules[name], len(conditional) * 10 + i + 1, xml_escape(test))
                            for i, (name, test) in enumerate(tests))
        conditional.append('<conditionalFormatting sqref="%s">%s</conditionalFormatting>' % (area, rules_xml))

    breaks = [FIRST_LINE_ROW + first - 1 + k * later for k in range(PAGES - 1)]
    cols = "".join('<col min="%d" max="%d" width="%s" customWidth="1"/>' % (i + 1, i + 1, w)
                   for i, w in enumerate(COLUMNS))
    cols += '<col min="%d" max="%d" width="8" hidden="1" customWidth="1"/>' % (HELPER_FIRST + 1, LAST_HELPER + 1)
    sheet_rows = []
    for r in sorted(set(rows) | set(row_heights)):
        height = row_heights.get(r)
        attributes = ' ht="%s" customHeight="1"' % height if height else ""
        sheet_rows.append('<row r="%d"%s>%s</row>' % (r, attributes, "".join(rows.get(r, []))))
    margins = " ".join('%s="%s"' % (k, v) for k, v in MARGINS.items())
    footer = "&amp;L&amp;F&amp;C&amp;P / &amp;N&amp;R%s" % xml_escape(labels["title"])
    sheet = XML_DECL + (
        '<worksheet xmlns="%s" xmlns:r="%s">'
        '<sheetPr codeName="Sheet1"><pageSetUpPr fitToPage="1"/></sheetPr>'
        '<dimension ref="A1:%s%d"/>'
        '<sheetViews><sheetView showGridLines="0" tabSelected="1" workbookViewId="0">'
        '<selection activeCell="A1" sqref="A1"/></sheetView></sheetViews>'
        '<sheetFormatPr defaultRowHeight="%s" customHeight="1"/>'
        '<cols>%s</cols><sheetData>%s</sheetData>'
        '<mergeCells count="%d">%s</mergeCells>'
        '%s'
        '<printOptions gridLines="0"/>'
        '<pageMargins %s/>'
        '<pageSetup paperSize="9" orientation="landscape" fitToWidth="1" fitToHeight="0"/>'
        '<headerFooter><oddFooter>%s</oddFooter></headerFooter>'
        '<rowBreaks count="%d" manualBreakCount="%d">%s</rowBreaks>'
        '</worksheet>') % (
        NS_MAIN, NS_REL, column_name(LAST_HELPER), last_row, setup["row"], cols, "".join(sheet_rows),
        len(merges), "".join('<mergeCell ref="%s"/>' % m for m in merges), "".join(conditional), margins, footer,
        len(breaks), len(breaks), "".join('<brk id="%d" max="16383" man="1"/>' % b for b in breaks))
    return sheet, styles.xml(), layout_description(first, later, capacity)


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
        '</worksheet>') % (NS_MAIN, NS_REL, 12)


# ---------------------------------------------------------------------------
# Package parts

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


def workbook(layout):
    last_column = column_name(RIGHT_PANEL[0] + RIGHT_PANEL[1] - 1)
    return XML_DECL + (
        '<workbook xmlns="%s" xmlns:r="%s">'
        '<workbookPr codeName="ThisWorkbook"/>'
        '<bookViews><workbookView xWindow="0" yWindow="0" windowWidth="28800" windowHeight="15000" activeTab="0"/>'
        '</bookViews>'
        '<sheets><sheet name="%s" sheetId="1" r:id="rId1"/>'
        '<sheet name="%s" sheetId="2" state="hidden" r:id="rId2"/></sheets>'
        '<definedNames>'
        '<definedName name="_xlnm.Print_Area" localSheetId="0">%s!$A$1:$%s$%d</definedName>'
        '<definedName name="_xlnm.Print_Titles" localSheetId="0">%s!$1:$2</definedName>'
        '<definedName name="QuorvanReportLayout">%s</definedName>'
        '</definedNames>'
        '<calcPr calcId="191029" fullCalcOnLoad="1"/>'
        '</workbook>') % (NS_MAIN, NS_REL, REPORT_SHEET, DATA_SHEET, REPORT_SHEET, last_column,
                          FIRST_LINE_ROW - 1, REPORT_SHEET, xml_escape(quoted(layout)))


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


def write_template(language, target, vba):
    sheet, styles, layout = report_sheet(language)
    parts = [
        ("[Content_Types].xml", CONTENT_TYPES.encode()),
        ("_rels/.rels", ROOT_RELS.encode()),
        ("docProps/core.xml", CORE.encode()),
        ("docProps/app.xml", APP.encode()),
        ("xl/workbook.xml", workbook(layout).encode()),
        ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS.encode()),
        ("xl/styles.xml", styles.encode()),
        ("xl/worksheets/sheet1.xml", sheet.encode()),
        ("xl/worksheets/sheet2.xml", data_sheet().encode()),
        ("xl/vbaProject.bin", vba),
    ]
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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    directory = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "template")
    os.makedirs(directory, exist_ok=True)
    vba = vba_project.vba_project_bin()
    vba_project.check_vba_project(vba)
    for language, setup in LANGUAGES.items():
        write_template(language, os.path.join(directory, setup["file"]), vba)


if __name__ == "__main__":
    main()
