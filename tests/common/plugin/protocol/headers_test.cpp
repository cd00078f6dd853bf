/*
 * Tests the Headers map. Lookups match the name exactly, GetKeyValue yields the first value or "",
 * and GetKeyValues tells a missing name (nullopt) from one with no values.
 */
#include "common/plugin/protocol/headers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace common::plugin::protocol {
namespace {

using Values = std::vector<std::string>;

TEST(HeadersTest, LookupsAreExact) {
  const Headers headers{{"X-Request-Id", {"first", "second"}}, {"Empty", {}}};
  EXPECT_EQ(headers.GetKeyValue("X-Request-Id"), "first");
  // Lookup does not fold case, so the lowercase name misses.
  EXPECT_EQ(headers.GetKeyValue("x-request-id"), "");
  EXPECT_EQ(headers.GetKeyValue("Empty"), "");
  EXPECT_EQ(headers.GetKeyValue("Missing"), "");
  EXPECT_EQ(headers.GetKeyValues("X-Request-Id"), (Values{"first", "second"}));
  EXPECT_EQ(headers.GetKeyValues("Empty"), Values{});
  EXPECT_EQ(headers.GetKeyValues("Missing"), std::nullopt);
}

TEST(HeadersTest, SettersReplaceTheWholeList) {
  Headers headers{{"A", {"1", "2"}}};
  headers.SetKeyValue("A", "3");
  EXPECT_EQ(headers.GetKeyValues("A"), Values{"3"});
  headers.SetKeyValues("A", {"4", "5"});
  // Setting an empty list still creates the name, as the equality check shows.
  headers.SetKeyValues("B", {});
  EXPECT_EQ(headers, (Headers{{"A", {"4", "5"}}, {"B", {}}}));
}

}  // namespace
}  // namespace common::plugin::protocol
