#pragma once
// Runs a test in a given local time zone.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testkit {

// POSIX rules of the zones the tests use, so that no time zone database is needed.
inline constexpr const char* kUTC = "UTC0";
inline constexpr const char* kKolkata = "IST-5:30";                // Asia/Kolkata
inline constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";  // America/New_York

// Sets TZ for its lifetime and restores the previous value after.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTZ() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTZ(const ScopedTZ&) = delete;
  ScopedTZ& operator=(const ScopedTZ&) = delete;

 private:
  std::optional<std::string> old_;
};

}  // namespace testkit
