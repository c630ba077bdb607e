/*
 * Gives the cells of the fuel table editors that fit their kind, and brings edited values into the
 * grid. createEditor chooses the widget by the cell's kind, while setEditorData and setModelData
 * go by the widget's class, so a new editor class needs a branch in all three. The display formats
 * come from the table's style, by way of QtFormatOfPattern when the locale's patterns are used.
 */
#include "app/fuel_editing.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimeEdit>
#include <QToolTip>

#include "analysis/fuel_table.h"

namespace quorvan {

namespace {

// A cell without data for the role reads as the kind with value 0.
GridCellKind KindOf(const QModelIndex& index) {
  return static_cast<GridCellKind>(index.data(ReportGridModel::CellKindRole).toInt());
}

}  // namespace

// The style is held by reference: it must outlive the delegate, and a change to it shows in the
// editors opened afterwards.
FuelCellDelegate::FuelCellDelegate(const DateTimeStyle& style, QObject* parent, QString quantityRule)
    : ReportCellDelegate(parent), style_(style), quantityRule_(std::move(quantityRule)) {}

// Reads the pattern in runs of one character: the letter tells the field and the length of the run
// its form. "EEEE, d. MMMM y" becomes "dddd, d. MMMM yyyy".
QString QtFormatOfPattern(const std::string& icuPattern) {
  const QString pattern = QString::fromStdString(icuPattern);
  QString format;
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i];
    // The quotes are copied too, so Qt does not read the letters inside as fields: in "d 'de' MMM"
    // the part 'de' passes unchanged. A quote that is never closed takes the rest of the pattern.
    if (c == QLatin1Char('\'')) {  // a quoted literal, the same in both
      const qsizetype end = pattern.indexOf(QLatin1Char('\''), i + 1);
      const qsizetype stop = end < 0 ? pattern.size() : end + 1;
      format += pattern.mid(i, stop - i);
      i = stop;
      continue;
    }
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c.unicode()) {
      case 'y':
        // Only a run of exactly two means a short year; a single y is a full year in ICU.
        format += run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        break;
      case 'M':
      case 'L':
        // Qt knows no more than four M; a fifth would start a second month field.
        format += QString(std::min<qsizetype>(run, 4), QLatin1Char('M'));
        break;
      case 'd':
        format += QString(std::min<qsizetype>(run, 2), QLatin1Char('d'));
        break;
      case 'E':
      case 'c':
        format += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
        break;
      case 'H':
      case 'k':
        // ICU's k counts hours from 1 to 24, which Qt has no letter for, so it shows as 0 to 23.
        format += QString(std::min<qsizetype>(run, 2), QLatin1Char('H'));
        break;
      case 'h':
      case 'K':
        format += QString(std::min<qsizetype>(run, 2), QLatin1Char('h'));
        break;
      case 'm':
        format += QString(std::min<qsizetype>(run, 2), QLatin1Char('m'));
        break;
      case 's':
        format += QString(std::min<qsizetype>(run, 2), QLatin1Char('s'));
        break;
      case 'a':
      case 'b':
      case 'B':
        format += QStringLiteral("AP");
        break;
      default:
        // Other pattern letters (eras, zones) have no place in a cell's
        // editor; everything else is shown as it is.
        if (!c.isLetter()) format += QString(run, c);
    }
    i += run;
  }
  // A dropped letter can leave its blank behind: "HH:mm z" gives "HH:mm " before the trim.
  return format.trimmed();
}

QString FuelCellDelegate::DateFormat(const DateTimeStyle& style) {
  if (style.dateTimeMode == 1) return QtFormatOfPattern(LocaleDateTimePattern(false));
  const QString separator = QString::fromStdString(style.dateSeparator);
  return QStringLiteral("yyyy") + separator + QStringLiteral("MM") + separator + QStringLiteral("dd");
}

QString PickerDateFormat(const DateTimeStyle& style) {
  QString format = FuelCellDelegate::DateFormat(style);
  // The test comes first because replacing "yy" inside "yyyy" would double it to eight letters.
  // "M/d/yy" becomes "M/d/yyyy".
  if (!format.contains(QStringLiteral("yyyy"))) format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  return format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : format;
}

