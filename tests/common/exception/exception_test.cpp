/*
 * Checks that New builds coded errors and that Sprintf renders them per verb: "%s" gives the code
 * alone, "%v" adds the frame of New's caller, "%+v" adds every captured frame and the inner
 * error's message. The Raise helpers produce errors from call sites the tests know, and kRaiseLine
 * and kLambdaLine pin those sites with __LINE__ offsets so expected output can name exact lines.
 * Render is the single path from an Error to text. The tests also call the internal newException
 * and formatStack directly to check attribute rendering and addresses the frame table does not
 * cover.
 */
#include "common/exception/exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/exception/exception_internal.h"
#include "common/format/format.h"

namespace common::exception {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

// The line of the New call below, to check that frames resolve to the call's own line.
constexpr int kRaiseLine = __LINE__ + 3;
// Kept out of line so it is a frame of its own, the one that "%v" shows first; kRaiseLine, set
// three lines above this one, lands on the New call below.
[[gnu::noinline]] ExceptionPtr RaiseInHelper(Error inner) {
  asm volatile("");
  return New("JSONFileNotFound", inner);
}

// Recurses 40 times before New runs, so the stack holds more than 32 frames and the rendering must
// cut it down to the innermost 32.
[[gnu::noinline]] ExceptionPtr RaiseAtDepth(int depth) {
  if (depth == 0) return New("Deep", nullptr);
  auto err = RaiseAtDepth(depth - 1);
  asm volatile("");  // keeps the recursion a real call
  return err;
}

// A known call chain: a lambda that the compiler always inlines into the function holding it.
constexpr int kLambdaLine = __LINE__ + 2;
// kLambdaLine lands on the lambda's line, and kLambdaLine + 1 is the line that calls it, which the
// expected frames of the inlined chain use.
[[gnu::noinline]] ExceptionPtr RaiseInInlinedLambda() {
  auto raise = [](const char* code) __attribute__((always_inline)) { return New(code, nullptr); };
  auto err = raise("Inlined");
  asm volatile("");  // keeps the call above a call, not a jump
  return err;
}

// Every rendering goes through Sprintf, so these tests check the formatter's handling of an Error
// as well as the exception's own output.
std::string Render(const Error& err, const char* format) { return common::format::Sprintf(format, err); }

TEST(ExceptionTest, MessageIsTheCodeAlone) {
  auto err = New("JSONFileNotFound", Plain("open /x: no such file or directory"));
  EXPECT_EQ(err->Error(), "JSONFileNotFound");
  EXPECT_EQ(err->GetErrorCode(), "JSONFileNotFound");
  EXPECT_EQ(err->GetInnerError()->Error(), "open /x: no such file or directory");
  EXPECT_TRUE(err->GetData().empty());
  EXPECT_EQ(Render(err, "%s"), "JSONFileNotFound\n");
}

TEST(ExceptionTest, FrameZeroIsTheCallerOfNewWithItsLine) {
  auto err = RaiseInHelper(nullptr);
  // Under "%v" only one frame follows the code: a function line starting "\t\t" and a file:line
  // starting "\t", which is why three newlines are counted below.
  const std::string v = Render(err, "%v");
  const std::string line = ":" + std::to_string(kRaiseLine) + "\n";
  EXPECT_THAT(v,
              StartsWith("JSONFileNotFound\n\t\tcommon::exception::(anonymous namespace)::RaiseInHelper("));
  EXPECT_THAT(v, HasSubstr("exception_test.cpp" + line));
  // One frame pair under %v: code line + two lines.
  EXPECT_EQ(std::count(v.begin(), v.end(), '\n'), 3);
}

TEST(ExceptionTest, PlusRendersEveryFrameAndTheInnerMessage) {
  auto err = RaiseInHelper(Plain("boom"));
  const std::string pv = Render(err, "%+v");
  EXPECT_THAT(pv, StartsWith("JSONFileNotFound\n\t\t"));
  EXPECT_THAT(pv, testing::EndsWith("\nboom\n"));
  // The test body calling the helper is the second frame.
  EXPECT_THAT(pv, HasSubstr("PlusRendersEveryFrameAndTheInnerMessage"));
}

TEST(ExceptionTest, DeepCallChainKeepsTheInnermost32Frames) {
  auto err = RaiseAtDepth(40);
  const std::string pv = Render(err, "%+v");
  int pairs = 0;
  // Each frame begins with "\n\t\t", so counting those matches counts frames; ++pos moves past
  // each match so the search makes progress.
  for (std::size_t pos = 0; (pos = pv.find("\n\t\t", pos)) != std::string::npos; ++pos) ++pairs;
  EXPECT_EQ(pairs, 32);
  // The first frame must be RaiseAtDepth, because the innermost frames are kept and the outer ones
  // dropped.
  EXPECT_THAT(pv, MatchesRegex("Deep\n\t\t[^\n]*RaiseAtDepth[^\n]*\n.*"));
}

TEST(ExceptionTest, NestedCodedErrorsRenderOuterFirstAndEndWithAnEmptyLine) {
  auto inner = New("Inner", nullptr);
  auto outer = New("Outer", inner);
  const std::string v = Render(outer, "%v");
  EXPECT_THAT(v, StartsWith("Outer\n\t\t"));
  EXPECT_THAT(v, HasSubstr("\nInner\n\t\t"));
  // The outer error renders first, then the inner one with its own frames, and the output closes
  // with an empty line.
  EXPECT_THAT(v, testing::EndsWith("\n\n"));
}

TEST(ExceptionTest, OtherVerbsRenderNothing) {
  auto err = New("Code", nullptr);
  // Verbs other than s and v produce no output at all for a coded error.
  EXPECT_EQ(Render(err, "%d"), "");
  EXPECT_EQ(Render(err, "%q"), "");
}

TEST(ExceptionTest, AttributesRenderSortedAndOnlyWhenPresent) {
  auto stack = std::make_shared<const Stack>(std::vector<std::uintptr_t>{});
  auto data = std::make_shared<const Attributes>(Attributes{{"b", "2"}, {"a", "1"}});
  // An empty stack leaves only the code line; attributes come out sorted by key ("b" was given
  // first), and an empty attribute map adds no data line.
  EXPECT_EQ(Render(newException("Code", nullptr, stack, data), "%v"), "Code\n\tdata-map[a:1 b:2]\n");
  EXPECT_EQ(Render(newException("Code", nullptr, stack, std::make_shared<const Attributes>()), "%v"),
            "Code\n");
}

TEST(ExceptionTest, FramesNameEveryInlinedCallWithItsFunctionFileAndLine) {
  // Set to the next line, which is the call whose frame the test body contributes.
  const int callLine = __LINE__ + 1;
  auto err = RaiseInInlinedLambda();
  const std::string file = "\n\ttests/common/exception/exception_test.cpp:";
  const std::string scope = "common::exception::(anonymous namespace)::";
  // The lambda's code lies in the function that holds it, which the test body calls.
  EXPECT_THAT(
      Render(err, "%+v"),
      StartsWith("Inlined\n\t\t" + scope + "RaiseInInlinedLambda()::<lambda>::operator()" + file +
                 std::to_string(kLambdaLine) + "\n\t\t" + scope + "RaiseInInlinedLambda()" + file +
                 std::to_string(kLambdaLine + 1) + "\n\t\t" + scope +
                 "ExceptionTest_FramesNameEveryInlinedCallWithItsFunctionFileAndLine_Test::TestBody()" +
                 file + std::to_string(callLine) + "\n"));
  // Without "+" the function that called New alone.
  EXPECT_EQ(Render(err, "%v"), "Inlined\n\t\t" + scope + "RaiseInInlinedLambda()::<lambda>::operator()" +
                                   file + std::to_string(kLambdaLine) + "\n");
}

TEST(ExceptionTest, AddressesOutsideTheTableReadUnknown) {
  static const int data = 0;
  for (std::uintptr_t pc : {std::uintptr_t{0}, std::uintptr_t{1}, reinterpret_cast<std::uintptr_t>(&data)}) {
    std::string out;
    formatStack(out, pc);
    EXPECT_EQ(out, "\t\tunknown\n\tunknown:0\n") << pc;
  }
}

TEST(ExceptionTest, AsExceptionTellsCodedFromPlain) {
  // AsException finds only errors made by New; a plain error and a null error both give nothing.
  EXPECT_TRUE(AsException(New("X", nullptr)));
  EXPECT_FALSE(AsException(Plain("x")));
  EXPECT_FALSE(AsException(nullptr));
}

}  // namespace
}  // namespace common::exception
