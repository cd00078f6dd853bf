/*
 * Checks json::Custom members. The reader callback receives the raw JSON text of the member's
 * value, and the writer callback returns JSON text that the encoder re-lays out and escapes like
 * the rest of the document. An error from either callback fails the whole read or encode, but on a
 * read the other members are still filled.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/exception/exception.h"
#include "common/json/factory.h"
#include "common/json/fields.h"
#include "common/json/value.h"

namespace jsontest {
namespace {

namespace json = common::json;
using common::exception::Error;
using common::exception::Plain;

// A kind of its own: a name kept as the raw JSON text it was read from.
struct Raw {
  std::string text;
};

struct Holder {
  Raw Level;
  int After = 0;
};

// Found through its pointer argument; the field list is built once. Custom takes the key, the
// member, then the reader and the writer.
const json::Fields<Holder>& JsonFields(const Holder*) {
  static const json::Fields<Holder> fields = {
      json::Custom(
          "level", &Holder::Level,
          [](Raw& r, std::string_view raw) -> Error {
            // An error here fails the read with JSONFailedToDeserialize, while "after" is still
            // read and Level keeps its prior value.
            if (raw == "false") return Plain("not a level");
            r.text = raw;
            return nullptr;
          },
          [](const Raw& r) -> std::pair<std::string, Error> {
            // An unset level fails encoding, and this message is the one Encode returns.
            if (r.text.empty()) return {"", Plain("level never set")};
            return {r.text, nullptr};
          }),
      json::Member("after", &Holder::After),
  };
  return fields;
}

TEST(CustomKind, ReadsTheRawTextOfTheValue) {
  auto reader = json::FactoryJSONImpl().GetDeserializerJSON();
  const struct {
    std::string doc, text, code;
  } cases[] = {
      {R"({"level": "debug", "after": 1})", R"("debug")", ""},
      {R"({"LEVEL": {"x" : [1, 2.50]}, "after": 1})", R"({"x":[1,2.5]})", ""},
      {R"({"level": null, "after": 1})", "null", ""},
      {R"({"level": false, "after": 1})", "unset", "JSONFailedToDeserialize"},
  };
  for (const auto& c : cases) {
    // Level starts as "unset" so that a refused value shows up as unchanged.
    Holder h{{"unset"}, 0};
    const Error err = reader->ReadString(&h, c.doc);
    auto ex = common::exception::AsException(err);
    EXPECT_EQ(ex ? ex->GetErrorCode() : "", c.code) << c.doc;
    EXPECT_EQ(h.Level.text, c.text) << c.doc;
    EXPECT_EQ(h.After, 1) << c.doc;
  }
}

TEST(CustomKind, WrittenTextTakesTheSurroundingLayout) {
  const Holder h{{R"({"b":1,"a":["<"]})"}, 2};
  EXPECT_EQ(json::Encode(h, json::Layout::kIndented, true).first, R"({
   "level": {
      "b": 1,
      "a": [
         "\u003c"
      ]
   },
   "after": 2
})");
  EXPECT_EQ(json::Encode(h, json::Layout::kCompact, false).first, R"({"level":{"b":1,"a":["<"]},"after":2})");

  EXPECT_EQ(common::exception::MessageOf(json::Encode(Holder{}, json::Layout::kCompact, true).second),
            "level never set");
  // Text that is not one JSON value, such as "{oops" or "1 2", fails encoding.
  EXPECT_NE(json::Encode(Holder{{"{oops"}, 0}, json::Layout::kCompact, true).second, nullptr);
  EXPECT_NE(json::Encode(Holder{{"1 2"}, 0}, json::Layout::kCompact, true).second, nullptr);
}

}  // namespace
}  // namespace jsontest
