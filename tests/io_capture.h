// Test helpers that point the modules' input or output at a temporary file,
// so that they can be driven with exact bytes and their output read back.
#ifndef POSTFIX_NORTATION_CALC_TESTS_IO_CAPTURE_H_
#define POSTFIX_NORTATION_CALC_TESTS_IO_CAPTURE_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "calc.h"

// While alive, the modules' output goes into a temporary file; text() returns
// what has been written since the last call.
class StdoutCapture {
 public:
  StdoutCapture() : saved_(calc::out), file_(std::tmpfile()) {
    calc::out = file_;
  }
  ~StdoutCapture() {
    calc::out = saved_;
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
    calc::out = file_;
    return out;
  }

 private:
  FILE *saved_;
  FILE *file_;
};

// While alive, the line reader reads the given bytes and then meets the end of
// input.
class StdinFeed {
 public:
  explicit StdinFeed(std::string_view bytes)
      : saved_(calc::in), file_(std::tmpfile()) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
    calc::in = file_;
  }
  ~StdinFeed() {
    calc::in = saved_;
    std::fclose(file_);
  }
  StdinFeed(const StdinFeed &) = delete;
  StdinFeed &operator=(const StdinFeed &) = delete;

 private:
  FILE *saved_;
  FILE *file_;
};

#endif  // POSTFIX_NORTATION_CALC_TESTS_IO_CAPTURE_H_
