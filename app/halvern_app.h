#pragma once
// The program: checks that there is a display, prepares the web engine, and
// shows the main window until it is closed.

// Settings the process needs before the application object exists: the web
// engine's sandbox cannot start as root, so it is turned off then (and only
// then), and the web views share their graphics contexts.
void PrepareDesktopProcess();

// Why the program cannot open a window here, or null when it can.
const char* MissingDisplayReason();

class CHalvernApp {
 public:
  // The whole program; returns the exit code.
  static int Run(int argc, char** argv);
};
