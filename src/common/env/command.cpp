#include "common/env/command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/env/look_path.h"
#include "common/io/io.h"
#include "common/io/unique_fd.h"

namespace common::env {
namespace {

using common::exception::Plain;

using common::io::UniqueFd;

struct Pipe {
  UniqueFd read, write;
};

// Close-on-exec on both ends: only the dup2 copies in the child survive the exec, so no other
// child keeps a write end open and delays the end of our reading.
Error makePipe(Pipe& p) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::make_shared<io::SyscallError>("pipe", errno);
  p.read.reset(fds[0]);
  p.write.reset(fds[1]);
  return nullptr;
}

class FileActions {
 public:
  FileActions() { ::posix_spawn_file_actions_init(&fa_); }
  ~FileActions() { ::posix_spawn_file_actions_destroy(&fa_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &fa_; }

 private:
  posix_spawn_file_actions_t fa_;
};

// A started child that is reaped exactly once, at the latest when this goes out of scope.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) Wait();
  }
  // The raw wait status.
  std::pair<int, Error> Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) {
        pid_ = -1;
        return {0, std::make_shared<io::SyscallError>("wait", errno)};
      }
    }
    pid_ = -1;
    return {status, nullptr};
  }

 private:
  pid_t pid_;
};

std::string signalName(int sig) {
  std::string name = ::strsignal(sig);
  if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

Error statusError(int status) {
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return nullptr;
    return Plain("exit status " + std::to_string(WEXITSTATUS(status)));
  }
  if (WIFSIGNALED(status)) {
    std::string text = "signal: " + signalName(WTERMSIG(status));
    if (WCOREDUMP(status)) text += " (core dumped)";
    return Plain(text);
  }
  return Plain("wait status " + std::to_string(status));
}

// Reads both pipes to their ends at once: a child that fills one pipe while we wait on the
// other would never finish.
Error collect(UniqueFd out, UniqueFd errOut, std::string& outText, std::string& errText) {
  UniqueFd* owners[2] = {&out, &errOut};
  std::string* sinks[2] = {&outText, &errText};
  pollfd fds[2] = {{out.get(), POLLIN, 0}, {errOut.get(), POLLIN, 0}};
  char buf[32 * 1024];
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return std::make_shared<io::SyscallError>("poll", errno);
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else if (n == 0) {
        owners[i]->reset();
        fds[i].fd = -1;
        --open;
      } else if (errno != EINTR) {
        return std::make_shared<io::SyscallError>("read", errno);
      }
    }
  }
  return nullptr;
}

class spawnCommand : public Command {
 public:
  spawnCommand(std::string name, std::vector<std::string> args)
      : name_(std::move(name)), args_(std::move(args)) {}

  RunResult Run() override {
    RunResult r;
    // The lookup is ours rather than posix_spawnp's: where the spawn's own error report does not
    // reach us (user-mode emulators run the child as a plain fork), a missing program would
    // otherwise read as "exit status 127".
    auto [path, lookErr] = LookPath(name_, SearchPath());
    if (lookErr != 0) {
      r.err = startError(lookErr);
      return r;
    }
    Pipe out, errOut;
    if ((r.err = makePipe(out)) || (r.err = makePipe(errOut))) return r;
    auto [pid, spawnErr] = spawn(path, out.write.get(), errOut.write.get());
    if (spawnErr) {
      r.err = spawnErr;
      return r;
    }
    Child child(pid);
    out.write.reset();
    errOut.write.reset();

    Error ioErr = collect(std::move(out.read), std::move(errOut.read), r.out, r.err_out);
    auto [status, waitErr] = child.Wait();
    if (ioErr) {
      r.err = ioErr;
    } else if (waitErr) {
      r.err = waitErr;
    } else {
      r.err = statusError(status);
    }
    return r;
  }

 private:
  Error startError(int err) const { return std::make_shared<io::SyscallError>("fork/exec " + name_, err); }

  // Starts `path` with standard input from the null device and the two output descriptors.
  std::pair<pid_t, Error> spawn(const std::string& path, int outFd, int errFd) const {
    FileActions fa;
    int rc = ::posix_spawn_file_actions_addopen(fa.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(fa.get(), outFd, STDOUT_FILENO);
    if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(fa.get(), errFd, STDERR_FILENO);
    if (rc != 0) return {0, startError(rc)};

    std::vector<std::string> words;
    words.reserve(args_.size() + 1);
    words.push_back(name_);
    words.insert(words.end(), args_.begin(), args_.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    rc = ::posix_spawn(&pid, path.c_str(), fa.get(), nullptr, argv.data(), environ);
    if (rc != 0) return {0, startError(rc)};
    return {pid, nullptr};
  }

  std::string name_;
  std::vector<std::string> args_;
};

CommandFactory& factorySlot() {
  static CommandFactory factory = SpawnCommand;
  return factory;
}

}  // namespace

std::unique_ptr<Command> SpawnCommand(const std::string& name, const std::vector<std::string>& args) {
  return std::make_unique<spawnCommand>(name, args);
}

std::unique_ptr<Command> execCommand(const std::string& name, const std::vector<std::string>& args) {
  return factorySlot()(name, args);
}

CommandFactory SetExecCommand(CommandFactory factory) {
  return std::exchange(factorySlot(), std::move(factory));
}

}  // namespace common::env
