/*
 * Runs the report tables, the report form and the captions around them inside one shared window.
 * Grid contents, captions, the current tab and the track live in the session; the panel keeps the
 * views, the form's values and texts, and the pictures. Rows and track samples are linked through
 * the item data of a table's place column, read in both directions. Form data passes between the
 * line edits and formTexts_ by ExchangeForm, and from there into form_ when it is read and
 * checked. ShowTable and ShowForm set what is visible, while Paint draws the rest from the
 * session's current tab.
 */
#include "app/tables_panel.h"

#include <QDialog>
#include <QPainter>

#include <climits>
#include <tuple>

#include "analysis/fuel_table.h"
#include "app/fuel_editing.h"
#include "app/run_host.h"
#include "app/skin_ui.h"

namespace quorvan {

namespace {

// Indexed by tab and then by caption line, so the rows must stay in the order of the TAB_
// constants.
constexpr int kRuleKeys[kReportTabCount][2] = {
    {TXT_RuleDrive1, TXT_RuleDrive2}, {TXT_RulePark1, TXT_RulePark2},           {TXT_RuleAcc1, TXT_RuleAcc2},
    {TXT_RuleBrake1, TXT_RuleBrake2}, {TXT_RuleOverSpeed1, TXT_RuleOverSpeed2}, {TXT_RuleOil1, TXT_RuleOil2},
    {TXT_RuleSpeed1, TXT_RuleSpeed2}, {TXT_RuleSummary1, TXT_RuleSummary2}};

int GridRectKey(int tab) {
  // Leans on the tab order: every tab up to TAB_OVERSPEED shares one rectangle, fuel has its own,
  // and the remaining tabs use the third.
  return tab <= TAB_OVERSPEED ? TXT_GridList : tab == TAB_FUEL ? TXT_GridListOil : TXT_GridListEco;
}

bool IsEventTab(int tab) { return tab >= TAB_DRIVE && tab <= TAB_OVERSPEED; }

// A picked date as the tables write dates.
QString DateText(const QDate& date, const DateTimeStyle& style) {
  return QString::fromStdString(
      quorvan::DateTextOf(GridDateTime{date.year(), date.month(), date.day(), 0, 0, 0}, style));
}

const QColor kInk(0x1F, 0x29, 0x33);

}  // namespace

TablesPanel::TablesPanel(WindowContext& context) : context_(context), session_(context.session) {
  eco_ = context.LoadPicture(IMG_Eco_Main);
  ecoStart_ = context.LoadPicture(IMG_Eco_Start);
  dot1_ = context.LoadPicture(IMG_Dot1_Main);
  dotEco2_ = context.LoadPicture(IMG_DotEco2_Main);
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    // The picture keys are computed, so the IMG_DriveS_Main and IMG_DriveL_Main series must each
    // run without gaps in tab order.
    tabNormal_[tab] = context.LoadPicture(IMG_DriveS_Main + tab);
    tabSelected_[tab] = context.LoadPicture(IMG_DriveL_Main + tab);
  }
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    // The window is the parent and so deletes the grids and the line edits; the panel only keeps
    // pointers to them.
    ReportGridView* grid = new ReportGridView(&context.window);
    grid->hide();
    grid->setGeometry(context.TextRect(GridRectKey(tab)));
    // The view is given the address of the session's grid, so the grids must stay where they are
    // while attached.
    grid->SetGrid(&session_.reports.grids[tab]);
    grid->setFont(context.fontA);
    grids_[tab] = grid;
  }
  for (QLineEdit*& edit : formEdits_) edit = new QLineEdit(&context.window);
  PlaceForm();
  for (int tab = 0; tab < kReportTabCount; ++tab) {
    ruleRects_[tab][0] = context.TextRect(kRuleKeys[tab][0]);
    ruleRects_[tab][1] = context.TextRect(kRuleKeys[tab][1]);
  }

  for (int tab = TAB_DRIVE; tab <= TAB_OVERSPEED; ++tab) {
    connect(grids_[tab], &ReportGridView::CellClicked, this,
            [this, tab](int row, int column) { emit EventCellChosen(tab, row, column); });
    // Choosing a row by key names no column, so it is reported as if its place cell had been
    // chosen.
    connect(grids_[tab], &ReportGridView::RowChosenByKey, this,
            [this, tab](int row) { emit EventCellChosen(tab, row, PlaceColumn(tab)); });
  }
  ReportGridView& fuel = *grids_[TAB_FUEL];
  connect(&fuel, &ReportGridView::TopRowChanged, this, &TablesPanel::OnFuelGridScrolled);
  fuel.setItemDelegate(new FuelCellDelegate(
      session_.style, &fuel,
      context.Message(MSG_FuelQuantityRule, {QString::fromStdString(quorvan::LowestQuantityText()),
                                             QString::fromStdString(quorvan::HighestQuantityText())})));
  fuel.SetCellEditor([this](int row, int column, const QVariant& value) {
    // While a run goes the edit is refused before EditFuelCell is reached, so the grid is not
    // changed under the run.
    return !context_.Running() && EditFuelCell(session_.reports.grids[TAB_FUEL], row, column, value, session_.style);
  });
  connect(&fuel, &ReportGridView::CellClicked, this, [this](int row, int) { emit FuelRowClicked(row); });
}

