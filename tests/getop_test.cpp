#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc.h"

namespace {

using std::string;

struct TokenCase {
  string line;                 // the line as the line reader leaves it
  std::vector<string> tokens;  // the tokens in front of the empty one
};

std::vector<TokenCase> TokenCases() {
  return {
      {" \t7\n", {"7", "\n"}},
      {"3 4 +\n", {"3", "4", "+", "\n"}},
      {"12.5.3\n", {"12.5", ".", "3", "\n"}},
      {"3.\n", {"3.", "\n"}},
      {"2*", {"2", "*"}},
      {"", {}},
      // A sign is never part of a number.
      {"-3", {"-", "3"}},
      // There is no exponent and no leading point.
      {"1e5", {"1", "e", "5"}},
      {".5", {".", "5"}},
      {"0012.0300x", {"0012.0300", "x"}},
      // Only blank and tab separate; CR, VT and FF are tokens.
      {"1\r\n", {"1", "\r", "\n"}},
      {"\v\f", {"\v", "\f"}},
      {"8\xff", {"8", "\xff"}},
      // Bytes from 0x80 up are never digits, whatever the locale says.
      {"\xb2\xb9", {"\xb2", "\xb9"}},
  };
}

TEST(GetOp, CutsTokensOffTheFront) {
  for (const TokenCase &c : TokenCases()) {
    SCOPED_TRACE(c.line);
    char line[calc::MAX_LINE];
    std::memcpy(line, c.line.c_str(), c.line.size() + 1);
    char *pos = line;
    std::vector<string> want_all = c.tokens;
    want_all.push_back("");
    for (const string &want : want_all) {
      char op[calc::MAX_LINE];
      char *next = calc::getop(pos, op);
      EXPECT_EQ(string(op), want);
      ASSERT_GT(next, pos) << "no byte consumed";
      pos = next;
    }
    // The empty token comes from the terminator and steps just past it.
    EXPECT_EQ(pos, line + c.line.size() + 1);
  }
}

TEST(GetOp, LongestNumberFillsTheTokenBuffer) {
  char line[calc::MAX_LINE];
  std::memset(line, '9', calc::MAX_LINE - 1);
  line[calc::MAX_LINE - 1] = '\0';
  char op[calc::MAX_LINE];
  EXPECT_EQ(calc::getop(line, op), line + calc::MAX_LINE - 1);
  EXPECT_EQ(std::strlen(op), static_cast<size_t>(calc::MAX_LINE - 1));
}

}  // namespace
