// The token scanner: the next token cut off the front of a line.
#include "calcconf.h"  // first: it decides what the system headers give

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

}  // namespace calc
