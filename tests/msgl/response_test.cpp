/*
 * Checks copyMapValue against a table of stored and update documents. Objects merge key by key at
 * every depth. Lists, text, null and values of any other type replace the stored value whole. An
 * empty object or an empty update leaves the stored value as it was, and a null stored map becomes
 * the update.
 */
#include "msgl/response.h"

#include <gtest/gtest.h>

namespace msgl {
namespace {

using nlohmann::json;

TEST(CopyMapValue, MergesObjectsMemberByMemberAndReplacesEverythingElseWhole) {
  const struct {
    const char* name;
    const char* stored;
    const char* update;
    const char* want;
  } cases[] = {
      {"nested member", R"({"a": {"x": 1, "y": 2}, "b": 3})", R"({"a": {"y": 5}})",
       R"({"a": {"x": 1, "y": 5}, "b": 3})"},
      {"deeper", R"({"a": {"b": {"c": 1, "d": 2}}})", R"({"a": {"b": {"d": 3, "e": 4}}})",
       R"({"a": {"b": {"c": 1, "d": 3, "e": 4}}})"},
      {"new key", R"({"a": 1})", R"({"b": {"c": 2}})", R"({"a": 1, "b": {"c": 2}})"},
      {"list replaced whole", R"({"a": [1, 2, 3]})", R"({"a": [9]})", R"({"a": [9]})"},
      {"object onto text", R"({"a": "x"})", R"({"a": {"b": 1}})", R"({"a": {"b": 1}})"},
      {"text onto object", R"({"a": {"b": 1}})", R"({"a": "x"})", R"({"a": "x"})"},
      {"null replaces", R"({"a": {"b": 1}})", R"({"a": null})", R"({"a": null})"},
      {"empty object keeps", R"({"a": {"b": 1}})", R"({"a": {}})", R"({"a": {"b": 1}})"},
      {"empty update", R"({"a": 1})", R"({})", R"({"a": 1})"},
      {"no stored map", R"(null)", R"({"a": 1})", R"({"a": 1})"},
  };
  for (const auto& c : cases) {
    json stored = json::parse(c.stored);
    const json& merged = copyMapValue(stored, json::parse(c.update));
    // The merge must happen in place. Comparing addresses fails if the function returns a separate
    // result instead of the stored document it was given.
    EXPECT_EQ(&merged, &stored) << c.name;
    EXPECT_EQ(stored, json::parse(c.want)) << c.name;
  }
}

}  // namespace
}  // namespace msgl
