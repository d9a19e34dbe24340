// Test helpers that point the modules' input or output at a temporary file,
// so that they can be driven with exact bytes and their output read back.
#ifndef POSTFIX_NORTATION_CALC_TESTS_IO_CAPTURE_H_
#define POSTFIX_NORTATION_CALC_TESTS_IO_CAPTURE_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc.h"

// A scratch file in the working directory, named after the running test:
// tmpfile() is no use on Windows, which makes it in the root of the drive,
// where a user may not write and tests running side by side collide.
class ScratchFile {
 public:
  ScratchFile() {
    static int count = 0;
    const testing::TestInfo *test =
        testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::string(test ? test->test_suite_name() : "calc") + "." +
            (test ? test->name() : "test") + "." + std::to_string(count++) +
            ".tmp";
    file_ = std::fopen(path_.c_str(), "w+b");
    check();
  }
  ~ScratchFile() {
    std::fclose(file_);
    std::remove(path_.c_str());
  }
  ScratchFile(const ScratchFile &) = delete;
  ScratchFile &operator=(const ScratchFile &) = delete;

  FILE *get() const { return file_; }
  const std::string &path() const { return path_; }
  void truncate() {
    file_ = std::freopen(path_.c_str(), "w+b", file_);
    check();
  }

 private:
  void check() const {
    if (file_ != nullptr) return;
    std::perror(path_.c_str());
    std::abort();
  }

  std::string path_;
  FILE *file_;
};

// While alive, the modules' output goes into a temporary file (through the
// program's output buffer); text() returns what has been written since the
// last call.
class StdoutCapture {
 public:
  StdoutCapture() : saved_(calc::write_to(file_.get())) {}
  ~StdoutCapture() { calc::write_to(saved_); }
  StdoutCapture(const StdoutCapture &) = delete;
  StdoutCapture &operator=(const StdoutCapture &) = delete;

  std::string text() {
    FILE *f = file_.get();
    calc::flush();
    std::rewind(f);
    std::string out;
    int c;
    while ((c = std::getc(f)) != EOF) out.push_back(static_cast<char>(c));
    file_.truncate();
    calc::write_to(file_.get());
    return out;
  }

 private:
  ScratchFile file_;  // made before saved_, which takes its place
  FILE *saved_;
};

// While alive, the line reader reads the given bytes and then meets the end of
// input.
class StdinFeed {
 public:
  explicit StdinFeed(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), file_.get());
    std::rewind(file_.get());
    saved_ = calc::read_from(file_.get());
  }
  ~StdinFeed() { calc::read_from(saved_); }
  StdinFeed(const StdinFeed &) = delete;
  StdinFeed &operator=(const StdinFeed &) = delete;

 private:
  ScratchFile file_;
  FILE *saved_ = nullptr;
};

#endif  // POSTFIX_NORTATION_CALC_TESTS_IO_CAPTURE_H_
