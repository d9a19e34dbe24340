#include <cstdio>

#include "calc.h"

namespace calc {

FILE *in = stdin;

// The limit is tested before each read, so that no byte is taken from stdin
// that would not fit: the rest of a long line stays for the next call. A read
// error ends the line like the end of input does.
int getline(char *s, int lim) {
  int i = 0;
  int ch = 0;
  bool ended = false;
  while (i < lim - 1) {
    ch = getc(in);
    if (ch == '\n' || ch == EOF) {
      ended = true;
      break;
    }
    s[i++] = static_cast<char>(ch);
  }
  if (ended) s[i++] = static_cast<char>(ch);  // '\n', or EOF stored as 0xFF
  s[i] = '\0';
  return i;
}

}  // namespace calc
