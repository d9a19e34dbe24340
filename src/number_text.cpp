// The number text of the calculator: doubles written as printf's "%g" and
// "%.8g" write them, and number tokens read as atof reads them.
//
// Why the fast paths are exact. Writing: a double x is scaled by a power of
// ten 10^k that a double holds exactly (|k| <= 22), so that x*10^k, whose
// integer part holds the P significant digits, lies below 10^9; one
// correctly rounded product (or quotient) s of it is then off the exact t
// by at most half a unit in the last place, which is far below 1/2. So
// rounding s to an integer gives the digits of t, except where s is exactly
// n + 1/2, where the sign of t - s decides, and one fma gives it exactly.
// Where no such power will do (22 < |k| <= 44), x is scaled in two steps by
// 10^22 and then by the rest, and s is off t by two roundings, less than
// 2^-22 below 10^9; a fraction of s that near 1/2 goes to the C library.
// Reading: a token of at most 19 digits is an integer m below 2^64 with f
// digits after the point; when m <= 2^53, m and 10^f are exact doubles and
// one correctly rounded division m / 10^f is the nearest double. A larger m
// is divided in integers (see long_quotient). A longer token with at most
// 19 digits in front of the point lies between two such numbers of its
// first 19 digits, and is read as they are where both are read as one
// double (see long_token).
// Everything outside these ranges goes to the C library: subnormals,
// infinities, NaNs, magnitudes beyond about 10^+-44, the other tokens of
// more digits.
// make exactness compares both paths with the C library over 10^8 doubles
// and 10^7 tokens.
#include "calcconf.h"  // first: it decides what the system headers give

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calc.h"

