/*
 * Writes log records as JSON text by hand, in two shapes. AppendJSON renders any nlohmann value
 * recursively, and reports failure when a value has no JSON form. The local Object helper emits
 * one object's members with their commas and keys. The AppendEncoded overloads use Object to build
 * the structured encoder's objects, where empty text is left out and a bad value becomes an error
 * member. StandardJSON builds the standard form with HTML escaping and gives up on the first bad
 * value.
 */
#include "common/runtime/logger/record_json.h"

#include "common/format/format.h"
#include "common/format/rfc3339.h"
#include "common/json/text.h"

namespace common::runtime::logger {
namespace {

// Writes the members of one JSON object.
class Object {
 public:
  // Unlike the formatter's Fields, the closing brace comes only from an explicit End. That is why
  // StandardJSON can return early and simply discard `out`.
  Object(std::string& out, bool escapeHTML) : out_(out), html_(escapeHTML) { out_ += '{'; }
  void End() { out_ += '}'; }

  std::string& Key(std::string_view key) {
    // There is a comma before every key but the first, as in {"a":1,"b":2}. The buffer is returned
    // so the caller appends the value right after the colon.
    if (!first_) out_ += ',';
    first_ = false;
    common::json::AppendString(out_, key, html_);
    out_ += ':';
    return out_;
  }
  void String(std::string_view key, std::string_view value) {
    common::json::AppendString(Key(key), value, html_);
  }
  // A text member left out when empty.
  void Text(std::string_view key, std::string_view value) {
    if (!value.empty()) String(key, value);
  }
  void Integer(std::string_view key, std::int64_t value) { common::format::AppendDecimal(Key(key), value); }
  // Returns false when `value` has no JSON form; nothing of the member is written then.
  bool Value(std::string_view key, const nlohmann::json& value) {
    // The value is rendered into a scratch string first, so a failure partway through an array or
    // object leaves no half-written member.
    std::string text;
    if (!AppendJSON(text, value, html_)) return false;
    Key(key) += text;
    return true;
  }
  // The encoder never drops a record for one bad value: it names the failure instead.
  void EncodedValue(const std::string& key, const nlohmann::json& value) {
    // For example, a NaN under key "x" is written as "xError":"value has no JSON form" in place of
    // the member.
    if (!Value(key, value)) String(key + "Error", "value has no JSON form");
  }

 private:
  std::string& out_;
  bool html_;
  bool first_ = true;
};

void AppendErrorRecord(std::string& out, const Error& e, std::string_view idKey, bool escapeHTML) {
  Object o(out, escapeHTML);
  o.Text(idKey, e.ID);
  o.Text("Message", e.Message);
  o.Text("Type", e.Type);
  o.Text("StackTrace", e.StackTrace);
  o.End();
}

// The members both forms share, up to the error record.
void AppendEventHead(Object& o, const Event& e, bool escapeHTML) {
  // Date is always written, as RFC 3339 text. Every other text member is skipped when empty, and
  // Duration when zero.
  o.String("Date", common::format::FormatRFC3339(e.Date));
  o.Text("Source", e.Source);
  o.Text("Type", e.LogLevel);
  o.Text("Message", e.Message);
  o.Text("Id", e.ID);
  o.Text("Description", e.Description);
  if (e.Duration != 0) o.Integer("Duration", e.Duration);
  // The error identifier key depends on the form: the standard, HTML-escaping form writes "Id",
  // and the encoder writes "ID".
  if (e.Error) AppendErrorRecord(o.Key("Error"), *e.Error, escapeHTML ? "Id" : "ID", escapeHTML);
}

}  // namespace

bool AppendJSON(std::string& out, const nlohmann::json& value, bool escapeHTML) {
  using Type = nlohmann::json::value_t;
  // Integers are written directly as decimals. Floats go through AppendNumber, and its failure is
  // passed on to the caller.
  switch (value.type()) {
    case Type::null:
      out += "null";
      return true;
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      return true;
    case Type::string:
      common::json::AppendString(out, value.get_ref<const std::string&>(), escapeHTML);
      return true;
    case Type::number_integer:
      common::format::AppendDecimal(out, value.get<std::int64_t>());
      return true;
    case Type::number_unsigned:
      common::format::AppendDecimal(out, value.get<std::uint64_t>());
      return true;
    case Type::number_float:
      return common::json::AppendNumber(out, value.get<double>());
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value) {
        if (!first) out += ',';
        first = false;
        if (!AppendJSON(out, item, escapeHTML)) return false;
      }
      out += ']';
      return true;
    }
    case Type::object: {
      out += '{';
      bool first = true;
      // items() on nlohmann's default object type visits keys in sorted order, which gives the
      // sorted keys the header promises.
      for (const auto& [key, item] : value.items()) {
        if (!first) out += ',';
        first = false;
        common::json::AppendString(out, key, escapeHTML);
        out += ':';
        if (!AppendJSON(out, item, escapeHTML)) return false;
      }
      out += '}';
      return true;
    }
    default:
      return false;  // binary and discarded values have no JSON text
  }
}

