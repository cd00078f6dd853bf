/*
 * Tests ReadRequest, which parses an HTTP request line and header from a stream and returns a
 * request whose body is read only when consumed. Each input is replayed in the read sizes from
 * PiecesOf, so results cannot depend on where reads end, and the fake streams supply split,
 * failing and endless input. Errors are compared by message text. Endless streams check the bounds
 * of 32768 header bytes and 1048576 body bytes, and how far past them input may be read.
 */
#include "common/plugin/protocol/http/request_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_streams.h"

namespace common::plugin::protocol::http {
namespace {

using common::exception::MessageOf;
using common::exception::Plain;
using ::testing::ElementsAre;
using ::testing::Pair;
using namespace std::string_literals;

// The sizes of the reads a test hands `input` out in: whole, one byte per read so that every
// parser state sees a split input, and cut right after the version of the request line.
std::vector<std::size_t> PiecesOf(const std::string& input) {
  std::vector<std::size_t> pieces = {kReadBufferBytes, 1};
  if (const std::size_t version = input.find(" HTTP/"); version != std::string::npos) {
    // " HTTP/" plus three version characters is 9 bytes, so version + 9 ends the first read just
    // after a version such as "1.1".
    pieces.push_back(version + 9);
  }
  return pieces;
}

TEST(ReadRequestTest, ReadsTargetHeadersAndBody) {
  // In the Content-Length case the body holds a NUL and a CR LF, so the length ends it, not the
  // content, and "tail" is dropped. The last case's line is "GET /" (5 bytes), kReadBufferBytes -
  // 14 letters and " HTTP/2.0" (9 bytes), exactly one read buffer.
  const struct {
    const char* name;
    std::string input;
    std::string path;
    Headers headers;
    std::string body;
  } cases[] = {
      {"simple",
       "GET /sysstate HTTP/1.1\r\nHost: agent\r\nX-Request-Id: abc\r\n\r\n",
       "/sysstate",
       {{"Host", {"agent"}}, {"X-Request-Id", {"abc"}}},
       ""},
      {"names made canonical, values in order, trimmed or empty",
       "GET / HTTP/1.1\r\nx-request-id: 1\r\nCONTENT-type:  text/json \r\nX-REQUEST-ID: "
       "2\r\nX-Empty:\r\n\r\n",
       "/",
       {{"X-Request-Id", {"1", "2"}}, {"Content-Type", {"text/json"}}, {"X-Empty", {""}}},
       ""},
      {"version 1.0 without Host", "POST /cfg HTTP/1.0\r\n\r\n", "/cfg", {}, ""},
      {"version 1.2", "GET /a HTTP/1.2\r\n\r\n", "/a", {}, ""},
      {"version 0.9", "GET /a HTTP/0.9\r\n\r\n", "/a", {}, ""},
      {"version 2.0 with a body",
       "POST /cfg HTTP/2.0\r\nContent-Length: 2\r\n\r\n{}",
       "/cfg",
       {{"Content-Length", {"2"}}},
       "{}"},
      {"query and absolute form kept",
       "GET http://agent:80/a%20b?x=1&y HTTP/1.1\r\n\r\n",
       "http://agent:80/a%20b?x=1&y",
       {},
       ""},
      {"Content-Length body, bytes after it ignored",
       "POST /cfg HTTP/1.1\r\nContent-Length: 9\r\n\r\n{\"a\":\0\r\n}tail"s,
       "/cfg",
       {{"Content-Length", {"9"}}},
       std::string("{\"a\":\0\r\n}", 9)},
      {"chunked body with extension and trailer",
       "POST /cfg HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n4;x=1\r\ndefg\r\n0\r\nX-T: "
       "t\r\n\r\n",
       "/cfg",
       {{"Transfer-Encoding", {"chunked"}}},
       "abcdefg"},
      {"chunked body of the last chunk alone",
       "POST /cfg HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       "/cfg",
       {{"Transfer-Encoding", {"chunked"}}},
       ""},
      {"no framing: bytes after the header are no body",
       "POST /cfg HTTP/1.1\r\n\r\n{\"a\":1}",
       "/cfg",
       {},
       ""},
      // The first read ends with the version, before the line's end.
      {"request line of a whole read buffer, version 2.0",
       "GET /" + std::string(kReadBufferBytes - 14, 'a') + " HTTP/2.0\r\n\r\n",
       "/" + std::string(kReadBufferBytes - 14, 'a'),
       {},
       ""},
  };
  // Whatever the split, the request must carry the raw target, canonical header names with
  // repeated values in order, and a non-null body that yields exactly the framed bytes. No route
  // or path parameters are set yet.
  for (const auto& c : cases) {
    for (const std::size_t piece : PiecesOf(c.input)) {
      SCOPED_TRACE(::testing::Message() << c.name << ", pieces of " << piece);
      auto [request, err] = ReadRequest(std::make_shared<PieceReader>(c.input, piece));
      ASSERT_EQ(err, nullptr) << MessageOf(err);
      EXPECT_EQ(request->Path, c.path);
      EXPECT_EQ(request->Headers, c.headers);
      ASSERT_NE(request->Body, nullptr);
      const auto [body, bodyErr] = common::io::ReadAll(*request->Body);
      EXPECT_EQ(bodyErr, nullptr) << MessageOf(bodyErr);
      EXPECT_EQ(body, c.body);
      EXPECT_EQ(request->Route, nullptr);
      EXPECT_FALSE(request->PathParams.has_value());
    }
  }
}

TEST(ReadRequestTest, RejectsBadInputWithClearText) {
  // Versions with one digit on each side pass (0.9 to 2.0), while 10.0, 1.x and text after the
  // version fail. Content-Length and chunked together fail in either order, naming the later
  // field. A declared length of 1048577, one byte over the body bound, fails before any body is
  // read. An empty stream gives "EOF", a cut one "unexpected EOF".
  const struct {
    const char* name;
    std::string input;
    std::string want;
  } cases[] = {
      {"empty", "", "EOF"},
      {"truncated request line", "GET /", "unexpected EOF"},
      {"truncated header", "GET / HTTP/1.1\r\nHost: a\r\n", "unexpected EOF"},
      {"binary", std::string("\x16\x03\x01\x00\xa5\x01", 6),
       R"(malformed HTTP request "\x16\x03\x01\x00\xa5\x01")"},
      {"blank line first", "\r\nGET / HTTP/1.1\r\n\r\n", R"(malformed HTTP request "")"},
      {"method only", "GET\r\n\r\n", R"(malformed HTTP request "GET")"},
      {"no version", "GET /\r\n\r\n", R"(malformed HTTP request "GET /")"},
      {"empty target", "GET  / HTTP/1.1\r\n\r\n", R"(malformed HTTP request "GET  / HTTP/1.1")"},
      {"bad version", "GET / HTTP/1.x\r\n\r\n", R"(malformed HTTP version "HTTP/1.x")"},
      {"two-digit version", "GET / HTTP/10.0\r\n\r\n", R"(malformed HTTP version "HTTP/10.0")"},
      {"version shorter than any", "GET / .\r\n\r\n", R"(malformed HTTP version ".")"},
      {"version shorter than any, bytes after the header", "GET / .\r\n\r\n" + std::string(90, '\0'),
       R"(malformed HTTP version ".")"},
      {"bad method, other version quoted as sent", "G(T / HTTP/2.0\r\n\r\n",
       R"(malformed HTTP request "G(T / HTTP/2.0")"},
      {"text after version", "GET / HTTP/1.1 x\r\n\r\n", R"(malformed HTTP version "HTTP/1.1 x")"},
      {"bad method, the line quoted whole", "G@ / HTTP/1.1\r\n\r\n",
       R"(malformed HTTP request "G@ / HTTP/1.1")"},
      {"two Host fields", "GET / HTTP/1.1\r\nHost: a\r\nhost: b\r\n\r\n", "too many Host headers"},
      {"bad field name", "GET / HTTP/1.1\r\nX A: b\r\n\r\n", "malformed HTTP header: bad field"},
      {"bad Content-Length", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n",
       "malformed HTTP header: bad Content-Length"},
      {"Content-Length then chunked",
       "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
       "malformed HTTP header: bad Transfer-Encoding"},
      {"chunked then Content-Length",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n",
       "malformed HTTP header: bad Content-Length"},
      {"coding other than chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nabc",
       R"(unsupported transfer encoding: "gzip")"},
      {"declared body too large", "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n",
       "HTTP request body larger than 1048576 bytes"},
      {"oversized request line", "GET /" + std::string(40000, 'a') + " HTTP/1.1\r\n\r\n",
       "HTTP request header larger than 32768 bytes"},
  };
  for (const auto& c : cases) {
    // However the input is split, the answer is the same and quotes the whole line.
    for (const std::size_t piece : PiecesOf(c.input)) {
      SCOPED_TRACE(::testing::Message() << c.name << ", pieces of " << piece);
      auto [request, err] = ReadRequest(std::make_shared<PieceReader>(c.input, piece));
      // No partial request comes back with an error.
      EXPECT_EQ(request, nullptr);
      EXPECT_EQ(MessageOf(err), c.want);
    }
  }
}

// Lines must end in CR LF; and a header cut short is judged as far as it goes, however it came.
TEST(ReadRequestTest, BareLineFeedIsMalformed) {
  const struct {
    std::string input, want;
  } cases[] = {
      {"GET / HTTP/1.1\n\n", R"(malformed HTTP version "HTTP/1.1\n")"},
      {"GET / HTTP/1.1\r\nX A: b\r\n", "malformed HTTP header: bad field"},
  };
  // A bare LF does not end a line, so "HTTP/1.1\n" is taken whole as the version. In the second
  // input the bad field is reported although the blank line never arrives.
  for (const auto& c : cases) {
    for (const std::size_t piece : PiecesOf(c.input)) {
      SCOPED_TRACE(::testing::Message() << c.input << ", pieces of " << piece);
      EXPECT_EQ(MessageOf(ReadRequest(std::make_shared<PieceReader>(c.input, piece)).second), c.want);
    }
  }
}

TEST(ReadRequestTest, PassesInputErrorsOnUnchanged) {
  // The stream fails partway through the version, and ReadRequest must return this same error
  // object, not a wrapped copy, as the pointer comparison shows.
  const auto failure = Plain("read /dev/stdin: input/output error");
  const auto [request, err] = ReadRequest(std::make_shared<PieceReader>("GET / HT", 4096, failure));
  EXPECT_EQ(request, nullptr);
  EXPECT_EQ(err, failure);
}

// Hostile input must end in an error after a bounded amount of input, never exhaust memory.
TEST(ReadRequestTest, EndlessHeaderStopsAtTheLimit) {
  const struct {
    const char* name;
    std::string head;
    char filler;
  } cases[] = {
      {"endless field value", "GET / HTTP/1.1\r\nX-A: ", 'a'},
      {"endless field name", "GET / HTTP/1.1\r\n", 'a'},
      {"endless request line", "GET /", 'a'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // EndlessReader never ends, so only the header bound stops the read, and at most one read
    // buffer may be taken beyond it. The message is matched only by its prefix.
    const auto in = std::make_shared<EndlessReader>(c.head, c.filler);
    const auto [request, err] = ReadRequest(in);
    EXPECT_EQ(request, nullptr);
    EXPECT_THAT(MessageOf(err), ::testing::StartsWith("HTTP request header larger than 32768 bytes"))
        << MessageOf(err);
    EXPECT_LE(in->handedOut, kMaxHeaderBytes + kReadBufferBytes);
  }
}

// Reads in pieces of 7 bytes. Request errors get a "request: " prefix so they cannot be mistaken
// for body errors.
std::pair<std::string, std::string> ReadBody(const std::string& input) {
  auto [request, err] = ReadRequest(std::make_shared<PieceReader>(input, 7));
  if (err != nullptr) return {"", "request: " + MessageOf(err)};
  const auto [body, bodyErr] = common::io::ReadAll(*request->Body);
  return {body, MessageOf(bodyErr)};
}

// The body is read only when consumed, so its failures surface from Body, after the bytes before them.
TEST(ReadRequestTest, BodyFailuresComeFromTheBody) {
  const std::string chunked = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Content-Length 10 with only 4 bytes sent yields the 4 bytes, then unexpected EOF.
  EXPECT_THAT(ReadBody("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabcd"), Pair("abcd", "unexpected EOF"));
  EXPECT_THAT(ReadBody(chunked + "3\r\nabc\r\n"), Pair("abc", "unexpected EOF"));
  // "zz" is not a hex chunk size, and in the next case "XY" stands where the CR LF after the 3
  // data bytes belongs. Both deliver "abc" before the error.
  EXPECT_THAT(ReadBody(chunked + "3\r\nabc\r\nzz\r\n"), Pair("abc", "malformed chunked encoding: bad chunk"));
  EXPECT_THAT(ReadBody(chunked + "3\r\nabcXY\r\n0\r\n\r\n"),
              Pair("abc", "malformed chunked encoding: bad chunk"));
  // 0x100001 is 1048577, one over the bound, so the size line fails before any data. 0x80000 +
  // 0x80001 is also 1048577, so the bound covers the total of all chunks: the first 524288 bytes
  // arrive and the second size is refused.
  EXPECT_THAT(ReadBody(chunked + "100001\r\n"), Pair("", "HTTP request body larger than 1048576 bytes"));
  EXPECT_THAT(ReadBody(chunked + "80000\r\n" + std::string(0x80000, 'a') + "\r\n80001\r\n"),
              Pair(std::string(0x80000, 'a'), "HTTP request body larger than 1048576 bytes"));
}

TEST(ReadRequestTest, EndlessChunkLineStopsAtTheLimit) {
  // The chunk size line "1" followed by endless '0' never ends. It fails with its own message, and
  // the input taken stays within two header bounds plus one buffer.
  const auto in =
      std::make_shared<EndlessReader>("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1", '0');
  auto [request, err] = ReadRequest(in);
  ASSERT_EQ(err, nullptr) << MessageOf(err);
  const auto [body, bodyErr] = common::io::ReadAll(*request->Body);
  EXPECT_EQ(MessageOf(bodyErr), "malformed chunked encoding: chunk line or trailer too long");
  EXPECT_LE(in->handedOut, 2 * kMaxHeaderBytes + kReadBufferBytes);
}

TEST(ReadRequestTest, ClosedBodyNoLongerReads) {
  auto [request, err] = ReadRequest(
      std::make_shared<PieceReader>("POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", kReadBufferBytes));
  ASSERT_EQ(err, nullptr);
  // Closing twice returns no error both times. Reading after close fails with its own message
  // instead of yielding the unread bytes.
  EXPECT_EQ(request->Body->Close(), nullptr);
  EXPECT_EQ(request->Body->Close(), nullptr);
  char buf[8];
  EXPECT_EQ(MessageOf(request->Body->Read(buf, sizeof buf).second), "read on closed body");
}

}  // namespace
}  // namespace common::plugin::protocol::http
