/*
 * Turns a program path into its absolute, cleaned directory: ExeDirOf keeps the text before the
 * last slash, puts the working directory in front when that text is relative, and hands the result
 * to CleanPath, which resolves "." and ".." as text without consulting the file system.
 */
#include "common/env/exe_dir.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "common/exception/exception.h"
#include "common/io/io.h"

namespace common::env {

std::string CleanPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    // A ".." with nothing left to remove is dropped, so "/../a" cleans to "/a".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "/";
  std::string clean;
  for (std::string_view part : parts) {
    clean += '/';
    clean += part;
  }
  return clean;
}

std::pair<std::string, common::exception::Error> ExeDirOf(std::string_view argv0) {
  std::size_t slash = argv0.rfind('/');
  std::string dir;
  if (slash == std::string_view::npos) {
    dir = ".";
  } else if (slash == 0) {
    dir = "/";  // a program in the root directory lives in "/", not in the working directory
  } else {
    dir = argv0.substr(0, slash);
  }
  if (dir.front() != '/') {
    std::vector<char> buf(4096);
    // getcwd reports ERANGE while the buffer is too short, so the buffer doubles from 4096 until
    // the path fits; any other errno ends the call with the coded error.
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
      if (errno != ERANGE) {
        return {"", common::exception::New("EnvUnableToGetExeDirectory",
                                           std::make_shared<io::SyscallError>("getwd", errno))};
      }
      buf.resize(buf.size() * 2);
    }
    dir = std::string(buf.data()) + "/" + dir;
  }
  return {CleanPath(dir), nullptr};
}

}  // namespace common::env
