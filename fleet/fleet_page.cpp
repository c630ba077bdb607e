/*
 * Writes a fleet report into one string of HTML, from the doctype to the closing tag. FleetPage
 * turns the report into a table of texts with MakeFleetTable, then appends the sortable table, a
 * bar chart for each chosen measure and a weekly trend for each vehicle. Table rows and
 * report.vehicles are read side by side by index, so both must keep the same order. Cells carry
 * the table's own text in data-value for the sorting script and a formatted one for people.
 */
#include "fleet/fleet_page.h"

#include <algorithm>
#include <map>

#include "analysis/date_time_text.h"
#include "analysis/track_events.h"
#include "base/number_text.h"
#include "export/cell_text.h"
#include "export/utf8_text.h"
#include "fleet/fleet_table.h"

namespace quorvan {
namespace {

// The class names and ids here must match those written by the functions below. The arrows follow
// aria-sort, which the script sets on the sorted heading. In print, tfoot as a plain row group
// keeps the fleet's row from being repeated on each page, so it stands once after the vehicles.
const char kStyle[] = R"css(
:root { --ink: #1d2733; --muted: #5b6776; --line: #d5dbe3; --band: #f3f6f9; --bar: #2f6fb2; --event: #c8412b; }
* { box-sizing: border-box; }
body { font: 13px/1.4 "DejaVu Sans", "Noto Sans CJK JP", sans-serif; color: var(--ink); margin: 24px; }
h1 { font-size: 22px; margin: 0 0 4px; }
h2 { font-size: 16px; margin: 28px 0 8px; border-bottom: 2px solid var(--line); padding-bottom: 4px; }
.range { color: var(--muted); margin: 0; }
.formula { color: var(--muted); max-width: 70em; }
.wide { overflow-x: auto; }
table { border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { border: 1px solid var(--line); padding: 3px 6px; }
thead th { background: #e8edf3; vertical-align: bottom; font-weight: 600; }
thead th button { all: unset; cursor: pointer; display: block; }
thead th button:focus-visible { outline: 2px solid var(--bar); }
thead th[aria-sort="ascending"] button::after { content: " \25B2"; }
thead th[aria-sort="descending"] button::after { content: " \25BC"; }
.unit { display: block; font-weight: normal; color: var(--muted); }
td.num { text-align: right; white-space: nowrap; }
th.num { text-align: right; }
tbody tr:nth-child(even) { background: var(--band); }
tfoot th, tfoot td { font-weight: 600; border-top: 2px solid var(--ink); }
.charts { display: grid; grid-template-columns: repeat(auto-fill, minmax(420px, 1fr)); gap: 18px; }
.trends { display: grid; grid-template-columns: repeat(auto-fill, minmax(260px, 1fr)); gap: 14px; }
figure { margin: 0; break-inside: avoid; page-break-inside: avoid; }
figcaption { font-weight: 600; margin-bottom: 4px; overflow-wrap: anywhere; }
svg { display: block; width: 100%; height: auto; }
svg text { font: 11px "DejaVu Sans", "Noto Sans CJK JP", sans-serif; fill: var(--ink); }
svg .value { fill: var(--muted); }
.legend span { display: inline-block; margin-right: 14px; }
.legend i { display: inline-block; width: 12px; height: 12px; vertical-align: -2px; margin-right: 4px; }
@page { size: A4 landscape; margin: 10mm; }
@media print {
  body { margin: 0; font-size: 7.5pt; }
  h1 { font-size: 14pt; }
  h2 { font-size: 11pt; margin-top: 0; }
  .wide { overflow: visible; }
  table { width: 100%; font-size: 6.5pt; }
  th, td { padding: 1px 2px; }
  tbody th, tfoot th { overflow-wrap: anywhere; }
  figcaption { font-size: 9pt; }
  thead { display: table-header-group; }
  tfoot { display: table-row-group; }
  tr { break-inside: avoid; page-break-inside: avoid; }
  thead th[aria-sort] button::after { content: ""; }
  #measures, #trends { break-before: page; page-break-before: always; }
  .charts { grid-template-columns: 1fr 1fr; }
  .trends { grid-template-columns: repeat(4, 1fr); }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)css";

// Sorting: a click on a heading sorts the rows by that column, again the
// other way; unknown values stay last either way. The fleet's row is apart.
// The address may ask for an order (#sort=KEY, #sort=-KEY).
const char kScript[] = R"js(
(function () {
  var table = document.getElementById('fleet');
  var heads = table.tHead.rows[0].cells;
  var body = table.tBodies[0];
  function sortBy(index) {
    var head = heads[index];
    var numeric = head.getAttribute('data-kind') !== 'text';
    var ascending = head.getAttribute('aria-sort') !== 'ascending';
    for (var i = 0; i < heads.length; i++) heads[i].removeAttribute('aria-sort');
    head.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = a.cells[index].getAttribute('data-value'), y = b.cells[index].getAttribute('data-value');
      if (x === '' || y === '') return (x === '') - (y === '');
      var order = numeric ? parseFloat(x) - parseFloat(y) : x.localeCompare(y);
      return ascending ? order : -order;
    });
    rows.forEach(function (row) { body.appendChild(row); });
  }
  Array.prototype.forEach.call(heads, function (head, index) {
    head.querySelector('button').addEventListener('click', function () { sortBy(index); });
  });
  // A link may name the order: #sort=distance (ascending) or #sort=-distance.
  var asked = /^#sort=(-?)([a-z0-9_]+)$/.exec(location.hash);
  for (var i = 0; asked && i < heads.length; i++) {
    if (heads[i].getAttribute('data-key') !== asked[2]) continue;
    sortBy(i);
    if (asked[1] === '-') sortBy(i);
  }
})();
)js";

// Decides both the right alignment of a column and, through data-kind, whether the script compares
// numbers or text. Durations are Integer columns, so they sort by their seconds.
bool IsNumeric(const DataColumn& c) { return c.kind == ColumnKind::Number || c.kind == ColumnKind::Integer; }

// What a person reads in a cell: durations as H:MM:SS, the rest as the data
// files write it, an unknown value as a dash.
std::string CellText(const DataColumn& column, const std::string& value) {
  // This test must come first, because std::stoll throws on an empty text.
  if (value.empty()) return "\xE2\x80\x93";
  if (IsDuration(column)) return DurationText(std::stoll(value));
  return value;
}

// The first cell becomes the row's heading. Since data-value keeps the unformatted text, a
// duration of 3600 seconds still sorts as 3600 and a rank shown as "3 (tied)" sorts as 3.
void AppendRow(std::string& out, const DataTable& table, const std::vector<std::string>& texts,
               const std::string& rankText, const char* cellTag) {
  out += "<tr>";
  for (size_t c = 0; c < table.columns.size(); ++c) {
    const DataColumn& column = table.columns[c];
    const std::string& value = c < texts.size() ? texts[c] : std::string();
    // rankText replaces the text of the rank column alone. When it is empty CellText decides, and
    // an unranked vehicle gets the dash.
    const std::string shown = column.key == "rank" && !rankText.empty() ? rankText : CellText(column, value);
    const std::string tag = c == 0 ? "th" : cellTag;
    out += "<" + tag + (c == 0 ? " scope=\"row\"" : "") + (IsNumeric(column) ? " class=\"num\"" : "") +
           " data-value=\"" + HtmlText(value) + "\">" + HtmlText(shown) + "</" + tag + ">";
  }
  out += "</tr>\n";
}

// data-key is what #sort= in the address is matched against. It is written unescaped, so keys must
// stay plain snake_case as in MakeFleetTable. The script attaches its click handler to the button
// and would stop at a heading without one.
std::string Heading(const DataColumn& column) {
  std::string unit = IsDuration(column) ? "h:mm:ss" : column.unit;
  return "<th scope=\"col\" data-key=\"" + column.key + "\" data-kind=\"" + (IsNumeric(column) ? "number" : "text") +
         "\"" + (IsNumeric(column) ? " class=\"num\"" : "") + "><button type=\"button\">" + HtmlText(column.label) +
         (unit.empty() ? std::string() : "<span class=\"unit\">" + HtmlText(unit) + "</span>") + "</button></th>";
}

std::string Number(double value, int decimals) { return FixedText(value, decimals); }

// A horizontal bar per vehicle of one measure, on one scale from 0.
void AppendBarChart(std::string& out, const DataTable& table, const FleetReport& report, size_t column,
                    const std::string& caption) {
  // Sizes in viewBox units: names end at 144, bars run from 150 to at most 370, and the figure is
  // 430 wide.
  constexpr int kLabel = 150, kBar = 220, kValue = 60, kRow = 16;
  const DataColumn& c = table.columns[column];
  // The largest known value sets the scale. It stays 0 when no value is known or above zero, and
  // the tests of it below then skip the division.
  double most = 0;
  for (const auto& row : table.rows)
    if (!row[column].empty()) most = std::max(most, std::stod(row[column]));
  const int height = static_cast<int>(table.rows.size()) * kRow + 4;
  const int width = kLabel + kBar + kValue;
  out += "<figure class=\"chart\" data-key=\"" + c.key + "\"><figcaption>" + HtmlText(caption) + "</figcaption>";
  out += "<svg viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
         "\" role=\"img\" aria-label=\"" + HtmlText(caption) + "\">";
  // Row r and report.vehicles[r] are the same vehicle, because MakeFleetTable adds its rows in the
  // report's order.
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const std::string& value = table.rows[r][column];
    const std::string& name = report.vehicles[r].vehicle;
    const int y = static_cast<int>(r) * kRow + 2;
    out += "<g><title>" + HtmlText(name + ": " + CellText(c, value)) + "</title>";
    out += "<text x=\"" + std::to_string(kLabel - 6) + "\" y=\"" + std::to_string(y + 11) + "\" text-anchor=\"end\">" +
           HtmlText(name) + "</text>";
    // The bar is the value's share of the largest: 50 where the most is 200 gives 50 / 200 * 220 =
    // 55 units.
    if (!value.empty() && most > 0) {
      const double length = std::stod(value) / most * kBar;
      out += "<rect x=\"" + std::to_string(kLabel) + "\" y=\"" + std::to_string(y + 2) + "\" width=\"" +
             Number(std::max(length, 0.0), 1) + "\" height=\"" + std::to_string(kRow - 4) + "\" fill=\"#2f6fb2\"/>";
    }
    // The value is written 4 units past its bar: a bar of 55 puts it at 150 + 55 + 4 = 209.
    // Without a bar it starts at 154.
    out += "<text class=\"value\" x=\"" +
           Number(kLabel + (value.empty() || most <= 0 ? 0 : std::stod(value) / most * kBar) + 4, 1) + "\" y=\"" +
           std::to_string(y + 11) + "\">" + HtmlText(CellText(c, value)) + "</text></g>";
  }
  out += "</svg></figure>\n";
}

// Weekly distance as bars and events as a line, on scales the whole fleet
// shares, so that the vehicles' trends compare at a glance.
void AppendTrend(std::string& out, const VehicleFigures& v, const std::vector<std::string>& mondays, double mostKm,
                 int mostEvents, const std::string& distanceUnit) {
  // Inside these margins the plot is 260 - 30 - 22 = 208 units wide and 110 - 8 - 22 = 80 high.
  constexpr int kWidth = 260, kHeight = 110, kLeft = 30, kRight = 22, kTop = 8, kBottom = 22;
  const int plotWidth = kWidth - kLeft - kRight, plotHeight = kHeight - kTop - kBottom;
  // The pointers lead into v.weeks, so they hold only while v is unchanged. A week for which the
  // vehicle has no entry is drawn as zero below, which keeps the trends of all vehicles on the
  // same weeks.
  std::map<std::string, const WeekFigures*> byMonday;
  for (const WeekFigures& w : v.weeks) byMonday[w.monday] = &w;
  // Width of one week: four weeks give 208 / 4 = 52 units. Without weeks the division is avoided
  // and the loop draws nothing.
  const double step = mondays.empty() ? plotWidth : static_cast<double>(plotWidth) / mondays.size();
  out += "<figure class=\"trend\"><figcaption>" + HtmlText(v.vehicle) + "</figcaption><svg viewBox=\"0 0 " +
         std::to_string(kWidth) + " " + std::to_string(kHeight) + "\" role=\"img\" aria-label=\"" +
         HtmlText("Weekly trend of " + v.vehicle) + "\">";
  // The y axis of SVG grows downwards, so the baseline is at 8 + 80 = 88 and heights are
  // subtracted from it.
  const int base = kTop + plotHeight;
  out += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(base) + "\" x2=\"" +
         std::to_string(kLeft + plotWidth) + "\" y2=\"" + std::to_string(base) + "\" stroke=\"#8a96a3\"/>";
  std::string line;
  for (size_t i = 0; i < mondays.size(); ++i) {
    const auto found = byMonday.find(mondays[i]);
    const double km = found == byMonday.end() ? 0 : found->second->distance;
    const int events = found == byMonday.end() ? 0 : found->second->events;
    const double x = kLeft + step * static_cast<double>(i);
    // A week of 150 where the fleet's highest is 300 gives 150 / 300 * 80 = 40, so the bar's top
    // is at 88 - 40 = 48.
    const double barHeight = mostKm > 0 ? km / mostKm * plotHeight : 0;
    // The bar takes the middle 70 percent of its week: of 52 units, 7.8 stay free on either side
    // and 36.4 are bar.
    out += "<g><title>" +
           HtmlText("Week of " + mondays[i] + ": " + Number(km, 2) + " " + distanceUnit + ", " +
                    std::to_string(events) + " events") +
           "</title><rect x=\"" + Number(x + step * 0.15, 1) + "\" y=\"" + Number(base - barHeight, 1) + "\" width=\"" +
           Number(step * 0.7, 1) + "\" height=\"" + Number(barHeight, 1) + "\" fill=\"#2f6fb2\" opacity=\"0.85\"/></g>";
    // Events have their own scale, which reaches the full plot height at mostEvents: 3 of at most
    // 6 lie at 48. The point stands in line with the middle of the bar.
    const double ey = base - (mostEvents > 0 ? static_cast<double>(events) / mostEvents * plotHeight : 0);
    line += (line.empty() ? "" : " ") + Number(x + step / 2, 1) + "," + Number(ey, 1);
    out += "<circle cx=\"" + Number(x + step / 2, 1) + "\" cy=\"" + Number(ey, 1) + "\" r=\"2.2\" fill=\"#c8412b\"/>";
  }
  // Drawn after the loop so that the line lies over the bars. With a single week the line has no
  // length, and the circle alone marks the value.
  if (!line.empty()) out += "<polyline points=\"" + line + "\" fill=\"none\" stroke=\"#c8412b\" stroke-width=\"1.5\"/>";
  out += "<text x=\"" + std::to_string(kLeft - 3) + "\" y=\"" + std::to_string(kTop + 8) +
         "\" text-anchor=\"end\" class=\"value\">" + Number(mostKm, 0) + "</text>";
  out += "<text x=\"" + std::to_string(kLeft + plotWidth + 3) + "\" y=\"" + std::to_string(kTop + 8) +
         "\" class=\"value\">" + std::to_string(mostEvents) + "</text>";
  // front and back need at least one week. substr(5) drops the year and its hyphen from a date
  // written YYYY-MM-DD and leaves MM-DD.
  if (!mondays.empty()) {
    out += "<text x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kHeight - 6) + "\">" +
           HtmlText(mondays.front().substr(5)) + "</text>";
    out += "<text x=\"" + std::to_string(kLeft + plotWidth) + "\" y=\"" + std::to_string(kHeight - 6) +
           "\" text-anchor=\"end\">" + HtmlText(mondays.back().substr(5)) + "</text>";
  }
  out += "</svg></figure>\n";
}

// States in words what SafetyScore and RankVehicles compute, with this report's weights, so a
// change there must be made here too. The text must stay split before "100.": a hex escape takes
// in all hex digits that follow it, so \x93 would swallow the number.
std::string Formula(const FleetReport& report) {
  const ScoreWeights& w = report.weights;
  return "Safety score = 100 \xE2\x88\x92 " + FixedText(w.eventWeight, 2) +
         " \xC3\x97 (sudden accelerations and brakings per 100 km) \xE2\x88\x92 " + FixedText(w.overSpeedWeight, 2) +
         " \xC3\x97 (percent of the distance over speed), kept within 0\xE2\x80\x93"
         "100. A vehicle that drove less "
         "than " +
         FixedText(w.leastKm, 0) +
         " km in the period has no score. Equal scores share a rank; vehicles without a score come last.";
}

}  // namespace

