#pragma once
// A private directory for one test, removed with everything in it afterwards.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testkit {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ss-test.XXXXXX").string();
    path_ = std::filesystem::canonical(::mkdtemp(pattern.data())).string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` below the directory.
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

  // Writes `content` to the file `name` below the directory and returns its full path.
  std::string Write(const std::string& name, const std::string& content, mode_t mode = 0644) const {
    const std::string full = Path(name);
    std::ofstream(full, std::ios::binary) << content;
    ::chmod(full.c_str(), mode);
    return full;
  }
  // The content of the file `name` below the directory; empty when it cannot be read.
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Creates the directory `name` below the directory and returns its full path.
  std::string Mkdir(const std::string& name) const {
    const std::string full = Path(name);
    std::filesystem::create_directories(full);
    return full;
  }

 private:
  std::string path_;
};

}  // namespace testkit
