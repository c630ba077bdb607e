/*
 * Sorts a subcommand's arguments into option values and operands, guided by that subcommand's
 * OptionSpec list. ParseArguments walks the list once from left to right, finds each dashed
 * argument by its long or short name and stores its value under the long name, where Has, Value
 * and Values later look it up. It stops at the first argument that does not fit and returns the
 * reason, leaving in parsed what was stored up to then. AsksForHelp scans the raw arguments on its
 * own and needs no specs.
 */
#include "cli/option_parser.h"

namespace quorvan {

namespace cli {

namespace {

// Values returns a reference, so an absent option needs an empty list that outlives the call.
const std::vector<std::string> kNoValues;

// "-35.68" and "-.5" are numbers (a southern latitude), not options.
bool LooksLikeNegativeNumber(const std::string& arg) {
  // Only the second character decides: "-5x" passes too, so a short option cannot be named by a
  // digit or a point.
  return arg.size() > 1 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

const OptionSpec* FindLong(std::span<const OptionSpec> specs, std::string_view name) {
  for (const OptionSpec& option : specs)
    if (option.name == name) return &option;
  return nullptr;
}

const OptionSpec* FindShort(std::span<const OptionSpec> specs, char name) {
  for (const OptionSpec& option : specs)
    if (option.shortName != 0 && option.shortName == name) return &option;
  return nullptr;
}

std::string Needs(const OptionSpec& option) {
  return "--" + std::string(option.name) + " needs " +
         std::string(option.valueHint.empty() ? "a value" : option.valueHint);
}

// A following argument that is itself one of the command's options is not
// taken as a value: "--csv --no-addresses" lacks its directory.
bool IsKnownOption(std::span<const OptionSpec> specs, const std::string& arg) {
  // In "--csv=x" the "=" is at 5, which leaves 3 characters of name. Without "=", npos - 2 is
  // still far past the end and substr stops there.
  if (arg.rfind("--", 0) == 0 && arg.size() > 2)
    return FindLong(specs, std::string_view(arg).substr(2, arg.find('=') - 2));
  if (arg.size() >= 2 && arg[0] == '-' && !LooksLikeNegativeNumber(arg)) return FindShort(specs, arg[1]);
  return false;
}

}  // namespace

std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
  const auto found = values_.find(name);
  // ParseArguments creates the entry before it has a value, so a failed parse can leave an empty
  // list.
  if (found == values_.end() || found->second.empty()) return std::nullopt;
  return found->second.back();
}

const std::vector<std::string>& ParsedOptions::Values(std::string_view name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? kNoValues : found->second;
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

std::optional<std::string> ParseArguments(const std::vector<std::string>& args, std::span<const OptionSpec> specs,
                                          ParsedOptions& parsed) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      parsed.operands_.insert(parsed.operands_.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    const bool isLong = arg.rfind("--", 0) == 0;
    const bool isShort = !isLong && arg.size() > 1 && arg[0] == '-' && !LooksLikeNegativeNumber(arg);
    if (!isLong && !isShort) {
      parsed.operands_.push_back(arg);
      continue;
    }

    const OptionSpec* option = nullptr;
    std::optional<std::string> inlineValue;
    if (isLong) {
      // The first "=" splits: "--out=a=b" gives the name "out" and the value "a=b".
      const size_t equals = arg.find('=');
      const std::string_view name =
          std::string_view(arg).substr(2, equals == std::string::npos ? arg.npos : equals - 2);
      option = FindLong(specs, name);
      if (!option) return "unknown option --" + std::string(name);
      if (equals != std::string::npos) inlineValue = arg.substr(equals + 1);
    } else {
      option = FindShort(specs, arg[1]);
      if (!option) return "unknown option " + arg.substr(0, 2);
      if (arg.size() > 2) inlineValue = arg.substr(2);
    }

    // The long name is the key for both spellings, so a short and a long form of one Value option
    // count as given twice.
    std::vector<std::string>& values = parsed.values_[std::string(option->name)];
    if (option->kind == OptionKind::Flag) {
      if (inlineValue) return "--" + std::string(option->name) + " takes no value";
      // A flag stores an empty string each time; repeating it is no error.
      values.emplace_back();
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size() || IsKnownOption(specs, args[i + 1])) return Needs(*option);
      // Stepping i here keeps the value from being read again as an operand.
      inlineValue = args[++i];
    }
    if (option->kind == OptionKind::Value && !values.empty()) return "--" + std::string(option->name) + " given twice";
    values.push_back(std::move(*inlineValue));
  }
  return std::nullopt;
}

}  // namespace cli

}  // namespace quorvan
