#pragma once
// How the core tells a person something: a message box in the desktop
// program, a line on standard error in the command line, a recorder in tests.
//
// Thread rule: a notifier is called on the user-interface thread only (the
// thread that owns the session), because a message box cannot be opened from
// any other. A run's worker never calls it: it keeps its messages in a
// MessageQueue, which the run's Finish hands on from the caller's thread.
#include <string>
#include <vector>

namespace quorvan {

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

// Keeps messages, in order, to be shown later on the thread that may show
// them. One thread at a time adds to it; it shows nothing itself.
class MessageQueue : public Notifier {
 public:
  struct Message {
    std::string text;
    MessageIcon icon = MessageIcon::None;
  };

  void ShowMessage(const std::string& text, MessageIcon icon) override { messages_.push_back({text, icon}); }

  // Shows every kept message through notifier, in order, and forgets them,
  // so that each is shown once.
  void DeliverTo(Notifier& notifier);

  const std::vector<Message>& Messages() const { return messages_; }

 private:
  std::vector<Message> messages_;
};

}  // namespace quorvan
