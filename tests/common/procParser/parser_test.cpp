/*
 * Tests the Parser from ParserFactoryImpl. It reads the input line by line, splits each line with
 * the handler for Config.ParserMode, and returns Data holding every line in order plus a Map keyed
 * by the field at KeyField. End of input, a stream read error and an overlong line all just end
 * the input quietly. A bad key index, a mode without a handler, or a line-reader error other than
 * end of input fails the parse with no data. Parse never closes its stream, and NewParser accepts
 * substitute handler and reader factories.
 */
#include "common/procParser/parser.h"

#include <gtest/gtest.h>

#include "fake_stream.h"

namespace common::procParser {
namespace {

using common::exception::Error;
using common::exception::MessageOf;
using common::exception::Plain;
using Fields = std::vector<std::string>;

// By default the key is the first field and empty lines are kept.
Config config(Mode mode, std::string separator = "", std::int32_t keyField = 0, bool ignoreNewLine = false) {
  Config c;
  c.ParserMode = mode;
  c.Separator = std::move(separator);
  c.KeyField = keyField;
  c.IgnoreNewLine = ignoreNewLine;
  return c;
}

std::vector<Fields> linesOf(const Data& data) {
  std::vector<Fields> lines;
  for (const Line& line : data.Lines) lines.push_back(line.Values);
  return lines;
}

std::map<std::string, Fields> mapOf(const Data& data) {
  std::map<std::string, Fields> map;
  for (const auto& [key, line] : data.Map) map[key] = line.Values;
  return map;
}

TEST(ParserTest, ParsesLinesAndKeysThem) {
  const Fields sudo = {"sudo", "x", "27", "alice,bob"};
  const struct {
    const char* name;
    Config config;
    std::string input;
    std::vector<Fields> lines;
    std::map<std::string, Fields> map;
    // This is the error the stream reports once its data runs out; null means a plain end of
    // input.
    Error end = nullptr;
  } cases[] = {
      {"group file",
       config(ModeSeparator, ":"),
       "root:x:0:\nsudo:x:27:alice,bob\n",
       {{"root", "x", "0"}, sudo},
       {{"root", {"root", "x", "0"}}, {"sudo", sudo}}},
      {"empty line kept",
       config(ModeSeparator, ":"),
       "a:1\n\nb:2\n",
       {{"a", "1"}, {}, {"b", "2"}},
       {{"a", {"a", "1"}}, {"b", {"b", "2"}}}},
      {"empty line skipped",
       config(ModeSeparator, ":", 0, true),
       "a:1\n\nb:2\n",
       {{"a", "1"}, {"b", "2"}},
       {{"a", {"a", "1"}}, {"b", {"b", "2"}}}},
      {"blank line is not empty", config(ModeSeparator, ":", 5, true), " \t\n", {{}}, {}},
      {"columns keyed by the second",
       config(ModeTabular, "", 1),
       "alice   pts/0    10:00\nbob  pts/1  11:00",
       {{"alice", "pts/0", "10:00"}, {"bob", "pts/1", "11:00"}},
       {{"pts/0", {"alice", "pts/0", "10:00"}}, {"pts/1", {"bob", "pts/1", "11:00"}}}},
      {"key and value",
       config(ModeKeyValue),
       "MemTotal:   8048 kB\r\n",
       {{"MemTotal", "8048", "kB"}},
       {{"MemTotal", {"MemTotal", "8048", "kB"}}}},
      {"later key wins",
       config(ModeSeparator, ":"),
       "k:1\nk:2\n",
       {{"k", "1"}, {"k", "2"}},
       {{"k", {"k", "2"}}}},
      {"empty input", config(ModeTabular), "", {}, {}},
      {"read failure ends the input",
       config(ModeTabular),
       "a b\nc",
       {{"a", "b"}},
       {{"a", {"a", "b"}}},
       Plain("read: input/output error")},
      {"overlong line ends the input",
       config(ModeTabular),
       "a b\n" + std::string(70000, 'x') + "\nc d\n",
       {{"a", "b"}},
       {{"a", {"a", "b"}}}},
  };
  std::shared_ptr<Parser> parser = ParserFactoryImpl().GetParser();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStream stream(c.input, 1 << 20, c.end);
    auto [data, err] = parser->Parse(c.config, stream);
    ASSERT_EQ(err, nullptr) << MessageOf(err);
    ASSERT_TRUE(data.has_value());
    // An empty line appears in Lines as empty Values but gets no Map entry. IgnoreNewLine drops
    // it, yet a whitespace-only line still appears as an empty line and raises no error for
    // KeyField 5. For a duplicate key the Map keeps the later line. A trailing "\r" is trimmed.
    // After a read error the unterminated "c" is lost. A 70000-byte line ends the input, so "c d"
    // is never parsed.
    EXPECT_EQ(linesOf(*data), c.lines);
    EXPECT_EQ(mapOf(*data), c.map);
    // Parse leaves closing the stream to its caller.
    EXPECT_EQ(stream.closes, 0);
  }
}

TEST(ParserTest, FailsWithoutData) {
  const struct {
    const char* name;
    Config config;
    std::string input;
    std::string err;
    int reads;
  } cases[] = {
      {"key field past the fields", config(ModeSeparator, ":", 3), "\na:b:c\n", "index out of range", 1},
      {"negative key field", config(ModeTabular, "", -1), "a b\n", "index out of range", 1},
      {"a later line too short", config(ModeTabular, "", 1), "a b\nc d\ne\nf g\n", "index out of range", 1},
      {"mode without handler", config(static_cast<Mode>(40)), "a b\n", "unknown parser mode 40", 0},
      {"mode left unset", Config{}, "a b\n", "unknown parser mode 0", 0},
  };
  std::shared_ptr<Parser> parser = ParserFactoryImpl().GetParser();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStream stream(c.input);
    auto [data, err] = parser->Parse(c.config, stream);
    EXPECT_FALSE(data.has_value());
    EXPECT_EQ(MessageOf(err), c.err);
    // A key field beyond a line's fields fails the whole parse, even when an earlier line was
    // empty or fine. Each such case makes one read because the whole input fits one chunk. An
    // unknown or unset mode fails before any read.
    EXPECT_EQ(stream.reads, c.reads);
  }
}

// A reader that gives one line and then fails with something other than the end of the input.
class failingReader : public procReader {
 public:
  std::pair<std::string, Error> ReadLine() override {
    if (lines_++ == 0) return {"a b", nullptr};
    return {"", Plain("stream broken")};
  }
  Error Close() override { return nullptr; }

 private:
  int lines_ = 0;
};

class failingReaderFactory : public procReaderFactory {
 public:
  std::unique_ptr<procReader> GetReader(const Config&, io::ReadCloser&) override {
    return std::make_unique<failingReader>();
  }
};

TEST(ParserTest, ReaderErrorOtherThanEndOfFileDropsTheLines) {
  // The reader's error is returned as is, and the line it gave before failing is discarded with
  // the rest of the data.
  std::shared_ptr<Parser> parser =
      NewParser({std::make_shared<modeHandlerFactoryImpl>(), std::make_shared<failingReaderFactory>()});
  FakeStream stream("");
  auto [data, err] = parser->Parse(config(ModeTabular), stream);
  EXPECT_FALSE(data.has_value());
  EXPECT_EQ(MessageOf(err), "stream broken");
}

}  // namespace
}  // namespace common::procParser
