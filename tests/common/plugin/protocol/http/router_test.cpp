/*
 * Tests Router. Add keeps routes in the order it receives them, and Find returns the first route
 * whose template matches the whole path, together with the captured variables. Templates are
 * literal text with "{name}" or "{name:regex}" variables. Literal characters match exactly and
 * case-sensitively, so "." or "+" match only themselves. A template that cannot be parsed is never
 * matched, and no error is reported.
 */
#include "common/plugin/protocol/http/router.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace common::plugin::protocol::http {
namespace {

using Params = std::map<std::string, std::string>;

// Builds a router holding only this route, with a null handler since only matching is exercised.
// nullopt means the path did not match.
std::optional<Params> MatchOne(const std::string& tmpl, const std::string& path) {
  Router router;
  router.Add(std::make_shared<const Route>(Route{tmpl, nullptr}));
  auto match = router.Find(path);
  if (!match) return std::nullopt;
  return match->params;
}

TEST(RouterTest, MatchesTheWholePathExactly) {
  const struct {
    std::string tmpl, path;
    std::optional<Params> want;
  } cases[] = {
      {"/sysstate", "/sysstate", Params{}},
      {"/sysstate", "/sysstate/", std::nullopt},
      {"/sysstate/", "/sysstate", std::nullopt},
      {"/sysstate", "/SysState", std::nullopt},
      {"/sysstate", "/sysstate/x", std::nullopt},
      {"/sysstate", "/x/sysstate", std::nullopt},
      {"/a/b", "/a//b", std::nullopt},
      {"/a/b", "/a/./b", std::nullopt},
      {"/a.b+c(d)", "/a.b+c(d)", Params{}},
      {"/a.b", "/axb", std::nullopt},
      {"", "", Params{}},
      {"", "/", std::nullopt},
      {"/", "", std::nullopt},
  };
  // No path cleanup happens before matching: "/a//b" and "/a/./b" do not match "/a/b", and a
  // trailing slash matters in both directions. The empty template matches only the empty path.
  for (const auto& c : cases) EXPECT_EQ(MatchOne(c.tmpl, c.path), c.want) << c.tmpl << " on " << c.path;
}

TEST(RouterTest, VariablesCaptureTheirText) {
  const struct {
    std::string tmpl, path;
    std::optional<Params> want;
  } cases[] = {
      {"/a/{id}/c", "/a/x1/c", Params{{"id", "x1"}}},
      {"/a/{id}/c", "/a//c", std::nullopt},
      {"/a/{id}/c", "/a/x/y/c", std::nullopt},
      {"/{a}/{b}", "/1/2", Params{{"a", "1"}, {"b", "2"}}},
      {"/v{n:[0-9]+}", "/v42", Params{{"n", "42"}}},
      {"/v{n:[0-9]+}", "/v4a", std::nullopt},
      {"/v/{n:[0-9]{2}}", "/v/12", Params{{"n", "12"}}},
      {"/v/{n:[0-9]{2}}", "/v/123", std::nullopt},
      {"/v/{n:(?:ab)+|c}/d", "/v/abab/d", Params{{"n", "abab"}}},
      {"/v/{n:(?:ab)+|c}/d", "/v/c/d", Params{{"n", "c"}}},
      {"/f/{rest:.*}", "/f/a/b", Params{{"rest", "a/b"}}},
      {"/f/{rest:.*}", "/f/", Params{{"rest", ""}}},
  };
  // A plain "{id}" captures one non-empty segment without "/". A regex variable must match all the
  // text it captures, so "/v4a" fails. It may use braces as a quantifier, as in "{2}", and may
  // span slashes, as ".*" does. Its alternation stays inside the variable, so "(?:ab)+|c" still
  // needs the following "/d".
  for (const auto& c : cases) EXPECT_EQ(MatchOne(c.tmpl, c.path), c.want) << c.tmpl << " on " << c.path;
}

TEST(RouterTest, InvalidTemplatesNeverMatch) {
  const struct {
    std::string tmpl, path;
  } cases[] = {
      {"sysstate", "sysstate"},     {"a/{id}", "a/x"},           {"/a/{id", "/a/{id"},
      {"/a/id}", "/a/id}"},         {"/a/{}", "/a/x"},           {"/a/{:x}", "/a/x"},
      {"/a/{id:}", "/a/x"},         {"/a/{id:[}", "/a/x"},       {"/a/{id:(x)}", "/a/x"},
      {"/a/{id:(?P<n>x)}", "/a/x"}, {"/a/{id:a)(?:b}", "/a/ab"}, {"/a/{id:x\\}", "/a/x"},
  };
  // Rejected templates include those not starting with "/", unbalanced braces, an empty name or
  // pattern, a broken regex, and any capturing group, plain or named. Also rejected are a pattern
  // that closes and reopens groups ("a)(?:b") and one ending in an escaped brace.
  for (const auto& c : cases) EXPECT_EQ(MatchOne(c.tmpl, c.path), std::nullopt) << c.tmpl;
}

TEST(RouterTest, FirstAddedMatchWins) {
  const auto broken = std::make_shared<const Route>(Route{"/a/{", nullptr});
  const auto variable = std::make_shared<const Route>(Route{"/a/{id}", nullptr});
  const auto literal = std::make_shared<const Route>(Route{"/a/1", nullptr});
  const auto same = std::make_shared<const Route>(Route{"/a/{id}", nullptr});
  Router router;
  for (const auto& route : {broken, variable, literal, same}) router.Add(route);
  // The broken route is skipped. The variable route was added before the literal one, so it wins
  // for "/a/1" even though the literal is more specific.
  EXPECT_EQ(router.Find("/a/1")->route, variable);

  Router reversed;
  for (const auto& route : {literal, same, variable}) reversed.Add(route);
  EXPECT_EQ(reversed.Find("/a/1")->route, literal);
  // "same" has the same template as "variable" but is a different object; Find returns whichever
  // was added first, and the test compares them by pointer.
  EXPECT_EQ(reversed.Find("/a/2")->route, same);
  EXPECT_EQ(reversed.Find("/b"), std::nullopt);
}

}  // namespace
}  // namespace common::plugin::protocol::http
