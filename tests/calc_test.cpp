#include "calc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io_capture.h"

namespace {

// What do_calc does with a line of one byte and a newline, on a stack of
// 6 and 3: whether it answered (an operator, or a number's line).
bool Evaluated(unsigned char c, std::string *out) {
  StdoutCapture capture;
  calc::push(6);
  calc::push(3);
  capture.text();
  char line[calc::MAX_LINE] = {static_cast<char>(c), '\n', '\0'};
  char op[calc::MAX_LINE];
  int go_on = calc::do_calc(line, op);
  *out = capture.text();
  while (calc::depth() > 0) calc::pop();  // leaves the next case a clean stack
  capture.text();
  return go_on == 1 && out->find("answer : ") != std::string::npos;
}

// The tools that make and check inputs take the operators from OPERATORS:
// it must be exactly what do_calc evaluates as one.
TEST(DoCalc, EvaluatesAByteAsAnOperatorExactlyWhenInOperators) {
  for (int c = 0; c < 256; ++c) {
    if (calc::is_digit(static_cast<char>(c)) || c == '\n' || c == 0xFF ||
        c == ' ' || c == '\t')
      continue;  // a number, the line's end, the input's end, separators
    std::string out;
    bool evaluated = Evaluated(static_cast<unsigned char>(c), &out);
    bool listed = c != 0 && std::strchr(calc::OPERATORS, c) != nullptr;
    EXPECT_EQ(evaluated, listed) << "byte " << c << ": " << out;
    if (listed) {  // both operands popped, top first
      EXPECT_EQ(out.substr(0, 36), "pop   sp:1  val:3\npop   sp:0  val:6\n")
          << "byte " << c;
    }
  }
}

}  // namespace
