// The calculator's prompt loop for the web page, in steps: a page cannot wait
// inside getline for a typed line, so main's loop is cut where it would wait.
// The page queues bytes on standard input (see wasm/byte_stdio.js) and calls
// calc_run, which reads and evaluates lines while bytes are there, exactly as
// main does; calc_close is the end of input.
//
// The page also follows the evaluation. In this build do_calc calls
// web_getop, web_push and web_pop (CMake renames them in its file only),
// which call the program's own getop, push and pop, write out what the
// program has written so far, and tell the page what happened: where the
// scanner stood in the line buffer, and the stack after each push and pop.
// The page thus learns which output lines each token made without a scanner
// of its own, and the console's own path is untouched.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "calc.h"

namespace {

bool closed = false;  // the page has ended the input
bool ended = false;   // the closing banner has been written
char line[calc::MAX_LINE];
char op[calc::MAX_LINE];
char text[40];  // a value as the trace shows it

// The bridge's one flush rule: the page reads stdout as it is written, so
// what the program wrote goes out before each event the page is told of and
// at the end of each step, and each event belongs to the output after it.
void hand_over() { calc::flush(); }

}  // namespace

// The page's side: what the program wrote so far has reached it (each call
// writes it out first), so each event belongs to the output that follows.
EM_JS(void, page_read, (const char *buf, int len),
      { Module['onRead'](HEAPU8.subarray(buf, buf + len)); });
EM_JS(void, page_token, (int start, int end),
      { Module['onToken'](start, end); });
EM_JS(void, page_stack, (), { Module['onStack'](); });

namespace calc {

char *web_getop(char *str, char *op) {
  hand_over();
  char *next = getop(str, op);
  auto len = static_cast<int>(std::strlen(op));
  // The token is the len bytes in front of next; the empty one, at the
  // terminator, is the one byte there, which it did not copy.
  int start = static_cast<int>(next - ::line) - (len > 0 ? len : 1);
  page_token(start, start + len);
  return next;
}

void web_push(double f) {
  push(f);
  hand_over();
  page_stack();
}

double web_pop() {
  double f = pop();
  hand_over();
  page_stack();
  return f;
}

}  // namespace calc

// The program's limits and prompt, for the page.
extern "C" int calc_max_line() { return calc::MAX_LINE; }
extern "C" int calc_max_stack() { return calc::MAX_STACK; }
extern "C" const char *calc_prompt() { return calc::PROMPT; }

// The number of values on the stack, and the one in a slot, as the trace
// writes it (NUL-terminated).
extern "C" int calc_depth() { return calc::depth(); }
extern "C" const char *calc_value(int slot) {
  *calc::put_g(text, calc::peek(slot), 6) = '\0';
  return text;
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
    int len = calc::getline(line, calc::MAX_LINE);
    hand_over();
    page_read(line, len);
    if (calc::do_calc(line, op) == 1) {
      calc::put(calc::PROMPT, sizeof calc::PROMPT - 1);
    } else {
      calc::put(calc::QUIT, sizeof calc::QUIT - 1);
      ended = true;
    }
    hand_over();
  }
  return ended ? 0 : 1;
}

// The end of input, as Ctrl-D at the prompt.
extern "C" void calc_close() { closed = true; }
