#include "msgl/handler.h"

#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "common/json/deserializer.h"
#include "model/log_transaction.h"
#include "msgl/response.h"

namespace msgl {
namespace {

using common::plugin::protocol::kRequestIdHeader;
using common::plugin::protocol::Request;
using common::plugin::protocol::Response;

// Key of the configuration's URLSuffix map holding the broker path of each reporting route.
constexpr char kCollectionSuffix[] = "systemstateCollection";
constexpr char kUptimeSuffix[] = "systemstateUptime";
constexpr char kPersist[] = "true";
constexpr char kConfigSuccess[] = R"({"result":"success"})";

using Answer = std::pair<std::unique_ptr<Response>, Error>;

class sysstateHandler final : public model::Handler {
 public:
  explicit sysstateHandler(HandlerDependencies deps) : d_(std::move(deps)) {}

  Answer HandleSysstate(Request& request) override {
    const std::string transaction = request.Headers.GetKeyValue(kRequestIdHeader);
    systemState::SystemstateContext context;
    context.Transaction.TransactionID = transaction;
    auto [record, err] = d_.provider->Process(context);
    if (err) return {nullptr, err};
    return answerReport(record.get(), kCollectionSuffix, transaction);
  }

  Answer HandleSystemUptime(Request& request) override {
    const std::string transaction = request.Headers.GetKeyValue(kRequestIdHeader);
    auto [record, err] = d_.uptime->Info();
    if (err) return {nullptr, err};
    return answerReport(record && record->Uptime ? record.get() : nullptr, kUptimeSuffix, transaction);
  }

  Answer HandleConfig(Request& request) override {
    const std::string transaction = request.Headers.GetKeyValue(kRequestIdHeader);
    std::string bytes;
    if (request.Body) {
      Error readErr;
      std::tie(bytes, readErr) = common::io::ReadAll(*request.Body);
      if (readErr) return {nullptr, readErr};
    }
    // The update is one map; the document null leaves it empty.
    nlohmann::json update = nlohmann::json::object();
    if (auto err = common::json::DeserializeSingle(&update, *common::io::StringReader(std::move(bytes)))) {
      return {nullptr, err};
    }
    if (auto err = mergeIntoFile(update)) return {nullptr, err};
    auto response = createResponseBody(kConfigSuccess, "", "", transaction);
    d_.log->Info(model::LogTransaction(), "Received config - operation completed");
    return {std::move(response), nullptr};
  }

 private:
  // The answer of a reporting route: `record` as indented JSON, or no body without a record.
  Answer answerReport(const systemState::SystemStateCollection* record, const std::string& suffixKey,
                      const std::string& transaction) const {
    std::optional<std::string> body;
    if (record) {
      auto [text, err] = marshalJSON(*record);
      if (err) return {nullptr, err};
      body = std::move(text);
    }
    return {createResponseBody(std::move(body), suffix(suffixKey), kPersist, transaction), nullptr};
  }

  std::string suffix(const std::string& key) const {
    const auto it = d_.cfg->URLSuffix.find(key);
    return it == d_.cfg->URLSuffix.end() ? std::string() : it->second;
  }

  // The read-merge-write holds the store's lock, so that updates from processes running at the
  // same time all land instead of overwriting each other.
  // A lock that cannot be taken is reported after the read, so that a missing file or folder
  // comes back as the reader's coded error rather than as the lock file's.
  Error mergeIntoFile(const nlohmann::json& update) {
    auto [lock, lockErr] = d_.cfgSvc->LockFile(config::LockTarget::kConfiguration);
    auto [stored, err] = d_.cfgSvc->GetSysStatePluginConfMap();
    if (err) return err;
    if (lockErr) return lockErr;
    return d_.cfgSvc->SetSysStatePluginMap(copyMapValue(stored, update));
  }

  HandlerDependencies d_;
};

}  // namespace

std::shared_ptr<model::Handler> newHandler(HandlerDependencies deps) {
  return std::make_shared<sysstateHandler>(std::move(deps));
}

}  // namespace msgl
