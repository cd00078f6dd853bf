/*
 * Checks ReadAll over a string reader and over pipe descriptors, that an owning reader closes its
 * descriptor, and that OS errors read like platform messages with their errno kept.
 */
#include "common/io/io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace common::io {
namespace {

TEST(IoTest, ReadAllReadsAStreamInPieces) {
  // Ten thousand bytes, so ReadAll has to read the stream in pieces.
  std::string big(10000, 'x');
  auto r = StringReader(big);
  auto [text, err] = ReadAll(*r);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(text, big);
}

TEST(IoTest, DescriptorReaderAndWriterRoundTrip) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  auto w = FdWriter(fds[1]);
  EXPECT_EQ(w->Write("hello"), nullptr);
  // Closing the write end lets the reader see end of file, so ReadAll returns.
  close(fds[1]);
  // The true flag makes the reader own the descriptor, so its Close closes it, as fcntl's -1 below
  // confirms.
  auto r = FdReader(fds[0], true);
  EXPECT_EQ(ReadAll(*r).first, "hello");
  EXPECT_EQ(r->Close(), nullptr);
  EXPECT_EQ(fcntl(fds[0], F_GETFD), -1);  // closed by the owning reader
}

TEST(IoTest, OsErrorsReadLikeThePlatform) {
  Error open = std::make_shared<PathError>("open", "/x/y", ENOENT);
  EXPECT_EQ(open->Error(), "open /x/y: no such file or directory");
  EXPECT_EQ(ErrnoOf(open), ENOENT);
  Error write = std::make_shared<SyscallError>("write", EPIPE);
  EXPECT_EQ(write->Error(), "write: broken pipe");
  EXPECT_EQ(ErrnoOf(common::exception::Plain("x")), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  // With SIGPIPE ignored, writing to a pipe whose read end is closed fails with EPIPE instead of
  // ending the process.
  signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(FdWriter(fds[1])->Write("x")->Error(), "write: broken pipe");
  close(fds[1]);
}

}  // namespace
}  // namespace common::io
