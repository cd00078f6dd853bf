// Route templates come from the configuration file, which the configuration route rewrites on
// the host agent's request: any template, matched against any decoded path. Input: the template,
// a NUL byte, the path. A match must account for the whole path: the template's literal text
// with each variable replaced by the value it matched gives the path back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/plugin/protocol/http/router.h"
#include "fuzz/support/check.h"
#include "fuzz/support/input.h"

namespace {

using fuzz::Check;

// One piece of a template: literal text, or a variable's name.
struct Piece {
  bool variable = false;
  std::string text;
};

// The pieces of a template whose braces balance (an expression may nest them), or none.
std::optional<std::vector<Piece>> Pieces(std::string_view tmpl) {
  std::vector<Piece> pieces;
  while (!tmpl.empty()) {
    const std::size_t brace = tmpl.find_first_of("{}");
    pieces.push_back({false, std::string(tmpl.substr(0, brace))});
    if (brace == std::string_view::npos) break;
    if (tmpl[brace] == '}') return std::nullopt;
    std::size_t end = brace;
    for (int depth = 0; end < tmpl.size(); ++end) {
      if (tmpl[end] == '{') ++depth;
      if (tmpl[end] == '}' && --depth == 0) break;
    }
    if (end == tmpl.size()) return std::nullopt;
    const std::string_view variable = tmpl.substr(brace + 1, end - brace - 1);
    pieces.push_back({true, std::string(variable.substr(0, variable.find(':')))});
    tmpl.remove_prefix(end + 1);
  }
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::Parts(fuzz::AsText(data, size), 2);
  const std::string tmpl(parts[0]);
  const std::string_view path = parts[1];

  common::plugin::protocol::http::Router router;
  router.Add(
      std::make_shared<common::plugin::protocol::Route>(common::plugin::protocol::Route{tmpl, nullptr}));
  const auto match = router.Find(path);
  if (!match) return 0;

  Check(tmpl.empty() ? path.empty() : tmpl.front() == '/', "a template that must never match matched");
  const auto pieces = Pieces(tmpl);
  Check(pieces.has_value(), "a template with unbalanced braces matched");
  std::string rebuilt;
  for (const Piece& piece : *pieces) {
    if (!piece.variable) {
      rebuilt += piece.text;
      continue;
    }
    const auto value = match->params.find(piece.text);
    Check(value != match->params.end(), "a variable without a value");
    rebuilt += value->second;
  }
  // A name used twice keeps one value; only templates with distinct names rebuild exactly.
  std::size_t variables = 0;
  for (const Piece& piece : *pieces) variables += piece.variable;
  if (variables == match->params.size()) Check(rebuilt == path, "the matched values do not make up the path");
  return 0;
}
