// The tables of the main window: the painted tabs and what they say, the
// report form's fields in reading order and its dates, and every heading and
// value shown whole, on screen and on paper.
#include <QScrollBar>
#include <QToolTip>

#include "app/print/report_printout.h"
#include "app/skin_ui.h"
#include "app/tables_panel.h"
#include "tests/app/main_window_fixture.h"

using namespace quorvan;

class TablesPanelTest : public QObject, public MainWindowFixture {
  Q_OBJECT
 private slots:
  void init() { Prepare(); }

  // The buttons and the painted tabs tell what they do, in the skin's words.
  void ButtonsAndTabsSayWhatTheyDo() {
    auto window = Open();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Button(BTN_Play).toolTip().startsWith(SkinTip(data_, "Play_Main")));
    QCOMPARE(window->Button(BTN_Play).accessibleName(), SkinTip(data_, "Play_Main"));
    QCOMPARE(window->Button(BTN_Close).toolTip(), SkinTip(data_, "Close_Main"));
    auto tipAt = [&](const QPoint& at) {
      QHelpEvent help(QEvent::ToolTip, at, window->mapToGlobal(at));
      QApplication::sendEvent(window.get(), &help);
    };
    const char* const tabKeys[kReportTabCount] = {"DriveS_Main",     "ParkS_Main", "AccS_Main",   "BrakeS_Main",
                                                  "OverSpeedS_Main", "OilS_Main",  "ExcelS_Main", "SummaryS_Main"};
    for (int tab = 0; tab < kReportTabCount; ++tab) {
      const QString tip = SkinTip(data_, tabKeys[tab]);
      QVERIFY(!tip.isEmpty());
      tipAt(window->Tables().TabRect(tab).center());
      // Before a run a tab also says why it shows nothing yet.
      QTRY_COMPARE(QToolTip::text(), tip + "\n" + SkinMessage(window->Session().skin, MSG_NeedsRun));
    }
    tipAt(window->Tables().TabRect(TAB_DRIVE).bottomLeft() + QPoint(0, 200));  // the page below the tabs
    QTRY_VERIFY(!QToolTip::isVisible());
  }

  // Tab goes through the report form as it is read: down the left column,
  // then down the right, a row's fields from the left.
  void TabGoesThroughTheFormAsItIsRead() {
    auto window = Open();
    using namespace report_form;
    const int expected[kFieldCount] = {Company,    Branch,      ReportNumber,  StartHour,     StartMinute, EndHour,
                                       EndMinute,  CarModel,    CarNumber1,    CarNumber2,    CarNumber3,  StartMeter,
                                       DriverLast, DriverFirst, PassengerLast, PassengerFirst};
    QList<QWidget*> formFields;
    for (int f = 0; f < kFieldCount; ++f) formFields << &window->Tables().FormEdit(f);
    QList<int> order;
    QWidget* at = &window->Tables().FormEdit(Company);
    for (int steps = 0; steps < 200 && order.size() < kFieldCount; ++steps, at = at->nextInFocusChain())
      if (const qsizetype f = formFields.indexOf(at); f >= 0 && !order.contains(int(f))) order << int(f);
    QCOMPARE(order, QList<int>(std::begin(expected), std::end(expected)));
  }

  void TabsDoNothingBeforeARun() {
    auto window = Open();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, window->Tables().TabRect(TAB_PARK).center());
    QCOMPARE(window->CurrentTab(), -1);
    QVERIFY(!window->Tables().RuleAreaShown());
    QVERIFY(window->Tables().Grid(TAB_PARK).isHidden());
  }

  // After a run, at the window's size, in both languages: every heading
  // shows whole in its cell (on two lines at most), every value in its
  // column, every table in its control's width, every caption on its line.
  // On paper, whichever way up the page is, no heading or value is cut.
  void EveryHeadingAndValueShowsWhole_data() { AddBothSkins(); }

  void EveryHeadingAndValueShowsWhole() {
    QFETCH(QString, skin);
    auto window = OpenInSkin(skin);
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    for (int tab = 0; tab < kReportTabCount; ++tab) {
      if (tab == TAB_SPEED) continue;  // the report form shows no table
      window->ShowReportTab(tab, window->CurrentTab());
      ReportGridView& view = window->Tables().Grid(tab);
      const ReportGrid& table = window->Session().reports.grids[tab];
      const QString where = QStringLiteral("tab %1, ").arg(tab);
      QVERIFY2(view.GridModel().rowCount() > 0, qPrintable(where + "no rows"));
      QCOMPARE(view.horizontalScrollBar()->maximum(), 0);

      ReportHeaderView& header = view.Header();
      int top = 0;
      for (int r = 0; r < table.GetFixedRowCount(); top += header.RowHeight(r++)) {
        for (int c = 0; c < table.GetColumnCount(); ++c) {
          int row = -1, column = -1;
          QRect cell;
          QVERIFY(header.CellAt(QPoint(view.columnViewportPosition(c) + 1, top + 1), row, column, cell));
          if (row != r || column != c) continue;  // inside a merge drawn from another cell
          const QString text = QString::fromStdString(table.ItemTextRef(r, c));
          const QFontMetrics metrics(header.CellFont(r, c));
          const QRect room = cell.adjusted(kGridTextMargin, 0, -kGridTextMargin, 0);
          const QRect needed = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, text);
          const QString what = where + QStringLiteral("heading \"%1\" needs %2 x %3, has %4 x %5")
                                           .arg(text)
                                           .arg(needed.width())
                                           .arg(needed.height())
                                           .arg(room.width())
                                           .arg(room.height());
          QVERIFY2(needed.width() <= room.width() && needed.height() <= room.height(), qPrintable(what));
          QVERIFY2(needed.height() <= metrics.height() + metrics.lineSpacing(), qPrintable(what));
          QVERIFY2(header.TextIsWhole(r, c, cell), qPrintable(what));
        }
      }
      const ReportGridModel& model = view.GridModel();
      for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
          const QModelIndex index = model.index(r, c);
          const QString text = index.data().toString();
          if (text.isEmpty()) continue;
          QStyleOptionViewItem option;
          option.rect = view.visualRect(index);
          const QVariant font = index.data(Qt::FontRole);
          option.fontMetrics = QFontMetrics(font.isValid() ? font.value<QFont>() : view.font());
          QVERIFY2(!ReportCellDelegate::TextIsCut(option, text),
                   qPrintable(where + QStringLiteral("\"%1\" in %2 px").arg(text).arg(option.rect.width())));
        }

      const ReportPrintout printout(table, PrintHeading{}, window->FontA());
      // A4 inside margins of 12 mm, upright and across, in 96 dpi pixels.
      for (const QSizeF page : {QSizeF(703, 1032), QSizeF(1032, 703)}) {
        const PrintPageGeometry paper = printout.Geometry(page.width(), page.height());
        for (int r = 0; r < table.GetRowCount(); ++r)
          for (int c = 0; c < table.GetColumnCount(); ++c) {
            int originRow = r, originColumn = c;
            table.GetMergeOrigin(r, c, originRow, originColumn);
            if (originRow != r || originColumn != c || table.GetColumnWidth(c) <= 0) continue;
            QVERIFY2(printout.TextIsWhole(paper, r, c),
                     qPrintable(where + QStringLiteral("on paper %1 px wide, \"%2\" in column %3")
                                            .arg(page.width())
                                            .arg(QString::fromStdString(table.ItemTextRef(r, c)))
                                            .arg(c)));
          }
      }
    }
    const QFontMetrics captions(window->FontA());
    const int captionWidth = window->Session().skin.GetWidth(SKIN_TEXT, TXT_RuleDrive1);
    for (const RuleCaption& caption : window->Session().ruleCaptions)
      for (const std::string& line : {caption.rule, caption.dates})
        QVERIFY2(captions.horizontalAdvance(QString::fromStdString(line)) <= captionWidth, line.c_str());
  }

  // The report form shows the period's dates, as the tables write dates, as
  // soon as a picker changes.
  void TheReportFormFollowsThePickers() {
    auto window = Open();
    QVERIFY(Run(*window, QDate(2026, 12, 14), QDate(2026, 12, 16)));
    window->ShowReportTab(TAB_SPEED, window->CurrentTab());
    const QImage before = window->grab().toImage();
    window->Recordings().StartPicker().setDate(QDate(2026, 12, 15));
    QCOMPARE(window->Tables().FormDateText(false), QStringLiteral("12/15/26"));
    QTest::qWait(50);
    QVERIFY(window->grab().toImage() != before);
  }
};

QUORVAN_WINDOW_TEST_MAIN(TablesPanelTest)
#include "tables_panel_test.moc"
