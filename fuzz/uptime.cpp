// The uptime collector over what "cat /proc/uptime" and "uptime -s" print (input layout in
// support/input.h), at a fixed instant. An uptime is never negative and never comes with an error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/format/rfc3339.h"
#include "fuzz/support/check.h"
#include "fuzz/support/discard_log.h"
#include "fuzz/support/input.h"
#include "fuzz/support/record_json.h"
#include "fuzz/support/scripted_env.h"
#include "sysstate/uptime/uptime_dal.h"

using fuzz::Check;

namespace {

// 2024-06-01T12:00:00.5Z: a fraction of a second, so that boot times a part of a second ahead
// are met too.
constexpr common::format::Time kNow{1717243200, 500000000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto input = fuzz::ScriptedFrom(fuzz::AsText(data, size), 2);
  auto env = fuzz::PiecewiseEnv();
  fuzz::Script(*env, "cat /proc/uptime", input.texts[0], input.Fails(0));
  fuzz::Script(*env, "uptime -s", input.texts[1], input.Fails(1));

  auto [report, err] = sysstate::uptime::GetDal(env, fuzz::DiscardLog(), [] { return kNow; })->Info();
  Check((report == nullptr) != (err == nullptr), "exactly one of report and error");
  if (report == nullptr) return 0;
  Check(report->Uptime != nullptr && report->Uptime->SystemUptime >= 0, "a missing or negative uptime");
  Check(report->CreateTimeUTC == kNow && report->Type == "systemstateUptime", "the report's fixed fields");
  const auto written = fuzz::CheckWritesAsJSON(*report);
  Check(written["uptime"]["systemUptime"] == report->Uptime->SystemUptime, "the uptime was not written");
  return 0;
}
