// Test helpers that stand a temporary file in for stdin or stdout, so that
// the modules can be driven with exact bytes and their output read back.
#ifndef POSTFIX_NORTATION_CALC_TESTS_IO_CAPTURE_H_
#define POSTFIX_NORTATION_CALC_TESTS_IO_CAPTURE_H_

#include <cstdio>
#include <string>
#include <string_view>

// While alive, stdout writes into a temporary file; text() returns what has
// been written since the last call.
class StdoutCapture {
 public:
  StdoutCapture() : saved_(stdout), file_(std::tmpfile()) { stdout = file_; }
  ~StdoutCapture() {
    stdout = saved_;
    std::fclose(file_);
  }
  StdoutCapture(const StdoutCapture &) = delete;
  StdoutCapture &operator=(const StdoutCapture &) = delete;

  std::string text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string out;
    int c;
    while ((c = std::getc(file_)) != EOF) out.push_back(static_cast<char>(c));
    std::fclose(file_);
    file_ = std::tmpfile();
    stdout = file_;
    return out;
  }

 private:
  FILE *saved_;
  FILE *file_;
};

// While alive, stdin reads the given bytes and then meets the end of input.
class StdinFeed {
 public:
  explicit StdinFeed(std::string_view bytes)
      : saved_(stdin), file_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
    stdin = file_;
  }
  ~StdinFeed() {
    stdin = saved_;
    std::fclose(file_);
  }
  StdinFeed(const StdinFeed &) = delete;
  StdinFeed &operator=(const StdinFeed &) = delete;

 private:
  FILE *saved_;
  FILE *file_;
};

#endif  // POSTFIX_NORTATION_CALC_TESTS_IO_CAPTURE_H_
