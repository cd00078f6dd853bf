/*
 * Tests Base64Encode on standard test vectors, including the "=" padding for one or two leftover
 * bytes, and on binary input.
 */
#include "common/pluginUtils/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace common::pluginUtils {
namespace {

TEST(Base64EncodeTest, Rfc4648Vectors) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Encode(c.in), c.want) << "input " << c.in;
}

// High bytes must not sign-extend into neighbouring digits, and "+" "/" must appear.
TEST(Base64EncodeTest, BinaryBytesUseTheWholeAlphabet) {
  // These inputs produce only "/" and only "+", the two highest digit values, which also shows
  // bytes above 0x7f are read as unsigned.
  EXPECT_EQ(Base64Encode(std::string("\xff\xff\xff", 3)), "////");
  EXPECT_EQ(Base64Encode(std::string("\xfb\xef\xbe", 3)), "++++");
  EXPECT_EQ(Base64Encode(std::string("\x00\x80\xff\x01", 4)), "AID/AQ==");
  // 57 bytes encode to exactly 76 characters, the length where line-wrapping encoders insert a
  // break. Here no newline may appear.
  EXPECT_EQ(Base64Encode(std::string(57, '\xff')).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace common::pluginUtils
