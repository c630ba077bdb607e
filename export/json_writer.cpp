/*
 * Appends JSON tokens to one string and works out the commas itself from a stack with one flag per
 * open container. Values, keys and opening brackets all pass through BeforeValue, which writes any
 * separator due. A key sets afterKey_, so the value after it gets no comma. Callers must pair the
 * opening and closing calls and follow each key with one value.
 */
#include "export/json_writer.h"

#include <cmath>
#include <cstdio>

#include "base/number_text.h"
#include "export/export_file.h"
#include "export/utf8_text.h"

namespace quorvan {

JsonWriter::JsonWriter(TextSink& sink) : out_(&sink.Text()), sink_(&sink) {}

void JsonWriter::BeforeValue() {
  if (sink_) sink_->Spill();
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasMember_.empty()) {
    // In [1,2] the 1 finds false and gets no comma, the 2 finds true and gets one.
    if (hasMember_.back()) *out_ += ',';
    hasMember_.back() = true;
  }
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  *out_ += bracket;
  // Pushed only after BeforeValue, whose comma belongs to the enclosing container.
  hasMember_.push_back(false);
}

void JsonWriter::Close(char bracket) {
  *out_ += bracket;
  if (!hasMember_.empty()) hasMember_.pop_back();
}

void JsonWriter::Key(std::string_view name) {
  String(name);
  *out_ += ':';
  // Set after String, whose own BeforeValue would clear it.
  afterKey_ = true;
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  const std::string clean = CleanUtf8(text);
  *out_ += '"';
  for (const char ch : clean) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not pass for control characters below.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        *out_ += "\\\"";
        break;
      case '\\':
        *out_ += "\\\\";
        break;
      case '\n':
        *out_ += "\\n";
        break;
      case '\r':
        *out_ += "\\r";
        break;
      case '\t':
        *out_ += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          *out_ += escape;
        } else {
          *out_ += ch;
        }
    }
  }
  *out_ += '"';
}

void AppendJsonNumber(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The text may already hold other output, so the sign check starts here.
  const size_t start = out.size();
  AppendFixedText(out, value, decimals);
  // "-0.00" is a valid number, but a plain zero reads better.
  if (out[start] == '-' && out.find_first_not_of("-0.", start) == std::string::npos) out.erase(start, 1);
}

void JsonWriter::Number(double value, int decimals) {
  BeforeValue();
  AppendJsonNumber(*out_, value, decimals);
}

void JsonWriter::Integer(int64_t value) {
  BeforeValue();
  *out_ += std::to_string(value);
}

void JsonWriter::NumberText(std::string_view text) {
  // Tested before BeforeValue, since Null calls it too and a second call would add a stray comma.
  if (!IsJsonNumber(text)) return Null();
  BeforeValue();
  *out_ += text;
}

void JsonWriter::Null() {
  BeforeValue();
  *out_ += "null";
}

bool IsJsonNumber(std::string_view t) {
  size_t i = 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - start;
  };
  if (i < t.size() && t[i] == '-') ++i;
  const size_t start = i;
  const size_t intDigits = digits();
  // "0" and "0.5" pass; "05", "-" and an empty text do not.
  if (intDigits == 0 || (intDigits > 1 && t[start] == '0')) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (digits() == 0) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

}  // namespace quorvan
