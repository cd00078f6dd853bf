/*
 * Tests the low-level text writers. AppendString appends a quoted, escaped JSON string.
 * AppendNumber appends the shortest decimal that reads back as the same double and reports whether
 * the value could be written. Both append after text already in the buffer.
 */
#include "common/json/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace common::json {
namespace {

struct StringCase {
  std::string in;
  bool escapeHTML;
  std::string want;
};

TEST(AppendString, Escapes) {
  const StringCase cases[] = {
      {"", false, R"("")"},
      {"plain text", false, R"("plain text")"},
      {"q\"b\\s/", false, R"("q\"b\\s/")"},
      {"\n\r\t\b\f", false, R"("\n\r\t\b\f")"},
      {std::string("\x00\x01\x1f\x7f", 4), false, "\"\\u0000\\u0001\\u001f\x7f\""},
      {"<a&b>", true, R"("\u003ca\u0026b\u003e")"},
      {"<a&b>", false, R"("<a&b>")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true, "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"a\xe2\x80\xa8z\xe2\x80\xa9", false, R"("a\u2028z\u2029")"},
      // Invalid UTF-8: each offending byte alone becomes U+FFFD.
      {"a\xff"
       "b",
       false, R"("a\ufffdb")"},
      {"\xc3", false, R"("\ufffd")"},                                // truncated sequence
      {"\xe2\x82", false, R"("\ufffd\ufffd")"},                      // truncated three-byte sequence
      {"\xc0\xaf", false, R"("\ufffd\ufffd")"},                      // overlong '/'
      {"\xed\xa0\x80", false, R"("\ufffd\ufffd\ufffd")"},            // surrogate half
      {"\xf4\x90\x80\x80", false, R"("\ufffd\ufffd\ufffd\ufffd")"},  // above U+10FFFF
      {"\x80\xc3\xa9", false, "\"\\ufffd\xc3\xa9\""},                // stray continuation byte
  };
  // Starting from "prefix:" checks that the string is appended without clearing what came before.
  for (const auto& c : cases) {
    std::string out = "prefix:";
    AppendString(out, c.in, c.escapeHTML);
    EXPECT_EQ(out, "prefix:" + c.want) << "input: " << c.in;
  }
}

TEST(AppendNumber, ShortestRoundTripWithPlainAndExponentForms) {
  // 123456789012345678.0 is stored as 123456789012345680, and the uint64 maximum keeps its
  // shortest 17 digits before zero padding. The plain form covers 1e-6 up to 1e20; outside that
  // range exponents appear, and -0 keeps its sign.
  const struct {
    double in;
    const char* want;
  } cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {20, "20"},
      {1.5, "1.5"},
      {-3.25, "-3.25"},
      {0.1, "0.1"},
      {1e-6, "0.000001"},
      {9.99e-7, "9.99e-7"},
      {1e-7, "1e-7"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {-1.5e300, "-1.5e+300"},
      {123456789012345678.0, "123456789012345680"},
      {18446744073709551615.0, "18446744073709552000"},  // shortest digits, then zeros
      {123.456, "123.456"},
      {0.000123, "0.000123"},
      {-1e-6, "-0.000001"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_TRUE(AppendNumber(out, c.in));
    EXPECT_EQ(out, c.want) << "input: " << c.in;
  }
}

TEST(AppendNumber, RejectsNonFiniteValues) {
  for (double v :
       {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    // The buffer starts as "x" to show that a rejected value appends nothing.
    std::string out = "x";
    EXPECT_FALSE(AppendNumber(out, v));
    EXPECT_EQ(out, "x");
  }
}

}  // namespace
}  // namespace common::json
