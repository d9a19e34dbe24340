// Postfix calculator: a prompt loop that evaluates one line of postfix
// arithmetic at a time on the operand stack, tracing every push and pop.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "calc.h"

namespace calc {

// Reads a number token (digits, maybe a point and more digits) into the
// double that atof would give for it: the nearest one.
static double to_double(const char *op) {
  double f = 0.0;
  std::from_chars(op, op + std::strlen(op), f);
  return f;
}

// Takes the next token of the line and acts on it, then evaluates the rest of
// the line by calling itself. Every call consumes at least one byte, so one
// line nests at most MAX_LINE calls. Returns 1 when the line ends with its
// newline or an unknown command, 0 when it reaches the end-of-input byte.
int do_calc(char *line, char *op) {
  int rslt = 1;
  double op2;
  line = getop(line, op);
  unsigned char c = static_cast<unsigned char>(op[0]);
  if (c == '\n') {
    char text[64] = "answer : ";
    char *end = put_g(text + 9, pop(), 8);
    *end++ = '\n';
    fwrite(text, 1, static_cast<size_t>(end - text), stdout);
    return rslt;
  }
  if (c == 0xFF) {
    rslt = 0;
    return rslt;
  }
  if (std::isdigit(c)) {
    push(to_double(op));
  } else if (c == '+') {
    op2 = pop();
    push(pop() + op2);
  } else if (c == '*') {
    op2 = pop();
    push(pop() * op2);
  } else if (c == '-') {
    op2 = pop();
    push(pop() - op2);
  } else if (c == '/') {
    op2 = pop();
    if (op2 != 0.0)
      push(pop() / op2);
    else
      fputs("error: zero divisor\n", stdout);
  } else {
    char text[32] = "error: unknown command ";  // then the byte, if any
    size_t n = std::strlen(text);
    if (op[0] != '\0') text[n++] = op[0];
    text[n++] = '\n';
    fwrite(text, 1, n, stdout);
    return rslt;
  }
  rslt = do_calc(line, op);
  return rslt;
}

}  // namespace calc

namespace {

// Says on stderr why the run failed; errno 0 is taken as a plain I/O error.
void report(const char *what, int err) {
  fprintf(stderr, "postfix_nortation_calc: %s error: %s\n", what,
          strerror(err != 0 ? err : EIO));
}

}  // namespace

// A read error ends the run like the end of input; a write error ends it at
// the end of the line. Either is reported on stderr and makes the status 1.
int main() {
  char line[calc::MAX_LINE];
  char op[calc::MAX_LINE];
  int read_err = -1;
  int write_err = -1;
  fputs("**** Postfix Nortation ****\n", stdout);
  int go_on = 1;
  while (go_on == 1) {
    fputs("input > ", stdout);
    calc::getline(line, calc::MAX_LINE);
    if (read_err < 0 && ferror(stdin)) read_err = errno;
    go_on = calc::do_calc(line, op);
    if (ferror(stdout)) {
      write_err = errno;
      break;
    }
  }
  fputs("*********  Quit  **********\n", stdout);
  if (fflush(stdout) != 0 && write_err < 0) write_err = errno;
  if (read_err >= 0) report("read", read_err);
  if (write_err >= 0) report("write", write_err);
  return read_err >= 0 || write_err >= 0 ? 1 : 0;
}
