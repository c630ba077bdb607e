#pragma once
// The notifier of the tests: keeps every message, and fails the running test
// on a message nobody said would come, or on one shown from another thread
// than the one that made the notifier (messages belong to the UI thread).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/notifier.h"

using namespace quorvan;

class RecordingNotifier : public Notifier {
 public:
  struct Message {
    std::string text;
    MessageIcon icon = MessageIcon::None;
    bool operator==(const Message&) const = default;
  };

  // Says that a message may come, any number of times: exactly this text,
  // or any text that holds part.
  void Expect(std::string text) { Allow({std::move(text), true}); }
  void ExpectContaining(std::string part) { Allow({std::move(part), false}); }

  void ShowMessage(const std::string& text, MessageIcon icon) override {
    std::lock_guard lock(mutex_);
    if (std::this_thread::get_id() != owner_) ADD_FAILURE() << "message shown off the notifier's thread: " << text;
    if (!Expected(text)) ADD_FAILURE() << "unexpected message: " << text;
    messages.push_back({text, icon});
  }

  // The texts of the messages so far, in order.
  std::vector<std::string> Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Message& m : messages) texts.push_back(m.text);
    return texts;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    messages.clear();
  }

  std::vector<Message> messages;

 private:
  struct Expectation {
    std::string text;
    bool whole;
  };
  void Allow(Expectation e) {
    std::lock_guard lock(mutex_);
    expected_.push_back(std::move(e));
  }
  bool Expected(const std::string& text) const {
    for (const Expectation& e : expected_)
      if (e.whole ? text == e.text : text.find(e.text) != std::string::npos) return true;
    return false;
  }

  mutable std::mutex mutex_;
  std::vector<Expectation> expected_;
  std::thread::id owner_ = std::this_thread::get_id();
};

inline void PrintTo(const RecordingNotifier::Message& m, std::ostream* os) {
  *os << '"' << m.text << "\" (icon " << static_cast<int>(m.icon) << ')';
}
