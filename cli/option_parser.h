#pragma once
// The one reader of subcommand arguments. Every subcommand takes its options
// the same ways: "--name value", "--name=value", "-X value" or "-Xvalue" for
// the few with a short name, and "--" before operands that start with "-".
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvan {

namespace cli {

enum class OptionKind {
  Flag,      // no value: "--no-addresses"
  Value,     // one value, given once
  Repeated,  // one value each time, given any number of times: "--form K=V --form K=V"
};

struct OptionSpec {
  constexpr OptionSpec(std::string_view name, OptionKind kind = OptionKind::Value, std::string_view valueHint = {},
                       char shortName = 0)
      : name(name), kind(kind), valueHint(valueHint), shortName(shortName) {}
  std::string_view name;  // without the dashes: "from"
  OptionKind kind;
  std::string_view valueHint;  // what the value is, for "--from needs a date": "a date"
  char shortName;              // 'C' for "-C", or 0
};

class ParsedOptions {
 public:
  bool Has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
  // The value of a Value option, or nothing when it was not given.
  std::optional<std::string> Value(std::string_view name) const;
  // Every value of a Repeated option in the order given (empty when none).
  const std::vector<std::string>& Values(std::string_view name) const;
  const std::vector<std::string>& Operands() const { return operands_; }

 private:
  friend std::optional<std::string> ParseArguments(const std::vector<std::string>&, std::span<const OptionSpec>,
                                                   ParsedOptions&);
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
  std::vector<std::string> operands_;
};

// "--help" or "-h" before any "--": the command's help is wanted, whatever
// else the arguments hold.
bool AsksForHelp(const std::vector<std::string>& args);

// Reads args against the specs. Returns the reason when they do not fit (an
// unknown option, a missing value, a value given to a flag, an option given
// twice); "-" and negative numbers such as "-35.68" are operands.
std::optional<std::string> ParseArguments(const std::vector<std::string>& args, std::span<const OptionSpec> specs,
                                          ParsedOptions& parsed);

}  // namespace cli

}  // namespace quorvan
