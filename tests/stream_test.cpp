#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calc.h"
#include "io_capture.h"

namespace {

// Once a write has failed, the line reader reads nothing more: it meets the
// end of the input at once, so that a line whose answer could not be written
// is left to the next reader of a shared stdin, and no run waits for a line
// it cannot answer.
TEST(Stream, NothingIsReadAfterAFailedWrite) {
  ScratchFile scratch;
  FILE *ro = std::fopen(scratch.path().c_str(), "rb");  // writes fail: EBADF
  ASSERT_NE(ro, nullptr);
  StdinFeed feed("1 2 +\n3 4 +\n");
  FILE *saved = calc::write_to(ro);
  calc::put(calc::PROMPT, sizeof calc::PROMPT - 1);
  char s[calc::MAX_LINE];
  EXPECT_EQ(calc::getline(s, calc::MAX_LINE), 1);
  EXPECT_EQ(std::string(s), "\xff");
  EXPECT_NE(calc::write_error(), 0);
  EXPECT_EQ(calc::read_error(), 0);
  EXPECT_FALSE(calc::pending());
  calc::write_to(saved);
  std::fclose(ro);
}

// A text goes out whole and in order behind what the buffer holds, of any
// length about the buffer's own (copied in place up to it, in parts beyond).
TEST(Stream, PutTextsOfEveryLengthAboutTheBuffersArriveWhole) {
  StdoutCapture capture;
  for (int held : {0, 1, calc::OUT_SIZE - 1}) {
    for (int n : {0, 1, calc::OUT_SIZE - 1, calc::OUT_SIZE, calc::OUT_SIZE + 1,
                  2 * calc::OUT_SIZE + 3}) {
      std::string before(static_cast<size_t>(held), 'h');
      std::string text;
      for (int i = 0; i < n; ++i)
        text.push_back(static_cast<char>('a' + i % 26));
      calc::put(before.data(), before.size());
      calc::put(text.data(), text.size());
      EXPECT_EQ(capture.text(), before + text) << held << " then " << n;
    }
  }
}

// The bytes written to f so far.
long WrittenTo(FILE *f) {
  std::fseek(f, 0, SEEK_END);
  return std::ftell(f);
}

// Reads of a file never wait, so the output that lines read from one answer
// stays in the buffer until it fills or the run ends: not a write before
// each line read, nor before each block. Only the first read comes after a
// flush, which finds an output that takes nothing before any input is used.
TEST(Stream, ReadsOfAFileLeaveTheOutputInTheBuffer) {
  constexpr int kLines = 2 * calc::IN_SIZE + 1;  // three blocks of input
  static_assert(kLines < calc::OUT_SIZE, "a byte a line fits the buffer");
  StdinFeed feed(std::string(kLines, '\n'));
  ScratchFile out;
  FILE *saved = calc::write_to(out.get());
  char s[calc::MAX_LINE];
  for (int i = 0; i < kLines; ++i) {
    calc::put(">", 1);
    ASSERT_EQ(calc::getline(s, calc::MAX_LINE), 1);
  }
  EXPECT_EQ(WrittenTo(out.get()), 1);
  calc::flush();
  EXPECT_EQ(WrittenTo(out.get()), kLines);
  calc::write_to(saved);
}

}  // namespace
