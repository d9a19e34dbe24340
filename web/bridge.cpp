// The calculator's prompt loop for the web page, in steps: a page cannot wait
// inside getline for a typed line, so main's loop is cut where it would wait.
// The page queues bytes on standard input (see wasm/byte_stdio.js) and calls
// calc_run, which reads and evaluates lines while bytes are there, exactly as
// main does, save its stop at a write error; calc_close ends the input.
//
// The page also follows the evaluation. In this build do_calc calls
// web_getop, web_push and web_pop (CMake renames them in its file only),
// which call the program's own getop, push and pop, write out what the
// program has written so far, and tell the page what happened: where the
// scanner stood in the line buffer, and, for each output line, what kind of
// step it is, the value it is about and the stack after it. The page thus
// learns what each token did without a scanner or a parser of its own, and
// the console's own path is untouched.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "calc.h"

namespace {

bool closed = false;  // the page has ended the input
bool ended = false;   // the closing banner has been written
char line[calc::MAX_LINE];
char op[calc::MAX_LINE];
char text[calc::TEXT_MAX + 1];  // a value as the program writes it, NUL-ended

// What an output line is. push and pop write their own lines; do_calc
// writes one of its own only for the newline (the answer), for '/' (a zero
// divisor: the one operator that can fail) and for any other byte that is
// not a number (an unknown command, or the buffer's end when the line was
// cut); the closing banner is the end.
enum Kind {
  kPush,
  kFull,
  kPop,
  kEmpty,
  kAnswer,
  kZeroDivisor,
  kUnknown,
  kCut,
  kEnd,
  kKinds
};
constexpr const char *KIND_NAMES[kKinds] = {"push",    "full",   "pop",
                                            "empty",   "answer", "zero divisor",
                                            "unknown", "cut",    "end"};

int read_len = 0;     // the bytes of the line being evaluated
char token = 0;       // the first byte of the token last cut, NUL if empty
bool at_cut = false;  // that token is the empty one at a cut line's end
double popped = 0;    // the value the last pop gave

// The bridge's one flush rule: the page reads stdout as it is written, so
// what the program wrote goes out before each event the page is told of and
// at the end of each step, and each event belongs to the output after it.
void hand_over() { calc::flush(); }

// The value f as the program writes it at prec significant digits.
const char *text_of(double f, int prec) {
  *calc::put_g(text, f, prec) = '\0';
  return text;
}

}  // namespace

// The page's side: what the program wrote so far has reached it (each call
// writes it out first), so each event belongs to the output that follows.
EM_JS(void, page_read, (const char *buf, int len),
      { Module['onRead'](HEAPU8.subarray(buf, buf + len)); });
EM_JS(void, page_token, (int start, int end),
      { Module['onToken'](start, end); });
EM_JS(void, page_step, (int kind, const char *value),
      { Module['onStep'](kind, UTF8ToString(value)); });

namespace {

// Tells the page of the output line just written, after writing it out.
void step(Kind kind, const char *value) {
  hand_over();
  page_step(kind, value);
}

// The line do_calc wrote for the token before, if it wrote one.
void own_line() {
  if (calc::output.len == 0) return;
  if (token == '\n')
    step(kAnswer, text_of(popped, 8));
  else if (token != '\0' && std::strchr(calc::OPERATORS, token) != nullptr)
    step(kZeroDivisor, "");
  else
    step(at_cut ? kCut : kUnknown, "");
}

}  // namespace

namespace calc {

char *web_getop(char *str, char *op) {
  own_line();
  char *next = getop(str, op);
  auto len = static_cast<int>(std::strlen(op));
  // The token is the len bytes in front of next; the empty one, at the
  // terminator, is the one byte there, which it did not copy.
  int start = static_cast<int>(next - ::line) - (len > 0 ? len : 1);
  token = op[0];
  at_cut = len == 0 && start == read_len;
  page_token(start, start + len);
  return next;
}

void web_push(double f) {
  int before = depth();
  push(f);
  step(depth() > before ? kPush : kFull, text_of(f, 6));
}

double web_pop() {
  int before = depth();
  popped = pop();
  step(depth() < before ? kPop : kEmpty, text_of(popped, 6));
  return popped;
}

}  // namespace calc

// The program's limit, for the page.
extern "C" int calc_max_stack() { return calc::MAX_STACK; }

// The name of a kind of step, or null past the last.
extern "C" const char *calc_kind_name(int kind) {
  return kind >= 0 && kind < kKinds ? KIND_NAMES[kind] : nullptr;
}

// The number of values on the stack, and the one in a slot, as the trace
// writes it (NUL-terminated).
extern "C" int calc_depth() { return calc::depth(); }
extern "C" const char *calc_value(int slot) {
  return text_of(calc::peek(slot), 6);
}

// Any double as the program writes it at prec (6 in the trace, 8 in an
// answer) significant digits: how the page tells whether a guess is the
// value the program printed.
extern "C" const char *calc_format(double f, int prec) {
  return text_of(f, prec);
}

// The banner and the first prompt.
extern "C" void calc_start() {
  calc::put(calc::BANNER, sizeof calc::BANNER - 1);
  calc::put(calc::PROMPT, sizeof calc::PROMPT - 1);
  hand_over();
}

// Reads and evaluates lines while bytes wait, at most `lines` of them (the
// page runs a long input in slices), or once the input is closed until the
// end-of-input marker ends the run; each is followed by the next prompt or
// by the closing banner. Returns 1 while the run goes on.
extern "C" int calc_run(int lines) {
  for (int n = 0; n < lines && !ended && (closed || calc::pending()); ++n) {
    read_len = calc::getline(line, calc::MAX_LINE);
    hand_over();
    page_read(line, read_len);
    if (calc::do_calc(line, op) == 1) {
      own_line();
      calc::put(calc::PROMPT, sizeof calc::PROMPT - 1);
    } else {
      calc::put(calc::QUIT, sizeof calc::QUIT - 1);
      step(kEnd, "");
      ended = true;
    }
    hand_over();
  }
  return ended ? 0 : 1;
}

// The end of input, as Ctrl-D at the prompt.
extern "C" void calc_close() { closed = true; }