namespace calc {

namespace {

// The powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kPow10Max = 22;

// x 10^k for |k| <= 44: one correctly rounded product or quotient by an
// exact power of ten where |k| <= 22, else two, the first by 10^22.
constexpr bool one_step(int k) { return k >= -kPow10Max && k <= kPow10Max; }
constexpr double scale(double x, int k) {
  if (one_step(k)) return k >= 0 ? x * kPow10[k] : x / kPow10[-k];
  if (k > 0) return x * kPow10[kPow10Max] * kPow10[k - kPow10Max];
  return x / kPow10[kPow10Max] / kPow10[-k - kPow10Max];
}
// How far s may be off t after two steps (see the head of this file).
constexpr double kTwoStepError = 0x1p-22;

// 10^j for j from kTensMin to kTensMax: exact from 10^0 to 10^22, and
// within a few units in the last place outside.
constexpr int kTensMin = -2 * kPow10Max;
constexpr int kTensMax = 2 * kPow10Max + 8;
constexpr auto kTens = [] {
  std::array<double, kTensMax - kTensMin + 1> t{};
  for (int j = kTensMin; j <= kTensMax; ++j)
    t[j - kTensMin] = j <= 2 * kPow10Max ? scale(1, j) : scale(1e8, j - 8);
  return t;
}();

// "00" to "99", for writing two digits at a time.
constexpr auto kPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The digits of a positive normal double x rounded to P (1 to 9)
// significant digits, as printf rounds them: sets *digits to them (from
// 10^(P-1) to below 10^P) and *exp10 to the decimal exponent of the
// first. Returns false when x lies outside the range of the table, or so
// near a power of ten that only the C library can tell its exponent (the
// argument at the head of this file; e is right when 10^(P-1) <= s <= 10^P:
// t may lie just outside, but within half a unit of s, so that its digits
// round to 10^(P-1) at the exponent e as they would at the next).
template <int P>
bool fast_digits(double x, uint32_t *digits, int *exp10) {
  static_assert(P >= 1 && P <= 9, "the digits fit in 32 bits, s below 10^9");
  assert(x >= DBL_MIN && x <= DBL_MAX);
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  int b = static_cast<int>(bits >> 52 & 0x7ff) - 1022;  // x = m 2^b, m < 1
  // x >= 2^(b-1): its decimal exponent is e or e + 1, which one comparison
  // with 10^(e+1) settles.
  int e = floor_log10_pow2(b - 1);
  if (e + 1 < kTensMin || e + 1 > kTensMax) return false;  // beyond the table
  e += x >= kTens[e + 1 - kTensMin] ? 1 : 0;
  int k = P - 1 - e;
  if (k < -2 * kPow10Max || k > 2 * kPow10Max) return false;
  double s = scale(x, k);
  constexpr double hi = kPow10[P];
  if (s < kPow10[P - 1] || s > hi) return false;  // e was one off
  auto n = static_cast<uint32_t>(s);
  double frac = s - n;  // exact: n <= s < 2n
  bool up = frac > 0.5;
  if (std::fabs(frac - 0.5) <= kTwoStepError) {  // at a tie, or near one
    if (!one_step(k)) return false;  // two roundings: too near to tell
    if (frac == 0.5) {  // the exact residual of the product or quotient
      double r =
          k >= 0 ? std::fma(x, kPow10[k], -s) : std::fma(-s, kPow10[-k], x);
      up = r > 0 || (r == 0 && (n & 1) != 0);  // a tie goes to even
    }
  }
  n += up ? 1 : 0;
  if (n == static_cast<uint32_t>(hi)) {  // 9.99..95 became 10.0
    n /= 10;
    ++e;
  }
  *digits = n;
  *exp10 = e;
  return true;
}

// Writes the N digits of n (below 10^N) at d, the last two first: as many
// stores as digit pairs, with no loop to count them.
template <int N>
void put_pairs(char *d, uint32_t n) {
  assert(n < kPow10[N]);
  if constexpr (N >= 2) {
    std::memcpy(d + N - 2, &kPairs[2 * (n % 100)], 2);
    put_pairs<N - 2>(d, n / 100);
  } else if constexpr (N == 1) {
    d[0] = static_cast<char>('0' + n);
  }
}

// Writes P digits with the exponent e as "%.<P>g" does: fixed notation for
// -4 <= e < P, else exponent notation; trailing zeros and a trailing point
// dropped. |e| < 100 in the table's range. The digits are moved as blocks
// of 16 and 8 bytes, whatever their number; p has room for TEXT_MAX.
template <int P>
char *put_digits(char *p, uint32_t digits, int e) {
  constexpr int kD = 32;  // d: the P digits, then zeros
  // d.ddd: the 15 after the first; 0.000ddd: 16 behind at most "0.0000";
  // ddd.ddd: 16, then the fraction (at most P - 1 digits) moved up one.
  static_assert(P - 1 <= 8, "the fraction's block holds every digit of it");
  static_assert(2 + 15 + 4 <= TEXT_MAX && 1 + 4 + 16 <= TEXT_MAX &&
                    P + 1 + 8 <= TEXT_MAX && P + 8 <= kD,
                "each block stays inside d and inside p's TEXT_MAX bytes");
  assert(digits >= kPow10[P - 1] && digits < kPow10[P] && e > -100 && e < 100);
  char d[kD] = {};
  put_pairs<P>(d, digits);
  int nd = P;
  while (nd > 1 && d[nd - 1] == '0') --nd;
  if (e < -4 || e >= P) {  // d.ddde+XX
    p[0] = d[0];
    p[1] = '.';
    std::memcpy(p + 2, d + 1, 15);
    p += nd > 1 ? nd + 1 : 1;
    p[0] = 'e';
    p[1] = e < 0 ? '-' : '+';
    std::memcpy(p + 2, &kPairs[2 * (e < 0 ? -e : e)], 2);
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
  assert(n >= 1 && n < kPow10[P]);
  int len = 1;
  while (len < P && n >= kPow10[len]) ++len;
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

// "%.<P>g" of f, for the precisions the program prints. Whole numbers
// below 10^P go through put_whole, other normal numbers whose exponent the
// table covers through fast_digits, the rest through the C library.
template <int P>
char *put_fast(char *p, double f) {
  double x = std::fabs(f);
  if (x >= 1 && x < kPow10[P] && x == static_cast<uint32_t>(x)) {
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

// 78913 / 2^18 is log10 2 to within 8e-7, too little to cross an integer for
// |n| <= 1650 (Format.FloorLog10Pow2 counts it out for every n a double
// needs); C++20's >> of a negative number is floor division.
int floor_log10_pow2(int n) {
  assert(n >= -1650 && n <= 1650);
  return (n * 78913) >> 18;
}

// Writes what printf's "%.*g" writes in the C locale: through snprintf, or
// to_chars with a precision where calcconf.h says. The sign of a NaN is
// the CPU's own (x86-64 sets it, ARM and s390x do not), so every NaN is
// spelled as x86-64 prints it, and a transcript is the same on every machine.
char *put_g_slow(char *p, double f, int prec) {
  if (std::isnan(f)) {
    std::memcpy(p, "-nan", 4);
    return p + 4;
  }
#if CALC_FP_CHARCONV
  return std::to_chars(p, p + TEXT_MAX, f, std::chars_format::general, prec)
      .ptr;
#else
  char text[TEXT_MAX + 1];
  int n = std::snprintf(text, sizeof text, "%.*g", prec, f);
  std::memcpy(p, text, static_cast<size_t>(n));
  return p + n;
#endif
}

// Every precision writes a zero as "0" (or "-0"): the answer to an empty
// line, and to an empty stack's pop.
char *put_g(char *p, double f, int prec) {
  assert(prec >= 1 && prec <= 17);
  if (f == 0) {
    if (std::signbit(f)) *p++ = '-';
    *p = '0';
    return p + 1;
  }
  switch (prec) {
    case TRACE_PREC:
      return put_fast<TRACE_PREC>(p, f);
    case ANSWER_PREC:
      return put_fast<ANSWER_PREC>(p, f);
    default:
      return put_g_slow(p, f, prec);
  }
}

double to_double_slow(const char *op) {
#if CALC_FP_CHARCONV
  double f = 0.0;
  std::from_chars(op, op + std::strlen(op), f);
  return f;
#else
  return std::strtod(op, nullptr);
#endif
}

namespace {

// The value of the digit c, or a number above 9 when c is none.
unsigned digit_value(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'};
}

// 5^f for f from 0 to 19, below 2^45.
constexpr auto kPow5 = [] {
  std::array<uint64_t, 20> t{};
  uint64_t v = 1;
  for (uint64_t &p : t) {
    p = v;
    v *= 5;
  }
  return t;
}();

// 2^-n for n from 0 to 1022, made from its bits: the exponent field alone.
double pow2_minus(int n) {
  uint64_t bits = static_cast<uint64_t>(1023 - n) << 52;
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// m / 10^f as the nearest double, for m from 2^53 to below 2^64 and f from
// 1 to 19.
// m / 10^f is (m / 5^f) / 2^f. The quotient by 5^f is worked out as an
// integer q of 55 bits or more, by long division that brings down 10 bits
// at a time (the remainder r stays below 5^f < 2^45), and q's last bit is set
// when a remainder is left. So converting q rounds it once as the exact
// quotient rounds: the bits below its 54th only tell whether it lies below,
// on or above a halfway point. Scaling by a power of two is exact.
double long_quotient(uint64_t m, int f) {
  assert(m >= uint64_t{1} << 53 && f >= 1 && f <= 19);
  uint64_t d = kPow5[f];
  uint64_t q = m / d;
  uint64_t r = m % d;
  int shift = f;
  for (; q < uint64_t{1} << 54; shift += 10) {
    r <<= 10;
    q = q << 10 | r / d;
    r %= d;
  }
  return static_cast<double>(q | (r != 0 ? 1 : 0)) * pow2_minus(shift);
}

// 10 m as the nearest double, for m from 10^18 to below 10^19. 10 m is below
// 2^67, 2 (4q + r) for q = 5m / 4 and r its remainder (from m = 4a + b:
// 5a + 5b / 4 and 5b mod 4); q has 60 bits or more, and r's presence goes
// into its last bit, so that converting q rounds as 10 m rounds, as in
// long_quotient.
double ten_times(uint64_t m) {
  uint64_t a = m / 4;
  uint64_t b = m % 4;
  uint64_t q = 5 * a + 5 * b / 4;
  uint64_t r = 5 * b % 4;
  return static_cast<double>(q | (r != 0 ? 1 : 0)) * 8;
}

// m / 10^f as the nearest double, for m below 2^64 and f from 0 to 19.
double nearest(uint64_t m, int f) {
  if (f == 0) return static_cast<double>(m);
  if (m > uint64_t{1} << 53) return long_quotient(m, f);
  return static_cast<double>(m) / kPow10[f];  // f <= 19: 10^f is exact
}

// A token of more than 19 digits, at most 20 of them in front of the point.
// With m its first 19 digits, its value lies from m / 10^f up to, not
// including, (m + 1) / 10^f, where f of them are behind the point (or from
// 10 m to 10 (m + 1), with 20 digits in front of it): the digits cut off
// add less than one unit of the last digit kept. Rounding to nearest never
// goes down as its argument goes up, so where both ends round to one double,
// so does the value; where they do not, the C library decides.
constexpr uint64_t kE18 = 1000000000000000000;  // 10^18

double long_token(const char *op, int whole) {
  uint64_t m = 0;
  const char *p = op;
  for (int i = 0; i < 19; ++i, ++p) {
    if (*p == '.') ++p;
    m = m * 10 + digit_value(*p);
  }
  double lo;
  double hi;
  if (whole == 20) {
    if (m < kE18) return to_double_slow(op);  // a zero in front
    lo = ten_times(m);
    hi = ten_times(m + 1);
  } else {
    lo = nearest(m, 19 - whole);
    hi = nearest(m + 1, 19 - whole);
  }
  return lo == hi ? lo : to_double_slow(op);
}

}  // namespace

double to_double(const char *op) {
  assert(is_digit(op[0]));
  uint64_t m = 0;
  const char *p = op;
  unsigned d;
  for (; (d = digit_value(*p)) <= 9; ++p) m = m * 10 + d;
  int whole = static_cast<int>(p - op);
  int f = 0;  // digits after the point
  if (*p == '.') {
    for (++p; (d = digit_value(p[f])) <= 9; ++f) m = m * 10 + d;
  }
  if (whole + f <= 19) return nearest(m, f);  // m is below 10^19 < 2^64
  if (whole <= 20) return long_token(op, whole);
  return to_double_slow(op);
}

}  // namespace calc