// Quotes are replaced last, since the & of a reference such as &quot; would otherwise be escaped a
// second time.
std::string HtmlText(const std::string& text) {
  std::string xml;
  AppendXmlEscaped(xml, CleanUtf8(text));
  // HTML text also stands in attributes, which quotes would end.
  std::string out;
  out.reserve(xml.size());
  // Going byte by byte keeps multi-byte characters whole, because in UTF-8 none of their bytes
  // equals an ASCII quote.
  for (const char c : xml) out += c == '"' ? "&quot;" : c == '\'' ? "&#39;" : std::string(1, c);
  return out;
}

// Does no ranking of its own: the vehicles appear in the order of report.vehicles, so RankVehicles
// must have sorted them for "best to worst" to hold.
std::string FleetPage(const FleetReport& report) {
  const DataTable table = MakeFleetTable(report);
  const std::string from = IsoDateTimeText(report.from), to = IsoDateTimeText(report.to);
  const std::string period = from.substr(0, 10) + " \xE2\x80\x93 " + to.substr(0, 10);
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  // The 'unsafe-inline' entries are needed because the styles and the script stand in the page
  // itself; without them a browser would ignore both.
  out +=
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "script-src 'unsafe-inline'; img-src data:\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>" + HtmlText("Fleet report " + period) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  // Cuts an ISO time to the minute: "YYYY-MM-DDTHH:MM:SS" becomes "YYYY-MM-DD HH:MM". Shorter
  // texts stay as they are, since substr throws when it starts past the end.
  auto readable = [](std::string iso) { return iso.size() >= 16 ? iso.substr(0, 10) + " " + iso.substr(11, 5) : iso; };
  out += "<header><h1>Fleet report</h1><p class=\"range\">" +
         HtmlText(readable(from) + " to " + readable(to) + " \xC2\xB7 " + std::to_string(report.vehicles.size()) +
                  " vehicles") +
         "</p></header>\n";

  out +=
      "<section id=\"vehicles\"><h2>Vehicles, best to worst</h2>\n<div class=\"wide\"><table "
      "id=\"fleet\">\n<thead><tr>";
  for (const DataColumn& c : table.columns) out += Heading(c);
  out += "</tr></thead>\n<tbody>\n";
  for (size_t r = 0; r < table.rows.size(); ++r)
    AppendRow(out, table, table.rows[r], RankText(report.vehicles[r]), "td");
  // The fleet's row stands in tfoot because the script reorders the rows of tbody, where it would
  // move among the vehicles.
  out += "</tbody>\n<tfoot>";
  std::vector<std::string> totals = table.totals;
  totals[0] = "Fleet";
  AppendRow(out, table, totals, {}, "td");
  out += "</tfoot>\n</table></div>\n<p class=\"formula\">" + HtmlText(Formula(report)) + "</p>\n</section>\n";

  out += "<section id=\"measures\"><h2>Measures</h2>\n<div class=\"charts\">\n";
  // Each key must be spelled as in MakeFleetTable. FleetColumnIndex answers 0 for an unknown one,
  // which is the vehicle column, and std::stod in AppendBarChart can throw on a name.
  for (const char* key : {"score", "distance", "driving_time", "idle_share", "top_speed", "overspeed_share",
                          "accelerations_per_100km", "brakings_per_100km", "fuel_economy"}) {
    const size_t c = FleetColumnIndex(table, key);
    const DataColumn& column = table.columns[c];
    const std::string unit = IsDuration(column) ? "h:mm:ss" : column.unit;
    AppendBarChart(out, table, report, c, column.label + (unit.empty() ? "" : " (" + unit + ")"));
  }
  out += "</div>\n</section>\n";

  const std::vector<std::string> mondays = MondaysBetween(report.from, report.to);
  // Both maxima must be complete before the first AppendTrend, as every trend is drawn on them.
  // They stay 0 for a fleet without weeks, which AppendTrend takes as flat.
  double mostKm = 0;
  int mostEvents = 0;
  for (const VehicleFigures& v : report.vehicles)
    for (const WeekFigures& w : v.weeks) {
      mostKm = std::max(mostKm, w.distance);
      mostEvents = std::max(mostEvents, w.events);
    }
  const std::string distanceUnit = table.columns[FleetColumnIndex(table, "distance")].unit;
  out +=
      "<section id=\"trends\"><h2>Weekly trend</h2>\n<p class=\"legend\"><span><i style=\"background:#2f6fb2\"></i>" +
      HtmlText("distance per week (" + distanceUnit + ", left scale)") +
      "</span><span><i style=\"background:#c8412b\"></i>sudden accelerations and brakings per week (right "
      "scale)</span></p>\n<div class=\"trends\">\n";
  for (const VehicleFigures& v : report.vehicles) AppendTrend(out, v, mondays, mostKm, mostEvents, distanceUnit);
  // The script runs as soon as it is read and looks up the table at once, so it has to come after
  // it in the page.
  out += "</div>\n</section>\n<script>" + std::string(kScript) + "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace quorvan
