#include "common/env/unicode_space.h"

#include <gtest/gtest.h>

namespace common::env {
namespace {

TEST(TrimSpaceTest, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  const struct {
    std::string_view in, want;
  } cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"  a b\n", "a b"},
      {"\na\n\nb\n", "a\n\nb"},
      {"\xC2\x85x\xC2\xA0", "x"},                      // U+0085, U+00A0
      {"\xE1\x9A\x80x\xE2\x80\x80\xE2\x80\x8A", "x"},  // U+1680, U+2000, U+200A
      {"\xE2\x80\xA8\xE2\x80\xA9x\xE2\x80\xAF", "x"},  // U+2028, U+2029, U+202F
      {"\xE2\x81\x9F\xE3\x80\x80x\xE3\x80\x80", "x"},  // U+205F, U+3000
      {"x\xE3\x80\x80y", "x\xE3\x80\x80y"},            // inner wide space stays
      {"\u200Bx", "\u200Bx"},                          // U+200B is not white space
      {"\x85x\xA0", "\x85x\xA0"},                      // bare continuation bytes are not space
      {"x\xC3\xA9 ", "x\xC3\xA9"},                     // a letter ending in a high byte stays
      {"\xC2 x", "\xC2 x"},                            // a broken sequence is not space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimSpace(c.in), c.want) << "input: " << ::testing::PrintToString(std::string(c.in));
  }
}

}  // namespace
}  // namespace common::env
