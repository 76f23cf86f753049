#pragma once

#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace glyphsmith::convert {

// A command line that does not say what to do. The message is for the user.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

struct OptionRule {
  std::string_view name;  // with its dashes: "--title"
  bool takesValue = false;
};

struct ParsedArgs {
  std::map<std::string, std::string, std::less<>> options;  // a flag maps to ""
  std::vector<std::string> operands;
  bool help = false;
};

// Options may stand anywhere among the operands, as --name VALUE or
// --name=VALUE; the last of a repeated option counts; "--" ends the options,
// so a file named "-x" can be given after it; "-" alone is an operand (standard
// input or output). --help and -h are always known.
// Throws UsageError for an unknown option or a missing value.
ParsedArgs ParseArgs(std::span<const std::string> args, std::span<const OptionRule> rules);

}  // namespace glyphsmith::convert
