#pragma once
// Editing the fuel table: a date picker for date cells, a time picker for
// time cells, and a field that takes only what the fuel store keeps for the
// fuel quantity: up to 99,999.99 with two decimals, no sign (a key it cannot
// take is refused with a beep and the quantity rule as a tip). The dates and
// times show in the table's own style.
#include "analysis/date_time_text.h"
#include "app/report_grid_view.h"

namespace quorvan {

class FuelCellDelegate : public ReportCellDelegate {
  Q_OBJECT
 public:
  // quantityRule: what the quantity field takes, in the skin's words.
  FuelCellDelegate(const DateTimeStyle& style, QObject* parent = nullptr, QString quantityRule = {});

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

  // The picker formats of a style: the locale's short forms, or the custom
  // separators with a four-digit year.
  static QString DateFormat(const DateTimeStyle& style);
  static QString TimeFormat(const DateTimeStyle& style);

 private:
  const DateTimeStyle& style_;
  QString quantityRule_;
};

// The format of the window's period pickers: the cells' date form with the
// year written whole, so that a year typed in is never read in another
// century.
QString PickerDateFormat(const DateTimeStyle& style);

// An ICU date or time pattern ("M/d/yy", "h:mm:ss a") as a Qt display
// format ("M/d/yy", "h:mm:ss AP"), so the pickers show what the cells show.
QString QtFormatOfPattern(const std::string& icuPattern);

// The window's edit of a fuel cell: a picked QDate or QTime, or a number's
// text, into the table. False when the table refuses it.
bool EditFuelCell(ReportGrid& grid, int row, int column, const QVariant& value, const DateTimeStyle& style);

}  // namespace quorvan
