#pragma once
// Reading one HTTP/1.x request from a byte stream.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/plugin/protocol/message.h"

namespace common::plugin::protocol::http {

// The input is read in pieces of this size.
inline constexpr std::size_t kReadBufferBytes = 4096;
// Largest request line plus header, and largest chunk-size line or trailer. The host agent sends a
// few short fields. Must stay below 64 KiB, the most the HTTP parser can store in one field.
inline constexpr std::size_t kMaxHeaderBytes = 32 * 1024;
// Largest body, declared by Content-Length or sent in chunks; bodies are small JSON documents.
inline constexpr std::uint64_t kMaxBodyBytes = 1024 * 1024;

// Reads the request line and header from `in` into a new request with Path, Headers and Body.
// The body is not read here: Body decodes it from `in` on demand, by Content-Length or by chunked
// coding, and is empty with neither. Errors: "EOF" when `in` is empty, "unexpected EOF" when it
// ends inside the request, texts beginning "malformed HTTP request" or "malformed HTTP version"
// for a bad request line (quoting the whole line; the header is judged only once it has ended,
// so that a request gets the same answer however it arrives), "too many Host
// headers", others for bad fields, unsupported codings and exceeded limits.
std::pair<std::unique_ptr<Request>, Error> ReadRequest(std::shared_ptr<common::io::Reader> in);

}  // namespace common::plugin::protocol::http
