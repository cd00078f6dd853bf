// A stand-in for "bash -c LINE" that prints the case's canned output for LINE and nothing else: a
// child far smaller than the plugin, so that the peak resident memory measured for a run (which
// counts the largest of a process and its children) is the plugin's own.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string key = argv[2];
  for (char& c : key) {
    if (c == ' ' || c == '/') c = '_';
  }
  const char* dir = std::getenv("FAKE_DIR");
  const int fd = open((std::string(dir ? dir : ".") + "/" + key + ".out").c_str(), O_RDONLY);
  if (fd < 0) return 0;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
    if (write(1, buf, static_cast<size_t>(n)) != n) return 1;
  }
  return 0;
}
