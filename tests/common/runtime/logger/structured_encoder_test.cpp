/*
 * Tests Encoder, whose Check filters records by a minimum level and by per-second sampling. Its
 * Write wraps a JSON body in braces, puts a Caller field first when one is known, and sends the
 * line to every output. Faults go to a separate writer, each prefixed with the record's time.
 * GetEncoderConfig maps a logger Config to an EncoderConfig of level, output paths and sampling,
 * and Encoder::Build turns that into an encoder or an error. Fixture wires string writers to both
 * the outputs and the faults.
 */
#include "common/runtime/logger/structured_encoder.h"

#include <gtest/gtest.h>

#include "logger_test_util.h"

namespace common::runtime::logger {
namespace {

using namespace std::chrono_literals;

struct Fixture {
  std::shared_ptr<common::io::StringWriter> out = std::make_shared<common::io::StringWriter>();
  std::shared_ptr<common::io::StringWriter> faults = std::make_shared<common::io::StringWriter>();
  Encoder encoder;
  // The default Sampling{}, as the first test shows, lets the first 100 records through and then
  // every 100th.
  explicit Fixture(EncoderLevel minimum, std::optional<Sampling> sampling = Sampling{})
      : encoder(minimum, sampling, {out}, faults) {}
};

// How many of `n` records at `level`, made at `t`, pass.
int Passed(Encoder& e, EncoderLevel level, format::TimePoint t, int n) {
  int passed = 0;
  for (int i = 0; i < n; ++i) passed += e.Check(level, t) ? 1 : 0;
  return passed;
}

TEST(EncoderTest, SamplingKeepsFirstHundredThenEveryHundredthPerLevelAndSecond) {
  Fixture f(EncoderLevel::debug);
  const format::TimePoint t = kTime;
  // The first 100 records pass and the next 99 are dropped. The 200th, at t + 999ms, is still in
  // the same second and passes. Of the following 100, only the 300th passes.
  EXPECT_EQ(Passed(f.encoder, EncoderLevel::info, t, 100), 100);
  EXPECT_EQ(Passed(f.encoder, EncoderLevel::info, t, 99), 0);
  EXPECT_EQ(Passed(f.encoder, EncoderLevel::info, t + 999ms, 1), 1);   // the 200th
  EXPECT_EQ(Passed(f.encoder, EncoderLevel::info, t, 100), 1);         // the 300th
  // Counts are kept per level, so error starts its own first hundred.
  EXPECT_EQ(Passed(f.encoder, EncoderLevel::error, t, 100), 100);      // counted apart
  // At t + 1s a new second begins and the count starts again from zero.
  EXPECT_EQ(Passed(f.encoder, EncoderLevel::info, t + 1s, 100), 100);  // a new second
}

TEST(EncoderTest, WithoutSamplingEveryRecordAtOrAboveMinimumPasses) {
  Fixture f(EncoderLevel::warn, std::nullopt);
  EXPECT_EQ(Passed(f.encoder, EncoderLevel::warn, kTime, 500), 500);
  EXPECT_EQ(Passed(f.encoder, EncoderLevel::critical, kTime, 1), 1);
  EXPECT_EQ(Passed(f.encoder, EncoderLevel::info, kTime, 1), 0);
  // An encoder with no outputs passes nothing, not even a critical record.
  EXPECT_FALSE(Encoder(EncoderLevel::debug, std::nullopt, {}, nullptr).Check(EncoderLevel::critical, kTime));
}

TEST(EncoderTest, MissingCallerIsLeftOutAndReported) {
  Fixture f(EncoderLevel::debug);
  // Without a caller the Caller field is left out and a "failed to get caller" fault is written.
  f.encoder.Write(kTime, std::nullopt, R"("Event":{})");
  f.encoder.Write(kTime, "a/b.cpp:3", R"("Event":{})");
  EXPECT_EQ(f.out->text, "{\"Event\":{}}\n{\"Caller\":\"a/b.cpp:3\",\"Event\":{}}\n");
  // Fault times print with nanoseconds and a UTC zone, unlike the microsecond text header.
  EXPECT_EQ(f.faults->text, "2024-03-09 14:05:07.004211123 +0000 UTC failed to get caller\n");
}

class FailingWriter : public common::io::Writer {
 public:
  common::exception::Error Write(std::string_view) override { return common::exception::Plain("disk full"); }
};

TEST(EncoderTest, WriteFailureIsReportedOnErrorOutput) {
  auto faults = std::make_shared<common::io::StringWriter>();
  Encoder e(EncoderLevel::debug, std::nullopt, {std::make_shared<FailingWriter>()}, faults);
  e.Write(kTime, "a/b.cpp:3", "");
  // The failing writer's own error text follows "write error: " in the fault line.
  EXPECT_EQ(faults->text, "2024-03-09 14:05:07.004211123 +0000 UTC write error: disk full\n");
}

TEST(EncoderConfigTest, LevelAndOutputsFollowTheConfiguration) {
  const struct {
    LogLevel level;
    EncoderLevel want;
  } levels[] = {
      {TRACE, EncoderLevel::debug}, {DEBUG, EncoderLevel::debug},     {INFO, EncoderLevel::info},
      {WARN, EncoderLevel::warn},   {ERROR, EncoderLevel::error},     {FATAL, EncoderLevel::critical},
      {OFF, EncoderLevel::info},    {LogLevel{}, EncoderLevel::info},
  };
  for (const auto& c : levels) {
    Config config;
    config.LogLevel = c.level;
    EXPECT_EQ(GetEncoderConfig(config).level, c.want) << c.level.name;
  }
  const struct {
    Destination destination;
    std::vector<std::string> outputs;
  } outputs[] = {
      {STDOUT, {"stdout"}}, {STDERR, {"stderr"}}, {MEMORY, {"memory://"}},
      {FILE, {}},           {DISCARD, {}},        {{}, {}},
  };
  for (const auto& c : outputs) {
    Config config;
    config.Destination = c.destination;
    const EncoderConfig setup = GetEncoderConfig(config);
    EXPECT_EQ(setup.outputPaths, c.outputs) << c.destination.value;
    EXPECT_EQ(setup.errorOutputPaths, std::vector<std::string>{"stderr"});
    ASSERT_TRUE(setup.sampling.has_value());
    EXPECT_EQ(setup.sampling->initial, 100);
    EXPECT_EQ(setup.sampling->thereafter, 100);
  }
  Config memory;
  memory.Destination = MEMORY;
  EXPECT_EQ(Encoder::Build(GetEncoderConfig(memory)).second->Error(), "no output registered for memory://");
}

}  // namespace
}  // namespace common::runtime::logger
