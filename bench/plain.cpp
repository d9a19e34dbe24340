// The plain build of the calculator, which bench/compare.py measures the
// program against: the program's own prompt loop, evaluator and scanner
// (src/postfix_nortation_calc.cpp, src/getop.cpp), with the C library in
// place of its stack trace, line reader, number text and streams: printf
// for every line into C's buffered stdout, getc for every byte, atof for
// every number. do_calc makes its answer line in the program's output
// buffer, as the program does, and put (inline in calc.h) copies the prompt
// there; here what it holds goes out through fwrite before the next line,
// so that the lines keep their order.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "calc.h"

namespace calc {

namespace {

int sp = 0;
double val[MAX_STACK];

// Writes out what do_calc and put left in the output buffer.
void drain() {
  if (output.len == 0) return;
  fwrite(output.buf, 1, static_cast<size_t>(output.len), stdout);
  output.len = 0;
}

}  // namespace

const Watcher *watcher = nullptr;  // do_calc's, which nothing watches here
Output output = {};

void push(double f) {
  drain();
  if (sp < MAX_STACK) {
    printf("push  sp:%d  val:%g\n", sp, f);
    val[sp++] = f;
  } else {
    printf("error: stack full, can't push %g\n", f);
  }
}

double pop() {
  drain();
  if (sp > 0) {
    --sp;
    printf("pop   sp:%d  val:%g\n", sp, val[sp]);
    return val[sp];
  }
  printf("error: stack empty\n");
  return 0.0;
}

int getline(char *s, int lim) {
  int i = 0;
  while (i < lim - 1) {
    int ch = getc(stdin);
    s[i++] = static_cast<char>(ch);  // EOF is stored as the byte 0xFF
    if (ch == '\n' || ch == EOF) break;
  }
  s[i] = '\0';
  return i;
}

double to_double(const char *op) { return atof(op); }

char *put_g(char *p, double f, int prec) {
  return p + snprintf(p, TEXT_MAX, "%.*g", prec, f);
}

void open_streams() {}  // stdout keeps C's buffer
void put_parts(const char *s, size_t n) {
  drain();
  fwrite(s, 1, n, stdout);
}
int flush() {
  drain();
  return fflush(stdout) == 0 ? 0 : EIO;
}
int write_error() { return ferror(stdout) ? EIO : 0; }
void at_prompt() {}
int read_error() { return 0; }
void give_back() {}

}  // namespace calc
