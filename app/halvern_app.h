#pragma once
// The program: checks that there is a display, prepares the web engine, and
// shows the main window until it is closed.

#include <QByteArray>

namespace quorvan {

// Settings the process needs before the application object exists: the web
// engine's flags (WebEngineFlags), and the web views share their graphics
// contexts.
void PrepareDesktopProcess();

// The web engine's flags, the ones given and: without its sandbox as root
// (where it cannot start, so then and only then), and with its shared memory
// in the temporary folder where /dev/shm cannot be written (some containers
// and chroots), where it would stop the program at once.
QByteArray WebEngineFlags(QByteArray flags, bool root, bool sharedMemoryWritable);

// Why the program cannot open a window here, or null when it can.
const char* MissingDisplayReason();

class CHalvernApp {
 public:
  // The whole program; returns the exit code.
  static int Run(int argc, char** argv);
};

}  // namespace quorvan
