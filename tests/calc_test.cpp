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
  return go_on == 1 && out->find(calc::ANSWER) != std::string::npos;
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

// A kind of step by name, and the text its line begins with.
struct KindOfStep {
  const char *name, *head;
};
KindOfStep KindOf(calc::Step kind) {
  switch (kind) {
    case calc::Step::push:
      return {"push", calc::PUSH_TRACE};
    case calc::Step::full:
      return {"full", calc::STACK_FULL};
    case calc::Step::pop:
      return {"pop", calc::POP_TRACE};
    case calc::Step::empty:
      return {"empty", calc::STACK_EMPTY};
    case calc::Step::answer:
      return {"answer", calc::ANSWER};
    case calc::Step::zero_divisor:
      return {"zero divisor", calc::ZERO_DIVISOR};
    case calc::Step::unknown:
      return {"unknown", calc::UNKNOWN_COMMAND};
  }
  return {"?", "?"};
}

// What a watcher was told, one entry per call: "line L" (with getline's
// count), "token T" (the newline as "\\n", the empty token as ""), or a
// step's kind and value, with whether the output then ended with that
// step's line.
std::string told;
std::string Shown(const char *s) {
  std::string text;
  for (; *s != '\0'; ++s)
    text += *s == '\n' ? "\\n" : *s == '\xff' ? "\\xff" : std::string(1, *s);
  return text;
}
void RecordLine(const char *line, int n) {
  told += "line " + Shown(line) + " " + std::to_string(n) + "|";
}
void RecordToken(const char *op, const char *) {
  told += "token " + Shown(op) + "|";
}
void RecordStep(calc::Step kind, double value) {
  char text[calc::TEXT_MAX + 1];
  *calc::put_g(text, value, calc::TRACE_PREC) = '\0';
  std::string last(calc::output.buf, calc::output.len);
  last.erase(0, last.rfind('\n', last.size() - 2) + 1);
  // A line's first step follows its prompt, which ends in no newline.
  if (last.rfind(calc::PROMPT, 0) == 0) last.erase(0, sizeof calc::PROMPT - 1);
  bool written = last.rfind(KindOf(kind).head, 0) == 0;
  told += std::string(KindOf(kind).name) + " " + text +
          (written ? "" : " (not yet written)") + "|";
}
constexpr calc::Watcher kRecorder = {RecordLine, RecordToken, RecordStep};

// What do_calc writes for text with w watching (or none), the stack
// emptied behind it.
std::string Evaluate(const char *text, const calc::Watcher *w) {
  char line[calc::MAX_LINE];
  char op[calc::MAX_LINE];
  std::strcpy(line, text);
  StdoutCapture capture;
  calc::watcher = w;
  calc::do_calc(line, op);
  calc::watcher = nullptr;
  std::string out = capture.text();
  while (calc::depth() > 0) calc::pop();
  capture.text();
  return out;
}

// The watcher is told of each token in turn and of each line as the step
// writes it, with the value it is about; the output is the console's.
TEST(Watcher, IsToldEachTokenAndEachLineAsItIsWritten) {
  struct Case {
    const char *line, *told;
  } cases[] = {
      {"2 3 +\n",
       "token 2|push 2|token 3|push 3|token +|pop 3|pop 2|push 5|token \\n|"
       "pop 5|answer 5|"},
      {"1 0 / x\n",
       "token 1|push 1|token 0|push 0|token /|pop 0|zero divisor 0|token x|"
       "unknown 0|"},
      {"-\n", "token -|empty 0|empty 0|push 0|token \\n|pop 0|answer 0|"},
  };
  for (const Case &c : cases) {
    told.clear();
    std::string watched = Evaluate(c.line, &kRecorder);
    EXPECT_EQ(told, c.told) << c.line;
    EXPECT_EQ(Evaluate(c.line, nullptr), watched) << c.line;
  }
}

// A full stack is told as such, with the value it drops.
TEST(Watcher, IsToldOfAFullStackAndTheValueDropped) {
  StdoutCapture capture;
  for (int i = 0; i < calc::MAX_STACK; ++i) calc::push(i);
  told.clear();
  calc::watcher = &kRecorder;
  calc::push(0.5);
  calc::watcher = nullptr;
  EXPECT_EQ(told, "full 0.5|");
  while (calc::depth() > 0) calc::pop();
  capture.text();
}

// Lets one line through, then says no once, then lets every line through.
int asked = 0;
bool OneLineThenStop() {
  ++asked;
  return asked != 2;
}

// The prompt loop: each line read is told to the watcher before its tokens;
// the prompt follows a line's evaluation, and the closing banner the end of
// input, with no prompt after it. Where next says no, the loop returns and
// goes on from there when called again.
TEST(RunLines, ReadsEvaluatesAndPromptsUntilTheInputEnds) {
  StdinFeed feed("1 2 +\n3");
  StdoutCapture capture;
  char line[calc::MAX_LINE];
  char op[calc::MAX_LINE];
  told.clear();
  asked = 0;
  calc::watcher = &kRecorder;
  calc::begin_run();
  EXPECT_EQ(calc::run_lines(line, op, OneLineThenStop), 1);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(calc::run_lines(line, op, OneLineThenStop), 0);
  EXPECT_EQ(asked, 3);
  calc::watcher = nullptr;
  EXPECT_EQ(told,
            "line 1 2 +\\n 6|token 1|push 1|token 2|push 2|token +|pop 2|"
            "pop 1|push 3|token \\n|pop 3|answer 3|"
            "line 3\\xff 2|token 3|push 3|token \\xff|");
  EXPECT_EQ(capture.text(),
            std::string(calc::BANNER) + calc::PROMPT +
                "push  sp:0  val:1\npush  sp:1  val:2\npop   sp:1  val:2\n"
                "pop   sp:0  val:1\npush  sp:0  val:3\npop   sp:0  val:3\n"
                "answer : 3\n" +
                calc::PROMPT + "push  sp:0  val:3\n" + calc::QUIT);
  while (calc::depth() > 0) calc::pop();
  capture.text();
}

}  // namespace
