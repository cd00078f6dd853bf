#include "common/env/command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/env/child_env.h"
#include "common/env/look_path.h"
#include "common/format/clock.h"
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

// An object of posix_spawn's, destroyed with its owner.
template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() { Init(&v_); }
  ~SpawnObject() { Destroy(&v_); }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  T* get() { return &v_; }

 private:
  T v_;
};
using FileActions = SpawnObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init,
                                ::posix_spawn_file_actions_destroy>;
using SpawnAttr = SpawnObject<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

// While it lives, the end of a child shows as a readable descriptor, so that one poll waits for
// output and for the end at once. SIGCHLD is blocked for that, and set to its default meanwhile:
// an ignored SIGCHLD (inherited from whoever started us) would let the kernel reap the child
// before we learn how it ended.
class ChildEnds {
 public:
  ChildEnds() {
    sigset_t set;
    ::sigemptyset(&set);
    ::sigaddset(&set, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &set, &oldMask_);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &dfl, &oldAction_);
    fd_.reset(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!fd_) err_ = std::make_shared<io::SyscallError>("signalfd", errno);
  }
  ~ChildEnds() {
    ::sigaction(SIGCHLD, &oldAction_, nullptr);
    ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
  }
  ChildEnds(const ChildEnds&) = delete;
  ChildEnds& operator=(const ChildEnds&) = delete;

  Error err() const { return err_; }
  int fd() const { return fd_.get(); }
  void Drain() {
    signalfd_siginfo info;
    while (::read(fd_.get(), &info, sizeof info) > 0) {
    }
  }

 private:
  UniqueFd fd_;
  Error err_;
  sigset_t oldMask_;
  struct sigaction oldAction_ {};
};

// A started child, leader of its own process group, that is reaped exactly once: at the latest
// when this goes out of scope, after its group was killed.
class Child {
 public:
  // The child sets its group itself; setting it here too closes the window in which an emulator
  // that forks for posix_spawn has not yet run the child.
  explicit Child(pid_t pid) : pid_(pid) { ::setpgid(pid, pid); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      KillGroup();
      Wait();
    }
  }
  // Safe while the child is not reaped: until then its process ID names its group.
  void KillGroup() const { ::kill(-pid_, SIGKILL); }
  // Whether it has ended, leaving it to be reaped.
  bool Ended() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid_;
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

enum class Stop { kEnded, kTimeLimit, kStdoutLimit, kStderrLimit, kFailed };

// Reads both pipes at once (a child that fills one pipe while we wait on the other would never
// finish) and watches for the child's end, until both pipes are at their ends and the child has
// ended, or a limit is reached. Once the child has ended the rest of its group is killed: what it
// left running must not outlive the answer, nor keep the pipes open.
Stop collect(Child& child, ChildEnds& ends, UniqueFd (&pipes)[2], std::string* const (&sinks)[2],
             const Limits& limits, Error& err) {
  const auto deadline = common::format::MonotonicNow() + limits.time;
  pollfd fds[3] = {{pipes[0].get(), POLLIN, 0}, {pipes[1].get(), POLLIN, 0}, {ends.fd(), POLLIN, 0}};
  char buf[32 * 1024];
  while (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - common::format::MonotonicNow());
    if (left.count() <= 0) return Stop::kTimeLimit;
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      err = std::make_shared<io::SyscallError>("poll", errno);
      return Stop::kFailed;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // One byte beyond the limit tells that it was passed.
      const std::size_t room = limits.output + 1 - sinks[i]->size();
      const ssize_t n = ::read(fds[i].fd, buf, std::min(sizeof buf, room));
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
        if (sinks[i]->size() > limits.output) return i == 0 ? Stop::kStdoutLimit : Stop::kStderrLimit;
      } else if (n == 0) {
        pipes[i].reset();
        fds[i].fd = -1;
      } else if (errno != EINTR) {
        err = std::make_shared<io::SyscallError>("read", errno);
        return Stop::kFailed;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      ends.Drain();
      if (child.Ended()) {
        child.KillGroup();
        fds[2].fd = -1;
      }
    }
  }
  return Stop::kEnded;
}

std::string durationText(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
  return std::to_string(d.count()) + " ms";
}

class spawnCommand : public Command {
 public:
  spawnCommand(std::string name, std::vector<std::string> args, Limits limits)
      : name_(std::move(name)), args_(std::move(args)), limits_(limits) {}

