// The caller column: the code that called the logger, or a given number of call levels further out.
#include <gtest/gtest.h>

#include "common/runtime/logger/log.h"
#include "logger_test_util.h"

namespace common::runtime::logger {
namespace othersite {
extern int otherSiteLine;
void LogFromOtherFile(Log& log, int extraDepth);
}  // namespace othersite
namespace {

// The caller column of the only record in `text`.
std::string CallerOf(const std::string& text) {
  const std::size_t end = text.find(": ");
  const std::size_t start = text.rfind(' ', end) + 1;
  return text.substr(start, end + 1 - start);
}

std::string Column(std::string_view file, int line) {
  return std::string(file) + ":" + std::to_string(line) + ":";
}

int helperLine = 0;

void LogFromHelper(Log& log, int extraDepth) {
  helperLine = __LINE__ + 1;
  log.InfoWithLevel("", extraDepth, "from the helper");
}

TEST(CallerTest, NamesTheCallingSourceFileAndLine) {
  auto c = TextLogger();
  othersite::LogFromOtherFile(*c.log, 0);
  EXPECT_EQ(CallerOf(c.out->text), Column("logger/caller_site_test.cpp", othersite::otherSiteLine));
  c.out->text.clear();
  LogFromHelper(*c.log, 0);
  EXPECT_EQ(CallerOf(c.out->text), Column("logger/caller_test.cpp", helperLine));
}

TEST(CallerTest, ExtraDepthMovesOutwardOneCallLevelEach) {
  auto c = TextLogger();
  const int line = __LINE__ + 1;
  othersite::LogFromOtherFile(*c.log, 1);
  EXPECT_EQ(CallerOf(c.out->text), Column("logger/caller_test.cpp", line));
  c.out->text.clear();
  const int helperCall = __LINE__ + 1;
  LogFromHelper(*c.log, 1);
  EXPECT_EQ(CallerOf(c.out->text), Column("logger/caller_test.cpp", helperCall));
}

TEST(CallerTest, RelativeCallDepthAddsToExtraDepth) {
  Config config;
  config.RelativeCallDepth = 1;
  auto c = TextLogger(config);
  const int line = __LINE__ + 1;
  othersite::LogFromOtherFile(*c.log, 0);
  EXPECT_EQ(CallerOf(c.out->text), Column("logger/caller_test.cpp", line));
  c.out->text.clear();
  othersite::LogFromOtherFile(*c.log, -1);  // the negative extra depth cancels the relative one
  EXPECT_EQ(CallerOf(c.out->text), Column("logger/caller_site_test.cpp", othersite::otherSiteLine));
}

TEST(CallerTest, BeyondTheStackOrBelowZero) {
  auto c = TextLogger();
  LogFromHelper(*c.log, 100000);
  EXPECT_EQ(CallerOf(c.out->text), "????:0:");
  c.out->text.clear();
  LogFromHelper(*c.log, -3);  // never inside the logger's own code
  EXPECT_EQ(CallerOf(c.out->text), Column("logger/caller_test.cpp", helperLine));
}

}  // namespace
}  // namespace common::runtime::logger
