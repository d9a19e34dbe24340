#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "calc.h"

namespace calc {

namespace {

constexpr int kTextMax = 32;       // room for "%g" of any double
constexpr int kOutSize = 1 << 18;  // the output buffer

// A trace line: "push  sp:" or "pop   sp:", the slot, "  val:", the "%g"
// text, at most 13 bytes ("-1.23457e-308"), '\n'. It is copied as one block
// of kCopy bytes, whatever its length; put_g may use up to kTextMax bytes
// behind the head as scratch.
constexpr int kCopy = 32;
static_assert(9 + 2 + 6 + 13 + 1 <= kCopy, "a trace line fits the block");
constexpr int kLineMax = 9 + 2 + 6 + kTextMax;
// A value's text and its '\n', copied as one block of kTextCopy bytes.
constexpr int kTextCopy = 16;
static_assert(13 + 1 <= kTextCopy && 9 + 2 + 6 + kTextCopy <= kLineMax,
              "a value's text fits the block, and the block the line");
// The slot number is written as at most two digits.
static_assert(MAX_STACK <= 100, "slot numbers must fit in two digits");

int sp = 0;  // next free slot, and the number of values held
double val[MAX_STACK];
// Each slot's pop line, "pop   sp:N  val:" and then the value's text, kept
// by the push, which writes the same line with "push  " in front.
struct Line {
  char text[kLineMax];
  int head;  // the length of "pop   sp:N  val:"
  int len;
};
constinit auto line = [] {
  std::array<Line, MAX_STACK> t{};
  for (int slot = 0; slot < MAX_STACK; ++slot) {
    char *p = t[slot].text;
    for (char c : "pop   sp:") *p++ = c;
    --p;  // over the NUL
    if (slot >= 10) *p++ = static_cast<char>('0' + slot / 10);
    *p++ = static_cast<char>('0' + slot % 10);
    for (char c : "  val:") *p++ = c;
    t[slot].head = static_cast<int>(p - t[slot].text) - 1;
  }
  return t;
}();

FILE *out = stdout;
char obuf[kOutSize];  // output not yet written to out
int olen = 0;
int werr = 0;  // the first write error

// "00" to "99", for writing two digits at a time.
constexpr auto kPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// Room for n (at most kOutSize) more bytes of output.
char *room(int n) {
  if (kOutSize - olen < n) [[unlikely]]
    flush();
  return obuf + olen;
}

// Writes slot's pop line.
inline void trace_pop(int slot) {
  std::memcpy(room(kCopy), line[slot].text, kCopy);  // a fixed-size copy
  olen += line[slot].len;
}

// 10^(i-22) for i from 0 to 53, as the nearest doubles: exact from 10^0 to
// 10^22, rounded outside.
constexpr auto kTens = [] {
  std::array<double, 54> t{};
  for (int i = 0; i < 54; ++i)
    t[i] = i < 22    ? 1 / POW10[22 - i]
           : i <= 44 ? POW10[i - 22]
                     : POW10[22] * POW10[i - 44];
  return t;
}();

// The digits of a positive normal double x rounded to P (1 to 9)
// significant digits, as printf rounds them: sets *digits to them (from
// 10^(P-1) to below 10^P) and *exp10 to the decimal exponent of the
// first. Returns false when x lies outside the range of the table, or so
// near a power of ten that only the C library can tell its exponent.
//
// Why it is exact: with 10^k held exactly (|k| <= 22), s = x*10^k (or
// x/10^-k) is the exact t = x*10^k correctly rounded, and s < 10^9 keeps
// half-integers representable. So s > n + 1/2 implies t > n + 1/2 and
// s < n + 1/2 implies t < n + 1/2, for n = floor(s); only s == n + 1/2 needs
// t - s, whose sign the exact residual of one fma gives (for a product the
// error, for a quotient the remainder); t == s is a tie, rounded to even.
// And e is right when 10^(P-1) <= s <= 10^P: t may lie just outside,
// but within half a unit of s, so that its digits round to 10^(P-1) at
// the exponent e as they would at the next.
template <int P>
bool fast_digits(double x, uint32_t *digits, int *exp10) {
  static_assert(P >= 1 && P <= 9, "the digits fit in 32 bits, s below 10^9");
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  int b = static_cast<int>(bits >> 52 & 0x7ff) - 1022;  // x = m 2^b, m < 1
  // floor((b-1) log10 2) is x's decimal exponent or one below it; one
  // comparison with 10^(e+1) settles which.
  int e = ((b - 1) * 78913) >> 18;
  if (e < -22 || e > 30) return false;  // beyond the table at every P
  e += x >= kTens[e + 23] ? 1 : 0;
  int k = P - 1 - e;
  if (k < -22 || k > 22) return false;
  double s = k >= 0 ? x * POW10[k] : x / POW10[-k];
  auto residual = [=] {  // the sign of t - s
    double r = k >= 0 ? std::fma(x, POW10[k], -s) : std::fma(-s, POW10[-k], x);
    return (r > 0) - (r < 0);
  };
  constexpr double hi = POW10[P];
  if (s < POW10[P - 1] || s > hi) return false;  // e was one off
  auto n = static_cast<uint32_t>(s);
  double frac = s - n;  // exact: n <= s < 2n
  if (frac != 0.5) {
    n += frac > 0.5 ? 1 : 0;
  } else {
    int r = residual();
    if (r > 0 || (r == 0 && (n & 1) != 0)) ++n;  // a tie goes to even
  }
  if (n == static_cast<uint32_t>(hi)) {  // 9.99..95 became 10.0
    n /= 10;
    ++e;
  }
  *digits = n;
  *exp10 = e;
  return true;
}

// Writes P digits with the exponent e as "%.<P>g" does: fixed notation for
// -4 <= e < P, else exponent notation; trailing zeros and a
// trailing point dropped. |e| < 100 in the table's range. The digits are
// copied as blocks of 16 bytes, whatever their number: p must have room for
// 32.
template <int P>
char *put_digits(char *p, uint32_t digits, int e) {
  char d[32] = {};
  int i = P;
  for (; i >= 2; i -= 2, digits /= 100)
    std::memcpy(d + i - 2, &kPairs[2 * (digits % 100)], 2);
  if (i == 1) d[0] = static_cast<char>('0' + digits);
  int nd = P;
  while (nd > 1 && d[nd - 1] == '0') --nd;
  if (e < -4 || e >= P) {  // d.ddde+XX
    p[0] = d[0];
    p[1] = '.';
    std::memcpy(p + 2, d + 1, 15);
    p += nd > 1 ? nd + 1 : 1;
    int a = e < 0 ? -e : e;
    const char exp[4] = {'e', e < 0 ? '-' : '+', kPairs[2 * a],
                         kPairs[2 * a + 1]};
    std::memcpy(p, exp, 4);
    return p + 4;
  }
  if (e < 0) {  // 0.000ddd
    std::memcpy(p, "0.000000", 8);
    std::memcpy(p + 1 - e, d, 16);
    return p + 1 - e + nd;
  }
  std::memcpy(p, d, 16);  // the integer part, then the fraction moved up
  if (nd <= e + 1) return p + e + 1;
  p[e + 1] = '.';
  std::memcpy(p + e + 2, d + e + 1, 8);
  return p + nd + 1;
}

// Writes n, from 1 to below 10^P, as "%.<P>g" does: a whole number of at
// most P digits is its digits, with neither point nor exponent.
template <int P>
char *put_whole(char *p, uint32_t n) {
  int len = 1;
  while (len < P && n >= POW10[len]) ++len;
  char *q = p + len;
  for (; n >= 100; n /= 100) {
    q -= 2;
    std::memcpy(q, &kPairs[2 * (n % 100)], 2);
  }
  if (n >= 10)
    std::memcpy(q - 2, &kPairs[2 * n], 2);
  else
    q[-1] = static_cast<char>('0' + n);
  return p + len;
}

}  // namespace

// Writes what printf's "%.*g" writes in the C locale: through to_chars with
// a precision, or snprintf where the library lacks it. The sign of a NaN is
// the CPU's own (x86-64 sets it, ARM and s390x do not), so every NaN is
// spelled as x86-64 prints it, and a transcript is the same on every machine.
char *put_g_slow(char *p, double f, int prec) {
  if (std::isnan(f)) {
    std::memcpy(p, "-nan", 4);
    return p + 4;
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

namespace {

// "%.<P>g" of f, for the precisions the program prints. Whole numbers
// below 10^P have at most P digits, all of them written, and no fraction:
// put_whole. Other normal numbers whose exponent the table covers go
// through fast_digits; the rest (zeros, subnormals, infinities, NaN,
// magnitudes beyond about 10^+-22) through the C library.
template <int P>
char *put_fast(char *p, double f) {
  double x = std::fabs(f);
  if (x >= 1 && x < POW10[P] && x == static_cast<uint32_t>(x)) {
    if (f < 0) *p++ = '-';
    return put_whole<P>(p, static_cast<uint32_t>(x));
  }
  uint32_t digits;
  int e;
  if (!(x >= DBL_MIN && x <= DBL_MAX && fast_digits<P>(x, &digits, &e)))
    return put_g_slow(p, f, P);
  if (f < 0) *p++ = '-';
  return put_digits<P>(p, digits, e);
}

}  // namespace

// The trace prints 6 digits and the answers 8: those two take the fast
// path, any other precision the C library's.
char *put_g(char *p, double f, int prec) {
  switch (prec) {
    case 6:
      return put_fast<6>(p, f);
    case 8:
      return put_fast<8>(p, f);
    default:
      return put_g_slow(p, f, prec);
  }
}

void put(const char *s, size_t n) {
  while (n > 0) {
    size_t part = n < size_t{kOutSize} ? n : size_t{kOutSize};
    std::memcpy(room(static_cast<int>(part)), s, part);
    olen += static_cast<int>(part);
    s += part;
    n -= part;
  }
}

int flush() {
  auto n = static_cast<size_t>(olen);
  olen = 0;
  if (n > 0 && fwrite(obuf, 1, n, out) != n && werr == 0)
    werr = sys::write_errno();
  if (fflush(out) != 0 && werr == 0) werr = sys::write_errno();
  return werr;
}

int write_error() { return werr; }

FILE *write_to(FILE *f) {
  flush();
  FILE *was = out;
  out = f;
  werr = 0;
  return was;
}

void push(double f) {
  if (sp < MAX_STACK) {
    // The push line is made in the output, and its text kept for the pop.
    Line &l = line[sp];
    char *p = room(kLineMax);
    std::memcpy(p, l.text, kCopy);  // a fixed-size copy
    std::memcpy(p, "push  ", 6);
    char *end = put_g(p + l.head, f, 6);
    *end++ = '\n';
    std::memcpy(l.text + l.head, p + l.head, kTextCopy);
    l.len = static_cast<int>(end - p);
    olen += l.len;
    val[sp++] = f;
  } else {
    constexpr char kFull[] = "error: stack full, can't push ";
    constexpr int kLen = sizeof kFull - 1;
    char *p = room(kLen + kTextMax + 1);
    std::memcpy(p, kFull, kLen);
    char *end = put_g(p + kLen, f, 6);
    *end++ = '\n';
    olen += static_cast<int>(end - p);
  }
}

int depth() { return sp; }

double peek(int slot) { return val[slot]; }

double pop() {
  if (sp > 0) {
    --sp;
    trace_pop(sp);
    return val[sp];
  }
  constexpr char kEmpty[] = "error: stack empty\n";
  put(kEmpty, sizeof kEmpty - 1);
  return 0.0;
}

}  // namespace calc
