#pragma once
// The HTTP implementation of the plugin protocol server.
#include <memory>

#include "common/io/io.h"
#include "common/plugin/protocol/server.h"

namespace common::plugin::protocol::http {

// A server with no routes that reads one HTTP/1.x request from `reader` (limits in
// request_reader.h) and writes HTTP/1.1 responses to `writer`. It never closes the streams.
std::unique_ptr<Server> GetServer(std::shared_ptr<common::io::Reader> reader,
                                  std::shared_ptr<common::io::Writer> writer);

}  // namespace common::plugin::protocol::http
