// Postfix calculator: a prompt loop that evaluates one line of postfix
// arithmetic at a time on the operand stack, tracing every push and pop.
#include "calcconf.h"  // first: it decides what the system headers give

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "calc.h"

#ifndef CALC_VERSION
#define CALC_VERSION "1.0.0"  // CMake passes its project version instead
#endif

namespace calc {

namespace {

void zero_divisor() {
  put(ZERO_DIVISOR, sizeof ZERO_DIVISOR - 1);
  tell_step(Step::zero_divisor, 0.0);
}

// The line of an unknown command: its byte, or none for the empty token.
void unknown_command(char c) {
  constexpr size_t kLen = sizeof UNKNOWN_COMMAND - 1;
  char text[kLen + 2];
  std::memcpy(text, UNKNOWN_COMMAND, kLen);
  size_t n = kLen;
  if (c != '\0') text[n++] = c;
  text[n++] = '\n';
  put(text, n);
  tell_step(Step::unknown, 0.0);
}

}  // namespace

// Takes the next token of the line and acts on it, then evaluates the rest of
// the line by calling itself. Every call consumes at least one byte, so one
// line nests at most MAX_LINE calls. Returns 1 when the line ends with its
// newline or an unknown command, 0 when it reaches the end-of-input byte.
int do_calc(char *line, char *op) {
  int rslt = 1;
  double op2;
  line = getop(line, op);
  tell_token(op, line);
  unsigned char c = static_cast<unsigned char>(op[0]);
  if (c == '\n') {
    constexpr int kLen = sizeof ANSWER - 1;
    double f = pop();
    char *text = room(kLen + TEXT_MAX + 1);  // made in place in the output
    std::memcpy(text, ANSWER, kLen);
    char *end = put_g(text + kLen, f, ANSWER_PREC);
    *end++ = '\n';
    wrote(static_cast<int>(end - text));
    tell_step(Step::answer, f);
    return rslt;
  }
  if (c == 0xFF) {
    rslt = 0;
    return rslt;
  }
  if (is_digit(op[0])) {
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
      zero_divisor();
  } else {
    unknown_command(op[0]);
    return rslt;
  }
  rslt = do_calc(line, op);
  return rslt;
}

// The prompt loop is begin_run, then run_lines. The console's main runs the
// lines at once; the web page's bridge, which cannot wait in a read, runs
// them in slices, each as long as its next says.
void begin_run() {
  put(BANNER, sizeof BANNER - 1);
  put(PROMPT, sizeof PROMPT - 1);
  at_prompt();
}

// A write error ends the run at the end of its line: what follows would be
// lost, and so the input it answers is not read.
int run_lines(char *line, char *op, bool (*next)()) {
  while (write_error() == 0) {
    if (next != nullptr && !next()) return 1;
    int n = getline(line, MAX_LINE);
    tell_line(line, n);
    if (do_calc(line, op) != 1) break;
    put(PROMPT, sizeof PROMPT - 1);
    at_prompt();
  }
  put(QUIT, sizeof QUIT - 1);
  return 0;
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

// Says on stderr why the run failed.
void report(const char *what, int err) {
  fprintf(stderr, "postfix_nortation_calc: %s error: %s\n", what,
          strerror(err));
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

// Writes out what is left, closes stdout and gives back the input read
// ahead; a failure at any point, this last one included, is the first write
// error. Returns the exit status, after the reports.
int finish() {
  int write_err = calc::flush();
  if (fclose(stdout) != 0 && write_err == 0)
    write_err = errno != 0 ? errno : EIO;
  calc::give_back();
  int read_err = calc::read_error();
  if (read_err != 0) report("read", read_err);
  if (write_err != 0) report("write", write_err);
  return read_err != 0 || write_err != 0 ? 1 : 0;
}

}  // namespace

// A read error ends the run like the end of input, in front of the line it
// cuts; a write error ends it at the end of the line, or in front of the
// line whose reading it stopped. Either is reported on stderr and makes the
// status 1.
// Output goes through the program's own buffer, written out by the flush
// rule: before each read that may wait and, on a terminal, at each prompt.
int main(int argc, char **argv) {
  calc::open_streams();
  if (const char *text = answer_to(argc, argv)) {
    calc::put(text, std::strlen(text));
    return finish();
  }
  char line[calc::MAX_LINE];
  char op[calc::MAX_LINE];
  calc::begin_run();
  calc::run_lines(line, op, nullptr);
  return finish();
}
