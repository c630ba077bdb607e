/*
 * Draws pictures of the main window and the settings dialog from a skin on disk, to check that its
 * bitmaps load and its texts fit. ComposePreview loads the skin into one CSkinManager and hands
 * it, with the font sizes and the result's problem list, to one Composer. MainWindow,
 * SettingDialog and Parts then each fill their own QImage through that Composer, which finds
 * rectangles by key, cuts one colour out of bitmaps and draws texts. A bitmap that does not load
 * or a line that does not fit adds an entry to the shared problem list, and the drawing goes on.
 */
#include "tools/skingen/skin_preview.h"

#include <QFontMetrics>
#include <QPainter>
#include <ctime>

#include "analysis/analysis_settings.h"
#include "analysis/report_grid.h"
#include "analysis/rule_captions.h"
#include "analysis/safe_format.h"
#include "app/print/grid_cell_style.h"
#include "config/skin_manager.h"
#include "tools/skingen/paint_kit.h"
#include "tools/skingen/skin_layout.h"
#include "tools/skingen/skin_theme.h"

namespace quorvan {

namespace skingen {

namespace {

using namespace theme;

QRect Rect(const CSkinManager& skin, int section, int key) {
  const SkinEntry e = skin.GetEntry(section, key);
  return QRect(e.x, e.y, e.width, e.height);
}

// A bitmap as the window draws it: one colour see-through.
QImage Keyed(const QImage& image, QRgb key) {
  // Gives 32 bits per pixel with plain alpha, so that a row can be read as QRgb values. The
  // non-const scanLine detaches from shared data, which leaves the caller's image unchanged. A
  // null image has no rows and comes back null.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    // Alpha is masked off before comparing, so 0xFFFF00FF and 0x00FF00FF both match a magenta key.
    // The match is exact: 0xFFFE00FF stays. Writing 0 makes a pixel fully transparent.
    for (int x = 0; x < out.width(); ++x)
      if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
  }
  return out;
}

// Draws on a painter the caller owns. The skin and the problem list are held by reference, so both
// must outlive this object. Field, Placeholder, Grid and Form change the painter's font, pen or
// brush without restoring them, so a caller sets its own again before drawing more text.
class Composer {
 public:
  Composer(const CSkinManager& skin, const PreviewFonts& fonts, std::vector<std::string>& problems)
      : skin_(skin), fonts_(fonts), problems_(problems) {}

