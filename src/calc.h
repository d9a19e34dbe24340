// Limits and functions shared by the modules of the postfix calculator.
#ifndef POSTFIX_NORTATION_CALC_CALC_H_
#define POSTFIX_NORTATION_CALC_CALC_H_

#include <cfloat>
#include <cstdio>
#include <version>

// What differs between systems, each decided here once.
//
// Floating-point std::to_chars and std::from_chars: libstdc++ has them,
// libc++ 14 (macOS, FreeBSD, emscripten) does not. Without them numbers are
// written with snprintf and read with strtod, which give the same bytes in the
// C locale that the program never leaves. CALC_STDIO_NUMBERS takes that path
// on any library, so that it is built and tested everywhere.
#if defined(__cpp_lib_to_chars) && !defined(CALC_STDIO_NUMBERS)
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

namespace calc {

constexpr int MAX_LINE = 100;   // bytes of the line buffer and the token buffer
constexpr int MAX_STACK = 100;  // values the operand stack holds

// postfix_nortation_calc.cpp
// The texts of the prompt loop, written by main and by the web page's bridge.
constexpr char BANNER[] = "**** Postfix Nortation ****\n";
constexpr char PROMPT[] = "input > ";
constexpr char QUIT[] = "*********  Quit  **********\n";
// Evaluates the line from line on, one token per call, using op for the
// token; returns 1 to ask for another line, 0 at the end of input.
int do_calc(char *line, char *op);

// stack.cpp
extern FILE *out;     // where every line is written: stdout, or a test's file
void push(double f);  // pushes f with its trace line, or reports a full stack
double pop();  // pops the top with its trace line; 0 and an error when empty
// Writes f at p as printf's "%.<prec>g" would, prec from 1 to 17, except that
// every NaN is "-nan" (at most 32 bytes, no NUL); returns the end of it.
char *put_g(char *p, double f, int prec);

// getline.cpp
extern FILE *in;  // where lines are read from: stdin, or a test's file
// Reads one line of in into s of lim (>= 2) bytes: the text, then '\n',
// or 0xFF at the end of input, or nothing when cut at the limit, then NUL.
// Returns the number of bytes stored in front of the NUL.
int getline(char *s, int lim);

// getop.cpp
// Copies the token at str into op (blanks and tabs in front are skipped);
// returns the position just behind the token.
char *getop(char *str, char *op);

}  // namespace calc

#endif  // POSTFIX_NORTATION_CALC_CALC_H_
