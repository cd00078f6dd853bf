/*
 * Tests WriteResponse, which renders a Response as an HTTP/1.1 message. It writes the status line,
 * a fixed "Connection: close", the headers sorted by key with X-Request-Id taken from
 * TransactionID, an empty line, and then the body. Written sends the output into a StringWriter
 * and expects no error. Other tests check that a failing body read leaves the output empty and
 * that a failing writer's error is returned as is.
 */
#include "common/plugin/protocol/http/response_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fake_streams.h"

namespace common::plugin::protocol::http {
namespace {

using common::exception::Plain;

std::string Written(Response& response) {
  common::io::StringWriter out;
  EXPECT_EQ(WriteResponse(out, response), nullptr);
  return out.text;
}

TEST(WriteResponseTest, CollectionAnswer) {
  auto response = NewResponse();
  response->Body = common::io::StringReader("{\n   \"a\": 1\n}\n");
  response->Headers.SetKeyValue("Orvanta-Plugin-Persist-Data", "true");
  response->Headers.SetKeyValue("Content-Type", "text/json");
  response->Headers.SetKeyValue("Orvanta-Plugin-Broker-Path", "/sysstate/v1");
  // The stale X-Request-Id value is not written; TransactionID takes its place in the output.
  response->Headers.SetKeyValue("X-Request-Id", "stale");
  response->TransactionID = "tx-1";
  EXPECT_EQ(Written(*response),
            "HTTP/1.1 200 OK\r\n"
            "Connection: close\r\n"
            "Content-Type: text/json\r\n"
            "Orvanta-Plugin-Broker-Path: /sysstate/v1\r\n"
            "Orvanta-Plugin-Persist-Data: true\r\n"
            "X-Request-Id: tx-1\r\n"
            "\r\n"
            "{\n   \"a\": 1\n}\n");
  // Writing consumes the body and leaves the pointer null.
  EXPECT_EQ(response->Body, nullptr);
}

TEST(WriteResponseTest, PathWithoutRoute) {
  auto response = NewResponse();
  response->TransactionID = "tx-2";
  // SetError makes the content type text/plain, puts the error text in an error-code header and
  // uses that same text as the body.
  response->SetError(404, Plain("ErrInvalidPluginPath"));
  EXPECT_EQ(Written(*response),
            "HTTP/1.1 404 Not Found\r\n"
            "Connection: close\r\n"
            "Content-Type: text/plain\r\n"
            "Orvanta-Plugin-Error-Code: ErrInvalidPluginPath\r\n"
            "X-Request-Id: tx-2\r\n"
            "\r\n"
            "ErrInvalidPluginPath");
}

TEST(WriteResponseTest, NoBodyEndsAfterTheEmptyLine) {
  auto response = NewResponse();
  response->Status = 204;
  response->Headers.SetKeyValue("Content-Type", "text/json");
  // With no body the message ends right after the empty line. X-Request-Id is still written, with
  // an empty value.
  EXPECT_EQ(
      Written(*response),
      "HTTP/1.1 204 No Content\r\nConnection: close\r\nContent-Type: text/json\r\nX-Request-Id: \r\n\r\n");
}

TEST(WriteResponseTest, StatusLines) {
  const struct {
    ResponseStatus status;
    std::string line;
  } cases[] = {
      {200, "HTTP/1.1 200 OK\r\n"},
      {204, "HTTP/1.1 204 No Content\r\n"},
      {404, "HTTP/1.1 404 Not Found\r\n"},
      {500, "HTTP/1.1 500 Internal Server Error\r\n"},
      {299, "HTTP/1.1 299 status code 299\r\n"},
      {42, "HTTP/1.1 042 status code 42\r\n"},
  };
  for (const auto& c : cases) {
    auto response = NewResponse();
    response->Status = c.status;
    // A status with no known reason phrase gets "status code N". The number in the status line is
    // zero-padded to three digits, so 42 appears as "042" while the reason text keeps "42".
    EXPECT_EQ(Written(*response).substr(0, c.line.size()), c.line);
  }
}

TEST(WriteResponseTest, HeadersSortedOneLinePerValueWithoutLineBreaks) {
  auto response = NewResponse();
  // Each value gets its own header line. Values are trimmed, and any CR or LF left inside becomes
  // a space, so "line\r\nbreak\nhere\r" is written as "line  break here".
  response->Headers.SetKeyValues("b", {"2", " \t two words \r\n", "line\r\nbreak\nhere\r"});
  response->Headers.SetKeyValues("A", {"", "\t"});
  // A key with no values writes no line at all.
  response->Headers.SetKeyValues("Empty", {});
  response->Headers.SetKeyValue("Z", "z");
  // Keys sort bytewise, so "A", "X-Request-Id" and "Z" come before lower-case "b". TransactionID
  // is trimmed like the other values.
  response->TransactionID = "id\r\n";
  EXPECT_EQ(Written(*response),
            "HTTP/1.1 200 OK\r\nConnection: close\r\n"
            "A: \r\nA: \r\n"
            "X-Request-Id: id\r\n"
            "Z: z\r\n"
            "b: 2\r\nb: two words\r\nb: line  break here\r\n"
            "\r\n");
}

TEST(WriteResponseTest, BodyReadErrorWritesNothing) {
  class failingBody : public common::io::ReadCloser {
   public:
    std::pair<std::size_t, Error> Read(char*, std::size_t) override { return {0, Plain("read failed")}; }
    Error Close() override { return nullptr; }
  };
  auto response = NewResponse();
  response->Body = std::make_unique<failingBody>();
  common::io::StringWriter out;
  // When the body read fails, nothing at all reaches the writer, not even the status line.
  EXPECT_EQ(common::exception::MessageOf(WriteResponse(out, *response)), "read failed");
  EXPECT_EQ(out.text, "");
}

TEST(WriteResponseTest, ReturnsTheWriteError) {
  const auto failure = Plain("write /dev/stdout: broken pipe");
  FailingWriter out(failure);
  // The writer's error is returned as the same Error object, not wrapped.
  EXPECT_EQ(WriteResponse(out, *NewResponse()), failure);
}

}  // namespace
}  // namespace common::plugin::protocol::http