void TablesPanel::PlaceForm() {
  for (int f = 0; f < report_form::kFieldCount; ++f) {
    QLineEdit& edit = *formEdits_[f];
    edit.setGeometry(context_.TextRect(report_form::SkinKeyOf(f)));
    NameField(edit, session_.skin, report_form::SkinKeyOf(f), FormFieldName(f));
    edit.setFont(context_.fontA);
    // The fields start hidden and appear when ShowForm is called for TAB_SPEED.
    edit.hide();
  }
  formEdits_[report_form::ReportNumber]->setMaxLength(12);
}

void TablesPanel::PlaceEventTables(const QRect& area) {
  for (int tab = TAB_DRIVE; tab <= TAB_OVERSPEED; ++tab) grids_[tab]->setGeometry(area);
}

void TablesPanel::Attach(bool attach) {
  // With false every view lets go of its grid; with true each is pointed at its own slot in the
  // session again. The fuel editor is not affected, as it addresses the session's grid directly.
  for (int tab = 0; tab < kReportTabCount; ++tab) grids_[tab]->SetGrid(attach ? &session_.reports.grids[tab] : nullptr);
}

void TablesPanel::FitWidths() {
  for (int tab = 0; tab < kReportTabCount; ++tab) session_.gridWidths[tab] = grids_[tab]->FitWidth();
}

void TablesPanel::ShowTable(int tab) {
  for (int t = 0; t < kReportTabCount; ++t) {
    // The skipped view stays hidden as the constructor left it. A tab of -1 matches no table and
    // hides all the others.
    if (t == TAB_SPEED) continue;  // the speed table feeds the workbook only
    if (t == tab) grids_[t]->Refresh();
    grids_[t]->setVisible(t == tab);
  }
}

void TablesPanel::ShowForm(int tab) {
  for (QLineEdit* edit : formEdits_) edit->setVisible(tab == TAB_SPEED);
  // Paint reads this copy rather than the session's flag, so the start picture changes only here
  // and in OnFuelGridScrolled.
  if (tab == TAB_FUEL) ecoStartShown_ = session_.ecoStart;
}

void TablesPanel::OnFuelGridScrolled(int topRow) {
  if (context_.Running()) return;
  // The start picture belongs to the list's first position, which is a top row of 1. The flag must
  // be set before the repaint below, which draws at once.
  session_.ecoStart = topRow == 1;
  ecoStartShown_ = session_.ecoStart;
  context_.window.repaint(ecoStart_.rect);
}

int TablesPanel::TabAt(const QPoint& at) const {
  for (int tab = 0; tab < kReportTabCount; ++tab)
    if (tabNormal_[tab].rect.contains(at)) return tab;
  return -1;
}

QString TablesPanel::CaptionLine(int tab, int line, bool onPaper) const {
  if (tab < 0 || tab >= kReportTabCount) return {};
  const RuleCaption& captions = session_.ruleCaptions[static_cast<size_t>(tab)];
  return QString::fromStdString(line == 1 ? captions.dates : onPaper ? captions.PrintedRule() : captions.rule);
}

// ---------------------------------------------------------------- rows and samples

