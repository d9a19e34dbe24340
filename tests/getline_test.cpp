#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc.h"
#include "io_capture.h"

namespace {

using std::string;

struct LineCase {
  const char *what;
  string input;
  std::vector<string> lines;  // what successive calls store, NUL excluded
};

const string kEnd(1, '\xff');
constexpr size_t kRoom = calc::MAX_LINE - 1;  // bytes in front of the NUL

std::vector<LineCase> LineCases() {
  return {
      {"empty line", "\n", {"\n", kEnd}},
      {"end of input at once", "", {kEnd}},
      {"text then end of input", "1 2", {"1 2" + kEnd}},
      {"a line one byte short of the room fits with its newline",
       string(kRoom - 1, 'a') + "\n",
       {string(kRoom - 1, 'a') + "\n", kEnd}},
      // The last byte of the room fills the buffer; the newline stays unread.
      {"a line that fills the room leaves the newline",
       string(kRoom, 'b') + "\n",
       {string(kRoom, 'b'), "\n", kEnd}},
      {"a longer line is cut where the room ends",
       string(kRoom + 51, 'c') + "\n",
       {string(kRoom, 'c'), string(51, 'c') + "\n", kEnd}},
      {"two lines", "3 4 +\n5\n", {"3 4 +\n", "5\n", kEnd}},
      {"blank lines around a line led by a blank",
       "\n\n 5\n\n",
       {"\n", "\n", " 5\n", "\n", kEnd}},
      {"a line of one byte, then a blank line", "7\n\n", {"7\n", "\n", kEnd}},
      {"NUL and high bytes are stored as read",
       string("7\0 8\x80\n", 6),
       {string("7\0 8\x80\n", 6), kEnd}},
      // An input byte 0xFF looks just like the end of input.
      {"0xFF is stored like the end byte",
       "1\xff"
       "2\n",
       {"1\xff"
        "2\n",
        kEnd}},
      {"CR LF keeps the CR", "9\r\n", {"9\r\n", kEnd}},
  };
}

TEST(GetLine, StoresTextThenEndByteThenNul) {
  for (const LineCase &c : LineCases()) {
    SCOPED_TRACE(c.what);
    StdinFeed feed(c.input);
    for (const string &want : c.lines) {
      char s[calc::MAX_LINE + 8];
      string(sizeof s, '#').copy(s, sizeof s);
      int n = calc::getline(s, calc::MAX_LINE);
      ASSERT_EQ(n, static_cast<int>(want.size()));
      EXPECT_EQ(string(s, n), want);
      EXPECT_EQ(s[n], '\0');
      for (int i = n + 1; i < static_cast<int>(sizeof s); ++i)
        ASSERT_EQ(s[i], '#') << "byte written past the terminator at " << i;
    }
  }
}

// Guards against an off-by-one at the limit: never more than lim bytes.
TEST(GetLine, WritesAtMostLimBytes) {
  for (int lim = 2; lim <= 6; ++lim) {
    SCOPED_TRACE(lim);
    StdinFeed feed("abcdefghij\n");
    char s[16];
    string(sizeof s, '#').copy(s, sizeof s);
    int n = calc::getline(s, lim);
    EXPECT_EQ(n, lim - 1);
    EXPECT_EQ(string(s, n), string("abcdefghij").substr(0, lim - 1));
    EXPECT_EQ(s[n], '\0');
    for (int i = lim; i < static_cast<int>(sizeof s); ++i) ASSERT_EQ(s[i], '#');
  }
}

// Blank lines, one-byte lines and lines led by a blank, with the end of a
// block of input at every byte of them: each line comes back as the input
// cut at its newlines.
TEST(GetLine, LinesAcrossTheEndOfABlock) {
  const string tail = "\n\n \n5\n\n 6 +\n\n";
  for (size_t at = calc::IN_SIZE - tail.size(); at <= calc::IN_SIZE; ++at) {
    SCOPED_TRACE(at);
    string input(at % 10, 'x');  // then lines of 9 bytes up to at
    input += '\n';
    while (input.size() + 10 <= at) input += "123456789\n";
    input += string(at - input.size(), 'y');
    input += tail;
    StdinFeed feed(input);
    size_t from = 0;
    while (from < input.size()) {
      size_t end = input.find('\n', from);
      if (end - from >= kRoom) end = from + kRoom - 1;  // cut at the room
      char s[calc::MAX_LINE];
      int n = calc::getline(s, calc::MAX_LINE);
      ASSERT_EQ(string(s, n), input.substr(from, end + 1 - from)) << from;
      from = end + 1;
    }
  }
}

TEST(GetLine, EndOfInputStaysAtItsEnd) {
  StdinFeed feed("x");
  char s[calc::MAX_LINE];
  EXPECT_EQ(calc::getline(s, calc::MAX_LINE), 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(calc::getline(s, calc::MAX_LINE), 1);
    EXPECT_EQ(s[0], '\xff');
  }
}

}  // namespace
