#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "calc.h"

// Token grammar (blank and tab are the only separators, skipped in front):
//
//   token  = number | byte
//   number = digit { digit } [ "." { digit } ]
//   byte   = any single byte that does not start a number: an operator,
//            a letter, ".", '\n', 0xFF, or the line's NUL (the empty token)
//
// There is no sign, no exponent and no leading point: "-3" is the operator
// "-" and the number 3, "1e5" is the number 1 and the byte "e".

namespace calc {

char *getop(char *str, char *op) {
  while (*str == ' ' || *str == '\t') ++str;
  if (!is_digit(*str)) {
    op[0] = *str;
    op[1] = '\0';
    return str + 1;
  }
  while (is_digit(*str)) *op++ = *str++;
  if (*str == '.') {
    *op++ = *str++;
    while (is_digit(*str)) *op++ = *str++;
  }
  *op = '\0';
  return str;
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

// Why the fast path is exact: the digits of a token of at most 19 of them,
// the point left out, make an integer m below 2^64. A whole number is m,
// which one correctly rounded conversion takes to the nearest double. With
// f <= 22 digits after the point and m <= 2^53, the value is m / 10^f, where
// both m and 10^f are doubles held exactly, so one correctly rounded
// division gives the nearest double. Other tokens go through the C library.
double to_double(const char *op) {
  uint64_t m = 0;
  const char *p = op;
  for (; is_digit(*p); ++p) m = m * 10 + static_cast<uint64_t>(*p - '0');
  int whole = static_cast<int>(p - op);
  int f = 0;  // digits after the point
  if (*p == '.') {
    for (++p; is_digit(p[f]); ++f)
      m = m * 10 + static_cast<uint64_t>(p[f] - '0');
  }
  if (whole + f > 19) return to_double_slow(op);
  if (f == 0) return static_cast<double>(m);
  if (m > uint64_t{1} << 53 || f > 22) return to_double_slow(op);
  return static_cast<double>(m) / POW10[f];
}

}  // namespace calc
