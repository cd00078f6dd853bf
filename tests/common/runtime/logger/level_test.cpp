#include "common/runtime/logger/level.h"

#include <gtest/gtest.h>

#include "common/runtime/logger/destination.h"

namespace common::runtime::logger {
namespace {

TEST(LogLevelTest, ReadsJSONTextAndNeverFails) {
  const struct {
    std::string_view raw;
    LogLevel want;
  } cases[] = {
      {"\"OFF\"", OFF},     {"\"fatal\"", FATAL},  {"\"Error\"", ERROR},
      {"\"WARN\"", WARN},   {"\"INFO\"", INFO},    {" \t\"debug\"\n ", DEBUG},
      {"\"trace\"", TRACE}, {"\" DEBUG\"", INFO},  {"\"DEBUG \"", INFO},
      {"DEBUG", INFO},      {"50", INFO},          {"null", INFO},
      {"", INFO},           {"\"VERBOSE\"", INFO},
  };
  for (const auto& c : cases) EXPECT_EQ(LogLevelFromJSON(c.raw), c.want) << c.raw;
}

TEST(LogLevelTest, WritesStoredTextAndRejectsUnset) {
  EXPECT_EQ(LogLevelToJSON(WARN), (std::pair<std::string, common::exception::Error>{"\"WARN\"", nullptr}));
  const auto [text, err] = LogLevelToJSON(LogLevel{});
  EXPECT_EQ(text, "");
  EXPECT_EQ(common::exception::MessageOf(err), "LogLevel has no JSON value");
}

TEST(LogLevelTest, UnsetCountsAsInfoAndEqualityComparesAllFields) {
  EXPECT_EQ(EffectiveLevel(LogLevel{}), INFO);
  EXPECT_EQ(EffectiveLevel(OFF), OFF);
  EXPECT_NE((LogLevel{40, "INFO  ", ""}), INFO);
  EXPECT_NE((LogLevel{0, "INFO  ", "\"INFO\""}), INFO);
}

TEST(DestinationTest, ReadsJSONTextAndNeverFails) {
  const struct {
    std::string_view raw;
    Destination want;
  } cases[] = {
      {"\"FILE\"", FILE},
      {"\"stdout\"", STDOUT},
      {" \"Stderr\" ", STDERR},
      {"\"DISCARD\"", DISCARD},
      {"\"memory\"", FILE},
      {"\"MEMORY\"", FILE},
      {"3", FILE},
      {"null", FILE},
  };
  for (const auto& c : cases) EXPECT_EQ(DestinationFromJSON(c.raw), c.want) << c.raw;
}

TEST(DestinationTest, MemoryDiffersFromStdoutAndOutOfRangeBecomesFile) {
  EXPECT_EQ(MEMORY.order, STDOUT.order);
  EXPECT_NE(MEMORY, STDOUT);
  EXPECT_EQ(NormalizedDestination(MEMORY), MEMORY);
  EXPECT_EQ(NormalizedDestination(Destination{}), FILE);
  EXPECT_EQ(NormalizedDestination(Destination{5, "\"X\""}), FILE);
  EXPECT_EQ(NormalizedDestination(Destination{-1, "\"X\""}), FILE);
  EXPECT_EQ(DestinationToJSON(MEMORY).first, "\"MEMORY\"");
  EXPECT_EQ(common::exception::MessageOf(DestinationToJSON(Destination{}).second),
            "Destination has no JSON value");
}

}  // namespace
}  // namespace common::runtime::logger
