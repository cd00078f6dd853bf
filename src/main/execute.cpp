/*
 * Builds the two logger configurations and runs the plugin's start-up: record the argument paths,
 * load the configuration, reconfigure the logger from it, then answer one request through the
 * listener. Failures of the first steps are written to the diagnostics writer and do not stop the
 * run, so a request is still answered after a failed load or logger update.
 */
#include "main/execute.h"

#include "common/format/format.h"
#include "model/log_transaction.h"

namespace startup {

namespace logger = common::runtime::logger;

logger::Config DefaultLoggerConfig() {
  logger::Config c;
  c.MaxSize = 10;
  c.MaxBackups = 5;
  c.ServiceName = kServiceName;
  c.LogLevel = logger::INFO;
  c.Destination = logger::STDERR;
  return c;
}

logger::Config UpdatedLoggerConfig(const model::SysStatePluginConfig& cfg, const std::string& logFilePath) {
  logger::Config c;
  c.FileName = logFilePath;
  c.MaxSize = static_cast<int>(cfg.MaxLogFileSizeInMB);
  c.MaxBackups = cfg.OldLogFileToKeep;
  c.ServiceName = kServiceName;
  c.LogLevel = cfg.LogLevel;
  c.Destination = logger::STDERR;
  return c;
}

Error execute(const std::vector<std::string>& osArgs, const Collaborators& with) {
  with.serviceInit->SetupOsArgs(kDefaultConfigPath, kDefaultLogFilePath, osArgs, kConfigIndex, kLogIndex);

  auto [loaded, cfgErr] = with.cfgService->GetSysStatePluginConfig();
  // Shared by the listener and the handlers for the rest of the process.
  const auto cfg = std::make_shared<const model::SysStatePluginConfig>(std::move(loaded));
  // A failed load does not stop start-up: the listener and the logger are built from whatever
  // record the service returned alongside the error.
  if (cfgErr) with.diagnostics->Write(common::format::Sprintf("plugin config error %v", cfgErr));

  const std::string logFilePath = with.serviceInit->GetLogFilePath();
  auto [log, logErr] = with.updateLogger(UpdatedLoggerConfig(*cfg, logFilePath));
  if (logErr) with.diagnostics->Write(common::format::Sprintf("update logger %v", logErr));

  auto [context, err] = with.newListener(cfg)->Process();
  // The transaction is set only after Process returns, so lines logged while the request was
  // handled still carry the previous text; the error line below carries the request's identifier.
  model::SetLogTransaction(context.Transaction.TransactionID);
  if (err) {
    log->Error(model::LogTransaction(), "Unable to fetch Data", "Error retrieving systemstate data %+v", err);
  }
  // The listener has already sent the failure to the client and it is logged above, so Main never
  // sees a request failure as an error.
  return nullptr;
}

}  // namespace startup