int TablesPanel::SampleOfRow(int tab, int row) const {
  if (!IsEventTab(tab)) return -1;
  const ReportGrid& grid = session_.reports.grids[tab];
  // Header rows and rows past the end hold no event, and the sample found is checked against the
  // track too, so a result other than -1 can index it.
  if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount()) return -1;
  const int sample = grid.GetItemData(row, PlaceColumn(tab));
  return sample >= 0 && sample < session_.track.GetSize() ? sample : -1;
}

int TablesPanel::RowOfSample(int tab, int sample) const {
  if (!IsEventTab(tab)) return -1;
  const ReportGrid& grid = session_.reports.grids[tab];
  const int column = PlaceColumn(tab);
  int before = -1, beforeSample = -1, after = -1;
  for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row) {
    // A place cell names a marked sample; a total row holds no sample.
    const int s = grid.GetItemData(row, column);
    if (s < 0 || s >= session_.track.GetSize() || !session_.track[s].flags) continue;
    // Prefers the latest marked sample at or before the one asked for, whatever the row order, and
    // the first row among equals. With rows at samples 10, 50 and 90, sample 60 finds the row of
    // 50.
    if (s <= sample && s > beforeSample) {
      before = row;
      beforeSample = s;
    }
    // Used only when no row lies at or before the sample: with the same rows, sample 5 finds the
    // row of 10.
    if (after < 0 && s > sample) after = row;
  }
  return before >= 0 ? before : after;
}

bool TablesPanel::SelectRowOfSample(int tab, int sample) {
  const int row = RowOfSample(tab, sample);
  if (row < 0) return false;
  // The selection is made before the signal, so listeners already find the row selected.
  grids_[tab]->SelectTableCell(row, PlaceColumn(tab));
  emit RowSelectedFromMap(tab, row);
  return true;
}

// ---------------------------------------------------------------- the report form

void TablesPanel::StartForm() {
  form_ = InitialReportForm(session_);  // company and branch from Config.ini, a whole day
  // Only the stored values and texts are set here; ExchangeForm(false) brings them into the
  // fields.
  formTexts_ = report_form::TextsOf(form_);
}

bool TablesPanel::ExchangeForm(bool saveAndValidate) {
  // True reads the fields into the form and can fail; false fills the fields from formTexts_ and
  // succeeds every time.
  if (saveAndValidate) return ReadReportForm();
  for (int f = 0; f < report_form::kFieldCount; ++f)
    formEdits_[static_cast<size_t>(f)]->setText(QString::fromStdString(formTexts_[static_cast<size_t>(f)]));
  return true;
}

// The form's fields into its values. A refused value is told, its field
// takes the focus, and the exchange does not complete.
bool TablesPanel::ReadReportForm() {
  // All texts are taken over before any is checked, so even after a refusal formTexts_ holds what
  // the user typed.
  for (int f = 0; f < report_form::kFieldCount; ++f)
    formTexts_[static_cast<size_t>(f)] = formEdits_[static_cast<size_t>(f)]->text().toStdString();
  const std::optional<report_form::Refusal> refusal = report_form::ReadTexts(formTexts_, form_, session_.skin);
  if (!refusal) return true;
  context_.services.ShowMessage(QString::fromStdString(refusal->message), MessageIcon::Warning);
  QLineEdit* field = formEdits_[static_cast<size_t>(refusal->field)];
  // The form is shown on one tab only, and a hidden field could not usefully take the focus.
  if (field->isVisible()) {
    field->setFocus();
    field->selectAll();
  }
  return false;
}

void TablesPanel::ProposeReportNumber() {
  // Only the text changes here; form_ keeps its number until the form is read. ReportWritten sets
  // both, and neither touches the field on the screen.
  formTexts_[report_form::ReportNumber] = NextReportNumber(session_.reportCounter);
}

void TablesPanel::ReportWritten() {
  form_.reportNumber = NextReportNumber(session_.reportCounter);
  formTexts_[report_form::ReportNumber] = form_.reportNumber;
}

// Index 0 is the start date and 1 the end date; PaintReportForm draws them as text, not as fields.
void TablesPanel::SetFormDate(bool end, const QDate& date) { formDates_[end ? 1 : 0] = DateText(date, session_.style); }

