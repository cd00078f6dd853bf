/*
 * Exercises RotatingFileWriter, which opens its log file on the first Write and renames the
 * current file to a timestamped backup when a write would take it to maxBytes. It also cleans up
 * older backups, deleting those beyond a count or an age and optionally gzipping the rest. Options
 * fixes the clock so backup names are predictable, and its 10-byte default limit lets a few bytes
 * trigger rotation. The helpers inspect results on disk: permission bits, sorted directory
 * listings and decompressed backups. The last test checks that the writer follows no planted links
 * and leaves other users' files alone.
 */
#include "common/runtime/logger/rotating_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>

#include "logger_test_util.h"

namespace common::runtime::logger {
namespace {

using testkit::TempDir;

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
  // file-type bits of st_mode.
  return st.st_mode & 07777;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  // directory_iterator yields entries in no defined order, so the names are sorted to make the
  // comparison stable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Gunzip(const std::string& path) {
  gzFile gz = ::gzopen(path.c_str(), "rb");
  EXPECT_NE(gz, nullptr) << path;
  if (gz == nullptr) return {};
  std::string text;
  char buf[256];
  int n;
  while ((n = ::gzread(gz, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  EXPECT_EQ(n, 0);
  ::gzclose(gz);
  return text;
}

RotationOptions Options(const std::string& filename, std::int64_t maxBytes = 10) {
  RotationOptions o;
  o.filename = filename;
  o.maxBytes = maxBytes;
  // With a fixed clock every rotation stamps backups with the same time, so the tests can name
  // them exactly.
  o.clock = FixedClock();
  return o;
}

TEST(RotatingWriterTest, OpensLazilyCreatingDirectoriesAndPrivateFile) {
  TempDir dir;
  const std::string name = dir.Path("a/b/plugin.log");
  {
    RotatingFileWriter w(Options(name));
    // Constructing the writer creates nothing; directories and the file appear only on the first
    // Write.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("a")));
    EXPECT_EQ(w.Write("hello"), nullptr);
  }
  EXPECT_EQ(ReadFile(name), "hello");
  EXPECT_EQ(ModeOf(name), 0600u);
  // The umask can only be read by setting it, so it is set to zero and restored at once. Created
  // directories get 0755 minus the umask, while the log file is 0600 regardless.
  const mode_t umask = ::umask(0);
  ::umask(umask);
  EXPECT_EQ(ModeOf(dir.Path("a")), 0755u & ~umask);
}

TEST(RotatingWriterTest, AppendsToExistingFileThenRotatesKeepingMode) {
  TempDir dir;
  const std::string name = dir.Path("plugin.log");
  WriteFile(name, "old");
  ::chmod(name.c_str(), 0640);
  {
    RotatingFileWriter w(Options(name));
    EXPECT_EQ(w.Write("1234"), nullptr);  // 7 bytes
    EXPECT_EQ(w.Write("abcd"), nullptr);  // 11 would pass the limit: rotate first
    EXPECT_EQ(w.Close(), nullptr);
    EXPECT_EQ(w.Write("!"), nullptr);  // reopened for appending
  }
  // The backup holds "old1234". The new file takes the 0640 mode of the file it replaced rather
  // than the 0600 used for a fresh file.
  EXPECT_EQ(ReadFile(name), "abcd!");
  EXPECT_EQ(ModeOf(name), 0640u);
  EXPECT_EQ(ReadFile(dir.Path("plugin-2024-03-09T14-05-07.004.log")), "old1234");
}

TEST(RotatingWriterTest, RotatesAtOpeningWhenTheFileWouldReachTheLimit) {
  TempDir dir;
  const std::string name = dir.Path("plugin.log");
  WriteFile(name, "12345");
  {
    RotatingFileWriter w(Options(name));
    // When the writer opens, an existing file is rotated if its size plus the first write reaches
    // maxBytes.
    EXPECT_EQ(w.Write("67890"), nullptr);  // 5 + 5 reaches 10
  }
  EXPECT_EQ(ReadFile(name), "67890");
  EXPECT_EQ(ReadFile(dir.Path("plugin-2024-03-09T14-05-07.004.log")), "12345");
}

TEST(RotatingWriterTest, RefusesWriteLongerThanTheLimit) {
  TempDir dir;
  RotatingFileWriter w(Options(dir.Path("plugin.log")));
  // A write longer than maxBytes fails without writing anything. A write of exactly maxBytes into
  // a new file succeeds.
  EXPECT_EQ(common::exception::MessageOf(w.Write("12345678901")),
            "write length 11 exceeds maximum file size 10");
  EXPECT_EQ(w.Write("1234567890"), nullptr);
  EXPECT_EQ(ReadFile(dir.Path("plugin.log")), "1234567890");
}

TEST(RotatingWriterTest, FailureTexts) {
  TempDir dir;
  WriteFile(dir.Path("plain"), "");
  // Each case fails at a different step, with a one-byte limit. Stat fails through a regular file,
  // mkdir fails under /proc, open fails in /proc, and renaming /proc/version fails because that
  // file is not empty, so the one-byte write forces a rotation. Only prefixes are compared because
  // the system's error text follows them.
  const struct {
    std::string filename;
    std::string prefix;
  } cases[] = {
      {dir.Path("plain/x.log"),
       "error getting log file info: stat " + dir.Path("plain/x.log") + ": not a directory"},
      {"/proc/no-such-dir/x.log", "can't make directories for new logfile: mkdir /proc/no-such-dir: "},
      {"/proc/x.log", "can't open new logfile: open /proc/x.log: "},
      {"/proc/version",
       "can't rename log file: rename /proc/version /proc/version-2024-03-09T14-05-07.004: "},
  };
  for (const auto& c : cases) {
    RotatingFileWriter w(Options(c.filename, 1));
    const std::string message = common::exception::MessageOf(w.Write("x"));
    EXPECT_TRUE(message.starts_with(c.prefix)) << message;
  }
}

TEST(RotatingWriterTest, CleanupKeepsNewestBackupsAndCompressesThem) {
  TempDir dir;
  const std::string name = dir.Path("plugin.log");
  WriteFile(name, "current");
  WriteFile(dir.Path("plugin-2024-03-08T10-00-00.000.log"), "backup one");
  ::chmod(dir.Path("plugin-2024-03-08T10-00-00.000.log").c_str(), 0640);
  WriteFile(dir.Path("plugin-2024-03-07T10-00-00.000.log.gz"), "already compressed");
  WriteFile(dir.Path("plugin-2024-03-06T10-00-00.000.log"), "beyond the count");
  WriteFile(dir.Path("plugin-2024-01-01T10-00-00.000.log"), "too old");
  WriteFile(dir.Path("plugin-notatime.log"), "not a backup");
  WriteFile(dir.Path("other.log"), "not ours");
  {
    // maxBackups 2 keeps the two newest timestamped backups, counting the already compressed one.
    // The 03-06 and 01-01 backups go, and so do files whose names carry no valid timestamp or
    // belong to another log.
    RotationOptions o = Options(name, 100);
    o.maxBackups = 2;
    o.maxAgeDays = 30;
    o.compress = true;
    RotatingFileWriter w(o);
    EXPECT_EQ(w.Write("+"), nullptr);
  }  // the writer finishes its clean-up before it goes
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{
                                     "other.log",
                                     "plugin-2024-03-07T10-00-00.000.log.gz",
                                     "plugin-2024-03-08T10-00-00.000.log.gz",
                                     "plugin-notatime.log",
                                     "plugin.log",
                                 }));
  EXPECT_EQ(Gunzip(dir.Path("plugin-2024-03-08T10-00-00.000.log.gz")), "backup one");
  // Compressing a backup keeps its 0640 mode on the .gz file.
  EXPECT_EQ(ModeOf(dir.Path("plugin-2024-03-08T10-00-00.000.log.gz")), 0640u);
  // With a 100-byte limit "+" is simply appended, so the clean-up ran without any rotation.
  EXPECT_EQ(ReadFile(name), "current+");
}

// Nobody else's file is written, removed, compressed or handed out: planted links are not
// followed, backups of other users stay, and a rotated file keeps no foreign owner.
TEST(RotatingWriterTest, TouchesOnlyItsOwnFiles) {
  TempDir dir;
  const std::string victim = dir.Write("victim", "root only");
  const std::string state = dir.Mkdir("state");
  const std::string name = state + "/plugin.log";
  const std::string link = state + "/plugin-2024-03-06T10-00-00.000.log";       // beyond the count
  const std::string gzLink = state + "/plugin-2024-03-08T10-00-00.000.log.gz";  // a compression's target
  WriteFile(state + "/plugin-2024-03-08T10-00-00.000.log", "backup");
  // Both links point at the victim. One carries a backup name that the count would delete; the
  // other sits on the .gz name that compressing the 03-08 backup would write to.
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), gzLink.c_str()), 0);
  const bool root = ::geteuid() == 0;
  const std::string foreign = state + "/plugin-2024-03-05T10-00-00.000.log";
  // Only root can chown files to another user, so the foreign backup and a foreign-owned current
  // log are planted only then.
  if (root) {
    WriteFile(foreign, "someone else's");
    WriteFile(name, "planted");
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
  }
  {
    RotationOptions o = Options(name, 10);
    o.maxBackups = 1;
    o.compress = true;
    RotatingFileWriter w(o);
    EXPECT_EQ(w.Write("0123456789"), nullptr);  // rotates a planted log file first
  }
  EXPECT_EQ(ReadFile(victim), "root only");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::is_symlink(gzLink));
  // The 03-08 backup stays uncompressed because its .gz name is occupied by a link.
  EXPECT_EQ(ReadFile(state + "/plugin-2024-03-08T10-00-00.000.log"), "backup");
  EXPECT_EQ(ReadFile(name), "0123456789");
  if (!root) GTEST_SKIP() << "skipped: files of another user need root to make";
  EXPECT_EQ(ReadFile(foreign), "someone else's");
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  // After rotating the planted file, the new current log belongs to the writing process, not to
  // the planted file's owner.
  EXPECT_EQ(st.st_uid, 0u);

  // The log name itself a link, in a folder others may write: nothing written through it.
  ::unlink(name.c_str());
  ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
  // A symbolic link as the log name, in a sticky directory that anyone may write (01777), makes
  // the very first stat fail, before anything is opened.
  ASSERT_EQ(::chmod(state.c_str(), 01777), 0);
  RotatingFileWriter w(Options(name, 100));
  EXPECT_EQ(common::exception::MessageOf(w.Write("x")),
            "error getting log file info: stat " + name +
                ": not following a symbolic link in a folder that others may write");
  EXPECT_EQ(ReadFile(victim), "root only");
}

}  // namespace
}  // namespace common::runtime::logger
