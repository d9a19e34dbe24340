// The line reader: one line of standard input into the caller's buffer,
// with an end byte that tells a newline from the end of input.
#include "calcconf.h"  // first: it decides what the system headers give

#include <cstdio>
#include <cstring>

#include "calc.h"

namespace calc {

// The limit is tested before each byte is taken, so that no byte is taken
// that would not fit: the rest of a long line stays for the next call. A read
// error ends the input like its end does, and so does a write error, after
// which nothing more is read; either ends it where the line began, so that
// no part of a line is evaluated as if it were the whole, and the bytes of
// the part go back to the input with those read ahead.
int getline(char *s, int lim) {
  int i = 0;
  for (;;) {  // lim >= 2: there is room for one byte at least
    int n;
    const char *start = input(lim - 1 - i, &n);
    if (n == 0) {
      if (read_error() != 0 || write_error() != 0) {
        leave(i);
        i = 0;
      }
      s[i++] = static_cast<char>(EOF);  // the end-of-input marker, 0xFF
      break;
    }
    if (n > lim - 1 - i) n = lim - 1 - i;
    // A line that is its newline alone (a blank line, the commonest in a
    // file) is found and copied without a call: memchr would find that same
    // byte, and the copy is one byte.
    const char *nl =
        *start == '\n' ? start
                       : static_cast<const char *>(std::memchr(start, '\n', n));
    if (nl != nullptr) n = static_cast<int>(nl - start) + 1;
    if (n == 1)
      s[i] = *start;
    else
      std::memcpy(s + i, start, n);
    take(n);
    i += n;
    if (nl != nullptr || i == lim - 1) break;
  }
  s[i] = '\0';
  return i;
}

}  // namespace calc
