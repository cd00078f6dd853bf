#pragma once
// An Env of scripted command outputs and files that records what was run and opened.
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/env/env.h"
#include "common/exception/error.h"
#include "common/io/io.h"

namespace testkit {

class FakeEnv : public common::env::Env {
 public:
  struct Result {
    std::string output;
    common::exception::Error err;
  };

  // Scripts the answer of ExecuteBash for `command`; an unscripted command fails.
  void Command(const std::string& command, std::string output, common::exception::Error err = nullptr) {
    commands_[command] = Result{std::move(output), std::move(err)};
  }
  // Scripts the content of `path`; an unscripted file cannot be opened.
  void File(const std::string& path, std::string content) { files_[path] = std::move(content); }

  // How a scripted file's content is handed out: all at once unless replaced (by a reader that
  // splits it into pieces, say).
  std::function<std::unique_ptr<common::io::ReadCloser>(std::string)> fileReader = [](std::string content) {
    return common::io::StringReader(std::move(content));
  };

  std::pair<std::string, common::exception::Error> ExecuteBash(const std::string& commandLine) override {
    ran.push_back(commandLine);
    auto it = commands_.find(commandLine);
    if (it == commands_.end()) return {"", common::exception::Plain("unscripted command: " + commandLine)};
    return {it->second.output, it->second.err};
  }

  std::pair<std::unique_ptr<common::io::ReadCloser>, common::exception::Error> GetFileReader(
      const std::string& path) override {
    opened.push_back(path);
    auto it = files_.find(path);
    if (it == files_.end()) return {nullptr, std::make_shared<common::io::PathError>("open", path, ENOENT)};
    return {std::make_unique<closeCounter>(fileReader(it->second), closed), nullptr};
  }

  std::pair<std::unique_ptr<common::io::ReadCloser>, common::exception::Error> GetCommandReader(
      const std::string& name, const std::vector<std::string>&) override {
    ran.push_back(name);
    return {common::io::StringReader(""), common::exception::Plain("not scripted")};
  }
  std::unique_ptr<common::io::ReadCloser> GetDirectoryFileCount(
      const std::string& pathTemplate, const std::vector<std::vector<std::string>>&) override {
    opened.push_back(pathTemplate);
    return common::io::StringReader("");
  }
  std::pair<std::string, common::exception::Error> GetExeDir() override { return {"/", nullptr}; }

  std::vector<std::string> ran;     // command lines and programs, in order
  std::vector<std::string> opened;  // file paths, in order
  int closed = 0;                   // closes of the file readers handed out

 private:
  class closeCounter : public common::io::ReadCloser {
   public:
    closeCounter(std::unique_ptr<common::io::ReadCloser> inner, int& closed)
        : inner_(std::move(inner)), closed_(closed) {}
    std::pair<std::size_t, common::exception::Error> Read(char* buf, std::size_t n) override {
      return inner_->Read(buf, n);
    }
    common::exception::Error Close() override {
      ++closed_;
      return inner_->Close();
    }

   private:
    std::unique_ptr<common::io::ReadCloser> inner_;
    int& closed_;
  };

  std::map<std::string, Result> commands_;
  std::map<std::string, std::string> files_;
};

}  // namespace testkit
