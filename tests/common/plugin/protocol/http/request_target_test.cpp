/*
 * Tests DecodedPath, which turns an HTTP request target into its percent-decoded path. The query
 * is cut off before any decoding, an absolute-form target keeps only its path, and a bad escape
 * gives an error that quotes both the target and the escape.
 */
#include "common/plugin/protocol/http/request_target.h"

#include <gtest/gtest.h>

#include <string>

namespace common::plugin::protocol::http {
namespace {

using common::exception::MessageOf;

TEST(DecodedPathTest, DecodesThePathWithoutQuery) {
  const struct {
    std::string target, want;
  } cases[] = {
      {"/a/b", "/a/b"},
      {"/a/b?x=1", "/a/b"},
      {"/a%2Fb%20c%c3%B6", "/a/b c\xc3\xb6"},
      {"/a//./b/../c/", "/a//./b/../c/"},
      {"/%3F?%zz", "/?"},
      {"http://agent:80/a%41?q", "/aA"},
      {"http://agent", ""},
      {"http://agent?q", ""},
      {"*", "*"},
      {"a/http://x/y", "a/http://x/y"},
  };
  for (const auto& c : cases) {
    // Each target must decode without error. Doubled slashes and dot segments pass through
    // untouched. In "/%3F?%zz" the query is cut at the first literal "?" before decoding, so the
    // bad "%zz" after it is never examined and the decoded "%3F" stays in the path.
    const auto [path, err] = DecodedPath(c.target);
    EXPECT_EQ(err, nullptr) << c.target;
    EXPECT_EQ(path, c.want) << c.target;
  }
}

TEST(DecodedPathTest, RejectsMalformedEscapes) {
  const struct {
    std::string target, want;
  } cases[] = {
      {"/a%zzb", R"(malformed HTTP request target "/a%zzb": invalid URL escape "%zz")"},
      {"/a%4", R"(malformed HTTP request target "/a%4": invalid URL escape "%4")"},
      {"/a%?b", R"(malformed HTTP request target "/a%?b": invalid URL escape "%")"},
  };
  // The quoted escape is "%" plus at most the two characters that follow it in the path. In
  // "/a%?b" the query is removed first, so only "%" is left to quote.
  for (const auto& c : cases) EXPECT_EQ(MessageOf(DecodedPath(c.target).second), c.want) << c.target;
}

}  // namespace
}  // namespace common::plugin::protocol::http
