/*
 * Tests splitLines and the handlers from modeHandlerFactoryImpl. splitLines cuts text on a
 * separator string, trims whitespace, including Unicode spaces, from each piece, and drops empty
 * pieces. An empty separator splits the text into single UTF-8 characters. Each mode handler turns
 * one line into Values by its own rule, and the factory returns null for a mode that has no
 * handler.
 */
#include "common/procParser/mode_handler.h"

#include <gtest/gtest.h>

namespace common::procParser {
namespace {

using Fields = std::vector<std::string>;

TEST(SplitLinesTest, TrimsSegmentsAndDropsEmptyOnes) {
  const struct {
    std::string text, separator;
    Fields want;
  } cases[] = {
      {"", ":", {}},
      {" \t\r\n", ":", {}},
      {"sudo:x:27:alice,bob", ":", {"sudo", "x", "27", "alice,bob"}},
      {"sudo:x:27:", ":", {"sudo", "x", "27"}},
      {"::a:: b ::", ":", {"a", "b"}},
      {"a  \t b", " ", {"a", "b"}},
      {"a\tb c", " ", {"a\tb", "c"}},  // a tab is not the separator
      {"\u00A0a\u3000, b\u0085", ",", {"a", "b"}},
      {"a=>b=>=>c", "=>", {"a", "b", "c"}},
      {"ab c\u00E9", "", {"a", "b", "c", "\u00E9"}},         // single characters, not bytes
      {std::string("a\xFF") + "b", "", {"a", "\xFF", "b"}},  // a stray byte is a character of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text) + " by " + ::testing::PrintToString(c.separator));
    // With " " as separator only spaces split the text, so a tab stays inside "a\tb". A
    // multi-character separator such as "=>" is matched whole. In character mode, a byte that does
    // not start a valid sequence counts as a character of its own.
    EXPECT_EQ(splitLines(c.text, c.separator), c.want);
  }
}

TEST(ModeHandlerTest, EachModeSplitsItsOwnWay) {
  const struct {
    Mode mode;
    std::string separator, line;
    Fields want;
  } cases[] = {
      {ModeTabular, ":", "root     tty1   2024-01-02 10:00", {"root", "tty1", "2024-01-02", "10:00"}},
      {ModeSeparator, ":", "sudo:x:27:alice,bob", {"sudo", "x", "27", "alice,bob"}},
      {ModeSeparator, ",", "a, b ,,c", {"a", "b", "c"}},
      {ModeKeyValue, "", "MemTotal:     8048 kB", {"MemTotal", "8048", "kB"}},
      {ModeKeyValue, "", "Time: 10:20:30 UTC", {"Time", "10", "20", "30", "UTC"}},
      {ModeKeyValue, "", "  ", {}},
  };
  modeHandlerFactoryImpl factory;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.line));
    std::shared_ptr<modeHandler> handler = factory.GetModeHandler(c.mode);
    ASSERT_NE(handler, nullptr);
    Config config;
    config.ParserMode = c.mode;
    config.Separator = c.separator;
    // Tabular mode splits on runs of whitespace and ignores the ":" separator. Separator mode uses
    // Config.Separator. KeyValue mode splits on colons and whitespace and ignores the separator,
    // so "10:20:30" gives three fields.
    EXPECT_EQ(handler->HandleLine(c.line, config).Values, c.want);
  }
  // Both the zero mode and the undefined mode 40 get no handler.
  EXPECT_EQ(factory.GetModeHandler(Mode{}), nullptr);
  EXPECT_EQ(factory.GetModeHandler(static_cast<Mode>(40)), nullptr);
}

}  // namespace
}  // namespace common::procParser
