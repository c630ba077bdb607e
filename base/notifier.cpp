/*
 * Prints messages as single prefixed lines on standard error and replays queued ones through
 * another notifier.
 */
#include "base/notifier.h"

#include <cstdio>

namespace quorvan {

void StderrNotifier::ShowMessage(const std::string& text, MessageIcon icon) {
  const char* prefix = icon == MessageIcon::Error ? "error: " : icon == MessageIcon::Warning ? "warning: " : "";
  std::string line = text;
  for (char& c : line)
    if (c == '\n') c = ' ';
  std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

void MessageQueue::DeliverTo(Notifier& notifier) {
  std::vector<Message> pending;
  // The queue is emptied before anything is shown, so a message added meanwhile waits for the next
  // delivery.
  pending.swap(messages_);
  for (const Message& message : pending) notifier.ShowMessage(message.text, message.icon);
}

}  // namespace quorvan
