/*
 * Expands the message list into two parallel tables, key names and English texts, indexed by the
 * enum that the header expands from the same list, so the three stay in step. FillMessage and
 * PlaceholdersOf share one scanner and so recognise the same placeholders.
 */
#include "config/skin_messages.h"

namespace quorvan {

namespace {
#define QUORVAN_MESSAGE_NAME(name, english) #name,
const char* const kNames[MSG_KEY_COUNT] = {QUORVAN_SKIN_MESSAGES(QUORVAN_MESSAGE_NAME)};
#undef QUORVAN_MESSAGE_NAME
#define QUORVAN_MESSAGE_ENGLISH(name, english) english,
const char* const kEnglish[MSG_KEY_COUNT] = {QUORVAN_SKIN_MESSAGES(QUORVAN_MESSAGE_ENGLISH)};
#undef QUORVAN_MESSAGE_ENGLISH

bool ValidKey(int key) { return key >= 0 && key < MSG_KEY_COUNT; }

// The number 1-9 of a placeholder starting at text[i], or 0.
int PlaceholderAt(std::string_view text, size_t i) {
  // Just one digit counts: "%12" is placeholder 1 followed by a literal 2, and "%0" or a final "%"
  // is plain text.
  if (text[i] != '%' || i + 1 >= text.size()) return 0;
  const char digit = text[i + 1];
  return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}
}  // namespace

const char* SkinMessageKeyName(int key) { return ValidKey(key) ? kNames[key] : ""; }
const char* SkinMessageFallback(int key) { return ValidKey(key) ? kEnglish[key] : ""; }

std::string FillMessage(std::string_view text, std::span<const std::string_view> values) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const int number = PlaceholderAt(text, i);
    if (number == 0 || static_cast<size_t>(number) > values.size()) {
      out += text[i];
      continue;
    }
    out += values[static_cast<size_t>(number - 1)];
    // Steps onto the digit; the loop's own increment then passes it.
    ++i;
  }
  return out;
}

unsigned PlaceholdersOf(std::string_view text) {
  unsigned found = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (const int number = PlaceholderAt(text, i)) found |= 1u << (number - 1);
  return found;
}

}  // namespace quorvan
