// The floor of a collection: the command lines the plugin must run (the arguments; by default all
// five it may run), started through "bash -c" one after another with both outputs read to their
// end. Nothing else.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {

void Run(const char* line) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) _exit(1);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", 0, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  char* argv[] = {const_cast<char*>("bash"), const_cast<char*>("-c"), const_cast<char*>(line), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "bash", &fa, nullptr, argv, environ) != 0) _exit(1);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  close(err[1]);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string collected;
  char buf[4096];
  for (int open = 2; open > 0;) {
    poll(fds, 2, -1);
    for (auto& f : fds) {
      if (f.fd < 0 || f.revents == 0) continue;
      const ssize_t n = read(f.fd, buf, sizeof buf);
      if (n > 0) {
        collected.append(buf, static_cast<std::size_t>(n));
      } else {
        close(f.fd);
        f.fd = -1;
        --open;
      }
    }
  }
  int status;
  waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) Run(argv[i]);
  } else {
    for (const char* line : {"who -b", "last reboot -1 -F", "last -w -25", "cat /proc/uptime", "uptime -s"}) {
      Run(line);
    }
  }
  return 0;
}
