#include "common/plugin/protocol/message.h"

#include "common/format/format.h"
#include "common/pluginUtils/base64.h"

namespace common::plugin::protocol {

std::unique_ptr<Request> NewRequest() { return std::make_unique<Request>(); }

std::unique_ptr<Response> NewResponse() { return std::make_unique<Response>(); }

void Response::SetError(ResponseStatus status, const Error& err) {
  Status = status;
  Headers.SetKeyValue(kErrorCodeHeader, common::exception::MessageOf(err));
  Headers.SetKeyValue(kContentTypeHeader, "text/plain");
  std::string text = common::format::Sprintf("%+v", err);
  if (Body != nullptr) {
    // The old body is kept for diagnosis only; bytes read before a failing read are still kept.
    const std::string old = common::io::ReadAll(*Body).first;
    Body->Close();
    text += "\nContent (Base64 Encoded):\n";
    text += common::pluginUtils::Base64Encode(old);
  }
  Body = common::io::StringReader(std::move(text));
}

}  // namespace common::plugin::protocol
