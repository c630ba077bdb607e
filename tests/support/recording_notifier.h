#pragma once
// A notifier that keeps what it was asked to show, so a test can check the
// messages a person would have seen.
#include <string>
#include <vector>

#include "base/notifier.h"

class MessageRecorder : public Notifier {
 public:
  struct Shown {
    std::string text;
    MessageIcon icon;
  };
  void ShowMessage(const std::string& text, MessageIcon icon) override { shown.push_back({text, icon}); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Shown& s : shown) texts.push_back(s.text);
    return texts;
  }
  std::vector<Shown> shown;
};