// The plate number is entered in three fields: each says which part it is.
QString TablesPanel::FormFieldName(int field) const {
  const QString label = context_.Message(report_form::LabelKeyOf(field));
  constexpr int kParts = report_form::CarNumber3 - report_form::CarNumber1 + 1;
  if (field < report_form::CarNumber1 || field > report_form::CarNumber3) return label;
  // Parts count from 1: the field after CarNumber1 is announced as part 2.
  return context_.Message(MSG_FieldPart,
                          {label, QString::number(field - report_form::CarNumber1 + 1), QString::number(kParts)});
}

// The form is read column by column, each from the top, a row from the left:
// Tab goes through its fields the way the eye does, wherever the skin puts them.
std::vector<QLineEdit*> TablesPanel::FormReadingOrder() const {
  std::vector<QLineEdit*> order(formEdits_.begin(), formEdits_.end());
  int left = INT_MAX, right = INT_MIN;
  for (const QLineEdit* edit : order) {
    left = std::min(left, edit->geometry().left());
    right = std::max(right, edit->geometry().right());
  }
  // Fields are split into two columns at the middle of the space they span. With edges at 100 and
  // 700 the middle is 400: a field starting at 400 is in the first column, one at 420 in the
  // second. The fields must have their geometry before this is called.
  const int middle = left + (right - left) / 2;
  auto place = [middle](const QLineEdit* edit) {
    const QRect r = edit->geometry();
    return std::tuple(r.left() > middle, r.top(), r.left());
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](const QLineEdit* a, const QLineEdit* b) { return place(a) < place(b); });
  return order;
}

std::vector<QWidget*> TablesPanel::TabOrder() const {
  // Hidden grids and fields are included, so the order does not depend on the tab shown.
  std::vector<QWidget*> order(grids_.begin(), grids_.end());
  for (QLineEdit* edit : FormReadingOrder()) order.push_back(edit);
  return order;
}

// ---------------------------------------------------------------- painting

void TablesPanel::Paint(QPainter& painter, const QString& viewNote) const {
  const int tab = session_.currentTab;
  if (tab == TAB_FUEL) {
    if (ecoStartShown_) DrawPicture(painter, ecoStart_);
    DrawPicture(painter, eco_);
  }
  // All normal tabs are drawn first so that the selected one covers its own normal picture.
  for (const PlacedPicture& normal : tabNormal_) DrawPicture(painter, normal);
  if (tab >= 0 && tab < kReportTabCount) DrawPicture(painter, tabSelected_[tab]);
  // The form takes precedence over a note, and a note over the rule captions.
  if (tab == TAB_SPEED) {
    PaintReportForm(painter);
  } else if (!viewNote.isEmpty()) {
    PaintViewNote(painter, viewNote);
  } else if (ruleArea_) {
    PaintRuleArea(painter);
  }
}

// While a run goes, and after one that showed nothing, the captions say why
// instead of describing a run; without a table the table's place says it too.
void TablesPanel::PaintViewNote(QPainter& painter, const QString& note) const {
  const QStringList lines = note.split(QLatin1Char('\n'));
  // Without a current tab the note borrows the drive tab's caption places.
  const int tab = session_.currentTab >= 0 && session_.currentTab < kReportTabCount ? session_.currentTab : TAB_DRIVE;
  painter.setFont(context_.fontB);
  painter.setPen(kInk);
  const QRect rects[2] = {ruleRects_[tab][0], ruleRects_[tab][1]};
  const int imageKeys[2] = {IMG_Dot1_Main, IMG_Dot2_Main};
  // The captions have room for two lines; further lines of the note appear only in the table's
  // place below, which gets the whole text.
  for (int line = 0; line < 2 && line < lines.size(); ++line) {
    DrawPictureAt(painter, dot1_, context_.ImageRect(imageKeys[line]));
    painter.drawText(rects[line], kLineFlags,
                     painter.fontMetrics().elidedText(lines[line], Qt::ElideRight, rects[line].width()));
  }
  if (session_.currentTab >= 0) return;
  const QRect table = grids_[TAB_DRIVE]->geometry();
  painter.fillRect(table, QColor(0xF7, 0xF8, 0xFA));
  painter.setPen(QColor(0xC8, 0xCE, 0xD6));
  // A one-pixel outline reaches one pixel beyond the given width and height, so the rectangle is
  // shrunk to keep it on the filled area.
  painter.drawRect(table.adjusted(0, 0, -1, -1));
  painter.setPen(QColor(0x52, 0x60, 0x6D));
  painter.drawText(table.adjusted(24, 0, -24, 0), Qt::AlignCenter | Qt::TextWordWrap, note);
}

