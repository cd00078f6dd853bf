#pragma once
// For tests only: the process-wide configuration cache.

namespace config {

// Forgets the cached configuration record, so that the next GetSysStatePluginConfig loads again.
void ResetConfigCacheForTest();

}  // namespace config
