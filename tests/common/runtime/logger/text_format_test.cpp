/*
 * Tests the pieces of the text log header. itoa appends zero-padded decimals and formatTime
 * appends UTC with microseconds. formatFileName appends the caller's last two path elements and
 * line, and formatHeader joins the columns with single spaces. Each function appends to the string
 * it is given.
 */
#include "common/runtime/logger/text_format.h"

#include <gtest/gtest.h>

#include "logger_test_util.h"

namespace common::runtime::logger {
namespace {

TEST(TextFormatTest, ItoaPadsToWidth) {
  const struct {
    std::uint64_t v;
    int width;
    std::string_view want;
  } cases[] = {
      {0, 0, "0"},
      {7, 1, "7"},
      {7, 2, "07"},
      {4211, 6, "004211"},
      {12345, 2, "12345"},
      {0, 4, "0000"},
      {18446744073709551615ull, 1, "18446744073709551615"},
  };
  for (const auto& c : cases) {
    // Starting from "x" shows that itoa appends rather than overwrites.
    std::string out = "x";
    itoa(out, c.v, c.width);
    EXPECT_EQ(out, "x" + std::string(c.want)) << c.v << " width " << c.width;
  }
}

TEST(TextFormatTest, TimeIsUTCWithTruncatedMicroseconds) {
  const struct {
    format::TimePoint t;
    std::string_view want;
  } cases[] = {
      {kTime, "2024/03/09 14:05:07.004211"},
      {At(2024, 12, 31, 23, 59, 59, 999'999'999), "2024/12/31 23:59:59.999999"},
      {At(1969, 12, 31, 23, 59, 59, 500'000'000), "1969/12/31 23:59:59.500000"},
      {At(1970, 1, 1, 0, 0, 0), "1970/01/01 00:00:00.000000"},
  };
  for (const auto& c : cases) {
    std::string out;
    formatTime(out, c.t);
    EXPECT_EQ(out, c.want);
  }
}

TEST(TextFormatTest, CallerKeepsLastTwoPathElements) {
  const struct {
    std::optional<CallSite> caller;
    std::string_view want;
  } cases[] = {
      {CallSite{"/work/src/sysstate/bootup/bootup_dal.cpp", 120}, "bootup/bootup_dal.cpp:120:"},
      {CallSite{"sysstate/bootup/bootup_linux", 7}, "bootup/bootup_linux:7:"},
      {CallSite{"bootup/bootup_linux", 7}, "bootup/bootup_linux:7:"},
      {CallSite{"/src/main", 1}, "/src/main:1:"},
      {CallSite{"main.cpp", 1}, "main.cpp:1:"},
      {std::nullopt, "????:0:"},
  };
  for (const auto& c : cases) {
    std::string out;
    formatFileName(out, c.caller);
    EXPECT_EQ(out, c.want);
  }
}

TEST(TextFormatTest, HeaderColumnsEachEndInOneSpace) {
  std::string out;
  // The empty fourth column still gets its separator, hence two spaces after the service name. The
  // padded level "INFO  " gets one more space.
  formatHeader(out, kTime, "edge-07", "SYSTEMSTATE-PLUGIN", "", CallSite{"msgl/handler", 120}, "INFO  ");
  EXPECT_EQ(out, "2024/03/09 14:05:07.004211 edge-07 SYSTEMSTATE-PLUGIN  msgl/handler:120: INFO   ");
}

}  // namespace
}  // namespace common::runtime::logger
