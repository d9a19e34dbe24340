// Limits, texts and functions shared by the files of the postfix calculator,
// grouped by the file that defines them.
#ifndef POSTFIX_NORTATION_CALC_CALC_H_
#define POSTFIX_NORTATION_CALC_CALC_H_

#include "calcconf.h"  // first: it decides what the system headers give

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace calc {

constexpr int MAX_LINE = 100;   // bytes of the line buffer and the token buffer
constexpr int MAX_STACK = 100;  // values the operand stack holds
constexpr int TEXT_MAX = 32;    // room that put_g may use for "%g" of a double
constexpr int OUT_SIZE = 1 << 18;  // the output buffer
constexpr int IN_SIZE = 1 << 16;   // the input buffer

// postfix_nortation_calc.cpp
// The texts of the prompt loop, written by main and by the web page's bridge.
constexpr char BANNER[] = "**** Postfix Nortation ****\n";
constexpr char PROMPT[] = "input > ";
constexpr char QUIT[] = "*********  Quit  **********\n";
// The operators do_calc evaluates, one byte each. The tools that make and
// check inputs (the fuzz target, bench/gen_input.py, tests/differential.py)
// take them from here.
constexpr char OPERATORS[] = "+-*/";
// The lines do_calc writes of its own: an answer (then the value and '\n'),
// a zero divisor, and an unknown command (then its byte, if any, and '\n').
constexpr char ANSWER[] = "answer : ";
constexpr char ZERO_DIVISOR[] = "error: zero divisor\n";
constexpr char UNKNOWN_COMMAND[] = "error: unknown command ";
// Significant digits of a value: "%g" in a trace or stack-full line, "%.8g"
// in an answer.
constexpr int TRACE_PREC = 6;
constexpr int ANSWER_PREC = 8;
// Evaluates the line from line on, one token per call, using op for the
// token; returns 1 to ask for another line, 0 at the end of input.
int do_calc(char *line, char *op);
// The prompt loop, which main and the web page's bridge both run: the banner
// and the first prompt; then each line read into line and evaluated with
// op, and the next prompt, until the end of input or a write error, and the
// closing banner, returning 0. next, unless null, is asked before each line
// whether to read it; where it says no, run_lines returns 1, to be called
// again for the lines after.
void begin_run();
int run_lines(char *line, char *op, bool (*next)());

// The kinds of output line the evaluation writes, one per step: push and pop
// traces, the stack's errors, an answer, a zero divisor, an unknown command.
enum class Step : unsigned char {
  push,
  full,
  pop,
  empty,
  answer,
  zero_divisor,
  unknown
};
constexpr int STEP_KINDS = static_cast<int>(Step::unknown) + 1;

// The one seam between the program and whatever watches it (the web page's
// bridge); the console has no watcher. line is called for each line read,
// before it is evaluated: the line buffer and getline's count. token is
// called for each token do_calc takes: op holds it, and next is where it
// ends in the line buffer. step is called for each line a step writes, once
// it is in the output: its kind, and the value it is about (0 where it has
// none). A push's value is made of the values popped since its token began:
// none for a number, the two operands for an operator.
struct Watcher {
  void (*line)(const char *line, int n);
  void (*token)(const char *op, const char *next);
  void (*step)(Step kind, double value);
};
extern const Watcher *watcher;  // stack.cpp; null unless one is set
inline void tell_line(const char *line, int n) {
  if (watcher != nullptr) [[unlikely]]
    watcher->line(line, n);
}
inline void tell_token(const char *op, const char *next) {
  if (watcher != nullptr) [[unlikely]]
    watcher->token(op, next);
}
inline void tell_step(Step kind, double value) {
  if (watcher != nullptr) [[unlikely]]
    watcher->step(kind, value);
}

// stack.cpp
// The lines of the operand stack: a push's and a pop's trace ("push  sp:",
// the slot, "  val:", the value, '\n'), a push onto a full stack (then the
// value and '\n') and a pop of an empty one.
constexpr char PUSH_TRACE[] = "push  sp:";
constexpr char POP_TRACE[] = "pop   sp:";
constexpr char TRACE_VAL[] = "  val:";
constexpr char STACK_FULL[] = "error: stack full, can't push ";
constexpr char STACK_EMPTY[] = "error: stack empty\n";
void push(double f);  // pushes f with its trace line, or reports a full stack
double pop();  // pops the top with its trace line; 0 and an error when empty
int depth();   // the number of values held, for the web page and the tests

// getline.cpp
// Reads one line of input into s of lim (>= 2) bytes: the text, then '\n',
// or 0xFF at the end of input, or nothing when cut at the limit, then NUL.
// A line that a read or a write error cuts is not read at all: its bytes
// are left for the next reader, and s holds 0xFF alone, as at the end of
// input. Returns the number of bytes stored in front of the NUL.
int getline(char *s, int lim);

// getop.cpp
// Whether c is one of the ten digits "0" to "9": what isdigit says of a byte
// in the C locale, which the program never leaves; no byte from 0x80 is one.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Copies the token at str into op (blanks and tabs in front are skipped);
// returns the position just behind the token.
char *getop(char *str, char *op);

// number_text.cpp
// floor(n log10 2), the decimal exponent of 2^n, for |n| <= 1650.
int floor_log10_pow2(int n);
// Writes f at p as printf's "%.<prec>g" would, prec from 1 to 17, except that
// every NaN is "-nan" (at most TEXT_MAX bytes, no NUL); returns the end of it.
char *put_g(char *p, double f, int prec);
// put_g through the C library alone, for the tests and the fuzz target.
char *put_g_slow(char *p, double f, int prec);
// The double nearest to a number token (digits, maybe a point and digits),
// as atof gives it.
double to_double(const char *op);
// to_double through the C library alone, for the tests and the fuzz target.
double to_double_slow(const char *op);

// stream.cpp
// Readies stdin and stdout for the program's own buffers; main calls it first.
void open_streams();
// stream.cpp: the output
// Writes the buffered output out. Returns write_error().
int flush();
// The output not yet written out. The trace lines are made in it, so its
// two steps are inline: room for n (at most OUT_SIZE) more bytes at its
// end, and then how many of them were written there.
struct Output {
  char buf[OUT_SIZE];
  int len;
};
extern Output output;
inline char *room(int n) {
  if (OUT_SIZE - output.len < n) [[unlikely]]
    flush();
  return output.buf + output.len;
}
inline void wrote(int n) { output.len += n; }
// Appends n bytes to the output, copied in place as the trace lines are
// made (the prompt of each line is a few stores); a text longer than the
// buffer goes in parts, through put_parts.
void put_parts(const char *s, size_t n);
inline void put(const char *s, size_t n) {
  if (n <= size_t{OUT_SIZE}) [[likely]] {
    std::memcpy(room(static_cast<int>(n)), s, n);
    wrote(static_cast<int>(n));
  } else {
    put_parts(s, n);
  }
}
// 0, or the errno of the first write that failed; nothing is written after
// it, so that what was written is the start of the output.
int write_error();
// Sends the output from now on to f (stdout at start, or a test's file),
// after writing out what is buffered; returns the stream it replaces.
FILE *write_to(FILE *f);
// stream.cpp: the flush rule. What the program wrote goes out before it may
// wait: before each read, which may wait for input (a read of a file never
// does, so there only before the first), and at each prompt on a terminal,
// which the user reads before typing.
void before_read();
void at_prompt();
// stream.cpp: the input
// The input read and not yet used, from pos to len in buf. The line reader
// takes each line from it, so its two steps are inline: the unread bytes,
// *n of them, reading more when none are left (with getc at most want
// bytes; *n is 0 at the end of the input), and how many of them were used.
struct Input {
  char buf[IN_SIZE];
  int pos;
  int len;
};
extern Input in_buf;
const char *read_more(int want, int *n);
inline const char *input(int want, int *n) {
  if (in_buf.pos == in_buf.len) [[unlikely]]
    return read_more(want, n);
  *n = in_buf.len - in_buf.pos;
  return in_buf.buf + in_buf.pos;
}
inline void take(int n) { in_buf.pos += n; }
// The last n bytes taken are not used after all: they are given back with
// the bytes read and not used.
void leave(int n);
// Whether input waits: bytes already read, or bytes that a read gives now.
// A read that gives none is not taken for the end of input (the web page's
// queue is empty while the page waits for a typed line).
bool pending();
// 0, or the errno of the read error that ended the input.
int read_error();
// Leaves the bytes read and not used to the next reader of the input, where
// it can seek, as the C library does at exit.
void give_back();
// Reads from now on from f (stdin at start, or a test's file), with nothing
// of the stream before it left over; returns the stream it replaces.
FILE *read_from(FILE *f);

}  // namespace calc

namespace calc::sys {

// sys.cpp
// Reads at most n bytes of f into buf, straight from its descriptor; with
// the C library alone, with getc up to a newline. Returns the count, 0 at the
// end of input, or -1 with the error in *err; with getc, an error after some
// bytes is put in *err with their count. Interrupted reads are retried.
long read_some(FILE *f, char *buf, int n, int *err);
// Writes the n bytes of buf to f, continuing short writes and retrying
// interrupted ones. Returns 0, or the errno of the write that failed.
int write_all(FILE *f, const char *buf, size_t n);
// Whether f is a terminal (or a console), whose user must see each line as
// it is written. Without a way to tell, every stream is taken for one.
bool is_terminal(FILE *f);
// Whether f is a file, whose reads never wait. Without a way to tell, no
// stream is taken for one.
bool is_file(FILE *f);
void use_binary_streams();  // exact bytes where stdin, stdout are not consoles
// Moves f's offset back by the n bytes read and not used, if f is a file.
void unread(FILE *f, long n);

}  // namespace calc::sys

#endif  // POSTFIX_NORTATION_CALC_CALC_H_
