#pragma once
// A small JSON writer that appends to a text as it goes, so that a long track
// is written without building a document tree first: into a text of its own,
// or into a sink that hands the text on as it grows. Strings are cleaned to
// well-formed UTF-8 and escaped; a number that is not finite is written as null.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

class TextSink;

class JsonWriter {
 public:
  JsonWriter() : out_(&own_) {}
  explicit JsonWriter(TextSink& sink);
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(std::string_view name);

  void String(std::string_view text);
  void Number(double value, int decimals);  // fixed-point with that many decimals
  void Integer(int64_t value);
  // A number already written as JSON allows it (such as "25.30"); anything else is written as null.
  void NumberText(std::string_view text);
  void Null();
  // The caller writes a value of its own into Text() next (long text made
  // elsewhere): the writer only puts the separator before it.
  void BeginRawValue() { BeforeValue(); }

  // Shorthands for one member of an object.
  void Member(std::string_view name, std::string_view text) {
    Key(name);
    String(text);
  }
  void Member(std::string_view name, const char* text) {
    Key(name);
    String(text);
  }
  void Member(std::string_view name, int64_t value) {
    Key(name);
    Integer(value);
  }
  void Member(std::string_view name, double value, int decimals) {
    Key(name);
    Number(value, decimals);
  }

  // The text so far (what a sink was not yet handed).
  const std::string& Text() const { return *out_; }
  std::string& Text() { return *out_; }

 private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();

  std::string own_;
  std::string* out_;
  TextSink* sink_ = nullptr;
  std::vector<bool> hasMember_;  // per open container: whether a value was written in it
  bool afterKey_ = false;
};

// Appends value as JSON writes it: fixed-point with that many decimals, a
// zero without its sign, null when it is not finite.
void AppendJsonNumber(std::string& out, double value, int decimals);

// Whether a text is a number as JSON writes one.
bool IsJsonNumber(std::string_view text);

}  // namespace quorvan