void TablesPanel::PaintRuleArea(QPainter& painter) const {
  const int tab = session_.currentTab;
  if (tab < 0 || tab >= kReportTabCount) return;
  painter.setFont(context_.fontB);
  painter.setPen(kInk);
  auto caption = [&](const QRect& r, const QString& text) {
    painter.drawText(r, kLineFlags, painter.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
  };
  // Summary and fuel show only the dates, summary in its second rectangle and fuel in its first;
  // the other tabs show the rule above the dates.
  if (tab == TAB_SUMMARY) {
    DrawPictureAt(painter, dotEco2_, context_.ImageRect(IMG_DotEco2_Main));
    caption(ruleRects_[tab][1], CaptionLine(tab, 1));
  } else if (tab == TAB_FUEL) {
    DrawPictureAt(painter, dotEco2_, context_.ImageRect(IMG_DotEco1_Main));
    caption(ruleRects_[tab][0], CaptionLine(tab, 1));
  } else {
    DrawPictureAt(painter, dot1_, context_.ImageRect(IMG_Dot1_Main));
    caption(ruleRects_[tab][0], CaptionLine(tab, 0));
    DrawPictureAt(painter, dot1_, context_.ImageRect(IMG_Dot2_Main));
    caption(ruleRects_[tab][1], CaptionLine(tab, 1));
  }
}

// The labels of the report form, placed by its fields as the form is laid out.
void TablesPanel::PaintReportForm(QPainter& painter) const {
  painter.setFont(context_.fontB);
  painter.setPen(kInk);
  const QSize dot = dot1_.pixmap.size();
  // Walks the text keys by number, so the labels from TXT_XlsCompanyName to TXT_XlsPassengerName
  // must be consecutive.
  for (int key = TXT_XlsCompanyName; key <= TXT_XlsPassengerName; ++key) {
    const QRect label = context_.TextRect(key);
    if (!dot1_.pixmap.isNull()) painter.drawPixmap(label.left(), label.top() + 10, dot1_.pixmap);
    // The text clears the dot by 10 pixels: a dot 12 wide shifts it by 22. Without the picture the
    // width is 0 and the shift is 10.
    painter.drawText(label.translated(dot.width() + 10, 0), kLineFlags, context_.Text(key));
  }
  auto besideLabel = [&](int key, const QString& text) {
    const QRect label = context_.TextRect(key);
    // QRect's right() is the last column inside, hence the 1 before the gap of 30: a label at 100
    // and 80 wide ends at 179, and its text starts at 210.
    painter.drawText(QRect(label.right() + 1 + 30, label.top(), label.width(), label.height()), kLineFlags, text);
  };
  besideLabel(TXT_XlsStartTime, formDates_[0]);
  besideLabel(TXT_XlsEndTime, formDates_[1]);
  auto besideField = [&](int field, int key) {
    const QRect f = context_.TextRect(report_form::SkinKeyOf(field));
    painter.drawText(QRect(f.right() + 1 + 10, f.top(), f.width(), f.height()), kLineFlags, context_.Text(key));
  };
  besideField(report_form::StartHour, TXT_XlsHour);
  besideField(report_form::EndHour, TXT_XlsHour);
  besideField(report_form::StartMinute, TXT_XlsMinute);
  besideField(report_form::EndMinute, TXT_XlsMinute);
  auto aboveField = [&](int field, int key) {
    const QRect f = context_.TextRect(report_form::SkinKeyOf(field));
    // The heading is as high as its field and ends 10 pixels above it: for a field at 200 and 24
    // high it runs from 166 to 190.
    painter.drawText(QRect(f.left(), f.top() - 10 - f.height(), f.width(), f.height()), Qt::AlignHCenter | kLineFlags,
                     context_.Text(key));
  };
  aboveField(report_form::DriverLast, TXT_XlsLastName);
  aboveField(report_form::DriverFirst, TXT_XlsFirstName);
}

}  // namespace quorvan
