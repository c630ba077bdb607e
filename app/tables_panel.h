#pragma once
// The report tables: the eight tabs painted from the skin, the table of the
// tab shown under its two caption lines (or, while there is no run to show,
// the note saying why), the fuel table's editing, and on the form tab the
// fields of the spreadsheet report with their labels.
#include <QDate>
#include <QLineEdit>
#include <QObject>

#include <array>
#include <vector>

#include "app/report_grid_view.h"
#include "app/window_context.h"
#include "session/report_form_fields.h"
#include "session/spreadsheet_command.h"

namespace quorvan {

class TablesPanel : public QObject {
  Q_OBJECT
 public:
  explicit TablesPanel(WindowContext& context);

  ReportGridView& Grid(int tab) { return *grids_[tab]; }
  QLineEdit& FormEdit(int field) { return *formEdits_[static_cast<size_t>(field)]; }
  // The tables whose rows have a place (drives to over-speed) take this rectangle.
  void PlaceEventTables(const QRect& area);
  // Points the views at the session's tables, or at none while a run replaces them.
  void Attach(bool attach);
  // Keeps each view's width in the session, for the tables a run builds.
  void FitWidths();
  // The table of a tab (-1: none) is shown, its fields when it is the form.
  void ShowTable(int tab);
  void ShowForm(int tab);
  // Captions describe the tab shown from the first tab shown on.
  void ShowRules() { ruleArea_ = true; }
  bool RuleAreaShown() const { return ruleArea_; }

  // The painted tab under a point (-1: none) and the rectangle of a tab.
  int TabAt(const QPoint& at) const;
  QRect TabRect(int tab) const { return tabNormal_[tab].rect; }
  // A caption line of a tab: 0 the rule, 1 the dates (on paper, the rule as printed).
  QString CaptionLine(int tab, int line, bool onPaper = false) const;

  // The column of a table of events that holds the place of its rows.
  static int PlaceColumn(int tab) { return tab == TAB_PARK ? 3 : 2; }
  // The sample a body row of a table of events shows; -1 for a row without one.
  int SampleOfRow(int tab, int row) const;
  // The body row of a report table that shows a sample, or the row before
  // it; -1 when the table has no row with a place.
  int RowOfSample(int tab, int sample) const;
  // Selects the row of the tab's table that shows the sample (or the row
  // before it), as a choice on the map; false when there is none.
  bool SelectRowOfSample(int tab, int sample);

  // The report form: its values from the configuration at start, and the
  // exchange of its fields (true: fields into values, false when a value is
  // refused: told, its field takes the focus).
  void StartForm();
  bool ExchangeForm(bool saveAndValidate);
  const ReportForm& Form() const { return form_; }
  // The number proposed for the next report, and the number after a report was written.
  void ProposeReportNumber();
  void ReportWritten();
  // The period's dates beside the form's times, as the tables write dates.
  void SetFormDate(bool end, const QDate& date);
  const QString& FormDateText(bool end) const { return formDates_[end ? 1 : 0]; }

  // The tables, then the form's fields as the form is read.
  std::vector<QWidget*> TabOrder() const;
  // The tabs, the fuel table's pictures, and the captions, the note instead
  // of them (viewNote) or the form's labels.
  void Paint(QPainter& painter, const QString& viewNote) const;

 signals:
  // A click on a cell of a table of events, or a row chosen there with the
  // keys (as a click on its place).
  void EventCellChosen(int tab, int row, int column);
  // A click on a row of the fuel table.
  void FuelRowClicked(int row);
  // A row was selected because its sample was chosen on the map or the chart.
  void RowSelectedFromMap(int tab, int row);

 private:
  void PlaceForm();
  void OnFuelGridScrolled(int topRow);
  std::vector<QLineEdit*> FormReadingOrder() const;
  QString FormFieldName(int field) const;  // for screen readers
  bool ReadReportForm();
  void PaintRuleArea(QPainter& painter) const;
  void PaintViewNote(QPainter& painter, const QString& note) const;
  void PaintReportForm(QPainter& painter) const;

  WindowContext& context_;
  AnalysisSession& session_;
  PlacedPicture eco_, ecoStart_, dot1_, dotEco2_;
  std::array<PlacedPicture, kReportTabCount> tabNormal_, tabSelected_;
  std::array<std::array<QRect, 2>, kReportTabCount> ruleRects_;
  std::array<ReportGridView*, kReportTabCount> grids_{};
  std::array<QLineEdit*, report_form::kFieldCount> formEdits_{};
  report_form::Texts formTexts_;  // the form's fields as last exchanged
  ReportForm form_;               // their values, as last read without a refusal
  std::array<QString, 2> formDates_;
  bool ruleArea_ = false;
  bool ecoStartShown_ = false;  // the fuel grid's eco-start flag as last painted
};

}  // namespace quorvan
