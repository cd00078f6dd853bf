#include "sysstate/checksum/checksum.h"

#include <cstdint>
#include <limits>

#include "common/format/format.h"
#include "common/runtime/logger/registry.h"
#include "model/log_transaction.h"
#include "sysstate/checksum/digest.h"
#include "systemState/system_state_json.h"

namespace sysstate::checksum {

namespace {

using common::exception::Error;
using common::format::Time;
using systemState::SystemStateCollection;

// Whole seconds on both sides: a collection in the very second of the deadline is not late yet.
bool pastDeadline(Time now, Time lastSent, std::int64_t periodSeconds) {
  std::int64_t deadline = 0;
  // A period too long to add never runs out (or, negative, always has).
  if (__builtin_add_overflow(lastSent.unix, periodSeconds, &deadline)) return periodSeconds < 0;
  return now.unix > deadline;
}

class checkSumMD5Handler final : public Handler {
 public:
  checkSumMD5Handler(std::shared_ptr<config::CfgService> cfg, jsonMarshalFunc marshal,
                     std::shared_ptr<common::runtime::logger::Log> log, Clock clock)
      : cfg_(std::move(cfg)), marshal_(std::move(marshal)), log_(std::move(log)), clock_(std::move(clock)) {}

  ChangeState ValidateDataChanged(const std::shared_ptr<SystemStateCollection>& record) override {
    if (!record) return {};
    auto [checksum, sumErr] = createCheckSum(*record);
    if (sumErr) return {true, false, sumErr};

    // Two plugin processes collecting at once would otherwise both find the old state, both report
    // and leave whichever state was written last. When the lock cannot be had, its cause (the
    // checksum path or its directory) fails the reading or writing below, which reports it; a
    // lock held too long by another process is reported as it is, the files left alone.
    auto [lock, lockErr] = cfg_->LockFile(config::LockTarget::kChecksum);
    if (config::LockTimedOut(lockErr)) return {true, false, lockErr};

    auto [stored, readErr] = cfg_->GetCheckSumConfig();
    if (readErr) {
      log_->Error(::model::LogTransaction(), "Unable to Parse Data", "Error in GetCheckSumConfig file %v",
                  readErr);
      return ClearChecksumFile(checksum);
    }
    auto [expired, cfgErr] = snapshotExpired(stored.LastSnapshotSentAt);
    if (cfgErr) return {false, false, cfgErr};
    if (!expired && checksum == stored.Value) return {};
    return {true, expired, cfg_->SetChecksumConfig({checksum, clock_()})};
  }

 private:
  // The caller holds the checksum lock.
  ChangeState ClearChecksumFile(const std::string& checksum) {
    return {true, false, cfg_->SetChecksumConfig({checksum, clock_()})};
  }

  // Creation time, identity and uptime change with every collection, so only the lasting parts
  // are hashed.
  std::pair<std::string, Error> createCheckSum(const SystemStateCollection& record) {
    SystemStateCollection reduced;
    reduced.StartupStatus = record.StartupStatus;
    reduced.LastLoggedOnUser = record.LastLoggedOnUser;
    reduced.LoggedOnUsers = record.LoggedOnUsers;
    auto [bytes, err] = marshal_(reduced);
    if (err) return {std::string(), err};
    return {MD5Hex(bytes), nullptr};
  }

  std::pair<bool, Error> snapshotExpired(Time lastSent) {
    auto [cfg, err] = cfg_->GetSysStatePluginConfig();
    if (err) {
      return {false, common::exception::Plain(common::format::Sprintf(
                         "Failed to deserialize systestate plugin config with error : %v", err))};
    }
    return {pastDeadline(clock_(), lastSent, cfg.SendSnapshotInSeconds), nullptr};
  }

  std::shared_ptr<config::CfgService> cfg_;
  jsonMarshalFunc marshal_;
  std::shared_ptr<common::runtime::logger::Log> log_;
  Clock clock_;
};

}  // namespace

std::shared_ptr<Handler> NewHandler(std::shared_ptr<config::CfgService> cfg, jsonMarshalFunc marshal,
                                    std::shared_ptr<common::runtime::logger::Log> log, Clock clock) {
  return std::make_shared<checkSumMD5Handler>(std::move(cfg), std::move(marshal), std::move(log),
                                              std::move(clock));
}

std::shared_ptr<Handler> GetHandler() {
  return NewHandler(config::GetSysStateConfigService(config::GetSysStateConfigDal()),
                    &systemState::MarshalCompact, common::runtime::logger::Get());
}

}  // namespace sysstate::checksum
