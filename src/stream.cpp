// The calculator's buffered streams: its output, kept in a buffer of its own
// and written out in large blocks; its input, read in blocks that the line
// reader takes bytes from; and the rule of when the output must go out.
#include "calcconf.h"  // first: it decides what the system headers give

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "calc.h"

namespace calc {

Output output = {};
Input in_buf = {};

namespace {

FILE *out = stdout;
int werr = 0;       // the first write error: nothing is written after it
int terminal = -1;  // whether stdout is a terminal: -1 until asked, once

FILE *in = stdin;
bool ended = false;  // in has ended: it is not read again
int in_file = -1;    // whether in is a file: -1 until asked, once
int rerr = 0;        // the read error that ended it
int left = 0;        // bytes taken, then left unused: given back with the rest

// Reads what in has into the empty buffer: a block, where a read returns
// what is there; with getc, no more than the want bytes that the line reader
// asked for, which it may not get until more is typed. False when nothing
// came: the end of input, or a read error (kept in rerr); and without a read
// once a read has failed (after the bytes got before it), or once a write
// has failed, so that the input the lost output would have
// answered is left to the next reader of a shared stdin, and no run waits
// for a line it cannot answer.
bool fill(int want) {
  before_read();
  in_buf.pos = in_buf.len = 0;
  if (write_error() != 0 || rerr != 0) return false;
  int n = CALC_SYSCALLS ? IN_SIZE : (want < IN_SIZE ? want : IN_SIZE);
  long got = sys::read_some(in, in_buf.buf, n, &rerr);
  if (got > 0) in_buf.len = static_cast<int>(got);
  return in_buf.len > 0;
}

}  // namespace

// Exact bytes on stdin and stdout, which C's own buffer leaves alone: the
// program buffers its output itself.
void open_streams() {
  sys::use_binary_streams();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

// Output

void put_parts(const char *s, size_t n) {
  while (n > 0) {
    size_t part = n < size_t{OUT_SIZE} ? n : size_t{OUT_SIZE};
    std::memcpy(room(static_cast<int>(part)), s, part);
    wrote(static_cast<int>(part));
    s += part;
    n -= part;
  }
}

// Once a write has failed, what is buffered is dropped, so that what reached
// out is always the start of the output, without a hole.
int flush() {
  if (output.len > 0 && werr == 0)
    werr = sys::write_all(out, output.buf, static_cast<size_t>(output.len));
  output.len = 0;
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

// The flush rule

// Where stdin is a file, the output goes out as the buffer fills: in the
// standard C build, which reads a line at a time, a flush before each read
// would be a write for every line. The first read comes after a flush on any
// input, so that an output that takes nothing is found before any input is
// taken from a shared stdin.
void before_read() {
  bool first = in_file < 0;
  if (first) in_file = sys::is_file(in) ? 1 : 0;
  if (first || in_file == 0) flush();
}

void at_prompt() {
  if (out != stdout) return;
  if (terminal < 0) terminal = sys::is_terminal(stdout) ? 1 : 0;
  if (terminal == 1) flush();
}

// Input

const char *read_more(int want, int *n) {
  if (!ended) ended = !fill(want);
  *n = in_buf.len - in_buf.pos;
  return in_buf.buf + in_buf.pos;
}

void leave(int n) { left += n; }

bool pending() { return in_buf.pos < in_buf.len || (!ended && fill(IN_SIZE)); }

int read_error() { return rerr; }

void give_back() {
  sys::unread(in, in_buf.len - in_buf.pos + left);
  in_buf.pos = in_buf.len;
  left = 0;
}

FILE *read_from(FILE *f) {
  FILE *was = in;
  in = f;
  in_buf.pos = in_buf.len = 0;
  ended = false;
  in_file = -1;
  rerr = 0;
  left = 0;
  return was;
}

}  // namespace calc
