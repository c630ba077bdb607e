// The fuel table's pickers show dates and times the way its cells do.
#include <QtTest>

#include "app/fuel_editing.h"

using namespace quorvan;

// Compares converted ICU locale patterns, and the formats built from a custom separator style,
// with the Qt format strings expected. Qt Test hands each row of the _data slot to the slot of the
// same name.
class FuelEditingTest : public QObject {
  Q_OBJECT

 private slots:
  void localePatternsBecomePickerFormats_data() {
    QTest::addColumn<QString>("icu");
    QTest::addColumn<QString>("qt");
    QTest::newRow("en_US date") << "M/d/yy"
                                << "M/d/yy";
    // ICU's day period a becomes Qt's AP, while the narrow no-break space before it has to come
    // through unchanged.
    QTest::newRow("en_US time") << "h:mm:ss\u202fa"
                                << "h:mm:ss\u202fAP";
    // A lone y means the full year in ICU, so it widens to yyyy; the German yy keeps two digits.
    QTest::newRow("ja_JP date") << "y/MM/dd"
                                << "yyyy/MM/dd";
    QTest::newRow("ja_JP time") << "H:mm:ss"
                                << "H:mm:ss";
    QTest::newRow("de_DE date") << "dd.MM.yy"
                                << "dd.MM.yy";
    QTest::newRow("quoted literal") << "d 'de' MMM 'de' y"
                                    << "d 'de' MMM 'de' yyyy";
    QTest::newRow("era and zone dropped") << "G y-MM-dd HH:mm:ss zzzz"
                                          << "yyyy-MM-dd HH:mm:ss";
  }
  void localePatternsBecomePickerFormats() {
    QFETCH(QString, icu);
    QFETCH(QString, qt);
    QCOMPARE(QtFormatOfPattern(icu.toStdString()), qt);
  }

  void customStylesUseTheirSeparatorsAndAFullYear() {
    const DateTimeStyle style{0, ".", "時"};
    QCOMPARE(FuelCellDelegate::DateFormat(style), QStringLiteral("yyyy.MM.dd"));
    QCOMPARE(FuelCellDelegate::TimeFormat(style), QStringLiteral("HH時mm時ss"));
  }
};

QTEST_MAIN(FuelEditingTest)
#include "fuel_editing_test.moc"
