#include "app/halvern_app.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/halvern_dlg.h"

namespace {
bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
}
}  // namespace

void PrepareDesktopProcess() {
  if (geteuid() == 0) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--no-sandbox")) {
      if (!flags.isEmpty()) flags += ' ';
      flags += "--no-sandbox";
      qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

const char* MissingDisplayReason() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool chosen = platform != nullptr && *platform != '\0';
  if (chosen && std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0) return nullptr;
  if (chosen && std::strncmp(platform, "wayland", 7) == 0)
    return Unset("WAYLAND_DISPLAY") ? "no Wayland display (WAYLAND_DISPLAY is not set)" : nullptr;
  if (chosen) return Unset("DISPLAY") ? "no X display (DISPLAY is not set)" : nullptr;
  return Unset("DISPLAY") && Unset("WAYLAND_DISPLAY") ? "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                                                      : nullptr;
}

int CHalvernApp::Run(int argc, char** argv) {
  if (const char* reason = MissingDisplayReason()) {
    std::fprintf(stderr, "Quorvan_Analysis: %s; run it on a desktop, or as: xvfb-run ../bin/Quorvan_Analysis\n",
                 reason);
    return 1;
  }
  PrepareDesktopProcess();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("QuorvanAnalysis"));
  QApplication::setOrganizationName(QStringLiteral("Quorvan"));

  DesktopEnvironment environment;
  environment.mapCacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/map";
  // Config.ini and every path in it are found from the directory the program starts in.
  CHalvernDlg window(QDir::currentPath(), environment);
  if (!window.ShapeProblem().isEmpty()) return 1;  // the window has said why it cannot show
  QObject::connect(&window, &QDialog::finished, &app, &QCoreApplication::quit);
  window.open();
  return app.exec();
}
