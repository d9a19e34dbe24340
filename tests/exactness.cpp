// Checks the program's fast number paths against the C library, class by
// class, where a fast path would go wrong if anything does: put_g against
// snprintf("%.*g") at the precisions the program prints (6 and 8), and
// to_double against strtod on tokens of the scanner's grammar. Prints the
// count of each class and of its mismatches; the status is 1 on any.
//
//   calc_exactness [SCALE]
//
// SCALE 1 (make exactness) checks 10^8 doubles and 10^7 tokens; the test
// suite runs 0.01 of that on every system.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "calc.h"
#include "reference_g.h"

namespace {

constexpr double kDoubles = 1e8;  // at SCALE 1
constexpr double kTokens = 1e7;
constexpr int kPrecs[] = {calc::TRACE_PREC, calc::ANSWER_PREC};
constexpr uint64_t kPow10[] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

uint64_t state = 0x9e3779b97f4a7c15;
uint64_t next() {  // splitmix64
  uint64_t z = (state += 0x9e3779b97f4a7c15);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}
uint64_t below(uint64_t n) { return next() % n; }

double from_bits(uint64_t b) {
  double f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}
uint64_t to_bits(double f) {
  uint64_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
// The double u units in the last place away from f (same sign).
double ulps(double f, int64_t u) {
  return from_bits(to_bits(f) + static_cast<uint64_t>(u));
}

long long checked = 0;
long long mismatches = 0;

// Compares put_g with the C library for f at both precisions.
void check(double f) {
  ++checked;
  for (int prec : kPrecs) {
    char want[64];
    char got[64];
    if (same_as_snprintf(f, prec, want, got)) continue;
    if (++mismatches <= 10)
      std::printf("  mismatch: %016" PRIx64 " %%.%dg: want %s, got %s\n",
                  to_bits(f), prec, want, got);
  }
}

void check_both_signs(double f) {
  check(f);
  check(-f);
}

// Any 64 bits; then any mantissa with an exponent where the fast path works,
// in one scaling step or two.
void random_bits(long n) {
  for (long i = 0; i < n / 2; ++i) check(from_bits(next()));
  for (long i = 0; i < n / 2; ++i) {
    uint64_t exp = 1023 - 160 + below(340);  // 2^-160 to 2^180
    check(from_bits((next() >> 12) | exp << 52 | (next() & 1) << 63));
  }
}

// a/b and a*b of integers of 1 to 9 digits, as the program computes them.
void quotients_and_products(long n) {
  for (long i = 0; i < n / 2; ++i) {
    double a = static_cast<double>(below(kPow10[1 + below(9)]) + 1);
    double b = static_cast<double>(below(kPow10[1 + below(9)]) + 1);
    check_both_signs(i % 2 == 0 ? a / b : a * b);
  }
}

// A few units in the last place either side of every power of ten.
void near_powers_of_ten(long n) {
  long per = n / 2 / 632 / 2 + 1;  // each of 632 powers, each side, each sign
  for (int j = -323; j <= 308; ++j) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", j);
    double p = std::strtod(text, nullptr);
    for (long u = -per; u < per; ++u) check_both_signs(ulps(p, u));
  }
}

// Doubles around the midpoints where rounding to 6 or 8 digits changes its
// last digit: N5 times a power of ten, N of 6 or 8 digits (all nines among
// them, as in 999999.5 and 9999995e-7).
void rounding_edges(long n) {
  for (long i = 0; i < n / 7; ++i) {
    int prec = kPrecs[i % 2];
    uint64_t top = kPow10[prec];
    uint64_t digits = i % 8 == 0 ? top - 1 : top / 10 + below(top - top / 10);
    int exp = static_cast<int>(below(101)) - 50 - prec;  // 10^-50 to 10^50
    char text[40];
    std::snprintf(text, sizeof text, "%" PRIu64 "5e%d", digits, exp);
    double edge = std::strtod(text, nullptr);
    for (int u = -3; u <= 3; ++u) check(ulps(edge, u));
  }
}

// Exact ties, which must round to even: (n + 1/2) 10^j held exactly, for n
// of 6 or 8 digits, both as integers and as binary fractions.
void exact_ties(long n) {
  for (long i = 0; i < n / 4; ++i) {
    int prec = kPrecs[i % 2];
    uint64_t top = kPow10[prec];
    uint64_t digits = top / 10 + below(top - top / 10);
    // (2 digits + 1) 5 10^(j-1) = (digits + 1/2) 10^j, below 2^53
    uint64_t tie = (2 * digits + 1) * 5;
    for (int j = 1; tie < (uint64_t{1} << 53) && j < 10; ++j, tie *= 10)
      if (below(4) == 0) check_both_signs(static_cast<double>(tie));
    // odd / 2^s: its last decimal digit is a 5, its s-th after the point
    uint64_t odd = next() >> (11 + below(40)) | 1;
    check_both_signs(
        std::ldexp(static_cast<double>(odd), -static_cast<int>(1 + below(60))));
  }
}

long tokens = 0;
long bad_tokens = 0;

// Compares to_double with the C library on one token.
void check_token(const char *token) {
  ++tokens;
  double got = calc::to_double(token);
  double want = std::strtod(token, nullptr);
  if (to_bits(got) != to_bits(want) && ++bad_tokens <= 10)
    std::printf("  mismatch: %s: want %.17g, got %.17g\n", token, want, got);
}

// The digits of m with a point in front of the last f of them, then more
// digits, if given.
void check_decimal(uint64_t m, int f, const char *more = "") {
  char digits[24];
  int len = std::snprintf(digits, sizeof digits, "%" PRIu64, m);
  if (f >= len) return;  // no token of the grammar: it starts with a digit
  char token[calc::MAX_LINE];
  std::snprintf(token, sizeof token, "%.*s.%s%s", len - f, digits,
                digits + len - f, more);
  check_token(token);
}

// Tokens of the scanner's grammar, up to MAX_LINE - 1 bytes: mostly around
// the fast path's limits (19 digits, 2^53, 22 digits after the point).
void random_tokens(long n) {
  for (long i = 0; i < n; ++i) {
    char token[calc::MAX_LINE];
    size_t digits = 1 + below(i % 10 == 0 ? calc::MAX_LINE - 2 : 25);
    size_t point = below(digits + 2);  // past the end: no point
    size_t len = 0;
    for (size_t k = 0; k < digits && len < calc::MAX_LINE - 2; ++k) {
      if (k == point && k > 0) token[len++] = '.';
      token[len++] = static_cast<char>('0' + (i % 3 == 0 ? 9 : below(10)));
    }
    if (point == digits) token[len++] = '.';
    token[len] = '\0';
    check_token(token);
  }
}

// Decimals of 17 to 19 digits above 2^53, which are divided in integers:
// any digits with the point anywhere, then all nines.
void long_decimals(long n) {
  for (long i = 0; i < n; ++i) {
    int len = 17 + static_cast<int>(below(3));
    uint64_t low = kPow10[9] * kPow10[len - 10];  // the least of len digits
    uint64_t m = i % 16 == 0 ? low * 10 - 1 : low + below(9 * low);
    if (m > uint64_t{1} << 53)
      check_decimal(m, 1 + static_cast<int>(below(len - 1)));
  }
}

// Decimals that lie exactly halfway between two doubles, and one unit in
// their last digit either side: h 2^s for an odd h of 54 bits, which a
// double cannot hold, written with f digits after the point (h 2^s 10^f of
// at most 19 digits, so f <= 4); and each of them with six digits more.
void halfway_decimals(long n) {
  for (long i = 0; i < n / 3; ++i) {
    uint64_t h = (next() >> 10 | uint64_t{1} << 53) | 1;
    int f = 1 + static_cast<int>(below(4));
    uint64_t m = h;
    for (int k = 0; k < f; ++k) m *= 5;  // h 5^f: h 2^-f written with f
    for (uint64_t s = below(3); s > 0 && m < kPow10[9] * kPow10[9]; --s) m *= 2;
    for (uint64_t near : {m - 1, m, m + 1}) {
      check_decimal(near, f);
      // Past 19 digits: the tie itself, and a hair either side of it.
      for (const char *more : {"000000", "000001", "999999"})
        check_decimal(near, f, more);
    }
  }
}

// Adds n to the decimal digits of text, in place; false when the sum needs
// one digit more.
bool add_to(char *text, unsigned n) {
  for (int i = static_cast<int>(std::strlen(text)) - 1; i >= 0 && n > 0; --i) {
    unsigned d = static_cast<unsigned>(text[i] - '0') + n;
    text[i] = static_cast<char>('0' + d % 10);
    n = d / 10;
  }
  return n == 0;
}

// Integers of 20 digits, above 2^64, that lie halfway between two doubles,
// one either side, and each with a fraction a hair above or below: a double
// x from 10^19 to 10^20 written out whole, plus half its spacing.
void halfway_20_digits(long n) {
  for (long i = 0; i < n / 9; ++i) {
    double x = 1e19 + static_cast<double>(below(uint64_t{9} << 60)) *
                          (9e19 / static_cast<double>(uint64_t{9} << 60));
    auto half = static_cast<unsigned>((std::nextafter(x, 1e21) - x) / 2);
    for (unsigned add : {half - 1, half, half + 1}) {
      for (const char *more : {"", ".000001", ".999999"}) {
        char token[calc::MAX_LINE];
        std::snprintf(token, sizeof token, "%.0f", x);
        if (std::strlen(token) != 20 || !add_to(token, add)) continue;
        std::strcat(token, more);
        check_token(token);
      }
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  double scale = argc > 1 ? std::atof(argv[1]) : 0.01;
  struct Class {
    const char *name;
    void (*run)(long);
    double share;  // of the doubles, or of the tokens
  };
  const Class classes[] = {
      {"random bit patterns", random_bits, 0.30},
      {"quotients and products", quotients_and_products, 0.20},
      {"near every power of ten", near_powers_of_ten, 0.10},
      {"6- and 8-digit rounding edges", rounding_edges, 0.25},
      {"exact ties", exact_ties, 0.15},
  };
  for (const Class &c : classes) {
    long long was_checked = checked;
    long long was_bad = mismatches;
    c.run(static_cast<long>(kDoubles * scale * c.share));
    std::printf("put_g, %s: %lld doubles, %lld mismatches\n", c.name,
                checked - was_checked, mismatches - was_bad);
  }
  const Class token_classes[] = {
      {"tokens of the grammar", random_tokens, 0.6},
      {"decimals of 17 to 19 digits", long_decimals, 0.2},
      {"halfway decimals", halfway_decimals, 0.2},
      {"halfway integers of 20 digits", halfway_20_digits, 0.1},
  };
  for (const Class &c : token_classes) {
    long was_checked = tokens;
    long was_bad = bad_tokens;
    c.run(static_cast<long>(kTokens * scale * c.share));
    std::printf("to_double, %s: %ld tokens, %ld mismatches\n", c.name,
                tokens - was_checked, bad_tokens - was_bad);
  }
  std::printf("put_g: %lld doubles at %%.6g and %%.8g, %lld mismatches\n",
              checked, mismatches);
  std::printf("to_double: %ld tokens, %ld mismatches\n", tokens, bad_tokens);
  return mismatches == 0 && bad_tokens == 0 ? 0 : 1;
}
