#include "common/env/env.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>

#include "common/env/command.h"
#include "common/env/exe_dir.h"
#include "common/env/unicode_space.h"
#include "common/exception/exception.h"
#include "common/format/format.h"

namespace common::env {
namespace {

using common::exception::Plain;

// The result rules shared by every run: the buffers decide first, the exit status last.
std::pair<std::string, Error> run(const std::string& name, const std::vector<std::string>& args) {
  RunResult r = execCommand(name, args)->Run();
  if (r.out.empty() && r.err_out.empty()) return {"", r.err};
  if (!r.out.empty()) return {std::move(r.out), nullptr};
  return {"", Plain(std::move(r.err_out))};
}

std::pair<std::unique_ptr<io::ReadCloser>, Error> openFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {nullptr, std::make_shared<io::PathError>("open", path, errno)};
  return {io::FdReader(fd, true), nullptr};
}

// The NUL-separated words the process was started with.
std::pair<std::string, Error> readCmdline() {
  auto [file, err] = openFile("/proc/self/cmdline");
  if (err) return {"", err};
  auto [text, readErr] = io::ReadAll(*file);
  file->Close();
  return {std::move(text), readErr};
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// Entries of the directory at `path` besides "." and ".."; 0 when it cannot be listed.
std::size_t getFileCount(const std::string& path) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
  if (!dir) return 0;
  std::size_t count = 0;
  for (;;) {
    errno = 0;
    // On 32-bit systems plain readdir fails with EOVERFLOW where inode numbers need 64 bits.
    const dirent64* entry = ::readdir64(dir.get());
    if (entry == nullptr) return errno == 0 ? count : 0;
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") ++count;
  }
}

class envImpl : public Env {
 public:
  std::pair<std::string, Error> ExecuteBash(const std::string& commandLine) override {
    auto [out, err] = run("bash", {"-c", commandLine});
    if (err) return {"", err};
    return {std::string(TrimSpace(out)), nullptr};
  }

  std::pair<std::unique_ptr<io::ReadCloser>, Error> GetCommandReader(
      const std::string& name, const std::vector<std::string>& args) override {
    auto [out, err] = run(name, args);
    return {io::StringReader(std::move(out)), err};
  }

  std::unique_ptr<io::ReadCloser> GetDirectoryFileCount(
      const std::string& pathTemplate, const std::vector<std::vector<std::string>>& lists) override {
    if (lists.empty()) {
      return io::StringReader(pathTemplate + " " + std::to_string(getFileCount(pathTemplate)) + "\n");
    }
    std::string report;
    for (std::size_t i = 0; i < lists.front().size(); ++i) {
      std::vector<common::format::Arg> values;
      std::string line;
      for (const std::vector<std::string>& list : lists) {
        // Rows beyond a shorter list lack its value rather than read past its end.
        if (i >= list.size()) continue;
        values.emplace_back(list[i]);
        line += list[i] + " ";
      }
      std::string path = common::format::Vsprintf(pathTemplate, values);
      report += path + " " + line + std::to_string(getFileCount(path)) + "\n";
    }
    return io::StringReader(std::move(report));
  }

  std::pair<std::string, Error> GetExeDir() override {
    auto [cmdline, err] = readCmdline();
    if (err) return {"", common::exception::New("EnvUnableToGetExeDirectory", err)};
    return ExeDirOf(std::string_view(cmdline.c_str()));  // the first word ends at its NUL
  }

  std::pair<std::unique_ptr<io::ReadCloser>, Error> GetFileReader(const std::string& path) override {
    return openFile(path);
  }
};

}  // namespace

std::shared_ptr<Env> FactoryEnvImpl::GetEnv() { return std::make_shared<envImpl>(); }

}  // namespace common::env
