#include "common/procParser/proc_reader.h"

#include <gtest/gtest.h>

#include "fake_stream.h"

namespace common::procParser {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;
using Lines = std::vector<std::string>;

// Every line up to the end of the reading, which must be reported as "End of File" for good.
Lines readLines(FakeStream& stream) {
  std::unique_ptr<procReader> reader = procReaderFactoryImpl().GetReader(Config{}, stream);
  Lines lines;
  for (;;) {
    auto [line, err] = reader->ReadLine();
    if (err) {
      EXPECT_EQ(MessageOf(err), "End of File");
      EXPECT_EQ(MessageOf(reader->ReadLine().second), "End of File");
      return lines;
    }
    lines.push_back(line);
  }
}

TEST(ProcReaderTest, SplitsAtLineFeeds) {
  const std::string max(65535, 'm');  // with its line feed exactly at the limit
  const struct {
    std::string input;
    Lines want;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\n\nx\n\n", {"", "", "x", ""}},
      {"a\rb\r\r\n", {"a\rb\r"}},
      {" \t\n", {" \t"}},
      {max + "\nnext\n", {max, "next"}},
      {max + "m", {max + "m"}},  // a last line has no line end to count
      {"first\n" + max + "\r\n", {"first"}},
      {"first\n" + max + "m\nnext\n", {"first"}},
      {"first\n" + max + "mm", {"first"}},
  };
  for (std::size_t chunk : {std::size_t{1} << 20, std::size_t{4093}, std::size_t{1}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE("chunk " + std::to_string(chunk) + ", input of " + std::to_string(c.input.size()) +
                   " bytes starting " + ::testing::PrintToString(c.input.substr(0, 12)));
      FakeStream stream(c.input, chunk);
      EXPECT_EQ(readLines(stream), c.want);
    }
  }
}

TEST(ProcReaderTest, ReadFailureEndsLikeTheEndOfInput) {
  // The line cut off by the failure is incomplete and is not handed out.
  FakeStream stream("a\nb\ncut", 3, Plain("read /etc/group: input/output error"));
  EXPECT_EQ(readLines(stream), (Lines{"a", "b"}));
}

TEST(ProcReaderTest, CloseClosesTheStream) {
  FakeStream stream("a\n");
  std::unique_ptr<procReader> reader = procReaderFactoryImpl().GetReader(Config{}, stream);
  EXPECT_EQ(reader->Close(), nullptr);
  EXPECT_EQ(stream.closes, 1);
}

}  // namespace
}  // namespace common::procParser
