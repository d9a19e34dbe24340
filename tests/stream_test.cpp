#include <gtest/gtest.h>

#include <string>

#include "calc.h"

#if CALC_SYSCALLS && CALC_POSIX && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Reads what the pipe holds now.
std::string Drain(int fd) {
  std::string got;
  char buf[1 << 16];
  for (long n; (n = read(fd, buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<size_t>(n));
  return got;
}

// A write that fails (here EAGAIN, a non-blocking pipe that is full) is the
// last: once the pipe has room again, nothing more reaches it, so that what
// the reader got is the start of the output.
TEST(Stream, NothingIsWrittenAfterAFailedWrite) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  for (int fd : fds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  FILE *w = fdopen(fds[1], "wb");
  FILE *saved = calc::write_to(w);
  std::string sent;
  for (int i = 0; calc::write_error() == 0 && i < 1000; ++i) {
    std::string block(1 << 14, static_cast<char>('a' + i % 26));
    calc::put(block.data(), block.size());
    calc::flush();
    sent += block;
  }
  EXPECT_EQ(calc::write_error(), EAGAIN);
  std::string got = Drain(fds[0]);
  calc::put("after", 5);
  EXPECT_EQ(calc::flush(), EAGAIN);
  got += Drain(fds[0]);
  EXPECT_EQ(sent.compare(0, got.size(), got), 0) << "a hole in the output";
  EXPECT_LT(got.size(), sent.size());
  calc::write_to(saved);
  fclose(w);
  close(fds[0]);
}

}  // namespace
#endif
