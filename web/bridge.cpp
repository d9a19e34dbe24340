// The calculator's prompt loop for the web page, in steps: a page cannot wait
// inside getline for a typed line, so main's loop is cut where it would wait.
// The page queues the bytes of each typed line on standard input (see
// wasm/byte_stdio.js) and calls calc_run, which reads and evaluates lines
// while bytes are there, exactly as main does; calc_close is the end of
// input. Everything the program writes reaches the page at the end of each
// call.
#include <cstdio>

#include "calc.h"

namespace {

bool closed = false;  // the page has ended the input
bool ended = false;   // the closing banner has been written

}  // namespace

// The banner and the first prompt.
extern "C" void calc_start() {
  calc::put(calc::BANNER, sizeof calc::BANNER - 1);
  calc::put(calc::PROMPT, sizeof calc::PROMPT - 1);
  calc::flush();
}

// Reads and evaluates lines while typed bytes wait (or, once the input is
// closed, until the end-of-input marker ends the run), each followed by the
// next prompt or by the closing banner. Returns 1 while the run goes on.
extern "C" int calc_run() {
  char line[calc::MAX_LINE];
  char op[calc::MAX_LINE];
  while (!ended && (closed || calc::pending())) {
    calc::getline(line, calc::MAX_LINE);
    if (calc::do_calc(line, op) == 1) {
      calc::put(calc::PROMPT, sizeof calc::PROMPT - 1);
    } else {
      calc::put(calc::QUIT, sizeof calc::QUIT - 1);
      ended = true;
    }
  }
  calc::flush();
  return ended ? 0 : 1;
}

// The end of input, as Ctrl-D at the prompt: the run goes to its end.
extern "C" int calc_close() {
  closed = true;
  return calc_run();
}
