#include "sysstate/users/utmp_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <utmp.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/exception/error.h"
#include "testkit/temp_dir.h"

namespace sysstate::users {
namespace {

// The reader's own layout must be the C library's where its header keeps the 32-bit time fields of
// this format: on 64-bit hosts, for sharing the file with 32-bit programs. Built with 64-bit time, the
// 32-bit device's header widens them, while the file keeps the 384-byte records of the system's own
// login programs.
#if __WORDSIZE_TIME64_COMPAT32
static_assert(sizeof(struct utmp) == kRecordSize);
static_assert(offsetof(struct utmp, ut_type) == kTypeOffset);
static_assert(offsetof(struct utmp, ut_line) == kLineOffset && sizeof(utmp::ut_line) == kLineSize);
static_assert(offsetof(struct utmp, ut_user) == kUserOffset && sizeof(utmp::ut_user) == kUserSize);
static_assert(offsetof(struct utmp, ut_tv) == kTimeSecondsOffset && sizeof(utmp::ut_tv.tv_sec) == 4);
static_assert(USER_PROCESS == kUserProcess);
static_assert(offsetof(struct utmp, ut_pid) == 4 && offsetof(struct utmp, ut_id) == 40 &&
              offsetof(struct utmp, ut_host) == 76 && offsetof(struct utmp, ut_exit) == 332 &&
              offsetof(struct utmp, ut_session) == 336 && offsetof(struct utmp, ut_addr_v6) == 348);
#endif

void PutLE(std::string& record, std::size_t offset, std::uint32_t v, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) record[offset + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// One record laid out byte by byte, the other fields filled with noise that must not be read.
std::string Record(std::int16_t type, const std::string& user, const std::string& line,
                   std::uint32_t seconds) {
  std::string r(kRecordSize, '\x5a');
  PutLE(r, 0, static_cast<std::uint16_t>(type), 2);
  r.replace(8, 32, std::string(32, '\0'));
  r.replace(8, line.size(), line);
  r.replace(44, 32, std::string(32, '\0'));
  r.replace(44, user.size(), user);
  PutLE(r, 340, seconds, 4);
  return r;
}

TEST(UtmpReader, UserProcessesInFileOrder) {
  const std::string bytes =
      Record(BOOT_TIME, "reboot", "~", 1700000000) + Record(USER_PROCESS, "alice", "pts/0", 1709993107) +
      Record(LOGIN_PROCESS, "LOGIN", "tty1", 1709993000) + Record(USER_PROCESS, "bob", "pts/1", 1709990000) +
      Record(DEAD_PROCESS, "", "pts/2", 1709980000) + Record(USER_PROCESS, "alice", "pts/3", 0xffffffff) +
      Record(USER_PROCESS, std::string(32, 'u'), std::string(32, 'l'), 0) +
      Record(USER_PROCESS, "carol", "pts/4", 2214864000);
  const auto got = ParseUserProcesses(bytes);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].User, "alice");
  EXPECT_EQ(got[0].Line, "pts/0");
  EXPECT_EQ(got[0].LoginSeconds, 1709993107);
  EXPECT_EQ(got[1].User, "bob");
  EXPECT_EQ(got[1].Line, "pts/1");
  EXPECT_EQ(got[2].Line, "pts/3");
  // Seconds past 2038, stored as their low 32 bits, up to the last one the format holds (2106).
  EXPECT_EQ(got[2].LoginSeconds, 4294967295u);
  EXPECT_EQ(got[4].LoginSeconds, 2214864000u);
  // A name that fills its field has no zero byte; it must not run into the next field.
  EXPECT_EQ(got[3].User, std::string(32, 'u'));
  EXPECT_EQ(got[3].Line, std::string(32, 'l'));
}

TEST(UtmpReader, PartialLastRecordIgnored) {
  const std::string whole = Record(USER_PROCESS, "alice", "pts/0", 1);
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, kRecordSize - 1}) {
    SCOPED_TRACE(cut);
    const auto got = ParseUserProcesses(whole + Record(USER_PROCESS, "bob", "pts/1", 2).substr(0, cut));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].User, "alice");
  }
  EXPECT_TRUE(ParseUserProcesses(whole.substr(0, kRecordSize - 1)).empty());
}

TEST(UtmpReader, ReadsTheWholeFileOrReportsWhyNot) {
  char path[] = "/tmp/utmp_reader_testXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::string bytes;
  for (int i = 0; i < 100; ++i)
    bytes += Record(USER_PROCESS, "u" + std::to_string(i), "pts/" + std::to_string(i), i);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  auto [got, err] = ReadUserProcesses(path);
  unlink(path);
  ASSERT_EQ(err, nullptr);
  ASSERT_EQ(got.size(), 100u);
  EXPECT_EQ(got[99].User, "u99");

  auto [none, missing] = ReadUserProcesses(path);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(common::exception::MessageOf(missing),
            std::string("open ") + path + ": no such file or directory");
}

TEST(UtmpReader, RefusesMoreRecordsThanTheBound) {
  testkit::TempDir dir;
  const std::string record = Record(USER_PROCESS, "u", "pts/0", 1);
  std::string bytes;
  for (std::size_t i = 0; i < kMaxRecords; ++i) bytes += record;
  const std::string path = dir.Write("utmp", bytes);
  EXPECT_EQ(ReadUserProcesses(path).first.size(), kMaxRecords);

  dir.Write("utmp", bytes + record);
  auto [none, err] = ReadUserProcesses(path);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(common::exception::MessageOf(err), "read " + path + ": more than 4096 records");
}

}  // namespace
}  // namespace sysstate::users
