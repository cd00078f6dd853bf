/*
 * Checks the state-file helpers. ResolveStatePath follows a symbolic link only when the link
 * belongs to the running user and its folder is not writable by group or others; otherwise it
 * fails with EACCES and a stated reason. OpenStateFile opens only regular files, and ReadStateFile
 * refuses a file whose size exceeds the bound without reading it. The link tests compare
 * ReadStateFile and ResolveStatePath on the same name and require identical messages, and they
 * check that a refused link never creates or changes its target.
 */
#include "common/io/state_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/io/io.h"
#include "testkit/temp_dir.h"

namespace common::io {
namespace {

using common::exception::MessageOf;
using testkit::TempDir;

// A user id other than the test's own, given to lchown to make a link owned by someone else.
constexpr uid_t kNobody = 65534;

// A state folder of `mode` holding `name`, a symbolic link to `target`, owned by `owner`.
struct LinkCase {
  const char* title;
  mode_t folderMode;
  // Zero here means the link keeps the test's own user and lchown is not called.
  uid_t owner;  // 0: the test's own user
  const char* target;
  std::string want;  // the reason after "open PATH: ", empty when the link is followed
};

TEST(StateFile, FollowsOnlyLinksNobodyElseCouldHavePlanted) {
  const std::string others = "not following a symbolic link in a folder that others may write";
  const std::string foreign = "not following a symbolic link that belongs to another user";
  const LinkCase cases[] = {
      {"own link, private folder", 0755, 0, "../outside/victim", ""},
      {"own link, absolute target", 0700, 0, "", ""},
      {"folder writable by all", 0777, 0, "../outside/victim", others},
      {"sticky folder writable by all", 01777, 0, "../outside/victim", others},
      {"folder writable by its group", 0775, 0, "../outside/victim", others},
      {"dangling link in a folder writable by all", 0777, 0, "../outside/missing", others},
      {"another user's link", 0755, kNobody, "../outside/victim", foreign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Changing a link's owner needs root. GTEST_SKIP returns from the whole test, so this case is
    // listed last, after the cases that can run.
    if (c.owner != 0 && ::geteuid() != 0) {
      GTEST_SKIP() << "skipped: a link of another user needs root to make";
    }
    TempDir dir;
    dir.Mkdir("outside");
    const std::string victim = dir.Write("outside/victim", "secret");
    const std::string folder = dir.Mkdir("state");
    const std::string name = folder + "/cfg.json";
    // An empty target means a link to the victim's absolute path; the other cases use a path
    // relative to the state folder.
    ASSERT_EQ(::symlink(*c.target ? c.target : victim.c_str(), name.c_str()), 0);
    if (c.owner != 0) {
      ASSERT_EQ(::lchown(name.c_str(), c.owner, c.owner), 0);
    }
    // The folder's mode is set only after the link and its owner exist, so the mode under test is
    // the one in force when the file is read.
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

    auto [text, readErr] = ReadStateFile(name, 100);
    auto [p, err] = ResolveStatePath(name, "open");
    if (c.want.empty()) {
      EXPECT_EQ(readErr, nullptr) << MessageOf(readErr);
      EXPECT_EQ(text, "secret");
      // After following the link, the resolved name is the target's last component, not the link's
      // name.
      EXPECT_EQ(p.name, "victim");
      continue;
    }
    EXPECT_EQ(MessageOf(readErr), "open " + name + ": " + c.want);
    EXPECT_EQ(MessageOf(err), "open " + name + ": " + c.want);
    EXPECT_EQ(ErrnoOf(err), EACCES);
    // Nothing made or changed where the link points.
    EXPECT_EQ(dir.Read("outside/victim"), "secret");
    // The dangling case must not create the file its link names.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("outside/missing")));
  }
}

TEST(StateFile, OpensRegularFilesOnlyAndAtOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  dir.Mkdir("folder");
  ASSERT_EQ(::symlink("/dev/zero", dir.Path("zero").c_str()), 0);  // trusted: followed to a device
  // A private folder, so the link to /dev/zero is followed and the refusal comes from the file
  // type alone.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
  const struct {
    const char* name;
    // A folder opens read-only but then fails at read, so read-only paths report "read" while
    // opening for writing fails at "open".
    std::string readOp;  // a folder fails as reading one does
    std::string want;
  } cases[] = {
      {"fifo", "open", "not a regular file"},
      {"folder", "read", "is a directory"},
      {"zero", "open", "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    EXPECT_EQ(MessageOf(ReadStateFile(path, 100).second), c.readOp + " " + path + ": " + c.want);
    auto [p, err] = ResolveStatePath(path, "open");
    ASSERT_EQ(err, nullptr);
    EXPECT_EQ(MessageOf(OpenStateFile(p, O_RDONLY).second), c.readOp + " " + path + ": " + c.want);
    // Both write-only with create and read-write must fail at open for each of the three kinds.
    for (const int flags : {O_WRONLY | O_CREAT, O_RDWR}) {
      EXPECT_EQ(MessageOf(OpenStateFile(p, flags).second), "open " + path + ": " + c.want);
    }
  }
  // A link at a name the caller did not resolve is never followed, also when creating.
  const std::string link = dir.Path("link");
  ASSERT_EQ(::symlink(dir.Path("made").c_str(), link.c_str()), 0);
  // Resolving a plain name gives a folder handle; opening "link" through that handle must still
  // refuse the link and must not create the file it points to.
  auto [p, err] = ResolveStatePath(dir.Path("x"), "open");
  ASSERT_EQ(err, nullptr);
  EXPECT_EQ(MessageOf(OpenStateFile(p.dir.get(), "link", link, O_WRONLY | O_CREAT).second),
            "open " + link + ": not following a symbolic link");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("made")));
}

TEST(StateFile, ReadsUpToTheBoundWithoutReadingLargerFiles) {
  TempDir dir;
  const std::string path = dir.Write("f", std::string(100, 'x'));
  EXPECT_EQ(ReadStateFile(path, 100).first, std::string(100, 'x'));
  // A file one byte over the bound yields no text at all, not the first 99 bytes.
  auto [none, err] = ReadStateFile(path, 99);
  EXPECT_EQ(none, "");
  EXPECT_EQ(MessageOf(err), "read " + path + ": file larger than 99 bytes");

  // A sparse file of 1 GiB is refused by its size, not read.
  const std::string sparse = dir.Write("sparse", "");
  // Truncating an empty file up to 1 GiB makes a sparse file; it is refused by its reported size
  // against the bound of 1 << 20, which is 1048576.
  ASSERT_EQ(::truncate(sparse.c_str(), 1LL << 30), 0);
  EXPECT_EQ(MessageOf(ReadStateFile(sparse, 1 << 20).second),
            "read " + sparse + ": file larger than 1048576 bytes");
  // A missing file keeps ENOENT as its errno.
  EXPECT_EQ(ErrnoOf(ReadStateFile(dir.Path("missing"), 10).second), ENOENT);
}

}  // namespace
}  // namespace common::io
