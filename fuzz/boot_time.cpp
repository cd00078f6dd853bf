// The boot-time collector over what "who -b" and "last reboot -1 -F" print (input layout in
// support/input.h), read in a local zone with daylight saving time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "fuzz/support/check.h"
#include "fuzz/support/discard_log.h"
#include "fuzz/support/input.h"
#include "fuzz/support/record_json.h"
#include "fuzz/support/scripted_env.h"
#include "sysstate/bootup/bootup_dal.h"

using fuzz::Check;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Central European rules: local times that occur twice, and some that never occur.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::ScriptedFrom(fuzz::AsText(data, size), 2);
  auto env = fuzz::PiecewiseEnv();
  fuzz::Script(*env, "who -b", input.texts[0], input.Fails(0));
  fuzz::Script(*env, "last reboot -1 -F", input.texts[1], input.Fails(1));

  auto [status, err] = sysstate::bootup::GetDal(env, fuzz::DiscardLog())->Info();
  Check(status == nullptr || err == nullptr, "a boot time returned beside an error");
  if (status == nullptr) return 0;
  Check(status->LastBootUpTimeUTC.has_value(), "a boot record without its time");
  systemState::SystemStateCollection record;
  record.StartupStatus = status;
  const auto written = fuzz::CheckWritesAsJSON(record);
  Check(written["startupStatus"]["lastBootUpTimeUTC"].is_string(), "the boot time was not written");
  return 0;
}
