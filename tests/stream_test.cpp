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
  calc::put("input > ", 8);
  char s[calc::MAX_LINE];
  EXPECT_EQ(calc::getline(s, calc::MAX_LINE), 1);
  EXPECT_EQ(std::string(s), "\xff");
  EXPECT_NE(calc::write_error(), 0);
  EXPECT_EQ(calc::read_error(), 0);
  EXPECT_FALSE(calc::pending());
  calc::write_to(saved);
  std::fclose(ro);
}

}  // namespace
