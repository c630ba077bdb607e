// Qt's own words in a skin's language: which codes install a translation,
// and that a new language replaces the one before instead of piling up.
#include <QTemporaryDir>
#include <QtTest>

#include "app/qt_language.h"

using namespace quorvan;

namespace {
// The word Qt's message boxes and dialogs put on their Cancel button.
QString CancelWord() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }
}  // namespace

class QtLanguageTest : public QObject {
  Q_OBJECT
 private slots:
  void InstallsOnlyALanguageQtHasWords() {
    QTemporaryDir empty;
    const struct {
      const char* code;
      bool emptyFolder;
      bool installed;
      QString cancel;
      QLocale::Language locale;
    } cases[] = {
        {"ja", false, true, QStringLiteral("キャンセル"), QLocale::Japanese},
        {"ja_JP", false, true, QStringLiteral("キャンセル"), QLocale::Japanese},
        {"en", false, false, QStringLiteral("Cancel"), QLocale::English},
        {"ja", true, false, QStringLiteral("Cancel"), QLocale::Japanese},  // no translation there
        // Not a language: nothing is looked up, the system's locale stays.
        {"../../qtbase_ja", false, false, QStringLiteral("Cancel"), QLocale::system().language()},
        {"", false, false, QStringLiteral("Cancel"), QLocale::system().language()},
    };
    for (const auto& c : cases) {
      QtLanguage language;
      const bool installed = language.Use(c.code, c.emptyFolder ? empty.path() : QtLanguage::DefaultFolder());
      QVERIFY2(installed == c.installed, c.code);
      QCOMPARE(CancelWord(), c.cancel);
      QCOMPARE(language.Locale().language(), c.locale);
    }
    QCOMPARE(CancelWord(), QStringLiteral("Cancel"));
  }

  void ANewLanguageReplacesTheOneBefore() {
    QtLanguage language;
    QVERIFY(language.Use("ja"));
    QCOMPARE(CancelWord(), QStringLiteral("キャンセル"));
    QVERIFY(!language.Use("en"));
    QCOMPARE(CancelWord(), QStringLiteral("Cancel"));
    QVERIFY(language.Use("ja"));
    QVERIFY(language.Use("ja"));
    QVERIFY(!language.Use("en"));
    QCOMPARE(CancelWord(), QStringLiteral("Cancel"));
  }
};

QTEST_MAIN(QtLanguageTest)
#include "qt_language_test.moc"
