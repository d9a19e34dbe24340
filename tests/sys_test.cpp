#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "calc.h"
#include "io_capture.h"

#if CALC_POSIX && !defined(__EMSCRIPTEN__)  // no signals nor pipes there
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#define CALC_TEST_SIGNALS 1
#else
#define CALC_TEST_SIGNALS 0
#endif

namespace {

using std::string;

// A stream opened for the other way round is refused with EBADF, as Linux
// refuses a descriptor that was not opened for it; Windows says "access
// denied" there, which must not become a mere EIO.
TEST(Sys, StreamOpenedTheOtherWayIsABadDescriptor) {
  ScratchFile scratch;
  std::fputs("1 2 +\n", scratch.get());
  std::fflush(scratch.get());
  string path = scratch.path();
  FILE *ro = std::fopen(path.c_str(), "rb");
  FILE *wo = std::fopen(path.c_str(), "ab");
  ASSERT_NE(ro, nullptr);
  ASSERT_NE(wo, nullptr);
  std::setvbuf(ro, nullptr, _IONBF, 0);  // as open_streams leaves stdout
  std::setvbuf(wo, nullptr, _IONBF, 0);
  EXPECT_EQ(calc::sys::write_all(ro, "x\n", 2), EBADF);
  char buf[16];
  int err = 0;
  EXPECT_EQ(calc::sys::read_some(wo, buf, sizeof buf, &err), -1);
  EXPECT_EQ(err, EBADF);
  std::fclose(ro);
  std::fclose(wo);
}

#if CALC_TEST_SIGNALS
// What the file at path holds.
string Contents(const string &path) {
  string got;
  FILE *f = std::fopen(path.c_str(), "rb");
  for (int c; f != nullptr && (c = std::getc(f)) != EOF;)
    got.push_back(static_cast<char>(c));
  if (f != nullptr) std::fclose(f);
  return got;
}

// A signal whose handler runs interrupts a read or a write that waits
// (EINTR, or a short write): that is no failure, and it goes on.
void Ignore(int) {}

// While alive, SIGALRM comes every tick_us microseconds, with a handler
// installed without SA_RESTART, so that a waiting call returns EINTR. The
// helper threads it starts have the signal blocked, so that it interrupts
// the thread under test.
class SignalStorm {
 public:
  explicit SignalStorm(long tick_us) {
    struct sigaction sa = {};
    sa.sa_handler = Ignore;
    sigaction(SIGALRM, &sa, &old_);
    itimerval tick = {{0, tick_us}, {0, tick_us}};
    setitimer(ITIMER_REAL, &tick, nullptr);
  }
  ~SignalStorm() {
    itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old_, nullptr);
  }
  SignalStorm(const SignalStorm &) = delete;
  SignalStorm &operator=(const SignalStorm &) = delete;

  template <typename F>
  static std::thread Helper(F f) {
    sigset_t alarm;
    sigset_t was;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &was);
    std::thread t(f);  // inherits the blocked signal
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    return t;
  }

 private:
  struct sigaction old_;
};

