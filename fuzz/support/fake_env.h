#pragma once
// An Env whose commands and files answer with texts taken from the fuzz input.
#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/env/env.h"
#include "common/env/unicode_space.h"
#include "common/exception/error.h"
#include "common/io/io.h"
#include "fuzz/support/piece_reader.h"

namespace fuzz {

class FakeEnv : public common::env::Env {
 public:
  // `command` prints `output`; with `fails` it fails instead, with `output` as its error text.
  void Command(const std::string& command, std::string output, bool fails = false) {
    commands_[command] = {std::move(output), fails};
  }
  // The file at `path` holds `content`; unnamed files do not exist.
  void File(const std::string& path, std::string content) { files_[path] = std::move(content); }

  // Trimmed as the real service trims, so the collectors meet only what they can meet there.
  std::pair<std::string, common::exception::Error> ExecuteBash(const std::string& commandLine) override {
    const auto it = commands_.find(commandLine);
    if (it == commands_.end()) return {"", common::exception::Plain("bash: " + commandLine + ": not found")};
    if (it->second.fails) return {"", common::exception::Plain(it->second.output)};
    return {std::string(common::env::TrimSpace(it->second.output)), nullptr};
  }

  std::pair<std::unique_ptr<common::io::ReadCloser>, common::exception::Error> GetFileReader(
      const std::string& path) override {
    const auto it = files_.find(path);
    if (it == files_.end()) return {nullptr, std::make_shared<common::io::PathError>("open", path, ENOENT)};
    return {std::make_unique<PieceReader>(it->second), nullptr};
  }

  std::pair<std::unique_ptr<common::io::ReadCloser>, common::exception::Error> GetCommandReader(
      const std::string& name, const std::vector<std::string>&) override {
    return {common::io::StringReader(""), common::exception::Plain("exec: " + name + ": not found")};
  }
  std::unique_ptr<common::io::ReadCloser> GetDirectoryFileCount(
      const std::string&, const std::vector<std::vector<std::string>>&) override {
    return common::io::StringReader("");
  }
  std::pair<std::string, common::exception::Error> GetExeDir() override { return {"/", nullptr}; }

 private:
  struct Answer {
    std::string output;
    bool fails = false;
  };
  std::map<std::string, Answer> commands_;
  std::map<std::string, std::string> files_;
};

}  // namespace fuzz
