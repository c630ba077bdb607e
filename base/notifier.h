#pragma once
// How the core tells a person something: a message box in the desktop
// program, a line on standard error in the command line, a recorder in tests.
#include <string>

enum class MessageIcon { None, Information, Warning, Error };

class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void ShowMessage(const std::string& text, MessageIcon icon) = 0;
};

// Writes every message as one line on standard error.
class StderrNotifier : public Notifier {
 public:
  void ShowMessage(const std::string& text, MessageIcon icon) override;
};

// Drops every message; for callers that have nobody to tell.
class SilentNotifier : public Notifier {
 public:
  void ShowMessage(const std::string&, MessageIcon) override {}
};
