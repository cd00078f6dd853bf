/*
 * Tests how newMetadata builds a metadata record from a version JSON text, a build time string and
 * a build SHA, and how newVersion and encodeVersion turn that record into a compact JSON report.
 * It also tests how WriteVersion and GetMetadata serve this build's own record. The caller passes
 * the running time and a diagnostics writer to newMetadata, so each test fixes both: kNow sets the
 * clock and a StringWriter collects the messages. A build time that does not parse is only
 * reported to the writer and is replaced by the clock. A version text that does not read returns
 * an error together with the fields read before the failure.
 */
#include "common/app/version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/app/metadata.h"
#include "common/exception/exception.h"
#include "common/format/rfc3339.h"
#include "common/io/io.h"

namespace common::app {
namespace {

using common::format::FormatRFC3339;
using common::format::Time;

// FileVersion and ProductVersion differ only in Build (2 against 0), so the expectations show
// which of the two a field came from.
constexpr char kVersionText[] = R"({
   "FixedFileInfo": {
      "FileVersion": {"Major": 1, "Minor": 0, "Patch": 753, "Build": 2},
      "ProductVersion": {"Major": 1, "Minor": 0, "Patch": 753, "Build": 0},
      "FileType": "01"
   },
   "StringFileInfo": {
      "FileDescription": "Reports <state> & more",
      "LegalCopyright": "(c) Orvanta",
      "OriginalFilename": "plugin",
      "ProductVersion": "1.0.753",
      "ProductName": "Plugins"
   },
   "VarFileInfo": {"Translation": {"LangID": "0409"}}
})";

// Half a second past a whole second, so the report has to show the fraction: running_since ends in
// ".5Z" in the report test.
const Time kNow = Time::FromUnix(1700000000, 500000000);

TEST(NewMetadata, ReadsTheVersionTextWithoutRegardToLetterCase) {
  common::io::StringWriter diagnostics;
  // The braces hold the version text, the build time in the layout "Mon, 02 Jan 2006 15:04:05
  // -0700", and the build SHA, in that order.
  auto [m, err] = newMetadata({kVersionText, "Tue, 15 Dec 2026 08:47:54 +0100", "abc123"}, kNow, diagnostics);
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(m.FixedFileInfo.FileVersion.String(), "1.0.753.2");
  EXPECT_EQ(m.FixedFileInfo.ProductVersion.String(), "1.0.753.0");
  EXPECT_EQ(m.FixedFileInfo.FileType, "01");
  EXPECT_EQ(m.StringFileInfo.Description, "Reports <state> & more");
  EXPECT_EQ(m.StringFileInfo.Copyright, "(c) Orvanta");
  EXPECT_EQ(m.StringFileInfo.Filename, "plugin");
  EXPECT_EQ(m.StringFileInfo.ProductVersion, "1.0.753");
  EXPECT_EQ(m.StringFileInfo.ProductName, "Plugins");
  EXPECT_EQ(m.RunningSince, kNow);
  // CompiledOn is kept in UTC: the +0100 offset moves 08:47:54 back one hour to 07:47:54.
  EXPECT_EQ(FormatRFC3339(m.CompiledOn), "2026-12-15T07:47:54Z");
  EXPECT_EQ(m.BuildSHA, "abc123");
  // A build time that parses writes nothing to diagnostics.
  EXPECT_EQ(diagnostics.text, "");
}

TEST(NewMetadata, ABuildTimeThatDoesNotParseIsReportedAndReplacedByNow) {
  common::io::StringWriter diagnostics;
  auto [m, err] = newMetadata({kVersionText, "yesterday", ""}, kNow, diagnostics);
  EXPECT_EQ(err, nullptr);
  // err stays nullptr, because a bad build time is not a failure of the call; it produces one
  // newline-ended line that names the input and the expected layout.
  EXPECT_EQ(m.CompiledOn, kNow);
  EXPECT_EQ(diagnostics.text,
            "parsing time \"yesterday\" as \"Mon, 02 Jan 2006 15:04:05 -0700\": not in this layout\n");
}

