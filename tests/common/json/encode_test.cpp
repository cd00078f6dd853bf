/*
 * Tests json::Encode, which turns a record described by a field table, a standard container, a
 * scalar or a generic nlohmann value into JSON text, returned with an error. The Compact and
 * Indented helpers fix the layout and mark the test failed on any error. Each case compares the
 * whole output, so member order, spacing, omission and escaping are checked at once. Sample and
 * Inner come from records.h, whose tables set the member names and omission rules.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/exception/error.h"
#include "common/json/value.h"
#include "records.h"

namespace jsontest {
namespace {

using json::Layout;

// Always escapes HTML. On an error the test is marked failed, but the returned text is still
// compared.
std::string Indented(const json::Value& v) {
  auto [text, err] = json::Encode(v, Layout::kIndented, true);
  EXPECT_EQ(err, nullptr);
  return text;
}

std::string Compact(const json::Value& v, bool escapeHTML = true) {
  auto [text, err] = json::Encode(v, Layout::kCompact, escapeHTML);
  EXPECT_EQ(err, nullptr);
  return text;
}

// Only members with an omission rule drop out. The zero time and a null shared pointer are still
// written, while "name", "small", "ratio", the empty list and map, the unset optionals and the
// null Any disappear.
TEST(Encode, EmptyRecordWritesOnlyMembersWithoutOmission) {
  EXPECT_EQ(Compact(Sample{}),
            R"({"count":0,"flag":false,"when":"0001-01-01T00:00:00Z","nested":{"a":"","b":0},"ref":null})");
}

TEST(Encode, IndentedLayoutNestsByThreeSpaces) {
  Sample s;
  s.Name = "n";
  s.Count = -7;
  s.When = Time::FromUnix(1700000000, 500000000);
  s.Nested = {"x", 1};
  s.Ref = std::make_shared<Inner>(Inner{"r", 2});
  s.List = {{"l", 3}};
  s.Labels = {{"b", "2"}, {"a", "1"}};
  s.Any = nlohmann::json::object();
  s.Any["k"] = nlohmann::json::array();
  s.Any["e"] = nlohmann::json::object();
  // Each nesting level adds three more spaces. Labels come out in key order although "b" was
  // inserted first, and the empty object and array stay on one line as {} and [].
  EXPECT_EQ(Indented(s), R"({
   "name": "n",
   "count": -7,
   "flag": false,
   "when": "2023-11-14T22:13:20.5Z",
   "nested": {
      "a": "x",
      "b": 1
   },
   "ref": {
      "a": "r",
      "b": 2
   },
   "list": [
      {
         "a": "l",
         "b": 3
      }
   ],
   "labels": {
      "a": "1",
      "b": "2"
   },
   "any": {
      "e": {},
      "k": []
   }
})");
}

TEST(Encode, OmissionRules) {
  Sample s;
  // kEmpty drops only zero values, so 1 and 0.25 appear. kAbsent drops only unset values, so the
  // epoch time and a default Inner are written even though they hold zeros.
  s.Small = 1;
  s.Ratio = 0.25;
  s.Maybe = Time::FromUnix(0);
  s.Opt = Inner{};
  s.Any = 20.0;
  EXPECT_EQ(
      Compact(s),
      R"({"count":0,"small":1,"flag":false,"ratio":0.25,"when":"0001-01-01T00:00:00Z",)"
      R"("maybe":"1970-01-01T00:00:00Z","nested":{"a":"","b":0},"opt":{"a":"","b":0},"ref":null,"any":20})");
}

// 1.50 is written as 1.5. Keys come out in byte order, so uppercase "B" precedes "a". 1e21 and
// 1e-7 take exponent form while 0.000001 stays plain.
TEST(Encode, GenericValuesSortKeysAndWriteShortestNumbers) {
  const auto v =
      nlohmann::json::parse(R"({"z": 1.50, "a": [1e21, 1e-7, 0.000001, true, null, "s"], "B": 3})");
  EXPECT_EQ(Compact(v), R"({"B":3,"a":[1e+21,1e-7,0.000001,true,null,"s"],"z":1.5})");
}

TEST(Encode, EscapesHtmlOnlyWhenAsked) {
  const std::map<std::string, std::string> m = {{"<k>", "a&b"}};
  EXPECT_EQ(Compact(m, true), R"({"\u003ck\u003e":"a\u0026b"})");
  EXPECT_EQ(Compact(m, false), R"({"<k>":"a&b"})");
}

TEST(Encode, NonFiniteNumbersFail) {
  Sample s;
  s.Ratio = std::nan("");
  auto [text, err] = json::Encode(s, Layout::kIndented, true);
  EXPECT_EQ(common::exception::MessageOf(err), "unsupported value: nan");
  const nlohmann::json any = {{"x", std::numeric_limits<double>::infinity()}};
  EXPECT_EQ(common::exception::MessageOf(json::Encode(any, Layout::kCompact, true).second),
            "unsupported value: inf");
}

TEST(Encode, TopLevelKinds) {
  EXPECT_EQ(Compact(std::vector<Inner>{}), "[]");
  EXPECT_EQ(Indented(std::vector<Inner>{}), "[]");
  EXPECT_EQ(Indented(std::map<std::string, std::string>{}), "{}");
  EXPECT_EQ(Compact(std::string("x\ny")), R"("x\ny")");
  EXPECT_EQ(Compact(std::optional<Inner>{}), "null");
  // The largest unsigned 64-bit value is written digit for digit, not through a double, which
  // text_test shows would give 18446744073709552000.
  EXPECT_EQ(Compact(std::uint64_t{18446744073709551615u}), "18446744073709551615");
}

}  // namespace
}  // namespace jsontest