// Reads all that comes from fd until its writer closes it, pausing between
// reads, so that a writer into a pipe waits for room now and then.
string ReadSlowly(int fd) {
  string got;
  char buf[1 << 16];
  for (;;) {
    long n = read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return got;
}

// Sets O_NONBLOCK on fd, as a parent may leave a descriptor it hands on.
void NonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads one line from a pipe (its read end non-blocking, if asked), whose
// writer sends "7\n" after a while: the line comes, with no read error.
void ExpectLineFromPipe(bool non_blocking) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  if (non_blocking) NonBlocking(fds[0]);
  FILE *rd = fdopen(fds[0], "rb");
  FILE *saved = calc::read_from(rd);
  std::thread writer = SignalStorm::Helper([fd = fds[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(write(fd, "7\n", 2), 2);
    close(fd);
  });
  char s[calc::MAX_LINE];
  calc::getline(s, calc::MAX_LINE);
  writer.join();
  EXPECT_EQ(string(s), "7\n");
  EXPECT_EQ(calc::read_error(), 0);
  calc::read_from(saved);
  fclose(rd);
}

// Writes 8 MB into a pipe (its write end non-blocking, if asked) that is
// read slowly: write_all says 0, and all of it arrives, in order.
void ExpectWriteIntoPipe(bool non_blocking) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  if (non_blocking) NonBlocking(fds[1]);
  FILE *w = fdopen(fds[1], "wb");
  std::setvbuf(w, nullptr, _IONBF, 0);  // as open_streams leaves stdout
  string sent;
  for (int i = 0; sent.size() < (8u << 20); ++i)
    sent += std::to_string(i) + " 2 +\n";
  string got;
  std::thread reader =
      SignalStorm::Helper([&got, fd = fds[0]] { got = ReadSlowly(fd); });
  int err = calc::sys::write_all(w, sent.data(), sent.size());
  fclose(w);
  reader.join();
  close(fds[0]);
  EXPECT_LE(got.size(), sent.size());
  EXPECT_EQ(sent.compare(0, got.size(), got), 0) << "not the start of it";
  if (err == 0) {
    EXPECT_EQ(got.size(), sent.size()) << "bytes lost";
  }
  EXPECT_EQ(err, 0);
}

TEST(Sys, ReadInterruptedByASignalGoesOn) {
  SignalStorm storm(50000);  // every 50 ms while it waits
  ExpectLineFromPipe(false);
}

// A write into a full pipe waits, and each signal cuts it short or makes it
// fail with EINTR before it has written anything.
TEST(Sys, WriteInterruptedBySignalsGoesOn) {
  SignalStorm storm(1000);
  ExpectWriteIntoPipe(false);
}

// A file is one, whatever its position; a pipe, whose reads may wait, is not.
TEST(Sys, IsFileTellsAFileFromAPipe) {
  ScratchFile scratch;
  EXPECT_TRUE(calc::sys::is_file(scratch.get()));
  std::fputs("1 2 +\n", scratch.get());
  std::fflush(scratch.get());
  EXPECT_TRUE(calc::sys::is_file(scratch.get()));
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE *rd = fdopen(fds[0], "rb");
  EXPECT_FALSE(calc::sys::is_file(rd));
  fclose(rd);
  close(fds[1]);
}

#if CALC_SYSCALLS
// A descriptor that a parent left non-blocking says EAGAIN where it would
// wait: the program waits all the same, for the line a driver sends later,
// and for room in a pipe that is read slowly. (The C library alone has no
// way to wait there: its getc and fwrite give EAGAIN up as an error.)
TEST(Sys, NonBlockingInputWaitsForTheLine) { ExpectLineFromPipe(true); }

TEST(Sys, NonBlockingOutputWaitsForRoom) { ExpectWriteIntoPipe(true); }
#endif

// A write that fails (here EFBIG, at a file-size limit) is the last: once
// the file may grow again, nothing more reaches it, so that what the file
// got is the start of the output.
TEST(Sys, NothingIsWrittenAfterAFailedWrite) {
  ScratchFile file;
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  rlimit was;
  getrlimit(RLIMIT_FSIZE, &was);
  rlimit limit = was;
  limit.rlim_cur = 100000;
  void (*xfsz)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  FILE *saved = calc::write_to(file.get());
  string sent;
  for (int i = 0; calc::write_error() == 0 && i < 1000; ++i) {
    string block(1 << 14, static_cast<char>('a' + i % 26));
    calc::put(block.data(), block.size());
    calc::flush();
    sent += block;
  }
  EXPECT_EQ(calc::write_error(), EFBIG);
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, xfsz);
  calc::put("after", 5);
  EXPECT_EQ(calc::flush(), EFBIG);
  calc::write_to(saved);
  string got = Contents(file.path());
  EXPECT_EQ(sent.compare(0, got.size(), got), 0) << "a hole in the output";
  EXPECT_LT(got.size(), sent.size());
}
#endif

}  // namespace
