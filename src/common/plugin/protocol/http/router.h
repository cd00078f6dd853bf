#pragma once
// Path templates of the registered routes, compiled once and matched in registration order.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/plugin/protocol/message.h"

namespace re2 {
class RE2;
}

namespace common::plugin::protocol::http {

// Templates are literal text with variables "{name}" (one or more characters other than "/") or
// "{name:expression}" (an RE2 expression without capturing groups). A template matches the whole
// decoded path, letter case included. The empty template matches only the empty path; a template
// that does not start with "/", has unbalanced braces, an empty name, or an empty, invalid or
// capturing expression never matches.
class Router {
 public:
  struct Match {
    std::shared_ptr<const Route> route;
    // The text each variable matched, by name.
    std::map<std::string, std::string> params;
  };

  Router();
  ~Router();

  // Adds `route` after the routes added before and compiles its template, if it has variables.
  void Add(std::shared_ptr<const Route> route);
  // The first added route whose template matches `path`, or none.
  std::optional<Match> Find(std::string_view path) const;

 private:
  struct Entry {
    std::shared_ptr<const Route> route;
    // A template without variables is compared as text: no expression is built for it.
    std::optional<std::string> literal;
    std::unique_ptr<re2::RE2> pattern;  // null without `literal`: the template never matches
    std::vector<std::string> names;     // one per capturing group of `pattern`
  };
  std::vector<Entry> entries_;
};

}  // namespace common::plugin::protocol::http