void AppendEncoded(std::string& out, const Event& event) {
  Object o(out, false);
  AppendEventHead(o, event, false);
  // Each Data entry becomes a member of the event object itself, beside Date and Message, rather
  // than sitting under a nested "Data" object as in the standard form.
  for (const auto& [key, value] : event.Data) o.EncodedValue(key, value);
  if (event.Audit) o.EncodedValue("Audit", *event.Audit);
  o.End();
}

void AppendEncoded(std::string& out, const Host& host) {
  Object o(out, false);
  o.Text("HostName", host.Name);
  o.End();
}

void AppendEncoded(std::string& out, const Service& service) {
  Object o(out, false);
  o.Text("Name", service.Name);
  o.Text("Version", service.Version);
  o.Text("Owner", service.Owner);
  o.Text("BuildNumber", service.BuildNumber);
  // CommitSHA is written under the key "CommitId".
  o.Text("CommitId", service.CommitSHA);
  o.Text("BuildVersion", service.BuildVersion);
  o.Text("Environment", service.Environment);
  o.End();
}

void AppendEncoded(std::string& out, const Resource& r) {
  Object o(out, false);
  // Here RequestId comes last, while the standard form puts RequestID fourth.
  o.Text("ClientId", r.ClientID);
  o.Text("PartnerId", r.PartnerID);
  o.Text("CorrelationId", r.CorrelationID);
  o.Text("UserId", r.UserID);
  o.Text("CompanyId", r.CompanyID);
  o.Text("SiteId", r.SiteID);
  o.Text("AgentId", r.AgentID);
  o.Text("EndpointId", r.EndpointID);
  o.Text("RequestId", r.RequestID);
  o.End();
}

std::optional<std::string> StandardJSON(const LogContent& content) {
  std::string out;
  // Every object of the standard form escapes HTML characters; the encoder's objects do not.
  Object top(out, true);
  {
    const Event& e = content.Event;
    Object o(top.Key("Event"), true);
    AppendEventHead(o, e, true);
    if (!e.Data.empty()) {
      Object data(o.Key("Data"), true);
      for (const auto& [key, value] : e.Data) {
        // Unlike the encoder, a single value without a JSON form drops the whole record, and no
        // text is returned.
        if (!data.Value(key, value)) return std::nullopt;
      }
      data.End();
    }
    if (e.Audit && !o.Value("Audit", *e.Audit)) return std::nullopt;
    o.End();
  }
  {
    const Resource& r = content.Resource;
    Object o(top.Key("Resource"), true);
    o.Text("ClientID", r.ClientID);
    o.Text("PartnerID", r.PartnerID);
    o.Text("CorrelationID", r.CorrelationID);
    o.Text("RequestID", r.RequestID);
    o.Text("UserID", r.UserID);
    o.Text("CompanyID", r.CompanyID);
    o.Text("SiteID", r.SiteID);
    o.Text("AgentID", r.AgentID);
    o.Text("EndpointID", r.EndpointID);
    o.End();
  }
  top.End();
  return out;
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
  // The members come without surrounding braces, e.g. "Event":{...},"Host":{...}, so the caller
  // can splice them into its own object.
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
