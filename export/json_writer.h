#pragma once
// A small JSON writer that appends to a text as it goes, so that a long track
// is written without building a document tree first. Strings are cleaned to
// well-formed UTF-8 and escaped; a number that is not finite is written as null.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

class JsonWriter {
 public:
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

  const std::string& Text() const { return out_; }
  std::string& Text() { return out_; }

 private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();

  std::string out_;
  std::vector<bool> hasMember_;  // per open container: whether a value was written in it
  bool afterKey_ = false;
};

// Whether a text is a number as JSON writes one.
bool IsJsonNumber(std::string_view text);

}  // namespace quorvan
