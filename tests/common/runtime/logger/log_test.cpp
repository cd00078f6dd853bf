// Text records: the exact line, level filtering and message composition.
#include "common/runtime/logger/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "common/exception/exception.h"
#include "logger_test_util.h"

namespace common::runtime::logger {
namespace {

// The fixed part of every line of these tests, up to the caller column.
std::string Prefix(std::string_view transaction) {
  // The stamp shows microseconds, so kTime's .004211123 prints as .004211.
  return "2024/03/09 14:05:07.004211 " + Host() + " SYSTEMSTATE-PLUGIN " + std::string(transaction) +
         " logger/log_test.cpp:";
}

TEST(TextRecordTest, InfoLineIsExact) {
  auto c = TextLogger();
  const int line = __LINE__ + 1;
  // Level names are padded to six characters and followed by a space before the message.
  c.log->Info("systemstate-plugin", "Received config - operation completed");
  EXPECT_EQ(c.out->text, Prefix("systemstate-plugin") + std::to_string(line) +
                             ": INFO   Received config - operation completed\n");
}

// Past 2038, when a 32-bit time_t has run out.
TEST(TextRecordTest, StampPast2038) {
  // Text stamps always print six fractional digits, unlike the trimmed JSON date.
  const struct {
    format::TimePoint now;
    std::string_view want;
  } cases[] = {
      {At(2038, 1, 19, 3, 14, 8), "2038/01/19 03:14:08.000000 "},
      {At(2100, 2, 28, 23, 59, 59, 500'000'000), "2100/02/28 23:59:59.500000 "},
  };
  for (const auto& c : cases) {
    auto log = TextLogger({}, c.now);
    log.log->Info("tx", "up");
    EXPECT_TRUE(log.out->text.starts_with(c.want)) << log.out->text;
  }
}

TEST(TextRecordTest, ErrorJoinsTitleAndFormatsArguments) {
  auto c = TextLogger();
  const common::exception::Error err = common::exception::Plain("exit status 1");
  const int line = __LINE__ + 1;
  // "%+v" of an error prints its message.
  c.log->Error("tx", "Unable to fetch Data", "Error retrieving systemstate data %+v", err);
  EXPECT_EQ(c.out->text,
            Prefix("tx") + std::to_string(line) +
                ": ERROR  Unable to fetch Data Error retrieving systemstate data exit status 1\n");
}

// In the "%%" case, "%%" becomes "%" and "%d" without an argument prints "%!d(MISSING)". The title
// is a format too: its verbs take arguments first, so 7 goes to the title and "x" to the message.
// Fatal writes its line and the test goes on running.
TEST(TextRecordTest, MessageShapes) {
  const struct {
    const char* name;
    void (*write)(Log&);
    std::string_view tail;  // after the level column
  } cases[] = {
      {"empty message ends after the level column", [](Log& l) { l.Warn("tx", ""); }, "WARN   \n"},
      {"a final line feed is not doubled", [](Log& l) { l.Debug("tx", "done\n"); }, "DEBUG  done\n"},
      {"inner line feeds are kept", [](Log& l) { l.Trace("tx", "a\nb"); }, "TRACE  a\nb\n"},
      {"a percent without arguments is a verb", [](Log& l) { l.Info("tx", "100%% of %d"); },
       "INFO   100% of %!d(MISSING)\n"},
      {"a title's verb takes an argument", [](Log& l) { l.Error("tx", "at %d:", "%s", 7, "x"); },
       "ERROR  at 7: x\n"},
      {"Fatal only writes", [](Log& l) { l.Fatal("tx", "Stop", "%s", "now"); }, "FATAL  Stop now\n"},
  };
  for (const auto& c : cases) {
    Config config;
    config.LogLevel = TRACE;
    auto logger = TextLogger(config);
    c.write(*logger.log);
    const std::string& text = logger.out->text;
    const std::size_t column = text.find(": ");
    ASSERT_NE(column, std::string::npos) << c.name;
    EXPECT_EQ(text.substr(column + 2), c.tail) << c.name;
    EXPECT_TRUE(text.starts_with(Prefix("tx"))) << c.name;
  }
}

// The C variants leave the transaction column empty even when the context holds a TransactionID,
// which gives two spaces before the caller.
TEST(TextRecordTest, ContextVariantsLeaveTransactionEmpty) {
  auto c = TextLogger();
  contextutil::contextData data;
  data.TransactionID = "from-context";
  c.log->InfoC(contextutil::Context().WithValue(contextutil::correlationIDKey, data), "hello");
  EXPECT_TRUE(c.out->text.starts_with(Prefix(""))) << c.out->text;
  EXPECT_NE(c.out->text.find("SYSTEMSTATE-PLUGIN  logger/"), std::string::npos);
  EXPECT_EQ(c.out->text.find("from-context"), std::string::npos);
}

// Which of Fatal, Error, Warn, Info, Debug, Trace ("FEWIDT") write at each configured level.
TEST(LevelFilterTest, OperationsWriteAtOrAboveTheirLevel) {
  const struct {
    LogLevel level;
    std::string_view writes;
  } cases[] = {
      {OFF, ""},      {FATAL, "F"},     {ERROR, "FE"},     {WARN, "FEW"},
      {INFO, "FEWI"}, {DEBUG, "FEWID"}, {TRACE, "FEWIDT"}, {LogLevel{}, "FEWI"},
  };
  // An unset level behaves as INFO, and LogLevel() reports the effective level rather than the
  // stored one.
  for (const auto& c : cases) {
    Config config;
    config.LogLevel = c.level;
    auto logger = TextLogger(config);
    Log& l = *logger.log;
    l.Fatal("", "opF", "");
    l.ErrorC(contextutil::Context(), "opE", "");
    l.WarnWithLevel("", 0, "opW");
    l.Info("", "opI");
    l.DebugC(contextutil::Context(), "opD");
    l.TraceWithLevel("", 0, "opT");
    std::string written;
    for (char op : std::string_view("FEWIDT")) {
      if (logger.out->text.find(std::string("op") + op) != std::string::npos) written += op;
    }
    EXPECT_EQ(written, c.writes) << c.level.name;
    EXPECT_EQ(l.LogLevel(), EffectiveLevel(c.level));
  }
}

// Counts how often it is rendered.
struct Counted {
  int* renders;
};
// Formatting a Counted through "%v" calls this function, so renders counts each time it is
// rendered.
void FormatValue(std::string& out, const Counted& c, common::format::Verb) {
  ++*c.renders;
  out += "counted";
}

// The level check comes before formatting, so arguments of a filtered record are never rendered.
TEST(LevelFilterTest, RecordBelowThresholdIsNotFormatted) {
  int renders = 0;
  auto c = TextLogger();  // INFO
  c.log->Debug("", "%v", Counted{&renders});
  c.log->TraceC(contextutil::Context(), "%v", Counted{&renders});
  EXPECT_EQ(renders, 0);
  EXPECT_EQ(c.out->text, "");
  c.log->Info("", "%v", Counted{&renders});
  EXPECT_EQ(renders, 1);
}

// On a standard-stream destination, SetWriter wraps the writer it is given. Replacing it closes
// only the previous wrapper, so the first writer receives nothing more and stderr stays open.
TEST(WriterTest, SetWriterClosesOnlyTheWrapper) {
  Config config;
  config.Destination = STDERR;
  config.setLogFormat();
  loggerImpl log(config, FixedClock());
  auto first = std::make_shared<common::io::StringWriter>();
  log.SetWriter(first);
  log.SetWriter(std::make_shared<common::io::StringWriter>());  // closes the wrapper of `first`
  log.Info("", "after");
  EXPECT_EQ(first->text, "");
  EXPECT_EQ(log.GetWriter()->Close(), nullptr);
  EXPECT_NE(::fcntl(STDERR_FILENO, F_GETFD), -1);  // the stream behind the first writer is open
  EXPECT_EQ(log.Sync(), nullptr);
}

}  // namespace
}  // namespace common::runtime::logger
