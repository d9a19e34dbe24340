// Postfix calculator: a prompt loop that evaluates one line of postfix
// arithmetic at a time on the operand stack, tracing every push and pop.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifndef CALC_VERSION
#define CALC_VERSION "1.0.0"  // CMake passes its project version instead
#endif

namespace calc {

// Reads a number token (digits, maybe a point and more digits) into the
// double that atof would give for it: the nearest one.
static double to_double(const char *op) {
#if CALC_FP_CHARCONV
  double f = 0.0;
  std::from_chars(op, op + std::strlen(op), f);
  return f;
#else
  return std::strtod(op, nullptr);
#endif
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
    fwrite(text, 1, static_cast<size_t>(end - text), out);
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
      fputs("error: zero divisor\n", out);
  } else {
    char text[32] = "error: unknown command ";  // then the byte, if any
    size_t n = std::strlen(text);
    if (op[0] != '\0') text[n++] = op[0];
    text[n++] = '\n';
    fwrite(text, 1, n, out);
    return rslt;
  }
  rslt = do_calc(line, op);
  return rslt;
}

}  // namespace calc

namespace {

constexpr char kUsage[] =
    "Usage: postfix_nortation_calc [--help | --version]\n"
    "Evaluates postfix (reverse Polish) arithmetic from standard input,\n"
    "a line at a time, and traces each push and pop on its operand stack.\n"
    "Type a line such as 3 4 + and press Enter; end the input with Ctrl-D\n"
    "(on Windows: Ctrl-Z, then Enter).\n"
    "The manual: man postfix_nortation_calc\n";

// The version, then the licence on one line.
constexpr char kVersion[] = "postfix_nortation_calc " CALC_VERSION
                            "\n"
                            "MIT License: free to use, change and share; "
                            "no warranty.\n";

// Says on stderr why the run failed; errno 0 is taken as a plain I/O error.
void report(const char *what, int err) {
  fprintf(stderr, "postfix_nortation_calc: %s error: %s\n", what,
          strerror(err != 0 ? err : EIO));
}

// Windows opens stdin and stdout in text mode, which turns LF into CR LF and
// ends the input at a byte 0x1A. Files and pipes get exact bytes there as on
// every other system; a console keeps text mode, so that Enter ends a line.
void use_binary_streams() {
#ifdef _WIN32
  if (!_isatty(_fileno(stdin))) _setmode(_fileno(stdin), _O_BINARY);
  if (!_isatty(_fileno(stdout))) _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// A lone --help or --version gets its text; returns it, or null for a run.
// Any other arguments are ignored, but said to be, so that nobody waits on a
// program that seems to read a file.
const char *answer_to(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return kUsage;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return kVersion;
  if (argc > 1)
    fputs(
        "postfix_nortation_calc: arguments are ignored; "
        "input is read from standard input\n",
        stderr);
  return nullptr;
}

// Flushes and closes stdout. A write that failed at any point, this last
// flush included, leaves stdout's error flag set; write_err keeps the errno
// of the first failure seen. Returns the exit status, after the reports.
int finish(int read_err, int write_err) {
  if (fflush(stdout) != 0 && write_err < 0) write_err = errno;
  if (ferror(stdout) && write_err < 0) write_err = EIO;
  if (fclose(stdout) != 0 && write_err < 0) write_err = errno;
  if (read_err >= 0) report("read", read_err);
  if (write_err >= 0) report("write", write_err);
  return read_err >= 0 || write_err >= 0 ? 1 : 0;
}

}  // namespace

// A read error ends the run like the end of input; a write error ends it at
// the end of the line. Either is reported on stderr and makes the status 1.
int main(int argc, char **argv) {
  use_binary_streams();
  int read_err = -1;
  int write_err = -1;
  if (const char *text = answer_to(argc, argv)) {
    if (fputs(text, stdout) == EOF) write_err = errno;
    return finish(read_err, write_err);
  }
  char line[calc::MAX_LINE];
  char op[calc::MAX_LINE];
  fputs(calc::BANNER, stdout);
  int go_on = 1;
  while (go_on == 1) {
    fputs(calc::PROMPT, stdout);
    calc::getline(line, calc::MAX_LINE);
    if (read_err < 0 && ferror(stdin)) read_err = errno;
    go_on = calc::do_calc(line, op);
    if (ferror(stdout)) {
      write_err = errno;
      break;
    }
  }
  if (fputs(calc::QUIT, stdout) == EOF && write_err < 0) write_err = errno;
  return finish(read_err, write_err);
}
