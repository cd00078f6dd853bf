/*
 * Tests the request and response types and Response::SetError, which turns a response into an
 * error answer. SetError sets the status and rebuilds the headers as a text/plain content type
 * plus one error-code header, keeping X-Request-Id. It then replaces the body with the error text
 * and appends any earlier body, base64-encoded, after a marker line. BodyOf reads the body to its
 * end.
 */
#include "common/plugin/protocol/message.h"

#include <gtest/gtest.h>

#include <string>

#include "common/exception/exception.h"
#include "common/format/format.h"

namespace common::plugin::protocol {
namespace {

using common::exception::Plain;

std::string BodyOf(Response& response) { return common::io::ReadAll(*response.Body).first; }

TEST(MessageTest, NewMessagesStartEmpty) {
  const auto request = NewRequest();
  EXPECT_EQ(request->Body, nullptr);
  EXPECT_EQ(request->Route, nullptr);
  EXPECT_FALSE(request->PathParams.has_value());
  const auto response = NewResponse();
  EXPECT_EQ(response->Status, 200);
  EXPECT_TRUE(response->Headers.empty());
  EXPECT_EQ(response->Body, nullptr);
  EXPECT_EQ(response->TransactionID, "");
}

TEST(SetErrorTest, PlainErrorWithoutBody) {
  auto response = NewResponse();
  response->Headers.SetKeyValue("X-Request-Id", "tx");
  response->Headers.SetKeyValue("Content-Type", "text/json");
  // Earlier error-code values and the Content-Type are replaced, while X-Request-Id and
  // TransactionID are left alone.
  response->Headers.SetKeyValues("Orvanta-Plugin-Error-Code", {"old", "older"});
  response->TransactionID = "tx";
  response->SetError(404, Plain("ErrInvalidPluginPath"));
  EXPECT_EQ(response->Status, 404);
  EXPECT_EQ(response->Headers, (Headers{{"Content-Type", {"text/plain"}},
                                        {"Orvanta-Plugin-Error-Code", {"ErrInvalidPluginPath"}},
                                        {"X-Request-Id", {"tx"}}}));
  EXPECT_EQ(response->TransactionID, "tx");
  EXPECT_EQ(BodyOf(*response), "ErrInvalidPluginPath");
}

TEST(SetErrorTest, CodedErrorGivesItsCodeAndDetailedRendering) {
  const auto err = common::exception::New("ErrSysstateMsgListener", Plain("EOF"));
  auto response = NewResponse();
  // For an error built with New, the header carries only the code. The body is the "%+v"
  // rendering, which starts with the code followed by a line beginning with two tabs and ends with
  // the wrapped error's message.
  response->SetError(500, err);
  EXPECT_EQ(response->Headers.GetKeyValue("Orvanta-Plugin-Error-Code"), "ErrSysstateMsgListener");
  const std::string body = BodyOf(*response);
  EXPECT_EQ(body, common::format::Sprintf("%+v", err));
  // rfind starting at position 0 returns 0 only when the body begins with this text.
  EXPECT_EQ(body.rfind("ErrSysstateMsgListener\n\t\t", 0), 0u) << body;
  EXPECT_TRUE(body.ends_with("\nEOF\n")) << body;
}

TEST(SetErrorTest, OldBodyFollowsInBase64) {
  auto response = NewResponse();
  response->Body = common::io::StringReader(std::string("{\"a\":\xff}\n", 8));
  response->SetError(500, Plain("line one\nline two"));
  // A Plain error's whole message serves as its code, and the newline inside it is stored in the
  // header value unchanged.
  EXPECT_EQ(response->Headers.GetKeyValue("Orvanta-Plugin-Error-Code"), "line one\nline two");
  // The earlier body's bytes, including one that is not valid UTF-8, follow "Content (Base64
  // Encoded):" as base64.
  EXPECT_EQ(BodyOf(*response), "line one\nline two\nContent (Base64 Encoded):\neyJhIjr/fQo=");

  auto empty = NewResponse();
  empty->Body = common::io::StringReader("");
  empty->SetError(500, Plain("failed"));
  // A body that exists but is empty still produces the marker line, with nothing after it.
  EXPECT_EQ(BodyOf(*empty), "failed\nContent (Base64 Encoded):\n");
}

TEST(SetErrorTest, NoErrorStillGivesAnErrorResponse) {
  auto response = NewResponse();
  // A null error still sets an error-code header holding one empty value, and the body becomes
  // "<nil>".
  response->SetError(500, nullptr);
  EXPECT_EQ(response->Status, 500);
  EXPECT_EQ(response->Headers.GetKeyValues("Orvanta-Plugin-Error-Code"), std::vector<std::string>{""});
  EXPECT_EQ(BodyOf(*response), "<nil>");
}

}  // namespace
}  // namespace common::plugin::protocol