  RunResult Run() override {
    RunResult r;
    ChildEnvironment env = MakeChildEnvironment(environ, PinnedLocale());
    // The lookup is ours rather than posix_spawnp's: where the spawn's own error report does not
    // reach us (user-mode emulators run the child as a plain fork), a missing program would
    // otherwise read as "exit status 127".
    auto [path, lookErr] = LookPath(name_, env.searchPath);
    if (lookErr != 0) {
      r.err = startError(lookErr);
      return r;
    }
    Pipe out, errOut;
    if ((r.err = makePipe(out)) || (r.err = makePipe(errOut))) return r;
    ChildEnds ends;
    if ((r.err = ends.err())) return r;
    auto [pid, spawnErr] = spawn(path, env.Envp(), out.write.get(), errOut.write.get());
    if (spawnErr) {
      r.err = spawnErr;
      return r;
    }
    Child child(pid);
    out.write.reset();
    errOut.write.reset();

    UniqueFd pipes[2] = {std::move(out.read), std::move(errOut.read)};
    Error ioErr;
    const Stop stop = collect(child, ends, pipes, {&r.out, &r.err_out}, limits_, ioErr);
    if (stop != Stop::kEnded) child.KillGroup();
    auto [status, waitErr] = child.Wait();
    if (stop == Stop::kEnded) {
      r.err = waitErr ? waitErr : statusError(status);
      return r;
    }
    // What a stopped command printed is cut off at an arbitrary point: none of it is a fact.
    r.out.clear();
    r.err_out.clear();
    r.err = stop == Stop::kFailed ? ioErr : limitError(stop);
    return r;
  }

 private:
  Error startError(int err) const { return std::make_shared<io::SyscallError>("fork/exec " + name_, err); }

  Error limitError(Stop stop) const {
    std::string text = "command \"" + name_;
    for (const std::string& a : args_) text += " " + a;
    text += "\" killed: ";
    if (stop == Stop::kTimeLimit)
      return Plain(text + "still running after the time limit of " + durationText(limits_.time));
    return Plain(text + "more than the limit of " + std::to_string(limits_.output) + " bytes on " +
                 (stop == Stop::kStdoutLimit ? "standard output" : "standard error"));
  }

  // Starts `path` with standard input from the null device, the two output descriptors and no
  // other, every signal at its default and unblocked, in a process group of its own.
  std::pair<pid_t, Error> spawn(const std::string& path, std::vector<char*> envp, int outFd,
                                int errFd) const {
    FileActions fa;
    int rc = ::posix_spawn_file_actions_addopen(fa.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(fa.get(), outFd, STDOUT_FILENO);
    if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(fa.get(), errFd, STDERR_FILENO);
    if (rc == 0) rc = ::posix_spawn_file_actions_addclosefrom_np(fa.get(), STDERR_FILENO + 1);
    SpawnAttr attr;
    sigset_t all, none;
    ::sigfillset(&all);
    ::sigemptyset(&none);
    if (rc == 0)
      rc = ::posix_spawnattr_setflags(attr.get(),
                                      POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (rc == 0) rc = ::posix_spawnattr_setpgroup(attr.get(), 0);
    if (rc == 0) rc = ::posix_spawnattr_setsigdefault(attr.get(), &all);
    if (rc == 0) rc = ::posix_spawnattr_setsigmask(attr.get(), &none);
    if (rc != 0) return {0, startError(rc)};

    std::vector<std::string> words;
    words.reserve(args_.size() + 1);
    words.push_back(name_);
    words.insert(words.end(), args_.begin(), args_.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    rc = ::posix_spawn(&pid, path.c_str(), fa.get(), attr.get(), argv.data(), envp.data());
    if (rc != 0) return {0, startError(rc)};
    return {pid, nullptr};
  }

  std::string name_;
  std::vector<std::string> args_;
  Limits limits_;
};

CommandFactory& factorySlot() {
  static CommandFactory factory = [](const std::string& name, const std::vector<std::string>& args) {
    return SpawnCommand(name, args);
  };
  return factory;
}

}  // namespace

std::unique_ptr<Command> SpawnCommand(const std::string& name, const std::vector<std::string>& args,
                                      Limits limits) {
  return std::make_unique<spawnCommand>(name, args, limits);
}

std::unique_ptr<Command> execCommand(const std::string& name, const std::vector<std::string>& args) {
  return factorySlot()(name, args);
}

CommandFactory SetExecCommand(CommandFactory factory) {
  return std::exchange(factorySlot(), std::move(factory));
}

}  // namespace common::env