  // Reads the file anew on each call and reports each failure, so the main background, needed for
  // every tab, is listed eight times when it cannot be loaded. The null image is still returned
  // and simply draws nothing.
  QImage Bitmap(int key) {
    QImage image(Q(skin_.GetImagePath(key)));
    if (image.isNull()) Problem(std::string("bitmap of ") + SkinImageKeyName(key) + " does not load");
    return image;
  }
  // Place and size come from key's entry; a bitmapKey of 0 or more replaces only the picture,
  // which lets one dot bitmap serve two places. The picture is cropped, not scaled: for an entry
  // of 200 x 50, a 220 x 60 bitmap loses its last 20 columns and 10 rows.
  void DrawImage(QPainter& p, int key, QRgb see, int bitmapKey = -1) {
    const QImage image = Bitmap(bitmapKey < 0 ? key : bitmapKey);
    const QRect r = Rect(skin_, SKIN_IMAGE, key);
    p.drawImage(r.topLeft(), Keyed(image, see), QRect(0, 0, r.width(), r.height()));
  }
  // Shows the part of the strip that starts at its top-left corner and is as large as the button's
  // entry. Buttons are cut out by kCutAway, like the backgrounds, not by kSeeThrough.
  void DrawButton(QPainter& p, int key) {
    const QImage strip = Bitmap(key);
    const QRect r = Rect(skin_, SKIN_IMAGE, key);
    p.drawImage(r.topLeft(), Keyed(strip, kCutAway.rgb()), QRect(0, 0, r.width(), r.height()));
  }
  // Uses the font and pen already set on the painter, so callers set both first. When DrawLine
  // returns false, the report gives the width needed in that same font and the width available,
  // such as: cell "123.45" needs 44 px, has 40.
  void Text(QPainter& p, const QRect& r, int flags, const std::string& text, const char* what) {
    if (!DrawLine(p, r, flags, Q(text)))
      Problem(std::string(what) + " \"" + text + "\" needs " +
              std::to_string(QFontMetrics(p.font()).horizontalAdvance(Q(text))) + " px, has " +
              std::to_string(r.width()));
  }
  // A placeholder for a control: a field's box with a sample value.
  void Field(QPainter& p, const QRect& r, const std::string& sample) {
    p.setPen(QPen(kButtonBorder, 1));
    p.setBrush(kSurface);
    // The half pixel puts the centre of the 1 px pen on pixel centres, so the outline stays sharp
    // and inside the box: a 100 px wide field is outlined from 0.5 to 99.5.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(kText);
    p.setFont(SkinFont(fonts_.mainPixels));
    // The sample gets 8 px of air on both sides, so a field 100 px wide has 84 px for its text,
    // and that is the width a report names.
    Text(p, r.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, sample, "field");
  }
  void Placeholder(QPainter& p, const QRect& r, const QColor& fill, const std::string& label) {
    p.setPen(QPen(kBorder, 1, Qt::DashLine));
    p.setBrush(fill);
    p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(kTextMuted);
    p.setFont(SkinFont(fonts_.mainPixels));
    p.drawText(r, Qt::AlignCenter, Q(label));
  }
  void Grid(QPainter& p, int tab);
  void Form(QPainter& p);
  void Problem(const std::string& what) { problems_.push_back(what); }

