/*
 * Implements purely textual path cleaning. CleanPath resolves separators, "." and ".." elements,
 * and BasePath, DirPath and JoinPath all derive their results from it or from simple searches for
 * the last "/".
 */
#include "common/runtime/util/path.h"

#include <vector>

namespace common::runtime::util {

std::string CleanPath(std::string_view path) {
  const bool rooted = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  // The `<=` lets the text after the last "/" be processed. A trailing "/" yields an empty part,
  // which is skipped.
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    // For "a/../../b", the first ".." pops "a" and the second is kept, giving "../b". For "/../x"
    // the ".." is dropped, giving "/x".
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (rooted) continue;  // nothing above the root
    }
    parts.push_back(part);
  }
  std::string out = rooted ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  // Input such as "" or "a/.." leaves nothing behind, so the result is ".".
  return out.empty() ? "." : out;
}

std::string BasePath(std::string_view path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path == "/") return "/";
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string DirPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // "/opt/x/plugin" cleans "/opt/x/" to "/opt/x", and "plugin" alone cleans "" to ".".
  return CleanPath(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return CleanPath(name);
  if (name.empty()) return CleanPath(dir);
  std::string joined(dir);
  joined += '/';
  joined += name;
  return CleanPath(joined);
}

}  // namespace common::runtime::util
