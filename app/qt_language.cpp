#include "app/qt_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace quorvan {

QString QtLanguage::DefaultFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QtLanguage::~QtLanguage() { Remove(); }

void QtLanguage::Remove() {
  if (installed_) QCoreApplication::removeTranslator(&translator_);
  installed_ = false;
}

bool QtLanguage::Use(const std::string& language, const QString& folder) {
  Remove();
  // The code reaches the file name only through QLocale, which knows every
  // language by name: nothing of the skin's text becomes part of a path.
  const QLocale wanted(QString::fromStdString(language));
  const QLocale system = QLocale::system();
  locale_ = wanted.language() == QLocale::C || wanted.language() == system.language() ? system : wanted;
  if (wanted.language() == QLocale::C || wanted.language() == QLocale::English) return false;
  // Qt's base module holds the texts of its message boxes, file and print dialogs.
  if (!translator_.load(wanted, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) return false;
  installed_ = QCoreApplication::installTranslator(&translator_);
  return installed_;
}

}  // namespace quorvan
