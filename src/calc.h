// Limits and functions shared by the modules of the postfix calculator.
#ifndef POSTFIX_NORTATION_CALC_CALC_H_
#define POSTFIX_NORTATION_CALC_CALC_H_

#include <cerrno>
#include <cfloat>
#include <cstddef>
#include <cstdio>
#include <version>

// What differs between systems, each decided here once.
//
// Floating-point std::to_chars and std::from_chars: libstdc++ has them,
// libc++ 14 (macOS, FreeBSD, emscripten) does not. Without them numbers are
// written with snprintf and read with strtod, which give the same bytes in the
// C locale that the program never leaves. CALC_STDIO takes that path, and the
// standard input path below, on any library, so that both are built and
// tested everywhere.
#if defined(__cpp_lib_to_chars) && !defined(CALC_STDIO)
#define CALC_FP_CHARCONV 1
#else
#define CALC_FP_CHARCONV 0
#endif

// Answers must be IEEE double arithmetic on every system. 32-bit x86
// compilers use the x87 by default, which rounds twice and so gives other
// answers for a few lines in ten thousand; CMake selects SSE2 there.
#if FLT_EVAL_METHOD != 0
#error \
    "needs double arithmetic without excess precision (x86: -msse2 -mfpmath=sse)"
#endif

// Reading input in blocks: POSIX read(2) and Windows' _read return what is
// there, waiting only when nothing is, so a line typed or piped is taken as
// soon as it arrives. Standard C has no such call: there the reader takes
// one line at a time with getc, which never reads past a newline.
//
// Windows opens stdin and stdout in text mode, which turns LF into CR LF and
// ends the input at a byte 0x1A. Files and pipes get exact bytes there as on
// every other system; a console keeps text mode, so that Enter ends a line.
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif
#if (defined(_WIN32) || defined(__unix__) || defined(__APPLE__)) && \
    !defined(CALC_STDIO)
#define CALC_BLOCK_READ 1
#else
#define CALC_BLOCK_READ 0
#endif

namespace calc::sys {

#if CALC_BLOCK_READ
// Reads at most n bytes of f's descriptor into buf, bypassing f's buffer;
// returns the count, 0 at the end of input, or -1 with errno.
inline long read_some(FILE *f, char *buf, int n) {
#if defined(_WIN32)
  return _read(_fileno(f), buf, static_cast<unsigned>(n));
#else
  return static_cast<long>(read(fileno(f), buf, static_cast<size_t>(n)));
#endif
}
#endif

// Whether f is a terminal (or a console), whose user must see each line as
// it is written. Without a way to tell, every stream is taken for one.
inline bool is_terminal(FILE *f) {
#if defined(_WIN32)
  return _isatty(_fileno(f)) != 0;
#elif defined(__unix__) || defined(__APPLE__)
  return isatty(fileno(f)) != 0;
#else
  (void)f;
  return true;
#endif
}

// The errno of a write that just failed (EIO if it gave none). Windows' C
// library reports a write into a pipe whose reader has gone as EINVAL; the
// system's own error says what it is, the EPIPE of other systems.
inline int write_errno() {
#if defined(_WIN32)
  DWORD e = GetLastError();
  if (e == ERROR_NO_DATA || e == ERROR_BROKEN_PIPE ||
      e == ERROR_PIPE_NOT_CONNECTED)  // the last is Wine's
    return EPIPE;
#endif
  return errno != 0 ? errno : EIO;
}

// Exact bytes on stdin and stdout where they are files or pipes (Windows).
inline void use_binary_streams() {
#if defined(_WIN32)
  if (!_isatty(_fileno(stdin))) _setmode(_fileno(stdin), _O_BINARY);
  if (!_isatty(_fileno(stdout))) _setmode(_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace calc::sys

namespace calc {

constexpr int MAX_LINE = 100;   // bytes of the line buffer and the token buffer
constexpr int MAX_STACK = 100;  // values the operand stack holds
// The powers of ten that a double holds exactly.
constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// postfix_nortation_calc.cpp
// The texts of the prompt loop, written by main and by the web page's bridge.
constexpr char BANNER[] = "**** Postfix Nortation ****\n";
constexpr char PROMPT[] = "input > ";
constexpr char QUIT[] = "*********  Quit  **********\n";
// The operators do_calc evaluates, one byte each. The tools that make and
// check inputs (the fuzz target, bench/gen_input.py, tests/differential.py)
// take them from here.
constexpr char OPERATORS[] = "+-*/";
// Evaluates the line from line on, one token per call, using op for the
// token; returns 1 to ask for another line, 0 at the end of input.
int do_calc(char *line, char *op);

// stack.cpp
// Sends the output from now on to f (stdout at start, or a test's file),
// after writing out what is buffered; returns the stream it replaces.
FILE *write_to(FILE *f);
void push(double f);  // pushes f with its trace line, or reports a full stack
double pop();  // pops the top with its trace line; 0 and an error when empty
// The stack as it stands, for the web page: the number of values held, and
// the value in one of their slots.
int depth();
double peek(int slot);
// Writes f at p as printf's "%.<prec>g" would, prec from 1 to 17, except that
// every NaN is "-nan" (at most 32 bytes, no NUL); returns the end of it.
char *put_g(char *p, double f, int prec);
// put_g through the C library alone, for the tests and the fuzz target.
char *put_g_slow(char *p, double f, int prec);
// Appends n bytes to the output, which is kept in a buffer of the program's
// own and written to out when the buffer is full and by flush.
void put(const char *s, size_t n);
// Writes the buffered output to out and flushes out. Returns write_error().
int flush();
// 0, or the errno of the first write to out that failed (EIO if it gave none).
int write_error();

// getline.cpp
// Reads lines from now on from f (stdin at start, or a test's file), with
// nothing of the stream before it left over; returns the stream it replaces.
FILE *read_from(FILE *f);
// Reads one line of in into s of lim (>= 2) bytes: the text, then '\n',
// or 0xFF at the end of input, or nothing when cut at the limit, then NUL.
// Returns the number of bytes stored in front of the NUL. Input is read in
// blocks; the output is flushed before each read, as a read may wait.
int getline(char *s, int lim);
// 0, or the errno of the read error that ended the input (EIO if it gave none).
int read_error();
// Whether input waits: bytes already read, or bytes that a read gives now.
// A read that gives none is not taken for the end of input (the web page's
// queue is empty while the page waits for a typed line).
bool pending();

// getop.cpp
// Whether c is one of the ten digits "0" to "9": what isdigit says of a byte
// in the C locale, which the program never leaves; no byte from 0x80 is one.
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Copies the token at str into op (blanks and tabs in front are skipped);
// returns the position just behind the token.
char *getop(char *str, char *op);
// The double nearest to a number token (digits, maybe a point and digits),
// as atof gives it.
double to_double(const char *op);
// to_double through the C library alone, for the tests and the fuzz target.
double to_double_slow(const char *op);

}  // namespace calc

#endif  // POSTFIX_NORTATION_CALC_CALC_H_
