#pragma once
// The help texts of the command line, laid out in aligned columns.
#include <string>
#include <string_view>

#include "common/app/cli.h"

namespace common::app {

// A boolean flag: its long and short name and its help line.
struct FlagSpec {
  std::string_view name;
  std::string_view alias;
  std::string_view usage;
};

inline constexpr FlagSpec kHelpFlag{"help", "h", "show help"};
inline constexpr FlagSpec kVersionFlag{"version", "v", "print the version"};

// The built-in help command as listed; Run supplies its action.
const Command& HelpCommand();

// The general help: NAME, USAGE, VERSION, COMMANDS, GLOBAL OPTIONS and COPYRIGHT sections.
std::string AppHelp(const CommandLine& cli);

// The help of one command: NAME, USAGE, CATEGORY (when it has one) and OPTIONS sections.
std::string CommandHelp(const CommandLine& cli, const Command& command);

}  // namespace common::app
