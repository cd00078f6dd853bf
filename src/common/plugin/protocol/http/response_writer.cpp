/*
 * Turns a Response into a single buffer. It drains and closes the body, then copies the headers so
 * that forcing X-Request-Id leaves the caller's map untouched. Finally it writes the status line,
 * headers and body with one Write call.
 */
#include "common/plugin/protocol/http/response_writer.h"

#include <boost/beast/http/status.hpp>
#include <string>
#include <string_view>

namespace common::plugin::protocol::http {
namespace {

void AppendStatusLine(std::string& out, ResponseStatus status) {
  std::string digits = std::to_string(status);
  // Non-negative codes are zero-padded to three digits, so 7 becomes "007"; negative codes keep
  // their sign.
  if (status >= 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  const auto code = boost::beast::http::int_to_status(static_cast<unsigned>(status));
  out += "HTTP/1.1 ";
  out += digits;
  out += ' ';
  // Negative or unrecognised codes get a generated reason, so 799 gives "HTTP/1.1 799 status code
  // 799".
  if (status >= 0 && code != boost::beast::http::status::unknown) {
    const auto reason = boost::beast::http::obsolete_reason(code);
    out.append(reason.data(), reason.size());
  } else {
    out += "status code " + std::to_string(status);
  }
  out += "\r\n";
}

// A value must not break the framing, so line breaks become spaces.
void AppendValue(std::string& out, std::string_view value) {
  const auto first = value.find_first_not_of(" \t\r\n");
  // A value that is all whitespace writes nothing, which leaves "Name: " with an empty value.
  if (first == std::string_view::npos) return;
  value = value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
  for (const char c : value) out += c == '\r' || c == '\n' ? ' ' : c;
}

}  // namespace

common::exception::Error WriteResponse(common::io::Writer& out, Response& response) {
  std::string body;
  if (response.Body != nullptr) {
    auto [data, err] = common::io::ReadAll(*response.Body);
    // The body is closed and released before the error check, so it is gone even when reading
    // failed.
    response.Body->Close();
    response.Body.reset();
    if (err != nullptr) return err;
    body = std::move(data);
  }
  Headers headers = response.Headers;
  headers.SetKeyValue(kRequestIdHeader, response.TransactionID);

  std::string message;
  message.reserve(256 + body.size());
  AppendStatusLine(message, response.Status);
  message += "Connection: close\r\n";
  for (const auto& [name, values] : headers) {
    for (const auto& value : values) {
      message += name;
      message += ": ";
      AppendValue(message, value);
      message += "\r\n";
    }
  }
  message += "\r\n";
  message += body;
  return out.Write(message);
}

}  // namespace common::plugin::protocol::http
