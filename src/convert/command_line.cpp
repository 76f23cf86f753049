/*
 * Sorts a command's arguments into options, operands and a help flag in one pass from left to
 * right, checking each option against the caller's rules. The first argument that breaks them ends
 * the pass with a UsageError.
 */
#include "convert/command_line.h"

#include <algorithm>

#include "convert/shown_name.h"

namespace glyphsmith::convert {

ParsedArgs ParseArgs(std::span<const std::string> args, std::span<const OptionRule> rules) {
  ParsedArgs parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The length test makes "-" and an empty argument operands.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "-h") {
      parsed.help = true;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The first equals sign splits, so --title=a=b has the value "a=b".
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    if (name == "--help") {
      parsed.help = true;
      continue;
    }
    const auto rule = std::find_if(rules.begin(), rules.end(),
                                   [&](const OptionRule& s) { return s.name == name; });
    if (rule == rules.end()) throw UsageError("unknown option " + ShownName(name, name));
    if (!rule->takesValue) {
      if (equals != std::string::npos) throw UsageError(name + " takes no value");
      parsed.options[name] = "";
    } else if (equals != std::string::npos) {
      parsed.options[name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like, even one that starts with a dash.
      parsed.options[name] = args[++i];
    } else {
      throw UsageError(name + " needs a value");
    }
  }
  return parsed;
}

}  // namespace glyphsmith::convert
