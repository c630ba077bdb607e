/*
 * Starts the desktop program and returns its exit code. The order of the steps matters: the
 * display is checked before QApplication is built, because Qt ends the process when it cannot
 * connect to one, and the web engine's environment and the shared OpenGL contexts are set before
 * it as well. The settings are located early, but a failure is reported only once a message box
 * can be shown.
 */
#include "app/halvern_app.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/halvern_dlg.h"
#include "config/config_location.h"
#include "session/user_settings.h"

namespace quorvan {

namespace {
// A variable set to empty text counts as not set.
bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
}
}  // namespace

// Adds to the flags the user gave and keeps those: "--lang=de" for root with writable shared
// memory becomes "--lang=de --no-sandbox". A flag already in the text is not added again.
QByteArray WebEngineFlags(QByteArray flags, bool root, bool sharedMemoryWritable) {
  auto add = [&flags](const char* flag) {
    if (flags.contains(flag)) return;
    if (!flags.isEmpty()) flags += ' ';
    flags += flag;
  };
  // Chromium refuses to start as root with its sandbox on.
  if (root) add("--no-sandbox");
  // Chromium then puts its shared memory in temporary files instead of /dev/shm.
  if (!sharedMemoryWritable) add("--disable-dev-shm-usage");
  return flags;
}

void PrepareDesktopProcess() {
  const QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // Making files in a directory takes both write and search permission, hence the two bits.
  const QByteArray flags = WebEngineFlags(given, geteuid() == 0, access("/dev/shm", W_OK | X_OK) == 0);
  if (flags != given) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
  // Qt WebEngine needs shared contexts, and the attribute has no effect once the application
  // object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Returns null when a display may be there. Only the environment is looked at; no connection is
// tried, so a stale DISPLAY passes.
const char* MissingDisplayReason() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool chosen = platform != nullptr && *platform != '\0';
  // Any other chosen platform, such as offscreen, needs no display. Comparing prefixes lets names
  // like wayland-egl count as Wayland.
  if (chosen && std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0) return nullptr;
  if (chosen && std::strncmp(platform, "wayland", 7) == 0)
    return Unset("WAYLAND_DISPLAY") ? "no Wayland display (WAYLAND_DISPLAY is not set)" : nullptr;
  // Only xcb is left among the chosen platforms here.
  if (chosen) return Unset("DISPLAY") ? "no X display (DISPLAY is not set)" : nullptr;
  // With no platform chosen, either of the two displays will do.
  return Unset("DISPLAY") && Unset("WAYLAND_DISPLAY") ? "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                                                      : nullptr;
}

namespace {
const char kUsage[] = "usage: Quorvan_Analysis [--help | --version]\n";
const char kHelp[] =
    "\n"
    "The desktop program of Quorvan Analysis: pick the GPS logs of a car dash\n"
    "camera and a period, and it shows the driving report tables (drives, stops,\n"
    "acceleration, braking, over-speed, fuel, summary), the route on a map and a\n"
    "speed chart; it prints and exports the tables and writes the spreadsheet\n"
    "report of a day. The quorvan command runs the same analysis without a window.\n"
    "\n"
    "  -h, --help     show this help\n"
    "  --version      print the program's version\n"
    "\n";
// Kept apart from kHelp because the shared settings help is printed between the two.
const char kHelpEnd[] =
    "\n"
    "Environment: QUORVAN_LOG_MASK is the byte the logs are masked with (default\n"
    "0x5A). Without a display (DISPLAY or WAYLAND_DISPLAY) the program says so\n"
    "and exits with 1; on a machine without one, run it under xvfb-run.\n";

// The window's icon in every size the skin generator draws.
QIcon ProgramIcon() {
  QIcon icon;
  // The sizes are found by file name, so another quorvan-*.png in the resources is picked up
  // without a change here.
  for (const QFileInfo& file : QDir(QStringLiteral(":/icons")).entryInfoList({QStringLiteral("quorvan-*.png")}))
    icon.addFile(file.filePath());
  return icon;
}
}  // namespace

int CHalvernApp::Run(int argc, char** argv) {
  // Help and version are answered before the display check, so they work on a plain terminal.
  // Other arguments are left for QApplication.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s%s%s%s", kUsage, kHelp, quorvan::kSettingsHelp, kHelpEnd);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Quorvan_Analysis %s\n", QUORVAN_VERSION);
      return 0;
    }
  }
  if (const char* reason = MissingDisplayReason()) {
    std::fprintf(stderr, "Quorvan_Analysis: %s; run it on a desktop, or as: xvfb-run %s\n", reason, argv[0]);
    return 1;
  }
  // Config.ini and every path in it are found from the directory the program
  // starts in, else from the user's own settings.
  const quorvan::ConfigLocation location =
      quorvan::LocateSettings({"", QDir::currentPath().toStdString(), quorvan::InstalledDataDir()});
  PrepareDesktopProcess();
  QApplication app(argc, argv);
  // QStandardPaths builds the cache path below from the application and organization names, so
  // both must be set before it is asked.
  QApplication::setApplicationName(QStringLiteral("QuorvanAnalysis"));
  QApplication::setOrganizationName(QStringLiteral("Quorvan"));
  QGuiApplication::setDesktopFileName(QStringLiteral(QUORVAN_APP_ID));
  QApplication::setWindowIcon(ProgramIcon());
  if (!location.Found()) {
    const std::string message = location.error + " (start the program where one is)";
    // The terminal gets the message on every platform, the box only where someone can see it.
    std::fprintf(stderr, "Quorvan_Analysis: %s\n", message.c_str());
    // Nobody sees a box on the offscreen platform.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      QMessageBox::critical(nullptr, QStringLiteral("Quorvan Analysis"), QString::fromStdString(message));
    return 1;
  }
  if (location.made)
    std::fprintf(stderr, "Quorvan_Analysis: made your settings %s from the shipped defaults\n",
                 location.ConfigPath().c_str());

  DesktopEnvironment environment;
  environment.mapCacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/map";
  // Reports of the user's own settings go to their documents by default.
  if (location.perUser) environment.reportFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Built after app on the stack and therefore destroyed before it, as Qt requires of widgets.
  CHalvernDlg window(QString::fromStdString(location.directory), environment);
  if (!window.ShapeProblem().isEmpty()) return 1;  // the window has said why it cannot show
  // open() returns at once and exec() keeps the program going; the window's finished signal,
  // whether accepted or rejected, ends that loop.
  QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
  window.open();
  return app.exec();
}

}  // namespace quorvan
