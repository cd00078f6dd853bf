/*
 * Compiles route templates into fully anchored RE2 patterns and matches paths against them in
 * insertion order. Add keeps templates without braces as plain strings. The others become an
 * escaped pattern with one capturing group per variable. A template that fails to translate or
 * compile keeps a null pattern, so Find skips it.
 */
#include "common/plugin/protocol/http/router.h"

#include <re2/re2.h>

#include <algorithm>
#include <utility>

namespace common::plugin::protocol::http {
namespace {

RE2::Options QuietOptions() {
  RE2::Options options;
  // Invalid expressions are detected through ok(), so RE2's own error logging is turned off.
  options.set_log_errors(false);
  return options;
}

// A variable's expression must stand on its own: wrapped in the template's pattern, text such as
// "a)(b" would otherwise parse and shift the groups.
bool ValidExpression(std::string_view expression) {
  if (expression.empty()) return false;
  const RE2 alone(re2::StringPiece(expression.data(), expression.size()), QuietOptions());
  return alone.ok() && alone.NumberOfCapturingGroups() == 0;
}

// Fills `pattern` with one capturing group per variable and `names` with their names; false when
// the template never matches.
bool Translate(std::string_view tmpl, std::string& pattern, std::vector<std::string>& names) {
  if (!tmpl.empty() && tmpl.front() != '/') return false;
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const std::size_t brace = tmpl.find_first_of("{}", i);
    // Text up to the next brace is escaped, so characters such as '.' match only themselves.
    pattern += RE2::QuoteMeta(re2::StringPiece(tmpl.data() + i, std::min(brace, tmpl.size()) - i));
    if (brace == std::string_view::npos) break;
    if (tmpl[brace] == '}') return false;
    // Braces nest so that an expression may hold repetitions such as "{2}".
    std::size_t end = brace;
    // In "{n:a{2}}" the inner '}' brings the depth back to 1, so the variable ends at the outer
    // brace.
    for (int depth = 0; end < tmpl.size(); ++end) {
      if (tmpl[end] == '{') ++depth;
      if (tmpl[end] == '}' && --depth == 0) break;
    }
    // Reaching the end of the template here means a brace was never closed.
    if (end == tmpl.size()) return false;
    const std::string_view variable = tmpl.substr(brace + 1, end - brace - 1);
    const std::size_t colon = variable.find(':');
    const std::string_view name = variable.substr(0, colon);
    if (name.empty()) return false;
    std::string_view expression = "[^/]+";
    if (colon != std::string_view::npos) {
      expression = variable.substr(colon + 1);
      if (!ValidExpression(expression)) return false;
    }
    pattern += '(';
    pattern += expression;
    pattern += ')';
    names.emplace_back(name);
    i = end + 1;
  }
  return true;
}

}  // namespace

Router::Router() = default;
Router::~Router() = default;

void Router::Add(std::shared_ptr<const Route> route) {
  Entry entry{std::move(route), std::nullopt, nullptr, {}};
  const std::string& tmpl = entry.route->Path;
  if (tmpl.find_first_of("{}") == std::string::npos) {
    // A template without braces that does not start with '/' gets neither a literal nor a pattern,
    // so it never matches.
    if (tmpl.empty() || tmpl.front() == '/') entry.literal = tmpl;
    entries_.push_back(std::move(entry));
    return;
  }
  std::string pattern;
  if (Translate(entry.route->Path, pattern, entry.names)) {
    entry.pattern = std::make_unique<RE2>(pattern, QuietOptions());
    if (!entry.pattern->ok()) entry.pattern.reset();
  }
  entries_.push_back(std::move(entry));
}

std::optional<Router::Match> Router::Find(std::string_view path) const {
  const re2::StringPiece text(path.data(), path.size());
  for (const Entry& entry : entries_) {
    if (entry.literal) {
      if (*entry.literal == path) return Match{entry.route, {}};
      continue;
    }
    if (entry.pattern == nullptr) continue;
    // Slot 0 receives the whole match and variables start at slot 1, which is why names[k] pairs
    // with groups[k + 1].
    std::vector<re2::StringPiece> groups(entry.names.size() + 1);
    if (!entry.pattern->Match(text, 0, text.size(), RE2::ANCHOR_BOTH, groups.data(),
                              static_cast<int>(groups.size()))) {
      continue;
    }
    Match match{entry.route, {}};
    for (std::size_t k = 0; k < entry.names.size(); ++k) {
      // If a name appears twice, the text of its last occurrence wins.
      match.params[entry.names[k]] = std::string(groups[k + 1].data(), groups[k + 1].size());
    }
    return match;
  }
  return std::nullopt;
}

}  // namespace common::plugin::protocol::http
