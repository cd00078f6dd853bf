/*
 * Checks that StandardIOReaderImpl reads from standard input and StandardIOWriterImpl writes to
 * standard output. Each test puts a pipe in place of the descriptor and passes bytes through the
 * pipe's other end.
 */
#include "common/plugin/protocol/plugin_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace common::plugin::protocol {
namespace {

// Puts a pipe in place of descriptor `fd` for the life of the object and gives it back after.
class PipeOnFd {
 public:
  // The saved duplicate lets the destructor restore the original descriptor. Standard input gets
  // the pipe's read end and any other descriptor gets the write end.
  explicit PipeOnFd(int fd) : fd_(fd), saved_(dup(fd)) {
    EXPECT_EQ(pipe(ends_), 0);
    EXPECT_EQ(dup2(fd == STDIN_FILENO ? ends_[0] : ends_[1], fd), fd);
  }
  ~PipeOnFd() {
    // Restoring first closes the pipe copy that dup2 placed on fd, so closing both ends afterwards
    // releases the pipe entirely.
    dup2(saved_, fd_);
    close(saved_);
    close(ends_[0]);
    close(ends_[1]);
  }
  int ReadEnd() const { return ends_[0]; }
  int WriteEnd() const { return ends_[1]; }

 private:
  int fd_, saved_;
  int ends_[2] = {-1, -1};
};

TEST(StandardIOTest, ReaderIsStandardInput) {
  PipeOnFd in(STDIN_FILENO);
  ASSERT_EQ(write(in.WriteEnd(), "GET", 3), 3);
  char buf[8];
  // The three bytes are already in the pipe, so Read returns them even though the write end stays
  // open.
  const auto [n, err] = StandardIOReaderImpl().GetReader()->Read(buf, sizeof buf);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(std::string(buf, n), "GET");
}

TEST(StandardIOTest, WriterIsStandardOutput) {
  PipeOnFd out(STDOUT_FILENO);
  EXPECT_EQ(StandardIOWriterImpl().GetWriter()->Write("HTTP/1.1"), nullptr);
  char buf[16];
  // The bytes must be in the pipe by the time Write returns. The write end stays open, so
  // otherwise this read would block.
  EXPECT_EQ(std::string(buf, read(out.ReadEnd(), buf, sizeof buf)), "HTTP/1.1");
}

}  // namespace
}  // namespace common::plugin::protocol
