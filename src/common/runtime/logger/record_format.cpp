// Formatter renderings of the record types, used when an event has no JSON form.
#include "common/runtime/logger/record.h"

namespace common::runtime::logger {
namespace {

using common::format::Verb;

// Writes the fields of one record between braces, each named under the '+' flag.
class Fields {
 public:
  // The constructor writes the opening brace and the destructor the closing one, so the brace
  // closes when `f` leaves scope, after every field a FormatValue added.
  Fields(std::string& out, Verb verb) : out_(out), verb_(verb) { out_ += '{'; }
  ~Fields() { out_ += '}'; }
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;

  template <class T>
  void Add(std::string_view name, const T& value) {
    Name(name);
    common::format::AppendValue(out_, value, verb_);
  }
  // Starts a field whose value the caller appends itself.
  std::string& Name(std::string_view name) {
    // Fields after the first are separated by one space. Under the plus flag each field is
    // prefixed with its name and a colon, so "ID:x Message:y"; without the flag it is just "x y".
    if (!first_) out_ += ' ';
    first_ = false;
    if (verb_.plus) {
      out_ += name;
      out_ += ':';
    }
    return out_;
  }

 private:
  std::string& out_;
  Verb verb_;
  bool first_ = true;
};

// Scalars go through the formatter's own appenders, so they render like the other fields under
// `verb`. Arrays, objects and any other type fall back to compact JSON text, with invalid UTF-8
// replaced rather than throwing.
void AppendJSONValue(std::string& out, const nlohmann::json& v, Verb verb) {
  switch (v.type()) {
    case nlohmann::json::value_t::null:
      return common::format::AppendNil(out);
    case nlohmann::json::value_t::string:
      return common::format::AppendText(out, v.get_ref<const std::string&>(), verb);
    case nlohmann::json::value_t::boolean:
      return common::format::AppendBool(out, v.get<bool>(), verb);
    case nlohmann::json::value_t::number_integer:
      return common::format::AppendInt(out, v.get<std::int64_t>(), verb);
    case nlohmann::json::value_t::number_unsigned:
      return common::format::AppendUint(out, v.get<std::uint64_t>(), verb);
    case nlohmann::json::value_t::number_float:
      return common::format::AppendDouble(out, v.get<double>(), verb);
    default:
      out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

}  // namespace

void FormatValue(std::string& out, const Error& e, Verb verb) {
  Fields f(out, verb);
  f.Add("ID", e.ID);
  f.Add("Message", e.Message);
  f.Add("Type", e.Type);
  f.Add("StackTrace", e.StackTrace);
}

void FormatValue(std::string& out, const Event& e, Verb verb) {
  Fields f(out, verb);
  f.Add("Date", e.Date);
  f.Add("Source", e.Source);
  f.Add("LogLevel", e.LogLevel);
  f.Add("Message", e.Message);
  f.Add("ID", e.ID);
  f.Add("Description", e.Description);
  f.Add("Duration", e.Duration);
  f.Add("Error", e.Error);
  // Data is appended by hand after Name, as "map[k1:v1 k2:v2]" in the map's key order; an empty
  // map gives "map[]".
  std::string& data = f.Name("Data");
  data += "map[";
  for (auto it = e.Data.begin(); it != e.Data.end(); ++it) {
    if (it != e.Data.begin()) data += ' ';
    data += it->first;
    data += ':';
    AppendJSONValue(data, it->second, verb);
  }
  data += ']';
  // Audit prints as nil when absent, so every Event rendering carries the same ten fields in the
  // same order.
  std::string& audit = f.Name("Audit");
  if (e.Audit) {
    AppendJSONValue(audit, *e.Audit, verb);
  } else {
    common::format::AppendNil(audit);
  }
}

void FormatValue(std::string& out, const Resource& r, Verb verb) {
  Fields f(out, verb);
  f.Add("ClientID", r.ClientID);
  f.Add("PartnerID", r.PartnerID);
  f.Add("CorrelationID", r.CorrelationID);
  f.Add("RequestID", r.RequestID);
  f.Add("UserID", r.UserID);
  f.Add("CompanyID", r.CompanyID);
  f.Add("SiteID", r.SiteID);
  f.Add("AgentID", r.AgentID);
  f.Add("EndpointID", r.EndpointID);
}

void FormatValue(std::string& out, const LogContent& c, Verb verb) {
  Fields f(out, verb);
  f.Add("Event", c.Event);
  f.Add("Resource", c.Resource);
}

}  // namespace common::runtime::logger
