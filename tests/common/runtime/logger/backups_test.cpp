/*
 * Checks the backup-file helpers of the rotating logger. backupName builds a rotated name by
 * putting a UTC stamp with milliseconds between the base name and its extension. backupTime parses
 * such a name back into a time only when it fits the log file's base name, extension and a valid
 * calendar stamp. planCleanup turns a newest-first list of backups into names to remove and names
 * to compress. The expected strings fix the naming scheme exactly, so any change to the stamp
 * format breaks all three tests.
 */
#include "common/runtime/logger/backups.h"

#include <gtest/gtest.h>

#include "logger_test_util.h"

namespace common::runtime::logger {
namespace {

// kTime is 14:05:07 plus 4,211,123 ns, which shows as .004. The directory is kept, a leading "./"
// is dropped, only the last dot starts the extension ("a.b" stays whole), and a name without an
// extension gets none.
TEST(BackupNameTest, TimeStampInUTCWithMilliseconds) {
  EXPECT_EQ(backupName("/var/log/plugin.log", kTime), "/var/log/plugin-2024-03-09T14-05-07.004.log");
  EXPECT_EQ(backupName("plugin", kTime), "plugin-2024-03-09T14-05-07.004");
  EXPECT_EQ(backupName("./a.b.log", kTime), "a.b-2024-03-09T14-05-07.004.log");
}

// The rejections each break one rule: another base name, another extension, a two-digit fraction,
// 30 February, a space for the "T", and hour 24. A trailing ".gz" still parses to the same time.
TEST(BackupNameTest, OnlyWellFormedNamesAreBackups) {
  const format::TimePoint t = At(2024, 3, 9, 14, 5, 7, 4'000'000);
  const struct {
    std::string_view name;
    std::optional<format::TimePoint> want;
  } cases[] = {
      {"plugin-2024-03-09T14-05-07.004.log", t},
      {"plugin-2024-03-09T14-05-07.004.log.gz", t},
      {"plugin.log", std::nullopt},
      {"other-2024-03-09T14-05-07.004.log", std::nullopt},
      {"plugin-2024-03-09T14-05-07.004.txt", std::nullopt},
      {"plugin-2024-03-09T14-05-07.04.log", std::nullopt},
      {"plugin-2024-02-30T14-05-07.004.log", std::nullopt},
      {"plugin-2024-03-09 14-05-07.004.log", std::nullopt},
      {"plugin-2024-03-09T24-05-07.004.log", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(backupTime("/var/log/plugin.log", c.name), c.want) << c.name;
}

// now is 2024-03-09 00:00. With maxBackups 2, the two 03-07 twins share one slot, so only 02-01
// and 01-01 go. A 30-day age puts the cutoff at 02-08, which removes 02-01 (37 days old). A 40-day
// age keeps 02-01. Only names without ".gz" that are kept are queued for compression.
TEST(CleanupPlanTest, CountAgeAndCompression) {
  const format::TimePoint now = At(2024, 3, 9, 0, 0, 0);
  const std::vector<Backup> backups = {
      {"p-2024-03-08T00-00-00.000.log", At(2024, 3, 8, 0, 0, 0)},
      {"p-2024-03-07T00-00-00.000.log.gz", At(2024, 3, 7, 0, 0, 0)},
      {"p-2024-03-07T00-00-00.000.log", At(2024, 3, 7, 0, 0, 0)},  // twin of the one above
      {"p-2024-02-01T00-00-00.000.log", At(2024, 2, 1, 0, 0, 0)},
      {"p-2024-01-01T00-00-00.000.log.gz", At(2024, 1, 1, 0, 0, 0)},
  };
  using Names = std::vector<std::string>;
  const struct {
    const char* name;
    int maxBackups, maxAge;
    bool compress;
    Names remove, compressed;
  } cases[] = {
      {"count only", 2, 0, false, {"p-2024-02-01T00-00-00.000.log", "p-2024-01-01T00-00-00.000.log.gz"}, {}},
      {"age only", 0, 30, false, {"p-2024-02-01T00-00-00.000.log", "p-2024-01-01T00-00-00.000.log.gz"}, {}},
      {"age keeps the young", 0, 40, false, {"p-2024-01-01T00-00-00.000.log.gz"}, {}},
      {"count and compression",
       1,
       0,
       true,
       {"p-2024-03-07T00-00-00.000.log.gz", "p-2024-03-07T00-00-00.000.log", "p-2024-02-01T00-00-00.000.log",
        "p-2024-01-01T00-00-00.000.log.gz"},
       {"p-2024-03-08T00-00-00.000.log"}},
      {"no limits",
       0,
       0,
       true,
       {},
       {"p-2024-03-08T00-00-00.000.log", "p-2024-03-07T00-00-00.000.log", "p-2024-02-01T00-00-00.000.log"}},
  };
  for (const auto& c : cases) {
    // A zero maxBackups or maxAge applies no limit, as the "age only" and "no limits" cases show,
    // and removals come out in the input order.
    const CleanupPlan plan = planCleanup(backups, c.maxBackups, c.maxAge, c.compress, now);
    EXPECT_EQ(plan.remove, c.remove) << c.name;
    EXPECT_EQ(plan.compress, c.compressed) << c.name;
  }
}

}  // namespace
}  // namespace common::runtime::logger
