/*
 * Parses the arguments in two levels. Global flags (help and version) are read first, and either
 * one writes its text and ends the run. Otherwise the first remaining argument is looked up among
 * the configured commands plus the built-in help. A command found this way has its own arguments
 * parsed again, accepting only the help flag. Any other first argument, even an unknown word, goes
 * with all remaining arguments to the default action. Usage errors write their message and the
 * help to the output stream, not the error stream.
 */
#include "common/app/cli.h"

#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "common/app/help.h"
#include "common/format/format.h"

namespace common::app {
namespace {

using common::exception::Plain;
using common::format::Sprintf;

constexpr FlagSpec kGlobalFlags[] = {kHelpFlag, kVersionFlag};
constexpr FlagSpec kCommandFlags[] = {kHelpFlag};

// The flags given, by long name, and the arguments after them.
struct ParsedFlags {
  // Long names of the flags that end up true, each at most once.
  std::vector<std::string_view> on;
  std::vector<std::string> rest;
  Error err;

  bool On(std::string_view name) const {
    for (auto n : on) {
      if (n == name) return true;
    }
    return false;
  }
};

// A flag matches by long name or alias, whichever comes first in `flags`.
const FlagSpec* FindFlag(std::span<const FlagSpec> flags, std::string_view name) {
  for (const auto& f : flags) {
    if (f.name == name || f.alias == name) return &f;
  }
  return nullptr;
}

// Only these spellings count; anything else, including an empty value after "=", is a parse error.
std::optional<bool> ParseBool(std::string_view v) {
  for (std::string_view t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (v == t) return true;
  }
  for (std::string_view f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (v == f) return false;
  }
  return std::nullopt;
}

ParsedFlags ParseFlags(std::span<const std::string> args, std::span<const FlagSpec> flags) {
  ParsedFlags parsed;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and the first argument without a leading hyphen end the flags and stay
    // positional.
    if (arg.size() < 2 || arg[0] != '-') break;
    const std::size_t hyphens = arg[1] == '-' ? 2 : 1;
    if (arg == "--") {
      ++i;
      break;
    }
    std::string_view name = std::string_view(arg).substr(hyphens);
    // Rejects forms such as "---x", "-=x" and "--=x", whose name would be empty or start with a
    // hyphen or "=".
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      parsed.err = Plain("bad flag syntax: " + arg);
      return parsed;
    }
    std::optional<std::string_view> value;
    // Splits at the first "="; "--help=false" gives name "help" and value "false", while a bare
    // flag means true.
    if (const auto eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const FlagSpec* flag = FindFlag(flags, name);
    if (flag == nullptr) {
      parsed.err = Plain(Sprintf("flag provided but not defined: -%s", name));
      return parsed;
    }
    const std::optional<bool> set = value ? ParseBool(*value) : true;
    if (!set) {
      parsed.err = Plain(Sprintf("invalid boolean value \"%s\" for -%s: parse error", *value, name));
      return parsed;
    }
    // Erasing before adding lets the last occurrence win under the long name, so "-h --help=false"
    // leaves help off.
    std::erase(parsed.on, flag->name);
    if (*set) parsed.on.push_back(flag->name);
  }
  // The rest begins after the last flag, and after "--" when it ended them.
  parsed.rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return parsed;
}

Error UsageError(Streams streams, const Error& err, const std::string& help) {
  // The write's own error is ignored; the caller gets the parse error back.
  streams.out.Write("Incorrect Usage. " + err->Error() + "\n\n" + help);
  return err;
}

bool IsNamed(const Command& c, std::string_view name) {
  if (c.Name == name) return true;
  for (const auto& alias : c.Aliases) {
    if (alias == name) return true;
  }
  return false;
}

const Command* FindCommand(const std::vector<Command>& commands, std::string_view name) {
  for (const auto& c : commands) {
    if (IsNamed(c, name)) return &c;
  }
  return nullptr;
}

// The commands of `cli` followed by the built-in help, whose action writes to `streams`.
std::vector<Command> AllCommands(const CommandLine& cli, Streams streams) {
  std::vector<Command> all = cli.Commands;
  Command help = HelpCommand();
  // The action keeps a reference to `cli`, so `cli` must outlive the returned commands; in Run
  // both live only for the call.
  help.Run = [&cli, streams](const std::vector<std::string>& args) -> Error {
    if (args.empty()) return streams.out.Write(AppHelp(cli));
    const Command* topic = FindCommand(cli.Commands, args[0]);
    // "help help" is found here, because the help entry is not among cli.Commands.
    if (topic == nullptr && IsNamed(HelpCommand(), args[0])) topic = &HelpCommand();
    if (topic != nullptr) return streams.out.Write(CommandHelp(cli, *topic));
    const std::string message = Sprintf("No help topic for '%v'", args[0]);
    streams.err.Write(message + "\n");
    return std::make_shared<ExitError>(message, 3);
  };
  all.push_back(std::move(help));
  return all;
}

Error RunCommand(const CommandLine& cli, const Command& command, std::span<const std::string> args,
                 Streams streams) {
  // After a command name, "--version" or any flag except help is a usage error shown with that
  // command's help.
  ParsedFlags parsed = ParseFlags(args, kCommandFlags);
  if (parsed.err) return UsageError(streams, parsed.err, CommandHelp(cli, command));
  if (parsed.On(kHelpFlag.name)) return streams.out.Write(CommandHelp(cli, command));
  return command.Run(parsed.rest);
}

}  // namespace

int ExitCodeOf(const Error& err) {
  // A null or non-exit error gives a null cast and so status 0.
  const auto* exit = dynamic_cast<const ExitError*>(err.get());
  return exit != nullptr ? exit->Code() : 0;
}

Error Run(const CommandLine& cli, const std::vector<std::string>& args, Streams streams) {
  ParsedFlags parsed = ParseFlags(args, kGlobalFlags);
  if (parsed.err) return UsageError(streams, parsed.err, AppHelp(cli));
  if (parsed.On(kHelpFlag.name)) return streams.out.Write(AppHelp(cli));
  if (parsed.On(kVersionFlag.name))
    return streams.out.Write(Sprintf("%v version %v\n", cli.Name, cli.Version));
  if (!parsed.rest.empty()) {
    const std::vector<Command> commands = AllCommands(cli, streams);
    if (const Command* c = FindCommand(commands, parsed.rest[0])) {
      return RunCommand(cli, *c, std::span(parsed.rest).subspan(1), streams);
    }
  }
  // Reached with no arguments, or when the first one names no command, which is then passed on to
  // the default action.
  return cli.Default(parsed.rest);
}

}  // namespace common::app
