#include "common/runtime/util/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "common/runtime/util/path.h"

namespace common::runtime::util {
namespace {

TEST(ProcessTest, NameAndPathComeFromTheInvokedProgram) {
  EXPECT_EQ(ProcessName(), "common_runtime_util_test");
  // The directory and the name together name this very program. readlink, unlike stat, also
  // answers for the program itself under a user-mode emulator.
  char running[PATH_MAX + 1] = {};
  ASSERT_GT(::readlink("/proc/self/exe", running, PATH_MAX), 0);
  char invoked[PATH_MAX] = {};
  ASSERT_NE(::realpath(JoinPath(InvocationPath(), ProcessName()).c_str(), invoked), nullptr)
      << InvocationPath();
  EXPECT_STREQ(invoked, running);
}

TEST(ProcessTest, HostnameIsTheSystemsAndIgnoresTheFallback) {
  char buf[HOST_NAME_MAX + 1] = {};
  ASSERT_EQ(::gethostname(buf, sizeof buf - 1), 0);
  EXPECT_EQ(Hostname("-"), buf);
  EXPECT_EQ(Hostname("other"), buf);
}

}  // namespace
}  // namespace common::runtime::util
