/*
 * Builds the content of a structured record. The message and the logger's optional data item go
 * into the event, and the resource identifiers are taken from the request context. When the
 * context has no transaction identifier, or there is no context at all, the logger's transaction
 * stands in as the correlation identifier.
 */
#include "common/runtime/logger/record_content.h"

namespace common::runtime::logger {

Resource getResourceFromContext(const contextutil::Context* ctx, std::string_view transaction) {
  Resource r;
  if (ctx == nullptr) {
    r.CorrelationID = transaction;
    return r;
  }
  contextutil::contextData d = contextutil::GetData(*ctx);
  r.ClientID = std::move(d.ClientID);
  r.PartnerID = std::move(d.PartnerID);
  // An empty transaction identifier in the context falls back to `transaction`, so the record has
  // a correlation identifier whenever either source provides one.
  r.CorrelationID = d.TransactionID.empty() ? std::string(transaction) : std::move(d.TransactionID);
  r.RequestID = std::move(d.RequestID);
  r.UserID = std::move(d.UserID);
  r.CompanyID = std::move(d.CompanyID);
  r.SiteID = std::move(d.SiteID);
  r.AgentID = std::move(d.AgentID);
  r.EndpointID = std::move(d.EndpointID);
  return r;
}

LogContent structureLogData(std::string message, const std::optional<eventData>& data,
                            const contextutil::Context* ctx, std::string_view transaction) {
  LogContent content;
  content.Event.Message = std::move(message);
  if (data) content.Event.Data.emplace(data->key, data->value);
  content.Resource = getResourceFromContext(ctx, transaction);
  return content;
}

}  // namespace common::runtime::logger
