/*
 * Checks the operand stack by its return values and by the exact text that each push and pop
 * prints. Reading the captured output also clears it, so each comparison covers just what was
 * printed since the last one. The slot numbers expected count from the empty stack that the
 * fixture leaves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "calc.h"
#include "io_capture.h"

namespace {

using std::string;

// The operand stack lives for the whole process: each test starts by
// popping it empty.
class Stack : public testing::Test {
 protected:
  void SetUp() override {
    // One pop more than the stack can hold: a full one takes MAX_STACK pops, and the next gives
    // the empty message that ends the loop.
    for (int i = 0; i <= calc::MAX_STACK; ++i) {
      calc::pop();
      if (out_.text() == calc::STACK_EMPTY) return;
    }
    FAIL() << "stack does not empty";
  }
  StdoutCapture out_;
};

TEST_F(Stack, TracesSlotsInPushAndPopOrder) {
  calc::push(1);
  calc::push(2);
  EXPECT_EQ(calc::pop(), 2);
  EXPECT_EQ(calc::pop(), 1);
  EXPECT_EQ(out_.text(),
            "push  sp:0  val:1\n"
            "push  sp:1  val:2\n"
            "pop   sp:1  val:2\n"
            "pop   sp:0  val:1\n");
}

TEST_F(Stack, EmptyPopReportsAndYieldsZero) {
  EXPECT_EQ(calc::pop(), 0.0);
  EXPECT_EQ(calc::pop(), 0.0);
  // Landing in slot 0 shows that the two empty pops did not move the depth below zero.
  calc::push(5);
  EXPECT_EQ(out_.text(), string(calc::STACK_EMPTY) + calc::STACK_EMPTY +
                             "push  sp:0  val:5\n");
}

TEST_F(Stack, FullStackDropsTheValue) {
  for (int i = 1; i <= calc::MAX_STACK; ++i) calc::push(i);
  string filled = out_.text();
  // The last 22 characters are the whole final line with the newline before it.
  EXPECT_EQ(filled.substr(filled.size() - 22), "\npush  sp:99  val:100\n");
  calc::push(101);
  EXPECT_EQ(out_.text(), string(calc::STACK_FULL) + "101\n");
  calc::push(-2.5);
  EXPECT_EQ(out_.text(), string(calc::STACK_FULL) + "-2.5\n");
  // The refused values changed nothing: 100 is still on top, in slot 99.
  EXPECT_EQ(calc::pop(), 100);
  calc::push(7);
  EXPECT_EQ(out_.text(), "pop   sp:99  val:100\npush  sp:99  val:7\n");
}

// Every slot's push and pop lines as printf makes them from the formats
// "push  sp:%d  val:%g\n" and "pop   sp:%d  val:%g\n", each slot with a
// value of another length than its neighbours', pushed twice over.
TEST_F(Stack, TracesEverySlotAsPrintfDoes) {
  const double values[] = {7, -0.5, 1.0 / 3, -1.234567e-300, 123456, 42};
  for (int round = 0; round < 2; ++round) {
    string want;
    char line[64];
    for (int slot = 0; slot < calc::MAX_STACK; ++slot) {
      // The round shifts the choice, so slot 0 gets 7 and then -0.5, and text left from the first
      // round would show.
      double f = values[(slot + round) % 6] * (slot + 1);
      calc::push(f);
      std::snprintf(line, sizeof line, "push  sp:%d  val:%g\n", slot, f);
      want += line;
    }
    for (int slot = calc::MAX_STACK - 1; slot >= 0; --slot) {
      double f = values[(slot + round) % 6] * (slot + 1);
      EXPECT_EQ(calc::pop(), f);
      std::snprintf(line, sizeof line, "pop   sp:%d  val:%g\n", slot, f);
      want += line;
    }
    EXPECT_EQ(out_.text(), want) << "round " << round;
  }
}

TEST_F(Stack, TraceShowsValuesInShortG) {
  // %g keeps six significant digits: 123456 fits, 1250000 needs an exponent, and 0.0001 is the
  // last power of ten before small values do.
  const struct {
    double f;
    const char *shown;
  } cases[] = {
      {1.0 / 3, "0.333333"}, {1250000, "1.25e+06"}, {7, "7"},
      {-0.0, "-0"},          {123456, "123456"},    {0.0001, "0.0001"},
      {0.00001, "1e-05"},    {1e100, "1e+100"},
  };
  for (const auto &c : cases) {
    calc::push(c.f);
    calc::pop();
    EXPECT_EQ(out_.text(), string("push  sp:0  val:") + c.shown +
                               "\npop   sp:0  val:" + c.shown + "\n");
  }
}

}  // namespace