  const CSkinManager& skin_;
  PreviewFonts fonts_;
  std::vector<std::string>& problems_;
};

// Sample cells of each table by column: d date, Y the fuel table's date,
// t time, p place, n number, c count, D parking duration, k clock duration.
const char* const kSampleColumns[8] = {"dtpn", "dttpD", "dtpn", "dtpn", "dtpnkn", "Ytnn", "dttn", "dnttnccnn"};

// Grid checks these values against the column widths, so a longer sample makes the check stricter.
// The place is the same address in both languages. A letter without a case gives an empty string.
std::string Sample(char kind, bool japanese) {
  switch (kind) {
    case 'd':
      return japanese ? "26/12/14" : "12/14/26";
    case 'Y':
      return japanese ? "2026/12/14" : "12/14/26";
    case 't':
      return japanese ? "18:16:48" : "12:35:45 PM";
    case 'p':
      return "東京都千代田区丸の内一丁目9番2号付近";
    case 'n':
      return "123.45";
    case 'c':
      return "12";
    case 'D':
      return japanese ? "00時間05分02秒" : "00h05m02s";
    case 'k':
      return "00:05:30";
    default:
      return "";
  }
}

// Settles the column widths first, then the headings within them and the header height, and only
// then draws, because the tallest heading decides where the rows begin. Each column reads one
// letter of kSampleColumns, so a column added to a report table needs a letter there too.
void Composer::Grid(QPainter& p, int tab) {
  // The last two report tables stand in the opposite order to the tabs: tab 7 takes entry 6 and
  // tab 6 entry 7. kSampleColumns goes by tab and needs no such swap.
  const TableColumns& table = ReportTables()[tab == 7 ? 6 : tab == 6 ? 7 : tab];
  const QRect r = Rect(skin_, SKIN_TEXT, GridKeyOfTab(tab));
  // Any skin whose word for Sunday is not exactly "Sun" gets the Japanese samples.
  const bool japanese = skin_.GetText(TXT_Sun) != "Sun";
  p.setPen(QPen(kBorder, 1));
  p.setBrush(kSurface);
  p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
  // Columns widened together to fill the table beside a scroll bar, each
  // by the same share, as the window fits them; the last takes what is left.
  const int client = r.width() - 2 - 16;
  ReportGrid fitted;
  fitted.SetColumnCount(table.columns);
  for (int i = 0; i < table.columns; ++i) fitted.SetColumnWidth(i, skin_.GetWidth(SKIN_TEXT, table.firstKey + i));
  fitted.ExpandColumnsToFit(client, true);
  std::vector<int> widths;
  int x = r.x() + 1, used = 0;
  for (int i = 0; i < table.columns; ++i) {
    // Giving the last column the remainder makes the columns end exactly where the header fill
    // ends: with 600 px in all and 451 used by the columns before it, it gets 149.
    widths.push_back(i + 1 == table.columns ? client - used : fitted.GetColumnWidth(i));
    used += widths.back();
  }
  // Headings as the window sets them: a heading too long for its column
  // wraps onto a second line, and the header grows to hold it.
  const bool twoRows = tab == 0 || tab == 4;
  p.setFont(SkinFont(fonts_.mainPixels, QFont::Bold));
  const QFontMetrics bold(p.font());
  std::vector<std::string> headers;
  std::vector<GridHeadingLayout> headings;
  // One heading row is 25 px; tabs 0 and 4 start at 50 because their second column stacks two
  // headings. The loop below can only raise this, when a wrapped heading and its padding need
  // more.
  int headerH = 25 * (twoRows ? 2 : 1);
  for (int i = 0; i < table.columns; ++i) {
    const int key = table.firstKey + i;
    const bool speed = key == TXT_AccCol4 || key == TXT_BrakeCol4 || key == TXT_SummaryCol5;
    headers.push_back(SafeFormat(skin_.GetText(key), {std::string(speed ? "Km/h" : "Km")}));
    headings.push_back(LayOutGridHeading(bold, Q(headers.back()), widths[i] - 2 * kGridTextMargin, Qt::AlignCenter, 2));
    if (headings.back().wrapped) headerH = std::max(headerH, headings.back().height + 2 * kGridTextPadding);
  }
  p.fillRect(QRect(r.x() + 1, r.y() + 1, client, headerH), QColor(0xEE, 0xF1, 0xF5));
  for (int i = 0; i < table.columns; ++i) {
    const QRect cell(x, r.y() + 1, widths[i], headerH);
    p.setFont(SkinFont(fonts_.mainPixels, QFont::Bold));
    p.setPen(kText);
    // Each of the two headings gets half the header, 25 px of 50, and is checked as a single line,
    // so the layout made above for this column is not used.
    if (twoRows && i == 1) {
      const int half = headerH / 2;
      Text(p, QRect(cell.x() + kGridTextMargin, cell.y(), cell.width() - 2 * kGridTextMargin, half), Qt::AlignCenter,
           headers[i], "column header");
      Text(p, QRect(cell.x() + kGridTextMargin, cell.y() + half, cell.width() - 2 * kGridTextMargin, half),
           Qt::AlignCenter, skin_.GetText(tab == 0 ? TXT_DriveCol2_2 : TXT_OverSpeedCol2_2), "column header");
    } else if (headings[i].fits) {
      p.drawText(cell.adjusted(kGridTextMargin, 0, -kGridTextMargin, 0), headings[i].flags, headings[i].text);
    } else {
      // Sent through Text, unlike the headings that fit, so that it can reach the problem list.
      Text(p, cell.adjusted(kGridTextMargin, 0, -kGridTextMargin, 0), Qt::AlignCenter, headers[i],
           "column header (on two lines)");
    }
    p.setFont(SkinFont(fonts_.mainPixels));
    for (int row = 0; row < 3; ++row) {
      const QRect data(x, r.y() + 1 + headerH + row * 20, widths[i], 20);
      if (row % 2 == 1) p.fillRect(data, QColor(240, 240, 240));
      const char kind = kSampleColumns[tab][i];
      const int align = kind == 'p' ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
      p.setPen(kText);
      // Column 3 of the fuel table is the fuel economy. The first fill-up has no earlier one to
      // measure from, so its row shows a dash.
      const std::string sample = row == 0 && tab == 5 && kind == 'n' && i == 3 ? "-" : Sample(kind, japanese);
      Text(p, data.adjusted(kGridTextMargin, 0, -kGridTextMargin, 0), align, sample, "cell");
    }
    p.setPen(QPen(kBorder, 1));
    // Runs along the column's last pixel and down to the end of the three 20 px rows: with a 25 px
    // header it stops at r.y() + 85, the last line of the third row.
    p.drawLine(x + widths[i] - 1, r.y() + 1, x + widths[i] - 1, r.y() + headerH + 60);
    x += widths[i];
  }
  p.setPen(kTextMuted);
  p.drawText(r.adjusted(0, headerH + 60, 0, 0), Qt::AlignCenter, QStringLiteral("report table"));
}

// The report form as the window paints it: bullets and labels, the dates,
// the units beside the time fields and the name captions above the driver's.
void Composer::Form(QPainter& p) {
  const QImage dot = Bitmap(IMG_Dot1_Main);
  p.setFont(SkinFont(fonts_.mainPixels));
  p.setPen(kText);
  // Counts through the keys, so the form's label keys must stay consecutive from the company to
  // the passenger.
  for (int key = TXT_XlsCompanyName; key <= TXT_XlsPassengerName; ++key) {
    const QRect label = Rect(skin_, SKIN_TEXT, key);
    p.drawImage(QPoint(label.left(), label.top() + 10), Keyed(dot, kSeeThrough.rgb()));
    Text(p, label.translated(dot.width() + 10, 0), Qt::AlignLeft | Qt::AlignVCenter, skin_.GetText(key), "form label");
  }
  for (int key : {TXT_XlsStartTime, TXT_XlsEndTime}) {
    const QRect label = Rect(skin_, SKIN_TEXT, key);
    // QRect::right() is the last pixel inside, hence the + 1: a label at 100 with a width of 80
    // ends at 179, and its date starts at 210, 30 px after it.
    Text(p, QRect(label.right() + 1 + 30, label.top(), label.width(), label.height()), Qt::AlignLeft | Qt::AlignVCenter,
         "2026/12/14", "form date");
  }
  for (auto [field, unit] :
       {std::pair{TXT_XlsStartHourEdit, TXT_XlsHour}, std::pair{TXT_XlsEndHourEdit, TXT_XlsHour},
        std::pair{TXT_XlsStartMinuteEdit, TXT_XlsMinute}, std::pair{TXT_XlsEndMinuteEdit, TXT_XlsMinute}}) {
    const QRect f = Rect(skin_, SKIN_TEXT, field);
    // The unit borrows the field's own width, 10 px to its right, so a narrow field also leaves
    // its unit little room.
    Text(p, f.translated(f.width() + 10, 0), Qt::AlignLeft | Qt::AlignVCenter, skin_.GetText(unit), "form unit");
  }
  for (auto [field, caption] :
       {std::pair{TXT_XlsDriverLastEdit, TXT_XlsLastName}, std::pair{TXT_XlsDriverFirstEdit, TXT_XlsFirstName}}) {
    const QRect f = Rect(skin_, SKIN_TEXT, field);
    // Moving up by the field's height plus 10 leaves a 10 px gap: a 24 px high field at 400 has
    // its caption from 366 to 389.
    Text(p, f.translated(0, -f.height() - 10), Qt::AlignCenter, skin_.GetText(caption), "name caption");
  }
  const std::pair<int, const char*> samples[] = {{TXT_XlsCompanyEdit, "Quorvan Logistics"},
                                                 {TXT_XlsBranchEdit, "Shinjuku Branch"},
                                                 {TXT_XlsStartHourEdit, "8"},
                                                 {TXT_XlsStartMinuteEdit, "30"},
                                                 {TXT_XlsEndHourEdit, "17"},
                                                 {TXT_XlsEndMinuteEdit, "45"},
                                                 {TXT_XlsStartMeterEdit, "48213"},
                                                 {TXT_XlsCarModelEdit, "Light van 2.0"},
                                                 {TXT_XlsCarNumEdit1, "品川 300"},
                                                 {TXT_XlsCarNumEdit2, "あ"},
                                                 {TXT_XlsCarNumEdit3, "12-34"},
                                                 {TXT_XlsReportNumEdit, "W20261214004"},
                                                 {TXT_XlsDriverLastEdit, "山田"},
                                                 {TXT_XlsDriverFirstEdit, "太郎"},
                                                 {TXT_XlsPassengerLastEdit, "佐藤"},
                                                 {TXT_XlsPassengerFirstEdit, "花子"}};
  for (auto [key, sample] : samples) Field(p, Rect(skin_, SKIN_TEXT, key), sample);
}

QImage MainWindow(Composer& c, int tab) {
  const CSkinManager& skin = c.skin_;
  // The extra 40 px are a 20 px margin on each side; the translate below moves the origin past it,
  // so that skin coordinates can be used unchanged.
  QImage image(kWindowWidth + 40, kWindowHeight + 40, QImage::Format_ARGB32);
  image.fill(QColor(0x5B, 0x63, 0x6E));  // a desktop behind the window, to see its outline
  QPainter p(&image);
  Smooth(p);
  p.translate(20, 20);
  const QRgb see = kSeeThrough.rgb();
  c.DrawImage(p, IMG_BG_Main, kCutAway.rgb());
  c.DrawImage(p, IMG_SelDrvRecFileBG_Main, see);
  c.DrawImage(p, IMG_SelDrvRecTimeBG_Main, see);
  if (tab == 5) {
    c.DrawImage(p, IMG_Eco_Start, see);
    c.DrawImage(p, IMG_Eco_Main, see);
  }
  p.setFont(SkinFont(14, QFont::Bold));
  p.setPen(kText);
  c.Text(p, Rect(skin, SKIN_TEXT, TXT_ProgramTitle), Qt::AlignLeft | Qt::AlignVCenter, skin.GetText(TXT_ProgramTitle),
         "title");
  // Relies on the eight tab image keys being consecutive and in tab order. All normal images go
  // down first, so the selected tab's own image, drawn next, lies on top of its neighbours.
  for (int t = 0; t < 8; ++t) c.DrawImage(p, IMG_DriveS_Main + t, see);
  c.DrawImage(p, IMG_DriveL_Main + tab, see);
  if (tab == 6) {
    c.Form(p);
  } else {
    // The same limits as the sample values in SettingDialog: 180 is the 3 min 0 s shown there.
    // Change both together to keep the pictures consistent.
    AnalysisSettings s;
    s.unitText = "Km/h";
    s.parkingTime = 180;
    s.parkingSpeed = 5;
    s.accelSpeed = 10;
    s.brakeSpeed = 12;
    s.ecoSpeed = 80;
    s.ecoTime = 10;
    std::tm start{}, end{};
    // std::tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026, the
    // month of the sample dates in the fields.
    start.tm_year = end.tm_year = 126;
    start.tm_mon = end.tm_mon = 11;
    start.tm_mday = 14;
    end.tm_mday = 16;
    const RuleCaption captions = BuildRuleCaptions(s, skin, start, end)[static_cast<size_t>(tab)];
    p.setFont(SkinFont(c.fonts_.mainPixels));
    p.setPen(kText);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    // Tabs 5 and 7 show only the dates, tab 5 in the place of its first caption and tab 7 in that
    // of its second. The other tables show the rule first and the dates second.
    if (tab == 7) {
      c.DrawImage(p, IMG_DotEco2_Main, see);
      c.Text(p, Rect(skin, SKIN_TEXT, RuleKeyOfTab(tab, 2)), flags, captions.dates, "rule caption");
    } else if (tab == 5) {
      c.DrawImage(p, IMG_DotEco1_Main, see, IMG_DotEco2_Main);
      c.Text(p, Rect(skin, SKIN_TEXT, RuleKeyOfTab(tab, 1)), flags, captions.dates, "rule caption");
    } else {
      c.DrawImage(p, IMG_Dot1_Main, see);
      c.Text(p, Rect(skin, SKIN_TEXT, RuleKeyOfTab(tab, 1)), flags, captions.rule, "rule caption");
      c.DrawImage(p, IMG_Dot2_Main, see, IMG_Dot1_Main);
      c.Text(p, Rect(skin, SKIN_TEXT, RuleKeyOfTab(tab, 2)), flags, captions.dates, "rule caption");
    }
    c.Grid(p, tab);
  }
  // Tabs 0 to 4 are the ones whose tables have a place column.
  if (tab <= 4) c.Placeholder(p, Rect(skin, SKIN_TEXT, TXT_GoogleMap), QColor(0xE3, 0xEC, 0xF2), "map");
  for (int key : {IMG_Minimize_Main, IMG_Close_Main, IMG_Print_Main, IMG_Excel_Main, IMG_Setting_Main, IMG_Viewer_Main,
                  IMG_Browse_Main, IMG_Play_Main})
    c.DrawButton(p, key);
  if (tab == 5) c.DrawButton(p, IMG_Save_Oil);
  if (tab == 6) c.DrawButton(p, IMG_Report_Main);
  c.Field(p, Rect(skin, SKIN_TEXT, TXT_SelDrvFileEdit), "/media/card/GPS/20261214");
  c.Field(p, Rect(skin, SKIN_TEXT, TXT_CarInfoEdit), "品川 300 あ 12-34");
  c.Field(p, Rect(skin, SKIN_TEXT, TXT_SelDrvTimeStart), "2026/12/14 00:00:00");
  c.Field(p, Rect(skin, SKIN_TEXT, TXT_SelDrvTimeEnd), "2026/12/16 23:59:59");
  return image;
}

// The settings dialog with the help lines filled as the dialog fills them.
QImage SettingDialog(Composer& c) {
  const CSkinManager& skin = c.skin_;
  const QRect bg = Rect(skin, SKIN_IMAGE, IMG_BG_Setting);
  QImage image(bg.width() + 40, bg.height() + 40, QImage::Format_ARGB32);
  image.fill(QColor(0x5B, 0x63, 0x6E));
  QPainter p(&image);
  Smooth(p);
  p.translate(20, 20);
  // Drawn at the origin whatever position the entry holds; only its size is used, for the picture
  // above.
  p.drawImage(0, 0, Keyed(c.Bitmap(IMG_BG_Setting), kCutAway.rgb()));
  const std::string unit = "Km/h";
  auto text = [&](int key) { return skin.GetText(key); };
  // The dialog's arguments of each help line, in the metric variant.
  const std::pair<int, std::string> help[] = {
      {TXT_SettingPark1, SafeFormat(text(TXT_SettingPark1), {unit})},
      {TXT_SettingPark2, SafeFormat(text(TXT_SettingPark2), {})},
      {TXT_SettingPark3, SafeFormat(text(TXT_SettingPark3), {})},
      {TXT_SettingPark4, SafeFormat(text(TXT_SettingPark4), {5.0, unit, 5, 30})},
      {TXT_SettingAcc1, SafeFormat(text(TXT_SettingAcc1), {unit})},
      {TXT_SettingAcc2, SafeFormat(text(TXT_SettingAcc2), {5.0, unit})},
      {TXT_SettingBrake1, SafeFormat(text(TXT_SettingBrake1), {unit})},
      {TXT_SettingBrake2, SafeFormat(text(TXT_SettingBrake2), {5.0, unit})},
      {TXT_SettingOverSpeed1, SafeFormat(text(TXT_SettingOverSpeed1), {unit})},
      {TXT_SettingOverSpeed2, SafeFormat(text(TXT_SettingOverSpeed2), {})},
      {TXT_SettingOverSpeed3, SafeFormat(text(TXT_SettingOverSpeed3), {80.0, unit, 10})}};
  p.setFont(SkinFont(c.fonts_.settingPixels));
  p.setPen(kText);
  for (const auto& [key, line] : help) {
    c.Text(p, Rect(skin, SKIN_TEXT, key), Qt::AlignLeft | Qt::AlignBottom, line, "help line");
  }
  const std::pair<int, const char*> fields[] = {{TXT_SettingParkSpeed, "5"},   {TXT_SettingParkMin, "3"},
                                                {TXT_SettingParkSec, "0"},     {TXT_SettingAccSpeed, "10"},
                                                {TXT_SettingBrakeSpeed, "12"}, {TXT_SettingEcoSpeed, "80"},
                                                {TXT_SettingEcoTime, "10"}};
  for (auto [key, value] : fields) c.Field(p, Rect(skin, SKIN_TEXT, key), value);
  // Field has switched the painter to the main window's font size, so the dialog's size is set
  // again for the unit.
  p.setFont(SkinFont(c.fonts_.settingPixels));
  p.setPen(kText);
  c.Text(p, Rect(skin, SKIN_TEXT, TXT_SettingSpeedUnit), Qt::AlignLeft | Qt::AlignVCenter, unit, "speed unit");
  for (int key : {IMG_Close_Setting, IMG_Cancel_Setting, IMG_Save_Setting}) c.DrawButton(p, key);
  return image;
}

// Every button's three frames and every tab's two images, enlarged, on the
// desktop colour so their cut-away outline shows.
QImage Parts(Composer& c) {
  // Each picture is paired with the colour to cut out of it, because buttons and tabs use
  // different ones.
  std::vector<std::pair<QImage, QRgb>> parts;
  for (int key = 0; key < IMG_KEY_COUNT; ++key)
    if (IsButton(key)) parts.push_back({c.Bitmap(key), kCutAway.rgb()});
  for (int tab = 0; tab < 8; ++tab) {
    parts.push_back({c.Bitmap(IMG_DriveS_Main + tab), kSeeThrough.rgb()});
    parts.push_back({c.Bitmap(IMG_DriveL_Main + tab), kSeeThrough.rgb()});
  }
  // Adds up the sheet's size before it is created, with 8 px around each doubled picture. Pictures
  // 20 and 30 px high give 8 + 48 + 68 = 124; the second is drawn at 56 and ends at 116. The
  // drawing loop below must advance by the same step.
  int width = 0, height = 8;
  for (const auto& [image, key] : parts) {
    width = std::max(width, image.width() * 2 + 16);
    height += image.height() * 2 + 8;
  }
  QImage sheet(width, height, QImage::Format_ARGB32);
  sheet.fill(QColor(0x5B, 0x63, 0x6E));
  QPainter p(&sheet);
  int y = 8;
  for (const auto& [image, key] : parts) {
    p.drawImage(QRect(8, y, image.width() * 2, image.height() * 2), Keyed(image, key));
    y += image.height() * 2 + 8;
  }
  return sheet;
}

}  // namespace

// The file and folder are set before LoadSkin, which takes no arguments of its own. The Composer
// writes straight into preview.problems, so the list is complete once Parts returns, and tabs[i]
// is the window showing tab i.
Preview ComposePreview(const std::string& skinFile, const std::string& imageFolder, const PreviewFonts& fonts) {
  CSkinManager skin;
  skin.SetSkinFile(skinFile);
  skin.SetImageFolder(imageFolder);
  skin.LoadSkin();
  Preview preview;
  Composer composer(skin, fonts, preview.problems);
  for (int tab = 0; tab < 8; ++tab) preview.tabs.push_back(MainWindow(composer, tab));
  preview.setting = SettingDialog(composer);
  preview.parts = Parts(composer);
  return preview;
}

}  // namespace skingen

}  // namespace quorvan
