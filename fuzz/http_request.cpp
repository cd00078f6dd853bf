// One request as the host agent sends it on standard input: read, routed over the plugin's route
// templates, its body read to the end, and answered (an echo of its header fields, or an error
// answer). Whatever the request held, the answer's header keeps one field per line.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "common/exception/error.h"
#include "common/io/io.h"
#include "common/plugin/protocol/http/request_reader.h"
#include "common/plugin/protocol/http/server.h"
#include "fuzz/support/check.h"
#include "fuzz/support/input.h"
#include "fuzz/support/piece_reader.h"

namespace {

namespace protocol = common::plugin::protocol;
using common::exception::Error;
using fuzz::Check;

protocol::Route Answering(std::string path) {
  return {std::move(path),
          [](protocol::Request&) { return std::make_pair(protocol::NewResponse(), Error()); }};
}

// The default collection and configuration paths, the uptime path of a configuration that names
// none, and a template with an expression variable and a plain one.
const protocol::Route kRoutes[] = {
    Answering("/systemstate"),
    Answering("/systemstate/configuration"),
    Answering(""),
    Answering("/systemstate/{id:[0-9]+(?:-[a-z]+)?}/users/{name}"),
};
const std::string& kVariableTemplate = kRoutes[3].Path;

// Sends `response` and checks the bytes: the status line, "Connection: close" and one line per
// header value ("X-Request-Id" once), no other line break in the header, then the body unchanged.
void Answer(protocol::Server& server, const common::io::StringWriter& out, protocol::Response& response) {
  std::string body;
  if (response.Body != nullptr) {
    Error err;
    std::tie(body, err) = common::io::ReadAll(*response.Body);
    Check(err == nullptr, "reading an answer body from memory failed");
    response.Body = common::io::StringReader(body);
  }
  std::size_t lines = 3;
  for (const auto& [name, values] : response.Headers) {
    if (name != "X-Request-Id") lines += values.size();
  }
  Check(server.SendResponse(response) == nullptr, "writing an answer to memory failed");

  const std::string_view wire = out.text;
  const std::size_t end = wire.find("\r\n\r\n");
  Check(end != std::string_view::npos, "answer without the empty line after its header");
  const std::string_view head = wire.substr(0, end + 2);
  std::size_t found = 0;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const bool crlf = head[i] == '\r' && i + 1 < head.size() && head[i + 1] == '\n';
    const bool endOfCRLF = head[i] == '\n' && i > 0 && head[i - 1] == '\r';
    Check(crlf || endOfCRLF || (head[i] != '\r' && head[i] != '\n'),
          "a line break inside an answer header line");
    found += crlf;
  }
  Check(found == lines, "answer header lines differ from its fields");
  Check(wire.substr(end + 4) == body, "answer body differs from the body sent");
}

// However its bytes arrive, a request's header is read alike: the same error, or the same target
// and fields.
void SameHeaderWhateverThePieces(const std::string& text) {
  auto [pieces, err] = protocol::http::ReadRequest(std::make_shared<fuzz::PieceReader>(text));
  auto [whole, wholeErr] =
      protocol::http::ReadRequest(std::shared_ptr<common::io::Reader>(common::io::StringReader(text)));
  Check(common::exception::MessageOf(err) == common::exception::MessageOf(wholeErr),
        "a request split into pieces is answered otherwise than the same bytes at once");
  if (pieces != nullptr && whole != nullptr) {
    Check(pieces->Path == whole->Path && pieces->Headers == whole->Headers,
          "a request split into pieces reads otherwise than the same bytes at once");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Compiling the templates is the slow part of a run and does not depend on the input: one
  // server over all runs, given new streams each time.
  static const std::unique_ptr<protocol::Server> server = [] {
    auto s = protocol::http::GetServer(nullptr, nullptr);
    s->RegisterRoutes({std::begin(kRoutes), std::end(kRoutes)});
    return s;
  }();
  const std::string text(fuzz::AsText(data, size));
  SameHeaderWhateverThePieces(text);
  auto out = std::make_shared<common::io::StringWriter>();
  server->SetReqRespStream(std::make_shared<fuzz::PieceReader>(text), out);

  auto [request, err] = server->ReceiveRequest();
  auto response = protocol::NewResponse();
  if (err != nullptr) {
    Check(request == nullptr, "a request returned beside an error");
    response->SetError(500, err);
    Answer(*server, *out, *response);
    return 0;
  }
  Check(request != nullptr, "neither a request nor an error");
  Check((request->Route == nullptr) == !request->PathParams.has_value(), "path parameters without a route");
  if (request->Route != nullptr && request->Route->Path == kVariableTemplate) {
    const auto& params = *request->PathParams;
    Check(params.size() == 2 && params.count("id") == 1 && params.count("name") == 1,
          "variables of the matched template");
    const std::string& name = params.at("name");
    Check(!name.empty() && name.find('/') == std::string::npos, "a plain variable matched \"\" or a \"/\"");
  }

  auto [body, readErr] = common::io::ReadAll(*request->Body);
  request->Body->Close();
  response->TransactionID = request->Headers.GetKeyValue("X-Request-Id");
  for (const auto& [name, values] : request->Headers) response->Headers.SetKeyValues("Echo-" + name, values);
  response->Body = common::io::StringReader(std::move(body));
  if (readErr != nullptr) {
    response->SetError(500, readErr);
  } else if (request->Route == nullptr) {
    response->SetError(404, common::exception::Plain("ErrInvalidPluginPath"));
  }
  Answer(*server, *out, *response);
  return 0;
}
