// The calculator's prompt loop for the web page, in steps: a page cannot wait
// inside getline for a typed line, so main's loop is cut where it would wait.
// The page queues bytes on standard input (see wasm/byte_stdio.js) and calls
// calc_run, which reads and evaluates lines while bytes are there, exactly as
// main does, save its stop at a write error; calc_close ends the input.
//
// The page also follows the evaluation, through the program's one seam: the
// bridge is its watcher (calc.h), told of each token do_calc takes and of
// each line a step writes. It writes out what the program has written so
// far and tells the page what happened: where the scanner stood in the line
// buffer, and, for each output line, what kind of step it is, the value it is
// about and how many of its token's pops made a push's value. The page thus
// learns what each token did without a scanner or a parser of its own.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "calc.h"

namespace {

using calc::Step;

bool closed = false;  // the page has ended the input
bool ended = false;   // the closing banner has been written
char line[calc::MAX_LINE];
char op[calc::MAX_LINE];
char text[calc::TEXT_MAX + 1];  // a value as the program writes it, NUL-ended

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
void on_step(Step kind, double value) {
  hand_over();
  if (kind == Step::unknown && at_cut) kind = Step::cut;
  // An empty stack's pop gives 0, which is said as a trace writes a value.
  int prec = kind == Step::empty ? calc::TRACE_PREC : calc::precision(kind);
  int fed = kind == Step::push || kind == Step::full ? pops : 0;
  if (kind == Step::pop || kind == Step::empty) ++pops;
  page_step(static_cast<int>(kind), prec > 0 ? text_of(value, prec) : "", fed);
}

constexpr calc::Watcher kBridge = {on_token, on_step};

}  // namespace

// The program's limits, for the page: the values the stack holds, and the
// bytes of a line the line reader takes at once, its newline included.
extern "C" int calc_max_stack() { return calc::MAX_STACK; }
extern "C" int calc_max_line() { return calc::MAX_LINE - 1; }

// The name of a kind of step, or null past the last.
extern "C" const char *calc_kind_name(int kind) {
  return kind >= 0 && kind < calc::STEP_KINDS ? calc::STEP_NAMES[kind]
                                              : nullptr;
}

// Whether a kind of step writes an error line, and the significant digits
// of the value it writes (0 for none).
extern "C" int calc_kind_is_error(int kind) {
  return calc::is_error(static_cast<Step>(kind)) ? 1 : 0;
}
extern "C" int calc_kind_precision(int kind) {
  return calc::precision(static_cast<Step>(kind));
}

// The number of values on the stack, and the one in a slot, as the trace
// writes it (NUL-terminated).
extern "C" int calc_depth() { return calc::depth(); }
extern "C" const char *calc_value(int slot) {
  return text_of(calc::peek(slot), calc::TRACE_PREC);
}

// Any double as the program writes it at prec significant digits (a kind's
// calc_kind_precision): how the page tells whether a guess is the value the
// program printed.
extern "C" const char *calc_format(double f, int prec) {
  return text_of(f, prec);
}

// The banner and the first prompt; from now on the bridge watches.
extern "C" void calc_start() {
  calc::watcher = &kBridge;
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
      calc::put(calc::PROMPT, sizeof calc::PROMPT - 1);
    } else {
      calc::put(calc::QUIT, sizeof calc::QUIT - 1);
      on_step(Step::end, 0.0);
      ended = true;
    }
    hand_over();
  }
  return ended ? 0 : 1;
}

// The end of input, as Ctrl-D at the prompt.
extern "C" void calc_close() { closed = true; }
