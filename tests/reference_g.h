// What put_g must write, from the C library: the tests' reference.
#ifndef POSTFIX_NORTATION_CALC_TESTS_REFERENCE_G_H_
#define POSTFIX_NORTATION_CALC_TESTS_REFERENCE_G_H_

#include <cmath>
#include <cstdio>
#include <cstring>

#include "calc.h"

// Writes into want (64 bytes) what snprintf's "%.<prec>g" gives for f, but
// every NaN as "-nan" and the infinities as "inf" and "-inf", whatever this
// C library and this CPU would print; and into got what put_g writes.
// Returns whether the two are the same.
inline bool same_as_snprintf(double f, int prec, char (&want)[64],
                             char (&got)[64]) {
  int n = std::isnan(f) ? std::snprintf(want, sizeof want, "-nan")
          : std::isinf(f)
              ? std::snprintf(want, sizeof want, "%s", f < 0 ? "-inf" : "inf")
              : std::snprintf(want, sizeof want, "%.*g", prec, f);
  char *end = calc::put_g(got, f, prec);
  *end = '\0';
  return end - got == n && std::memcmp(want, got, static_cast<size_t>(n)) == 0;
}

#endif  // POSTFIX_NORTATION_CALC_TESTS_REFERENCE_G_H_
