#pragma once
// A private directory for one test, removed with its contents afterwards.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace common::env::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "envtest.XXXXXX").string();
    path_ = std::filesystem::canonical(::mkdtemp(pattern.data())).string();
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  // Writes `content` to the file `name` below the directory and returns its full path.
  std::string Write(const std::string& name, const std::string& content, mode_t mode = 0644) const {
    std::string full = path_ + "/" + name;
    std::ofstream(full, std::ios::binary) << content;
    ::chmod(full.c_str(), mode);
    return full;
  }

  // Creates the directory `name` below the directory and returns its full path.
  std::string Mkdir(const std::string& name) const {
    std::string full = path_ + "/" + name;
    std::filesystem::create_directories(full);
    return full;
  }

 private:
  std::string path_;
};

}  // namespace common::env::testing
