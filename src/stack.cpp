#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "calc.h"

namespace calc {

FILE *out = stdout;

namespace {
constexpr int kTextMax = 32;            // room for "%g" of any double
constexpr int kTailMax = kTextMax + 8;  // room for "  val:", the text, '\n'

int sp = 0;  // next free slot, and the number of values held
double val[MAX_STACK];
// The end of each value's trace line, "  val:" and its "%g" text and the
// newline: made by its push, shown again by its pop.
char tail[MAX_STACK][kTailMax];
int tail_len[MAX_STACK];

// Writes head (9 bytes), the slot number and the slot's tail as one line.
void trace(const char *head, int slot) {
  char line[16 + kTailMax];
  std::memcpy(line, head, 9);
  char *p = std::to_chars(line + 9, line + 11, slot).ptr;
  std::memcpy(p, tail[slot], kTailMax);  // the whole slot: a fixed-size copy
  p += tail_len[slot];
  fwrite(line, 1, static_cast<size_t>(p - line), out);
}
}  // namespace

// Writes what printf's "%.*g" writes in the C locale: through to_chars with
// a precision, or snprintf where the library lacks it. A whole number of at
// most prec digits comes out of "%g" as that integer, so it takes the much
// cheaper integer path; -0 does not, as it keeps its sign. The sign of a NaN
// is the CPU's own (x86-64 sets it, ARM and s390x do not), so every NaN is
// spelled as x86-64 prints it, and a transcript is the same on every machine.
char *put_g(char *p, double f, int prec) {
  constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                               1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17};
  if (std::isnan(f)) {
    std::memcpy(p, "-nan", 4);
    return p + 4;
  }
  double limit = kPow10[prec];
  if (f > -limit && f < limit) {
    long long i = static_cast<long long>(f);
    if (static_cast<double>(i) == f && (i != 0 || !std::signbit(f)))
      return std::to_chars(p, p + kTextMax, i).ptr;
  }
#if CALC_FP_CHARCONV
  return std::to_chars(p, p + kTextMax, f, std::chars_format::general, prec)
      .ptr;
#else
  char text[kTextMax + 1];
  int n = std::snprintf(text, sizeof text, "%.*g", prec, f);
  std::memcpy(p, text, static_cast<size_t>(n));
  return p + n;
#endif
}

void push(double f) {
  if (sp < MAX_STACK) {
    char *t = tail[sp];
    std::memcpy(t, "  val:", 6);
    char *end = put_g(t + 6, f, 6);
    *end++ = '\n';
    tail_len[sp] = static_cast<int>(end - t);
    trace("push  sp:", sp);
    val[sp++] = f;
  } else {
    char line[32 + kTextMax] = "error: stack full, can't push ";
    char *p = put_g(line + std::strlen(line), f, 6);
    *p++ = '\n';
    fwrite(line, 1, static_cast<size_t>(p - line), out);
  }
}

double pop() {
  if (sp > 0) {
    --sp;
    trace("pop   sp:", sp);
    return val[sp];
  }
  fputs("error: stack empty\n", out);
  return 0.0;
}

}  // namespace calc
