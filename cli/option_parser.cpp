#include "cli/option_parser.h"

namespace cli {

namespace {

const std::vector<std::string> kNoValues;

// "-35.68" and "-.5" are numbers (a southern latitude), not options.
bool LooksLikeNegativeNumber(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

const OptionSpec* FindLong(std::span<const OptionSpec> specs, std::string_view name) {
  for (const OptionSpec& spec : specs)
    if (spec.name == name) return &spec;
  return nullptr;
}

const OptionSpec* FindShort(std::span<const OptionSpec> specs, char name) {
  for (const OptionSpec& spec : specs)
    if (spec.shortName != 0 && spec.shortName == name) return &spec;
  return nullptr;
}

std::string Needs(const OptionSpec& spec) {
  return "--" + std::string(spec.name) + " needs " + std::string(spec.valueHint.empty() ? "a value" : spec.valueHint);
}

// A following argument that is itself one of the command's options is not
// taken as a value: "--csv --no-addresses" lacks its directory.
bool IsKnownOption(std::span<const OptionSpec> specs, const std::string& arg) {
  if (arg.rfind("--", 0) == 0 && arg.size() > 2) return FindLong(specs, std::string_view(arg).substr(2, arg.find('=') - 2));
  if (arg.size() >= 2 && arg[0] == '-' && !LooksLikeNegativeNumber(arg)) return FindShort(specs, arg[1]);
  return false;
}

}  // namespace

std::optional<std::string> ParsedOptions::Value(std::string_view name) const {
  const auto found = values_.find(name);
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

    const OptionSpec* spec = nullptr;
    std::optional<std::string> inlineValue;
    if (isLong) {
      const size_t equals = arg.find('=');
      const std::string_view name = std::string_view(arg).substr(2, equals == std::string::npos ? arg.npos : equals - 2);
      spec = FindLong(specs, name);
      if (!spec) return "unknown option --" + std::string(name);
      if (equals != std::string::npos) inlineValue = arg.substr(equals + 1);
    } else {
      spec = FindShort(specs, arg[1]);
      if (!spec) return "unknown option " + arg.substr(0, 2);
      if (arg.size() > 2) inlineValue = arg.substr(2);
    }

    std::vector<std::string>& values = parsed.values_[std::string(spec->name)];
    if (spec->kind == OptionKind::Flag) {
      if (inlineValue) return "--" + std::string(spec->name) + " takes no value";
      values.emplace_back();
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size() || IsKnownOption(specs, args[i + 1])) return Needs(*spec);
      inlineValue = args[++i];
    }
    if (spec->kind == OptionKind::Value && !values.empty()) return "--" + std::string(spec->name) + " given twice";
    values.push_back(std::move(*inlineValue));
  }
  return std::nullopt;
}

}  // namespace cli
