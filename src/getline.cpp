#include <cerrno>
#include <cstdio>
#include <cstring>

#include "calc.h"

namespace calc {

namespace {

constexpr int kInSize = 1 << 16;  // the input buffer

FILE *in = stdin;
char buf[kInSize];  // bytes read from in, unread from pos to len
int pos = 0;
int len = 0;
bool ended = false;  // in has ended: it is not read again
int rerr = 0;        // the read error that ended it

// Reads what in has into the empty buffer, after writing out the output,
// since the read may wait: a block, or with getc one line. False when
// nothing came: the end of input, or a read error (kept in rerr).
bool fill() {
  flush();
  pos = len = 0;
#if CALC_BLOCK_READ
  long n = sys::read_some(in, buf, kInSize);
  if (n > 0) len = static_cast<int>(n);
  if (n < 0 && rerr == 0) rerr = errno != 0 ? errno : EIO;
#else
  int ch = 0;
  while (len < kInSize && ch != '\n' && (ch = getc(in)) != EOF)
    buf[len++] = static_cast<char>(ch);
  if (ferror(in) && rerr == 0) rerr = errno != 0 ? errno : EIO;
#endif
  return len > 0;
}

}  // namespace

FILE *read_from(FILE *f) {
  FILE *was = in;
  in = f;
  pos = len = 0;
  ended = false;
  rerr = 0;
  return was;
}

// The limit is tested before each byte is taken, so that no byte is taken
// that would not fit: the rest of a long line stays for the next call. A read
// error ends the line like the end of input does.
int getline(char *s, int lim) {
  int i = 0;
  while (i < lim - 1) {
    if (pos == len && (ended || (ended = !fill()))) {
      s[i++] = static_cast<char>(EOF);  // the end-of-input marker, 0xFF
      break;
    }
    int n = len - pos < lim - 1 - i ? len - pos : lim - 1 - i;
    const char *start = buf + pos;
    auto *nl = static_cast<const char *>(std::memchr(start, '\n', n));
    if (nl != nullptr) n = static_cast<int>(nl - start) + 1;
    std::memcpy(s + i, start, n);
    i += n;
    pos += n;
    if (nl != nullptr) break;
  }
  s[i] = '\0';
  return i;
}

int read_error() { return rerr; }

bool pending() { return pos < len || fill(); }

}  // namespace calc
