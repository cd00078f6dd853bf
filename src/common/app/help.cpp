/*
 * Builds the plain-text help pages: AppHelp for the whole program and CommandHelp for one command.
 * Each page is a run of sections appended to one string. Section writes a heading and a one-line
 * indented body. The commands and flags sections lay their rows out through Columns so their usage
 * texts start in one column. The built-in help command is listed after the program's own commands.
 */
#include "common/app/help.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace common::app {
namespace {

constexpr std::string_view kIndent = "   ";

// Rows of two cells whose second cells start in one column, two spaces after the widest first
// cell; the first cell carries its own indentation.
class Columns {
 public:
  void Row(std::string first, std::string second) { rows_.emplace_back(std::move(first), std::move(second)); }
  // A line of its own that takes no part in the alignment; empty for a blank line.
  void Line(std::string text) { rows_.emplace_back(std::move(text), std::nullopt); }

  // Width counts only rows that have a second cell. For first cells "   help, h" (10 chars) and "
  // run" (6), width is 10, so "run" gets 10-6+2 = 6 spaces and "help, h" gets 2.
  void AppendTo(std::string& out) const {
    std::size_t width = 0;
    for (const auto& [first, second] : rows_) {
      if (second) width = std::max(width, first.size());
    }
    for (const auto& [first, second] : rows_) {
      out += first;
      if (second) {
        out.append(width - first.size() + 2, ' ');
        out += *second;
      }
      out += '\n';
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> rows_;
};

void Section(std::string& out, std::string_view heading, std::string_view body) {
  // A blank line separates sections; the first section starts the text without one.
  if (!out.empty()) out += '\n';
  out += heading;
  out += ":\n";
  out += kIndent;
  out += body;
  out += '\n';
}

std::string Names(const Command& c) {
  std::string names = c.Name;
  // For example, "help" with alias "h" gives "help, h".
  for (const auto& alias : c.Aliases) names += ", " + alias;
  return names;
}

// kHelpFlag gives "--help, -h".
std::string FlagNames(const FlagSpec& f) { return "--" + std::string(f.name) + ", -" + std::string(f.alias); }

void FlagsSection(std::string& out, std::string_view heading, std::initializer_list<FlagSpec> flags) {
  // Always opens with a blank line, since this section never comes first.
  out += '\n';
  out += heading;
  out += ":\n";
  Columns rows;
  for (const auto& f : flags) rows.Row(std::string(kIndent) + FlagNames(f), std::string(f.usage));
  rows.AppendTo(out);
}

void CommandsSection(std::string& out, const CommandLine& cli) {
  std::vector<const Command*> all;
  for (const auto& c : cli.Commands) all.push_back(&c);
  all.push_back(&HelpCommand());

  Columns rows;
  // Uncategorized commands come first, in their listing order.
  for (const Command* c : all) {
    if (c->Category.empty()) rows.Row(std::string(kIndent) + Names(*c), c->Usage);
  }
  // Categories are kept in order of first appearance, each once.
  std::vector<std::string_view> categories;
  for (const Command* c : all) {
    if (!c->Category.empty() &&
        std::find(categories.begin(), categories.end(), c->Category) == categories.end()) {
      categories.push_back(c->Category);
    }
  }
  // Each category gets a blank line, a heading and rows indented two more spaces; all rows share
  // one Columns, so alignment spans every category.
  for (const auto category : categories) {
    rows.Line("");
    rows.Line(std::string(kIndent) + std::string(category) + ":");
    for (const Command* c : all) {
      if (c->Category == category) rows.Row(std::string(kIndent) + "  " + Names(*c), c->Usage);
    }
  }
  out += "\nCOMMANDS:\n";
  rows.AppendTo(out);
}

}  // namespace

// Built on the first call and returned by reference after that.
const Command& HelpCommand() {
  static const Command help{"help",      {"h"},  "", "Shows a list of commands or help for one command",
                            "[command]", nullptr};
  return help;
}

std::string AppHelp(const CommandLine& cli) {
  std::string out;
  Section(out, "NAME", cli.Name + " - " + cli.Usage);
  Section(out, "USAGE", cli.HelpName + " [global options] command [command options] [arguments...]");
  if (!cli.Version.empty()) Section(out, "VERSION", cli.Version);
  CommandsSection(out, cli);
  FlagsSection(out, "GLOBAL OPTIONS", {kHelpFlag, kVersionFlag});
  if (!cli.Copyright.empty()) Section(out, "COPYRIGHT", cli.Copyright);
  return out;
}

std::string CommandHelp(const CommandLine& cli, const Command& command) {
  const std::string name = cli.HelpName + " " + command.Name;
  std::string out;
  Section(out, "NAME", name + " - " + command.Usage);
  // Falls back to "[arguments...]" when the command gives no ArgsUsage.
  Section(out, "USAGE",
          name + " [command options] " + (command.ArgsUsage.empty() ? "[arguments...]" : command.ArgsUsage));
  if (!command.Category.empty()) Section(out, "CATEGORY", command.Category);
  FlagsSection(out, "OPTIONS", {kHelpFlag});
  return out;
}

}  // namespace common::app
