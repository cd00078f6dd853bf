#pragma once
// Writing one HTTP/1.1 response to a byte stream.
#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/plugin/protocol/message.h"

namespace common::plugin::protocol::http {

// Writes `response` to `out` in one piece: the status line with its reason phrase,
// "Connection: close", the headers sorted by name (one line per value, "X-Request-Id" set to
// TransactionID, CR and LF in values turned into spaces, values trimmed), an empty line, and the
// body, which ends with the stream. The body is read to its end and closed first; its read error
// is returned before anything is written. Otherwise returns the write error, if any.
common::exception::Error WriteResponse(common::io::Writer& out, Response& response);

}  // namespace common::plugin::protocol::http
