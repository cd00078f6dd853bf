/*
 * Tests path helpers that work on the text alone. CleanPath collapses repeated separators, "." and
 * "..". BasePath and DirPath split off the last element. JoinPath joins two parts and then cleans
 * the result.
 */
#include "common/runtime/util/path.h"

#include <gtest/gtest.h>

namespace common::runtime::util {
namespace {

struct Case {
  std::string_view in;
  std::string_view want;
};

TEST(PathTest, CleanPath) {
  const Case cases[] = {
      {"", "."},
      {".", "."},
      {"/", "/"},
      {"a//b/", "a/b"},
      {"./a/./b", "a/b"},
      {"a/../b", "b"},
      {"a/..", "."},
      {"../a", "../a"},
      {"a/../../b", "../b"},
      {"/../a", "/a"},
      {"/usr/bin/", "/usr/bin"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPath(c.in), c.want) << c.in;
}

TEST(PathTest, BasePath) {
  const Case cases[] = {
      {"", "."}, {"/", "/"}, {"///", "/"}, {"plugin", "plugin"}, {"/opt/x/plugin", "plugin"}, {"a/b/", "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(BasePath(c.in), c.want) << c.in;
}

TEST(PathTest, DirPath) {
  const Case cases[] = {
      {"plugin", "."}, {"./plugin", "."}, {"/plugin", "/"}, {"/opt/x/plugin", "/opt/x"},
      {"a//b", "a"},   {"", "."},
  };
  for (const auto& c : cases) EXPECT_EQ(DirPath(c.in), c.want) << c.in;
}

TEST(PathTest, JoinPath) {
  EXPECT_EQ(JoinPath(".", "plugin.log"), "plugin.log");
  EXPECT_EQ(JoinPath("/opt/x/", "plugin.log"), "/opt/x/plugin.log");
  // The join is cleaned, so "../y.log" climbs out of /opt/x.
  EXPECT_EQ(JoinPath("/opt/x", "../y.log"), "/opt/y.log");
  EXPECT_EQ(JoinPath("", "a//b"), "a/b");
  EXPECT_EQ(JoinPath("a/", ""), "a");
}

}  // namespace
}  // namespace common::runtime::util
