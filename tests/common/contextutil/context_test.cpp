/*
 * Tests Context, a chain of key-value pairs where WithValue returns a new context and leaves the
 * old one untouched. It also tests GetData, which reads the contextData stored under
 * correlationIDKey. A lookup matches only when the key has both the same type and the same value.
 * GetData also needs the stored value to be a contextData; otherwise it returns an empty record.
 */
#include "common/contextutil/context.h"

#include <gtest/gtest.h>

namespace common::contextutil {
namespace {

// Has the same underlying int as correlationIDType but is a different type, so matching values
// alone cannot find the record.
enum class otherKey : int {};

TEST(ContextTest, GetDataFindsTheRecordUnderItsKey) {
  contextData data;
  data.TransactionID = "tx-1";
  data.ClientID = "client";
  // An unrelated value added on top must not hide the record underneath it.
  const Context ctx = Context().WithValue(correlationIDKey, data).WithValue(otherKey{0}, std::string("x"));
  const contextData got = GetData(ctx);
  EXPECT_EQ(got.TransactionID, "tx-1");
  EXPECT_EQ(got.ClientID, "client");
}

TEST(ContextTest, GetDataIsEmptyWithoutTheRecord) {
  contextData data;
  data.TransactionID = "tx-1";
  const struct {
    const char* name;
    Context ctx;
  } cases[] = {
      {"no values", Context()},
      {"another type under the key", Context().WithValue(correlationIDKey, std::string("tx-1"))},
      {"same value, other key type", Context().WithValue(otherKey{0}, data)},
      {"same key type, other value", Context().WithValue(correlationIDType{1}, data)},
  };
  // Each case breaks exactly one of the conditions, and an empty TransactionID shows that the
  // default record came back.
  for (const auto& c : cases) EXPECT_EQ(GetData(c.ctx).TransactionID, "") << c.name;
}

TEST(ContextTest, InnerValueShadowsAndParentStaysUnchanged) {
  const Context parent = Context().WithValue(1, std::string("outer"));
  const Context child = parent.WithValue(1, std::string("inner"));
  // The child's newer value shadows the parent's, yet the parent still returns its own value.
  EXPECT_EQ(std::any_cast<std::string>(*child.Value(1)), "inner");
  EXPECT_EQ(std::any_cast<std::string>(*parent.Value(1)), "outer");
  EXPECT_EQ(child.Value(2), nullptr);
  EXPECT_EQ(child.Value(1L), nullptr);  // a key of another type
}

}  // namespace
}  // namespace common::contextutil
