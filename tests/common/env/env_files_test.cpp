/*
 * Tests the file-facing parts of the Env from FactoryEnvImpl, together with ExeDirOf.
 * GetFileReader opens a file or returns the system error as a plain error. GetDirectoryFileCount
 * fills a printf-style path template from lists of names and reports one line per row. ExeDirOf
 * makes the directory of argument zero absolute and clean, and wraps a failure to read the working
 * directory in a coded error.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/env/env.h"
#include "common/env/exe_dir.h"
#include "common/exception/exception.h"
#include "testkit/temp_dir.h"

namespace common::env {
namespace {

using common::exception::MessageOf;

// Drops the error from ReadAll, since these tests compare only the text.
std::string readAll(io::ReadCloser& r) { return io::ReadAll(r).first; }

TEST(EnvFileReaderTest, OpensForReadingOrGivesTheSystemError) {
  testkit::TempDir dir;
  std::string path = dir.Write("group", "sudo:x:27:alice\n");
  std::shared_ptr<Env> env = FactoryEnvImpl().GetEnv();

  auto [reader, err] = env->GetFileReader(path);
  ASSERT_EQ(err, nullptr) << MessageOf(err);
  EXPECT_EQ(readAll(*reader), "sudo:x:27:alice\n");
  EXPECT_EQ(reader->Close(), nullptr);

  std::string missing = dir.path() + "/missing";
  auto [none, openErr] = env->GetFileReader(missing);
  EXPECT_EQ(none, nullptr);
  // The message names the operation and the path, ErrnoOf recovers ENOENT, and AsException finds
  // no coded exception, so the error is a plain system error.
  EXPECT_EQ(MessageOf(openErr), "open " + missing + ": no such file or directory");
  EXPECT_EQ(io::ErrnoOf(openErr), ENOENT);
  EXPECT_EQ(common::exception::AsException(openErr), nullptr);
}

TEST(EnvDirectoryFileCountTest, ReportsOneLinePerRow) {
  testkit::TempDir dir;
  const std::string& root = dir.path();
  dir.Mkdir("a/d");
  dir.Write("a/f", "");
  dir.Write("a/.hidden", "");
  dir.Write("a/d/inner", "");
  dir.Mkdir("empty");
  dir.Write("file", "");
  const struct {
    const char* name;
    std::string pathTemplate;
    std::vector<std::vector<std::string>> lists;
    // Row i pairs the i-th entry of every list, fills the template with them, and writes the path,
    // the entries and the number of entries in that directory. .hidden is counted, so a has 3,
    // while a missing path or a plain file counts 0. An empty first list means no rows at all.
    std::string want;
  } cases[] = {
      {"no lists: the template is the path", root + "/a", {}, root + "/a 3\n"},
      {"one list",
       root + "/%s",
       {{"a", "empty", "file", "missing"}},
       root + "/a a 3\n" + root + "/empty empty 0\n" + root + "/file file 0\n" + root +
           "/missing missing 0\n"},
      {"two lists", root + "/%s/%s", {{"a", "a"}, {"d", "f"}}, root + "/a/d a d 1\n" + root + "/a/f a f 0\n"},
      {"empty first list", root + "/%s", {{}, {"x"}}, ""},
  };
  std::shared_ptr<Env> env = FactoryEnvImpl().GetEnv();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto reader = env->GetDirectoryFileCount(c.pathTemplate, c.lists);
    EXPECT_EQ(readAll(*reader), c.want);
  }
}

TEST(EnvDirectoryFileCountTest, LaterListShorterThanTheFirstIsNotReadPastItsEnd) {
  testkit::TempDir dir;
  dir.Mkdir("a/d");
  // The second list has one entry for two rows.
  auto reader = FactoryEnvImpl().GetEnv()->GetDirectoryFileCount(dir.path() + "/%s/%s", {{"a", "b"}, {"d"}});
  std::string report = readAll(*reader);
  EXPECT_TRUE(report.starts_with(dir.path() + "/a/d a d 0\n")) << report;
  // Only the first row's content is fixed; the second row must exist, so the report has two lines.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2) << report;
}

// Runs the test body in `dir` as working directory and returns to the previous one afterwards.
class InDirectory {
 public:
  // The switch happens in the constructor and is undone in the destructor, so it lasts exactly as
  // long as the object.
  explicit InDirectory(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

TEST(ExeDirTest, MakesTheProgramDirectoryAbsoluteAndClean) {
  testkit::TempDir dir;
  const std::string cwd = dir.Mkdir("opt");
  InDirectory in(cwd);
  const struct {
    // Relative paths are joined to the working directory, and an empty argument or a bare name
    // gives the working directory itself. ".." at the root stays at the root, so "/a/b/../../../x"
    // gives "/x".
    std::string argv0, want;
  } cases[] = {
      {"./bin/plugin", cwd + "/bin"},
      {"bin//plugin", cwd + "/bin"},
      {"plugin", cwd},
      {"", cwd},
      {"../x/plugin", dir.path() + "/x"},
      {"/opt/bin/plugin", "/opt/bin"},
      {"/usr/local/../bin/./plugin", "/usr/bin"},
      {"//a//b/plugin", "/a/b"},
      {"/a/b/../../../x/plugin", "/x"},
      {"/plugin", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv0);
    auto [got, err] = ExeDirOf(c.argv0);
    EXPECT_EQ(err, nullptr) << MessageOf(err);
    EXPECT_EQ(got, c.want);
  }
}

TEST(ExeDirTest, UnknownWorkingDirectoryIsACodedError) {
  testkit::TempDir dir;
  const std::string gone = dir.Mkdir("gone");
  InDirectory in(gone);
  // Removing the directory while it is still current makes reading the working directory fail with
  // ENOENT.
  ASSERT_EQ(::rmdir(gone.c_str()), 0);

  auto [got, err] = ExeDirOf("./plugin");
  EXPECT_EQ(got, "");
  auto coded = common::exception::AsException(err);
  ASSERT_NE(coded, nullptr) << MessageOf(err);
  EXPECT_EQ(coded->GetErrorCode(), "EnvUnableToGetExeDirectory");
  // The coded error keeps the system error as its inner error.
  EXPECT_EQ(MessageOf(coded->GetInnerError()), "getwd: no such file or directory");

  // An absolute program path needs no working directory.
  EXPECT_EQ(ExeDirOf("/opt/bin/plugin").first, "/opt/bin");
}

TEST(ExeDirTest, GetExeDirFindsThisTestProgram) {
  auto [got, err] = FactoryEnvImpl().GetEnv()->GetExeDir();
  ASSERT_EQ(err, nullptr) << MessageOf(err);
  // Both sides are resolved with canonical, so links in either path do not affect the comparison.
  EXPECT_EQ(std::filesystem::canonical(got), std::filesystem::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace common::env
