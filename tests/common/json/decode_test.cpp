/*
 * Checks how the JSON deserializer fills an existing record. Matching, type-mismatch and
 * malformed-input rules are covered, and DeserializeSingle must refuse bytes after its value.
 * Decoding merges into the target: missing keys leave members as they were, a null clears lists,
 * maps and optional values, and a member of the wrong type is skipped while the other members are
 * still read and JSONFailedToDeserialize is returned. Keys match without regard to case, but an
 * exact match wins. Results are compared as compact encodings, so Doc's omit rules leave out
 * exactly the members that stayed empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/exception/exception.h"
#include "common/json/deserializer.h"
#include "common/json/factory.h"
#include "common/json/value.h"
#include "records.h"

namespace jsontest {
namespace {

using common::exception::Error;

// Every member can be left out, so the compact text of a result shows exactly what was filled.
struct Doc {
  std::string Name;
  std::int32_t Count = 0;
  std::uint8_t Small = 0;
  std::optional<Time> When;
  std::optional<jsontest::Inner> Part;
  std::vector<jsontest::Inner> List;
  std::map<std::string, std::string> Labels;
  nlohmann::json Any;
};

// kEmpty drops zero or empty members from the output and kAbsent drops unset optional or null
// ones, so Compact shows only what was filled.
const json::Fields<Doc>& JsonFields(const Doc*) {
  static const json::Fields<Doc> fields = {
      json::Member("name", &Doc::Name, json::Omit::kEmpty),
      json::Member("count", &Doc::Count, json::Omit::kEmpty),
      json::Member("small", &Doc::Small, json::Omit::kEmpty),
      json::Member("when", &Doc::When, json::Omit::kAbsent),
      json::Member("inner", &Doc::Part, json::Omit::kAbsent),
      json::Member("list", &Doc::List, json::Omit::kEmpty),
      json::Member("labels", &Doc::Labels, json::Omit::kEmpty),
      json::Member("any", &Doc::Any, json::Omit::kAbsent),
  };
  return fields;
}

struct Cased {
  int Lower = 0;
  int Upper = 0;
};

const json::Fields<Cased>& JsonFields(const Cased*) {
  static const json::Fields<Cased> fields = {json::Member("key", &Cased::Lower),
                                             json::Member("KEY", &Cased::Upper)};
  return fields;
}

// A plain error returns its message with a "plain: " prefix, so an uncoded error is visible in a
// failed comparison instead of passing as an empty code.
std::string CodeOf(const Error& err) {
  auto ex = common::exception::AsException(err);
  return err == nullptr ? "" : ex ? ex->GetErrorCode() : "plain: " + err->Error();
}

std::string Compact(const json::Value& v) { return json::Encode(v, json::Layout::kCompact, false).first; }

TEST(Decode, RulesForRecords) {
  const std::string base = R"({"name":"old","labels":{"k":"v"}})";
  const std::string fail = "JSONFailedToDeserialize";
  const struct {
    // Reading the cases: small is 8-bit unsigned, so 256 and -1 fail; 2147483648 exceeds 32-bit
    // count; 1.0 and 1e2 are refused for integers although their values are whole. A wrong element
    // in a list becomes a default element while the other elements are kept.
    std::string doc, want, code;
  } cases[] = {
      {R"({"name":"new","count":5})", R"({"name":"new","count":5,"labels":{"k":"v"}})", ""},
      {R"({"NAME":"up","cOUNT":5})", R"({"name":"up","count":5,"labels":{"k":"v"}})", ""},
      {R"({"unknown":{"deep":[1]},"name":"x"})", R"({"name":"x","labels":{"k":"v"}})", ""},
      {R"({"name":"a","name":"b"})", R"({"name":"b","labels":{"k":"v"}})", ""},
      {" \r\n\t{}", base, ""},
      {"null", base, ""},
      // Wrong types leave their field and the rest is still read.
      {R"({"count":"7","small":4,"name":"x"})", R"({"name":"x","small":4,"labels":{"k":"v"}})", fail},
      {R"({"small":256})", base, fail},
      {R"({"small":-1})", base, fail},
      {R"({"count":2147483648})", base, fail},
      {R"({"count":-0})", base, ""},  // the integer zero, whatever its sign
      {R"({"count":1.0})", base, fail},
      {R"({"count":1e2})", base, fail},
      {R"({"name":5})", base, fail},
      {R"({"inner":5})", base, fail},
      {R"({"inner":{"a":"x","b":"bad"}})", R"({"name":"old","inner":{"a":"x","b":0},"labels":{"k":"v"}})",
       fail},
      {R"({"list":[{"a":"x"},5,{"b":2}]})",
       R"({"name":"old","list":[{"a":"x","b":0},{"a":"","b":0},{"a":"","b":2}],"labels":{"k":"v"}})", fail},
      {R"({"labels":{"a":1,"b":"2"}})", R"({"name":"old","labels":{"b":"2","k":"v"}})", fail},
      {R"({"when":"yesterday","name":"x"})", R"({"name":"x","labels":{"k":"v"}})", fail},
      {R"(["name"])", base, fail},
      {R"("text")", base, fail},
      // Null empties lists, maps and optional values, and leaves the rest.
      {R"({"name":null,"labels":null,"inner":null,"count":null})", R"({"name":"old"})", ""},
      // Maps keep their entries.
      {R"({"labels":{"a":"1","k":"w"}})", R"({"name":"old","labels":{"a":"1","k":"w"}})", ""},
      {R"({"when":"2024-03-09T14:05:07.5+01:00"})",
       R"({"name":"old","when":"2024-03-09T13:05:07.5Z","labels":{"k":"v"}})", ""},
      {R"({"any":{"n":20,"f":1.50,"l":[true,null,"s"]}})",
       R"({"name":"old","labels":{"k":"v"},"any":{"f":1.5,"l":[true,null,"s"],"n":20}})", ""},
      // Only the first value is read.
      {R"({"name":"a"} {"name":"b"})", R"({"name":"a","labels":{"k":"v"}})", ""},
      {R"({"name":"a"}} garbage)", R"({"name":"a","labels":{"k":"v"}})", ""},
      // Malformed or truncated documents fill nothing.
      {R"({"name":"a",)", base, fail},
      {R"({"name":"a" "count":1})", base, fail},
      {R"({"name":"a\x"})", base, fail},
      {"{\"name\":\"\xff\"}", base, fail},
      {"[", base, fail},
      {R"({"name":"x","count":1e400})", base, fail},  // beyond the double range
      // The look-ahead refuses what cannot start a document.
      {"}", base, "JSONInvalidStream"},
      {" ]", base, "JSONInvalidStream"},
      {" \t\r\n", base, "JSONInvalidStream"},
  };
  auto deserializer = json::FactoryJSONImpl().GetDeserializerJSON();
  for (const auto& c : cases) {
    // Every case starts from the name "old" and label k:v, so base is what an untouched record
    // encodes to.
    Doc d;
    d.Name = "old";
    d.Labels = {{"k", "v"}};
    const Error err = deserializer->ReadString(&d, c.doc);
    EXPECT_EQ(CodeOf(err), c.code) << c.doc;
    EXPECT_EQ(Compact(d), c.want) << c.doc;
  }
}

// The message reports only the first wrong member, small, and not the wrong count after it.
TEST(Decode, MismatchMessageNamesTheFirstWrongMember) {
  Doc d;
  const Error err =
      json::FactoryJSONImpl().GetDeserializerJSON()->ReadString(&d, R"({"small":300,"count":"x"})");
  auto ex = common::exception::AsException(err);
  ASSERT_NE(ex, nullptr);
  EXPECT_EQ(common::exception::MessageOf(ex->GetInnerError()),
            R"(cannot read number 300 into "small": out of range)");
}

// "KEY" matches Upper exactly; "Key" has no exact match, so it goes to the first key equal but for
// case, which is "key".
TEST(Decode, ExactKeyWinsOverOneDifferingInCase) {
  Cased c;
  EXPECT_EQ(json::FactoryJSONImpl().GetDeserializerJSON()->ReadString(&c, R"({"KEY":1,"Key":2})"), nullptr);
  EXPECT_EQ(c.Upper, 1);
  EXPECT_EQ(c.Lower, 2);  // no exact match: the first key equal but for case
}

TEST(Decode, GenericTargetsTakeNumbersAsDoubles) {
  auto deserializer = json::FactoryJSONImpl().GetDeserializerJSON();
  nlohmann::json map = {{"keep", true}, {"n", "old"}};
  // 18446744073709551615 becomes a double, so it is written back as 18446744073709552000; "keep"
  // stays because objects merge.
  EXPECT_EQ(deserializer->ReadString(&map, R"({"n":20,"o":{"x":[1,2.5,18446744073709551615]}})"), nullptr);
  EXPECT_EQ(Compact(map), R"({"keep":true,"n":20,"o":{"x":[1,2.5,18446744073709552000]}})");
  EXPECT_TRUE(map["n"].is_number_float());
  EXPECT_TRUE(map["o"]["x"][0].is_number_float());

  // A map only takes an object; a value that is not yet a map takes anything.
  EXPECT_EQ(CodeOf(deserializer->ReadString(&map, "[1]")), "JSONFailedToDeserialize");
  EXPECT_TRUE(map.contains("keep"));
  nlohmann::json any;
  EXPECT_EQ(deserializer->ReadString(&any, "[1,\"a\"]"), nullptr);
  EXPECT_EQ(Compact(any), R"([1,"a"])");
}

// The sign of a zero survives a read and a write of a generic value; -0 is 0 for an integer.
TEST(Decode, NegativeZeroKeepsItsSign) {
  auto deserializer = json::FactoryJSONImpl().GetDeserializerJSON();
  nlohmann::json map = nlohmann::json::object();
  // Generic numbers are stored as doubles, so every negative zero here, including the integer -0,
  // is written back as -0.
  EXPECT_EQ(deserializer->ReadString(&map, R"({"i":-0,"f":-0.0,"e":-0e3,"z":0,"l":[-0]})"), nullptr);
  EXPECT_EQ(Compact(map), R"({"e":-0,"f":-0,"i":-0,"l":[-0],"z":0})");
}

// The single-value reader refuses anything but white space after the value, and fills nothing.
TEST(Decode, SingleValueRefusesBytesAfterIt) {
  const struct {
    std::string doc, want, code;
  } cases[] = {
      {R"({"n":1})", R"({"n":1})", ""},
      {"{\"n\":1} \r\n\t", R"({"n":1})", ""},
      {"null \n", "{}", ""},
      {R"({"n":1} trailing)", "{}", "JSONFailedToDeserialize"},
      {R"({"n":2}{"n":3})", "{}", "JSONFailedToDeserialize"},
      {R"({"n":1}})", "{}", "JSONFailedToDeserialize"},
      {"null x", "{}", "JSONFailedToDeserialize"},
      {"  ", "{}", "JSONInvalidStream"},
  };
  for (const auto& c : cases) {
    nlohmann::json map = nlohmann::json::object();
    // Each case starts from an empty object, so "{}" means nothing was filled; whitespace alone
    // gives JSONInvalidStream instead of a deserialize failure.
    EXPECT_EQ(CodeOf(json::DeserializeSingle(&map, *common::io::StringReader(c.doc))), c.code) << c.doc;
    EXPECT_EQ(Compact(map), c.want) << c.doc;
  }
}

}  // namespace
}  // namespace jsontest