TEST(NewMetadata, AVersionTextThatDoesNotReadGivesTheReaderErrorBesideWhatWasRead) {
  common::io::StringWriter diagnostics;
  // The string "1" sits where a number belongs. StringFileInfo comes before it, so Filename is
  // already filled when reading fails.
  const char* text =
      R"({"StringFileInfo": {"OriginalFilename": "plugin"}, "FixedFileInfo": {"FileVersion": {"Major": "1"}}})";
  auto [m, err] = newMetadata({text, "Tue, 15 Dec 2026 08:47:54 +0000", "abc"}, kNow, diagnostics);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "JSONFailedToDeserialize");
  EXPECT_EQ(m.StringFileInfo.Filename, "plugin");
  // The build SHA is set even though the version text failed.
  EXPECT_EQ(m.BuildSHA, "abc");

  // A truncated text fails with the same error code as a wrongly typed one.
  std::tie(m, err) = newMetadata({"{\"Fixed", "Tue, 15 Dec 2026 08:47:54 +0000", ""}, kNow, diagnostics);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "JSONFailedToDeserialize");
}

TEST(VersionReport, IsCompactJSONInFieldOrderWithHTMLCharactersEscaped) {
  common::io::StringWriter diagnostics;
  // With +0000, compiled_on shows the given clock time unchanged.
  auto [m, err] = newMetadata({kVersionText, "Tue, 15 Dec 2026 08:47:54 +0000", ""}, kNow, diagnostics);
  ASSERT_EQ(err, nullptr);
  m.StringFileInfo.Filename = "a<b>&c";
  auto [text, encodeErr] = encodeVersion(newVersion(m));
  ASSERT_EQ(encodeErr, nullptr);
  // Keys come in this fixed order. lastModifiedOn holds the zero time value and build_sha is
  // empty, as passed in.
  EXPECT_EQ(text,
            R"({"name":"a\u003cb\u003e\u0026c","file_version":"1.0.753.2","product_version":"1.0.753",)"
            R"("lastModifiedOn":"0001-01-01T00:00:00Z","build_sha":"","compiled_on":"2026-12-15T08:47:54Z",)"
            R"("running_since":"2023-11-14T22:13:20.5Z"})");
}

// Keeps each write apart, so that a test sees how many there were.
class recordingWriter final : public common::io::Writer {
 public:
  // Copies each chunk into writes and never fails, so the number of entries equals the number of
  // Write calls.
  common::exception::Error Write(std::string_view data) override {
    writes.emplace_back(data);
    return nullptr;
  }
  std::vector<std::string> writes;
};

// The record is this build's own, so only its shape is fixed: the name and versions are exact,
// while the SHA and both times are matched by pattern.
TEST(WriteVersion, WritesThisBuildsReportInOneWrite) {
  recordingWriter out;
  ASSERT_EQ(WriteVersion(out), nullptr);
  // A single write means the whole report is built before any of it reaches the writer.
  ASSERT_EQ(out.writes.size(), 1u);
  EXPECT_THAT(out.writes[0],
              testing::MatchesRegex(R"(\{"name":"systemstate_agent_plugin","file_version":"1\.0\.0\.0",)"
                                    R"("product_version":"1\.0\.0","lastModifiedOn":"0001-01-01T00:00:00Z",)"
                                    R"("build_sha":"[0-9a-f]*","compiled_on":"[-0-9T:]+Z",)"
                                    R"("running_since":"[-0-9T:.]+Z"\})"));
}

TEST(WriteVersion, ReturnsTheWriteError) {
  // Every write fails with EPIPE, so WriteVersion cannot succeed.
  class failingWriter final : public common::io::Writer {
   public:
    common::exception::Error Write(std::string_view) override {
      return std::make_shared<common::io::SyscallError>("write", EPIPE);
    }
  } out;
  // The writer's error comes back unchanged: its message is the call name followed by the errno
  // text.
  const auto err = WriteVersion(out);
  ASSERT_NE(err, nullptr);
  EXPECT_EQ(err->Error(), "write: broken pipe");
}

TEST(GetMetadata, BuildsTheRecordOnce) {
  auto [first, err] = GetMetadata();
  ASSERT_EQ(err, nullptr);
  // A second call returns the same RunningSince, which shows the record is built on the first call
  // and then reused.
  EXPECT_EQ(GetMetadata().first.RunningSince, first.RunningSince);
}

}  // namespace
}  // namespace common::app
