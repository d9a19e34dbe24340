#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calc.h"
#include "reference_g.h"

namespace {

// Returns "" when put_g writes f exactly as snprintf does with "%g" and
// "%.8g" (NaNs and infinities spelled alike on every system), or else a
// description of the first difference.
std::string Differs(double f, std::initializer_list<int> precs = {
                                  calc::TRACE_PREC, calc::ANSWER_PREC}) {
  for (int prec : precs) {
    char want[64];
    char got[64];
    if (same_as_snprintf(f, prec, want, got)) continue;
    uint64_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    char msg[256];
    std::snprintf(msg, sizeof msg,
                  "bits %016llx, %%.%dg: want \"%s\", got \"%s\"",
                  static_cast<unsigned long long>(bits), prec, want, got);
    return msg;
  }
  return "";
}

double FromBits(uint64_t bits) {
  double f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(Format, MatchesSnprintfOnSpecialValues) {
  const double zero = 0.0;
  volatile double huge = DBL_MAX;  // computed at run time, by this CPU
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {
      0.0,
      -0.0,
      inf,
      -inf,
      std::nan(""),
      -std::nan(""),
      FromBits(0x7ff0000000000001),
      FromBits(0xfff0000000000001),  // sNaN
      FromBits(0x7ff8dead00000000),
      FromBits(0xfff8000000000000),
      huge * 2 - huge * 2,  // inf - inf: the CPU's default NaN
      zero / zero,
      std::numeric_limits<double>::denorm_min(),
      -DBL_TRUE_MIN * 3,
      DBL_MIN,
      -DBL_MIN,
      DBL_MIN * (1 - DBL_EPSILON),
      DBL_MAX,
      -DBL_MAX,
      DBL_EPSILON,
      1.0 / 3,
      2.0 / 3,
      0.1,
      0.5,
      1e100,
      1e-100,
      1e22,
      1e23,
      9007199254740993.0,
      999999.4999999999,
      999999.5,
      99999999.5,
      0.000099999995,
      0.0001,
      1e-5,
      9.9999949999999e-5,
      123456.5,
      1234567.5,
      12345678.5,
      -1e6,
      1e6,
      1e8,
      -1e8,
      1e6 - 1,
      1e8 - 1,
      1e6 - 0.5,
      1e8 - 0.5,
  };
  for (double f : specials) ASSERT_EQ(Differs(f), "");
}

TEST(Format, MatchesSnprintfOnWholeNumbersAndHalves) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 20000; ++i) {
    double whole = static_cast<double>(rng() >> (rng() % 64));
    for (double f : {whole, -whole, whole + 0.5, FromBits(rng())})
      ASSERT_EQ(Differs(f), "");
  }
}

// floor(n log10 2) is the number of decimal digits of 2^n less one, for
// n >= 0, and for n < 0 one less than -floor(-n log10 2), 2^n never being a
// power of ten: counted here on 2^n in decimal, for every binary exponent
// that a double's formatting needs.
TEST(Format, FloorLog10Pow2MatchesTheDigitsOfPowersOfTwo) {
  std::vector<int> digits = {1};  // 2^n in decimal, least significant first
  for (int n = 0; n <= 1100; ++n) {
    int want = static_cast<int>(digits.size()) - 1;
    ASSERT_EQ(calc::floor_log10_pow2(n), want) << "n " << n;
    if (n > 0) {
      ASSERT_EQ(calc::floor_log10_pow2(-n), -want - 1) << "n " << -n;
    }
    int carry = 0;
    for (int &d : digits) {
      d = d * 2 + carry;
      carry = d / 10;
      d %= 10;
    }
    if (carry) digits.push_back(carry);
  }
}

TEST(Format, MatchesSnprintfNearTheNotationThresholds) {
  const double edges[] = {1e-5,       1e-4, 1e5,         1e6,          1e7,
                          1e8,        1e9,  9.999995e-5, 9.9999995e-5, 999999.5,
                          99999999.5, 0.5,  1,           10,           100};
  for (double edge : edges) {
    for (double t : {edge, -edge}) {
      double up = t, down = t;
      for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(Differs(up), "");
        ASSERT_EQ(Differs(down), "");
        up = std::nextafter(up, HUGE_VAL);
        down = std::nextafter(down, -HUGE_VAL);
      }
      for (int k = -20000; k <= 20000; ++k)
        ASSERT_EQ(Differs(t * (1 + k * 1e-9)), "");
    }
  }
}

TEST(Format, MatchesSnprintfOnIntegersAndDecimals) {
  for (int i = -200000; i <= 200000; ++i) ASSERT_EQ(Differs(i), "");
  std::mt19937_64 rng(1);
  for (int i = 0; i < 300000; ++i) {
    int64_t big = static_cast<int64_t>(rng() >> (rng() % 64));
    ASSERT_EQ(Differs(static_cast<double>(big)), "");
    ASSERT_EQ(Differs(-static_cast<double>(big)), "");
  }
  for (int i = 0; i < 400000; ++i) {
    double digits = static_cast<double>(rng() % 100000000);
    ASSERT_EQ(Differs(digits / std::pow(10.0, static_cast<int>(rng() % 12))),
              "");
  }
}

TEST(Format, MatchesSnprintfOnRandomBitPatterns) {
  std::mt19937_64 rng(2);
  for (int i = 0; i < 1500000; ++i) ASSERT_EQ(Differs(FromBits(rng())), "");
}

// Every token the scanner makes must read as the nearest double, as atof
// (strtod) gives it.
TEST(Parse, ToDoubleMatchesStrtodOnNumberTokens) {
  std::mt19937_64 rng(4);
  for (int i = 0; i < 300000; ++i) {
    std::string token;
    size_t digits = 1 + rng() % (i % 10 == 0 ? 99 : 20);
    size_t point = rng() % (digits + 2);  // past the end: no point
    for (size_t k = 0; k < digits; ++k) {
      if (k == point && k > 0) token.push_back('.');
      token.push_back(static_cast<char>('0' + rng() % 10));
    }
    if (point == digits) token.push_back('.');
    token.resize(std::min<size_t>(token.size(), calc::MAX_LINE - 1));
    double got = calc::to_double(token.c_str());
    double want = std::strtod(token.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << token;
  }
}

// Decimals above 2^53 that are divided in integers: halfway cases, which go
// to the even neighbour or, with one more digit, away from it, and tokens
// at the 19-digit limit.
TEST(Parse, LongDecimalsMatchStrtod) {
  for (const char *token :
       {"9007199254740993.0", "9007199254740995.0", "9007199254740993.01",
        "18014398509481985.0", "1844674407370955.1615", "0.1000000000000000055",
        "9999999999999999.999", "999999999999999999.9", "1.000000000000000011",
        "4503599627370497.5", "4503599627370496.25"}) {
    double got = calc::to_double(token);
    double want = std::strtod(token, nullptr);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << token;
  }
}

}  // namespace
