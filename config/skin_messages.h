#pragma once
// The window's own texts that a skin may word in its language (section
// "UI_MESSAGE"), with the English each falls back to, and how the program
// puts its values into them.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "config/skin_message_list.h"

namespace quorvan {

enum SkinMessageKey : int {
#define QUORVAN_MESSAGE_KEY(name, english) MSG_##name,
  QUORVAN_SKIN_MESSAGES(QUORVAN_MESSAGE_KEY)
#undef QUORVAN_MESSAGE_KEY
      MSG_KEY_COUNT
};

// The key's name in the skin file; empty for an index out of range.
const char* SkinMessageKeyName(int key);
// The English text, used when the skin has none; empty out of range.
const char* SkinMessageFallback(int key);

// The text with "%1" ... "%9" replaced by the values, in one pass: a value
// that itself holds "%2" stays as it is. A number without a value stays too.
std::string FillMessage(std::string_view text, std::span<const std::string_view> values);
inline std::string FillMessage(std::string_view text, std::initializer_list<std::string_view> values) {
  return FillMessage(text, std::span<const std::string_view>(values.begin(), values.size()));
}

// Which of "%1" ... "%9" a text holds, as bits (bit 0 for "%1").
unsigned PlaceholdersOf(std::string_view text);

}  // namespace quorvan
