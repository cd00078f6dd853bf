/*
 * Assembles the parts of a JSON record: resource identifiers copied out of a request context, an
 * event with its message and optional data item, a short caller text, and the Event, Host, Service
 * and Resource members of the record object.
 */
#include "common/runtime/logger/json_format.h"

#include "common/runtime/logger/record_json.h"

namespace common::runtime::logger {

Resource getResourceFromContext(const contextutil::Context* ctx, std::string_view transaction) {
  Resource r;
  // Without a context, only the correlation column is filled, taken from the transaction argument.
  if (ctx == nullptr) {
    r.CorrelationID = transaction;
    return r;
  }
  contextutil::contextData d = contextutil::GetData(*ctx);
  r.ClientID = std::move(d.ClientID);
  r.PartnerID = std::move(d.PartnerID);
  // The context's transaction ID takes precedence; the operation's transaction text is used only
  // when that ID is empty.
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
  // The single optional data item becomes one key of the event's data.
  if (data) content.Event.Data.emplace(data->key, data->value);
  content.Resource = getResourceFromContext(ctx, transaction);
  return content;
}

std::string ShortCaller(const CallSite& site) {
  std::string_view path = site.file;
  const std::size_t last = path.rfind('/');
  if (last != std::string_view::npos && last > 0) {
    const std::size_t before = path.rfind('/', last - 1);
    if (before != std::string_view::npos) path.remove_prefix(before + 1);
  }
  std::string out(path);
  out += ':';
  out += std::to_string(site.line);
  return out;
}

std::string RecordMembers(const Event& event, const Host& host, const Service& service,
                          const Resource& resource) {
  // The members are written in the order Event, Host, Service, Resource, with no surrounding
  // braces.
  std::string out = "\"Event\":";
  AppendEncoded(out, event);
  out += ",\"Host\":";
  AppendEncoded(out, host);
  out += ",\"Service\":";
  AppendEncoded(out, service);
  out += ",\"Resource\":";
  AppendEncoded(out, resource);
  return out;
}

}  // namespace common::runtime::logger
