// The calculator's prompt loop for the web page, in steps: a page cannot wait
// inside getline for a typed line, so the loop is run in slices. The page
// queues bytes on standard input (see wasm/byte_stdio.js) and calls
// calc_run, which runs the program's own loop (begin_run and run_lines, as
// main does) while bytes are there; calc_close ends the input.
//
// The page also follows the evaluation, through the program's one seam: the
// bridge is its watcher (calc.h), told of each line read, each token do_calc
// takes and each line a step writes. It writes out what the program has
// written so far and tells the page what happened: where the scanner stood
// in the line buffer, and, for each output line, what kind of step it is,
// the value it is about and how many of its token's pops made a push's
// value. The page thus learns what each token did without a scanner or a
// parser of its own. What the page calls the steps is here alone, in one
// table that it reads once (calc_kinds).
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "calc.h"

namespace {

using calc::Step;

// The kinds of step the page tells apart: the program's, then two that only
// a watcher tells: a cut (the unknown empty token where a line cut at
// MAX_LINE - 1 bytes stops) and the end (the closing banner).
constexpr int kCut = calc::STEP_KINDS;
constexpr int kEnd = kCut + 1;

// Each kind by its number: its name, whether its line begins "error: ", and
// the significant digits it writes its value with (0 for none; a pop of the
// empty stack gives 0, said as a trace writes a value).
struct Kind {
  const char *name;
  bool error;
  int precision;
};
constexpr Kind kKinds[] = {{"push", false, calc::TRACE_PREC},
                           {"full", true, calc::TRACE_PREC},
                           {"pop", false, calc::TRACE_PREC},
                           {"empty", true, calc::TRACE_PREC},
                           {"answer", false, calc::ANSWER_PREC},
                           {"zero divisor", true, 0},
                           {"unknown", true, 0},
                           {"cut", true, 0},
                           {"end", false, 0}};
static_assert(sizeof kKinds / sizeof kKinds[0] == kEnd + 1);
static_assert(static_cast<int>(Step::push) == 0 &&
              static_cast<int>(Step::full) == 1 &&
              static_cast<int>(Step::pop) == 2 &&
              static_cast<int>(Step::empty) == 3 &&
              static_cast<int>(Step::answer) == 4 &&
              static_cast<int>(Step::zero_divisor) == 5 &&
              static_cast<int>(Step::unknown) == 6);

bool closed = false;  // the page has ended the input
bool ended = false;   // the closing banner has been written
char line[calc::MAX_LINE];
char op[calc::MAX_LINE];
char text[calc::TEXT_MAX + 1];  // a value as the program writes it, NUL-ended
// The stack's values as the trace wrote them, slot by slot.
char stack[calc::MAX_STACK][calc::TEXT_MAX + 1];

int slice = 0;        // lines the page's call may still run
int read_len = 0;     // the bytes of the line being evaluated
bool at_cut = false;  // the last token is the empty one at a cut line's end
int pops = 0;         // pops since the last token began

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

// The page's side. What the program wrote so far has reached it at each
// call: page_read and page_step come after hand_over, and page_token after
// the line's or the last step's, as nothing is written in between.
// So each event belongs to the output that follows.
EM_JS(void, page_read, (const char *buf, int len),
      { Module['onRead'](HEAPU8.subarray(buf, buf + len)); });
EM_JS(void, page_token, (int start, int end),
      { Module['onToken'](start, end); });
EM_JS(void, page_step, (int kind, const char *value, int fed),
      { Module['onStep'](kind, UTF8ToString(value), fed); });

namespace {

// The line just read, before it is evaluated.
void on_line(const char *, int n) {
  read_len = n;
  hand_over();
  page_read(::line, n);
}

// The token in op, which ends at next in the line buffer. The empty one, at
// the terminator, is the one byte there, which getop did not copy.
void on_token(const char *op, const char *next) {
  auto len = static_cast<int>(std::strlen(op));
  int start = static_cast<int>(next - ::line) - (len > 0 ? len : 1);
  at_cut = len == 0 && start == read_len;
  pops = 0;
  page_token(start, start + len);
}

// Tells the page of the output line just written, after writing it out:
// its kind, its value as the line writes it ("" for none) and, for a push,
// the number of pops before it in its token, whose values made it.
void tell_page(int kind, double value) {
  hand_over();
  int prec = kKinds[kind].precision;
  int fed = kind == static_cast<int>(Step::push) ||
                    kind == static_cast<int>(Step::full)
                ? pops
                : 0;
  page_step(kind, prec > 0 ? text_of(value, prec) : "", fed);
}

void on_step(Step step, double value) {
  int kind = step == Step::unknown && at_cut ? kCut : static_cast<int>(step);
  if (step == Step::pop || step == Step::empty) ++pops;
  if (step == Step::push)
    *calc::put_g(stack[calc::depth() - 1], value, calc::TRACE_PREC) = '\0';
  tell_page(kind, value);
}

constexpr calc::Watcher kBridge = {on_line, on_token, on_step};

}  // namespace

// The program's limits, for the page: the values the stack holds, and the
// bytes of a line the line reader takes at once, its newline included.
extern "C" int calc_max_stack() { return calc::MAX_STACK; }
extern "C" int calc_max_line() { return calc::MAX_LINE - 1; }

// The kinds of step, numbered as the page is told them, as a JSON array of
// {"name", "error", "precision"}: the table above, for the page to read
// once.
extern "C" const char *calc_kinds() {
  static char json[1024];
  int n = std::snprintf(json, sizeof json, "[");
  for (const Kind &k : kKinds)
    n += std::snprintf(json + n, sizeof json - n,
                       "%s{\"name\":\"%s\",\"error\":%s,\"precision\":%d}",
                       &k == kKinds ? "" : ",", k.name,
                       k.error ? "true" : "false", k.precision);
  std::snprintf(json + n, sizeof json - n, "]");
  return json;
}

// The number of values on the stack, and the one in a slot, as the trace
// wrote it (NUL-terminated).
extern "C" int calc_depth() { return calc::depth(); }
extern "C" const char *calc_value(int slot) {
  return slot >= 0 && slot < calc::depth() ? stack[slot] : "";
}

// Any double as the program writes it at prec significant digits (a kind's
// precision): how the page tells whether a guess is the value the program
// printed.
extern "C" const char *calc_format(double f, int prec) {
  return text_of(f, prec);
}

// The banner and the first prompt; from now on the bridge watches.
extern "C" void calc_start() {
  calc::watcher = &kBridge;
  calc::begin_run();
  hand_over();
}

namespace {

// Before each line: what the last one wrote goes to the page; the next is
// read while the slice lasts and bytes wait for it, or the input is closed.
bool next_line() {
  hand_over();
  return slice-- > 0 && (closed || calc::pending());
}

}  // namespace

// Runs the program's lines while bytes wait, at most `lines` of them (the
// page runs a long input in slices), or once the input is closed until the
// end-of-input marker ends the run. Returns 1 while the run goes on.
extern "C" int calc_run(int lines) {
  slice = lines;
  if (!ended && calc::run_lines(line, op, next_line) == 0) {
    ended = true;
    tell_page(kEnd, 0.0);
  }
  hand_over();
  return ended ? 0 : 1;
}

// The end of input, as Ctrl-D at the prompt.
extern "C" void calc_close() { closed = true; }
