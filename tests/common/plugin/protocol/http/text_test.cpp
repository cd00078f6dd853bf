/*
 * Tests two text helpers. CanonicalHeaderKey upper-cases the first character and every character
 * after a hyphen, and lower-cases the rest. Quote wraps a string in double quotes and escapes its
 * bytes.
 */
#include "common/plugin/protocol/http/text.h"

#include <gtest/gtest.h>

#include <string>

namespace common::plugin::protocol::http {
namespace {

TEST(CanonicalHeaderKeyTest, UpperCaseAfterHyphenLowerCaseElsewhere) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"x-request-id", "X-Request-Id"},
      {"X-REQUEST-ID", "X-Request-Id"},
      {"content-type", "Content-Type"},
      {"host", "Host"},
      {"x-1a--b", "X-1a--B"},
      {"-x", "-X"},
      {"a_b.c", "A_b.c"},
  };
  // Only a hyphen starts a new word; "_" and "." do not. Digits stay as they are, and a hyphen
  // that follows a hyphen is simply kept.
  for (const auto& c : cases) EXPECT_EQ(CanonicalHeaderKey(c.in), c.want) << c.in;
}

TEST(QuoteTest, EscapesEverythingOutsidePrintableAscii) {
  // The explicit length of 14 keeps the embedded zero byte. Quote, backslash, CR, LF and tab get
  // short escapes, and every other byte outside printable ASCII becomes its own \x escape,
  // including each byte of a multi-byte character.
  EXPECT_EQ(Quote(std::string("a \"b\"\\\r\n\t\x00\x7f\xc3\xa9~", 14)),
            R"("a \"b\"\\\r\n\t\x00\x7f\xc3\xa9~")");
}

}  // namespace
}  // namespace common::plugin::protocol::http
