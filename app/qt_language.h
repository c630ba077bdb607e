#pragma once
// Qt's own words (the buttons of message boxes, the file and print dialogs)
// in the language of the skin: Qt's translation of that language, installed
// while this object lives.
#include <QLocale>
#include <QString>
#include <QTranslator>

#include <string>

namespace quorvan {

class QtLanguage {
 public:
  // Where Qt's translations are installed (Debian: qt6-translations-l10n).
  static QString DefaultFolder();

  QtLanguage() = default;
  QtLanguage(const QtLanguage&) = delete;
  QtLanguage& operator=(const QtLanguage&) = delete;
  ~QtLanguage();

  // Puts Qt's translation for a language code ("ja", "pt_BR") in place of the
  // one this object installed before. English, a code Qt does not know, or a
  // language the folder has no translation of leave Qt's English. True when
  // a translation was installed.
  bool Use(const std::string& language, const QString& folder = DefaultFolder());
  // The locale of that language for the widgets that speak it: the system's own
  // when it speaks the same language (its country's customs are kept), the
  // language's otherwise, and the system's when the code means nothing.
  const QLocale& Locale() const { return locale_; }

 private:
  void Remove();

  QTranslator translator_;
  bool installed_ = false;
  QLocale locale_ = QLocale::system();
};

}  // namespace quorvan
