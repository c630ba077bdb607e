// quorvan_make_skin: paints the bitmaps of the English and Japanese skins and
// writes their skin files; with --preview, also pictures of the window and
// the settings dialog composed from what was written. With --icons, it draws
// the program's icon instead.
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "config/config_setup.h"
#include "tools/skingen/app_icon.h"
#include "tools/skingen/skin_ini_writer.h"
#include "tools/skingen/skin_paint.h"
#include "tools/skingen/skin_preview.h"
#include "tools/skingen/skin_texts.h"
#include "tools/skingen/skin_theme.h"

using namespace quorvan;

namespace {

const char kUsage[] =
    "usage: quorvan_make_skin --out DIR [--preview DIR] [--ini-only] [--config FILE]\n"
    "       quorvan_make_skin --icons DIR\n"
    "  Writes DIR/English.ini, DIR/Japanese.ini and their bitmaps under DIR/images.\n"
    "  --preview DIR  also writes pictures of every tab and of the settings dialog\n"
    "  --ini-only     writes the skin files only (no bitmaps)\n"
    "  --config FILE  the Config.ini whose font sizes the preview uses (default DIR/../Config.ini)\n"
    "  --icons DIR    writes the program's icon: DIR/quorvan.svg and DIR/quorvan-SIZE.png\n";

// Binary mode keeps the line ends as "\n" on every platform. If the file cannot be opened, the
// stream is already in a failed state and the result is false.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return out.good();
}

// The program's icon: the scalable one and every PNG size.
int WriteIcons(const std::string& dir) {
  // The directory comes first because saving an image does not create one. After the first failure
  // the && chain skips the remaining files, but those already written stay.
  bool written = QDir().mkpath(QString::fromStdString(dir)) && WriteText(dir + "/quorvan.svg", skingen::AppIconSvg());
  for (int size : skingen::kAppIconSizes)
    written = written && skingen::PaintAppIcon(size).save(
                             QString::fromStdString(dir + "/quorvan-" + std::to_string(size) + ".png"), "PNG");
  if (written) return 0;
  std::fprintf(stderr, "quorvan_make_skin: cannot write the icons into %s\n", dir.c_str());
  return 1;
}

}  // namespace

// Returns 2 for wrong arguments, 1 when a font, a text or a file stops the work, and 0 otherwise.
// Texts that do not fit in the preview are reported but still give 0.
int main(int argc, char** argv) {
  std::string out, preview, config, icons;
  bool iniOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that is last on the line has no value, fails this test and ends in the usage text.
    // The argument after an option is taken as its value whatever it looks like.
    if ((arg == "--out" || arg == "--preview" || arg == "--config" || arg == "--icons") && i + 1 < argc) {
      (arg == "--out" ? out : arg == "--preview" ? preview : arg == "--config" ? config : icons) = argv[++i];
    } else if (arg == "--ini-only") {
      iniOnly = true;
    } else {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }
  // Exactly one of --out and --icons must be given: with neither or both, the two sides are equal.
  if (out.empty() == icons.empty()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  // Painting needs no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt picks its platform plugin while this object is built, so the variable has to be set before
  // it. Fonts need the object too.
  QGuiApplication app(argc, argv);
  // Leaves before the font check, so the icons can be made without the skin's font.
  if (!icons.empty()) return WriteIcons(icons);
  // QFontInfo tells which font was really matched, so another family means that Qt put in a
  // substitute. With --ini-only nothing is painted and the check is skipped.
  if (!iniOnly && QFontInfo(skingen::SkinFont(13)).family() != skingen::kFontFamily) {
    std::fprintf(stderr, "quorvan_make_skin: the font \"%s\" is not installed (package fonts-noto-cjk)\n",
                 skingen::kFontFamily.toUtf8().constData());
    return 1;
  }

  int problems = 0;
  for (const skingen::LanguageTexts* lang : {&skingen::EnglishTexts(), &skingen::JapaneseTexts()}) {
    std::string text, error;
    // The whole text is built and checked before the file is opened, so a refused text leaves this
    // language's old skin file in place. Files of a language done earlier in the loop stay
    // written.
    if (!skingen::SkinFileText(*lang, text, error)) {
      std::fprintf(stderr, "quorvan_make_skin: %s\n", error.c_str());
      return 1;
    }
    const std::string iniPath = out + "/" + lang->name + ".ini";
    if (!QDir().mkpath(QString::fromStdString(out)) || !WriteText(iniPath, text)) {
      std::fprintf(stderr, "quorvan_make_skin: cannot write %s\n", iniPath.c_str());
      return 1;
    }
    // This skips the preview as well, even when --preview is given.
    if (iniOnly) continue;
    for (const auto& [name, image] : skingen::PaintSkinBitmaps(*lang)) {
      const QString path = QString::fromStdString(out + "/images/" + name);
      // An image's name can contain a folder, so the directory is made for each path. RGB888 has
      // no alpha channel.
      if (!QDir().mkpath(QFileInfo(path).path()) || !image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "quorvan_make_skin: cannot write %s\n", path.toUtf8().constData());
        return 1;
      }
    }
    if (preview.empty()) continue;
    CIniConfigSetup settings;
    // With --out skins and no --config this is skins/../Config.ini, beside the output directory.
    settings.SetFilePath(config.empty() ? out + "/../Config.ini" : config);
    skingen::PreviewFonts fonts;
    if (settings.ReadAll()) {
      // A size that is not positive, like a file that cannot be read, leaves the default of
      // PreviewFonts.
      if (int main = LeadingInteger(settings.GetValue(CFG_MainFontSize)); main > 0) fonts.mainPixels = main;
      if (int setting = LeadingInteger(settings.GetValue(CFG_SettingFontSize)); setting > 0)
        fonts.settingPixels = setting;
    }
    // Takes the paths of the skin file and bitmaps, so both must be written by now.
    const skingen::Preview shown = skingen::ComposePreview(iniPath, out + "/images", fonts);
    QDir().mkpath(QString::fromStdString(preview));
    const std::string stem = preview + "/" + lang->name;
    for (size_t tab = 0; tab < shown.tabs.size(); ++tab)
      shown.tabs[tab].save(QString::fromStdString(stem + "_tab" + std::to_string(tab) + ".png"));
    shown.setting.save(QString::fromStdString(stem + "_settings.png"));
    shown.parts.save(QString::fromStdString(stem + "_parts.png"));
    for (const std::string& problem : shown.problems) {
      std::fprintf(stderr, "%s: %s\n", lang->name.c_str(), problem.c_str());
      ++problems;
    }
  }
  if (problems) std::fprintf(stderr, "quorvan_make_skin: %d texts do not fit their place\n", problems);
  return 0;
}