QString FuelCellDelegate::TimeFormat(const DateTimeStyle& style) {
  if (style.dateTimeMode == 1) return QtFormatOfPattern(LocaleDateTimePattern(true));
  const QString separator = QString::fromStdString(style.timeSeparator);
  return QStringLiteral("HH") + separator + QStringLiteral("mm") + separator + QStringLiteral("ss");
}

QWidget* FuelCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  switch (KindOf(index)) {
    case GridCellKind::Date: {
      auto* editor = new QDateEdit(parent);
      editor->setCalendarPopup(true);
      editor->setDisplayFormat(DateFormat(style_));
      editor->setAlignment(Qt::AlignCenter);
      return editor;
    }
    case GridCellKind::Time: {
      auto* editor = new QTimeEdit(parent);
      editor->setDisplayFormat(TimeFormat(style_));
      editor->setAlignment(Qt::AlignCenter);
      return editor;
    }
    case GridCellKind::Numeric: {
      // Leading zeros do not count towards the five digits: 00012345.67 is accepted, while the
      // sixth digit of 123456 is refused. Empty text and a lone point match too, since they occur
      // while typing; EditFuelCell turns those away.
      auto* editor = new QLineEdit(parent);
      // What the store keeps: whole litres up to 99,999 and two decimals; no
      // sign, no exponent.
      editor->setValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("0*[0-9]{0,5}(\\.[0-9]{0,2})?")), editor));
      editor->setAlignment(Qt::AlignCenter);
      // The editor is the context and the rule is copied, so the connection ends with the editor
      // and does not touch the delegate.
      connect(editor, &QLineEdit::inputRejected, editor, [editor, rule = quantityRule_] {
        QApplication::beep();
        if (!rule.isEmpty()) QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), rule, editor);
      });
      return editor;
    }
    default:
      return ReportCellDelegate::createEditor(parent, option, index);
  }
}

void FuelCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QVariant value = index.data(Qt::EditRole);
  if (auto* date = qobject_cast<QDateEdit*>(editor))
    date->setDate(value.toDate());
  else if (auto* time = qobject_cast<QTimeEdit*>(editor))
    time->setTime(value.toTime());
  else if (auto* line = qobject_cast<QLineEdit*>(editor))
    line->setText(value.toString());
  else
    ReportCellDelegate::setEditorData(editor, index);
}

// Each editor hands over its own type, QDate, QTime or text; EditFuelCell tells the same three
// apart.
void FuelCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  if (auto* date = qobject_cast<QDateEdit*>(editor))
    model->setData(index, date->date());
  else if (auto* time = qobject_cast<QTimeEdit*>(editor))
    model->setData(index, time->time());
  else if (auto* line = qobject_cast<QLineEdit*>(editor))
    model->setData(index, line->text());
  else
    ReportCellDelegate::setModelData(editor, model, index);
}

bool EditFuelCell(ReportGrid& grid, int row, int column, const QVariant& value, const DateTimeStyle& style) {
  // The grid takes date and time in one value, so a picked date carries the time 0:00:00 and a
  // picked time a fixed date. An invalid pick is refused before the grid is touched.
  if (value.userType() == QMetaType::QDate) {
    const QDate d = value.toDate();
    return d.isValid() &&
           SetFuelCellValue(grid, row, column, GridDateTime{d.year(), d.month(), d.day(), 0, 0, 0}, style);
  }
  if (value.userType() == QMetaType::QTime) {
    const QTime t = value.toTime();
    return t.isValid() &&
           SetFuelCellValue(grid, row, column, GridDateTime{1970, 1, 1, t.hour(), t.minute(), t.second()}, style);
  }
  // A quantity left empty keeps the one it had; 0 deletes a fill-up, and
  // must be typed.
  const QString text = value.toString().trimmed();
  if (text.isEmpty() || text == QLatin1String(".")) return false;
  return grid.SetItemText(row, column, text.toStdString());
}

}  // namespace quorvan
