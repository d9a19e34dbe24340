// libFuzzer target: drives the line reader, the token scanner, the line
// evaluator and the operand stack with arbitrary bytes, and aborts on any
// broken promise. The first byte picks the mode:
//   even: the rest is lines for do_calc, each a length byte (taken modulo
//         MAX_LINE) and that many bytes, in a buffer of exactly that size;
//   odd:  the rest is a stream for getline, with a buffer size chosen by the
//         first byte; at MAX_LINE the lines also go through do_calc, as in
//         a run of the program.
// The operand stack persists from one input to the next, as it does from
// line to line, and the checker follows it through the trace lines. Every
// number token is read, and every 8 bytes taken as a double are written, as
// the C library reads and writes them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "calc.h"

namespace {

using std::string_view;

int model_sp = 0;  // the stack depth the output has shown so far

[[noreturn]] void fail(const char *what, string_view line) {
  std::fprintf(stderr, "broken promise: %s: \"%.*s\"\n", what,
               static_cast<int>(line.size()), line.data());
  std::abort();
}

bool eat(string_view &s, string_view prefix) {
  if (s.substr(0, prefix.size()) != prefix) return false;
  s.remove_prefix(prefix.size());
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool eat_digits(string_view &s) {
  size_t n = 0;
  while (n < s.size() && is_digit(s[n])) ++n;
  s.remove_prefix(n);
  return n > 0;
}

// Is s what "%g" or "%.8g" writes: [-](inf|nan|D[.D][e(+|-)DD])?
bool is_g(string_view s) {
  eat(s, "-");
  if (s == "inf" || s == "nan") return true;
  if (!eat_digits(s)) return false;
  if (eat(s, ".") && !eat_digits(s)) return false;
  if (eat(s, "e")) {
    if (!eat(s, "+") && !eat(s, "-")) return false;
    if (s.size() < 2 || !eat_digits(s)) return false;
  }
  return s.empty();
}

// Is s a number token: digits, then maybe a point and more digits?
bool is_number(string_view s) {
  if (!eat_digits(s)) return false;
  if (eat(s, ".")) eat_digits(s);
  return s.empty();
}

// A trace line's "N  val:G": N must be the slot the model expects.
void check_trace(string_view rest, int want_slot, string_view line) {
  int slot = 0;
  size_t n = 0;
  while (n < rest.size() && is_digit(rest[n]))
    slot = slot * 10 + rest[n++] - '0';
  if (n == 0 || n > 2 || slot != want_slot) fail("wrong slot", line);
  rest.remove_prefix(n);
  if (!eat(rest, calc::TRACE_VAL) || !is_g(rest)) fail("bad trace value", line);
}

// A whole line of the program's (calc.h), without its newline.
constexpr string_view whole(string_view text) {
  return text.substr(0, text.size() - 1);
}

void check_line(string_view line) {
  string_view rest = line;
  if (eat(rest, calc::PUSH_TRACE)) {
    if (model_sp >= calc::MAX_STACK) fail("push on a full stack", line);
    check_trace(rest, model_sp++, line);
  } else if (eat(rest, calc::POP_TRACE)) {
    if (model_sp <= 0) fail("pop of an empty stack", line);
    check_trace(rest, --model_sp, line);
  } else if (eat(rest, calc::ANSWER)) {
    if (!is_g(rest)) fail("bad answer", line);
  } else if (rest == whole(calc::STACK_EMPTY)) {
    if (model_sp != 0) fail("stack not empty", line);
  } else if (eat(rest, calc::STACK_FULL)) {
    if (model_sp != calc::MAX_STACK || !is_g(rest))
      fail("stack not full", line);
  } else if (eat(rest, calc::UNKNOWN_COMMAND)) {
    if (rest.size() > 1 ||
        (rest.size() == 1 &&
         (is_digit(rest[0]) || std::strchr(calc::OPERATORS, rest[0]))))
      fail("bad unknown command", line);
  } else if (rest != whole(calc::ZERO_DIVISOR)) {
    fail("not a line of the program", line);
  }
}

// Captures the program's output from construction to check(), which checks
// every line.
class Output {
 public:
  Output() : file_(open_memstream(&buf_, &len_)) {
    if (file_ == nullptr) std::abort();
    saved_ = calc::write_to(file_);
  }
  ~Output() {
    calc::write_to(saved_);
    std::fclose(file_);
    string_view out(buf_, len_);
    while (!out.empty()) {
      size_t nl = out.find('\n');
      if (nl == string_view::npos) fail("unfinished line", out);
      check_line(out.substr(0, nl));
      out.remove_prefix(nl + 1);
    }
    std::free(buf_);
  }

 private:
  char *buf_ = nullptr;
  size_t len_ = 0;
  FILE *file_;
  FILE *saved_;
};

// The least token buffer a line of n bytes can need: its text and a NUL, or
// one byte and a NUL for the empty token of an empty line.
std::vector<char> token_buffer(size_t n) {
  return std::vector<char>(std::max(n + 1, size_t{2}));
}

// Cuts every token off a copy of line in a buffer of exactly its size, into
// a token buffer of the least size a token can need, so that the sanitizer
// catches any read past the terminator and any write past the token.
void check_tokens(const char *line, int n) {
  std::vector<char> copy(line, line + n + 1);
  std::vector<char> op = token_buffer(static_cast<size_t>(n));
  char *pos = copy.data();
  char *end = copy.data() + n;  // the terminator
  for (;;) {
    char *start = pos;
    while (*start == ' ' || *start == '\t') ++start;
    char *next = calc::getop(pos, op.data());
    if (next <= pos || next > end + 1) fail("bad scan position", line);
    size_t len = std::strlen(op.data());
    if (next == end + 1) {
      if (len != 0) fail("token at the terminator", line);
      return;
    }
    if (string_view(op.data(), len) != string_view(start, next - start) &&
        !(len == 0 && next == start + 1))
      fail("token is not the scanned text", line);
    if (len > 1 || (len == 1 && is_digit(op[0]))) {
      if (!is_number(string_view(op.data(), len)))
        fail("bad number token", line);
      double fast = calc::to_double(op.data());
      double slow = calc::to_double_slow(op.data());
      if (std::memcmp(&fast, &slow, sizeof fast) != 0)
        fail("number read otherwise than by the C library", line);
      bool has_point = std::strchr(op.data(), '.') != nullptr;
      if (is_digit(*next) || (*next == '.' && !has_point))
        fail("number cut short", line);
    }
    if (len == 0) return;  // a NUL inside the line: nothing is scanned after it
    pos = next;
  }
}

// Lines of any bytes, each in a buffer of exactly its size, through do_calc.
void run_lines(const uint8_t *data, size_t size) {
  Output out;
  size_t i = 0;
  while (i < size) {
    size_t n = data[i++] % calc::MAX_LINE;
    if (n > size - i) n = size - i;
    std::vector<char> line(data + i, data + i + n);
    line.push_back('\0');
    std::vector<char> op = token_buffer(n);
    i += n;
    calc::do_calc(line.data(), op.data());
  }
}

// The line the reader must store from data at pos with the limit lim.
size_t model_line(const uint8_t *data, size_t size, size_t pos, int lim,
                  std::vector<char> &want) {
  want.clear();
  while (want.size() < static_cast<size_t>(lim - 1)) {
    if (pos == size) {
      want.push_back('\xff');
      return pos;
    }
    char c = static_cast<char>(data[pos++]);
    want.push_back(c);
    if (c == '\n') return pos;
  }
  return pos;
}

// Every 8 bytes of data as a double, written by put_g as the C library
// writes it.
void check_formats(const uint8_t *data, size_t size) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    double f;
    std::memcpy(&f, data + i, sizeof f);
    for (int prec : {calc::TRACE_PREC, calc::ANSWER_PREC}) {
      char fast[64];
      char slow[64];
      string_view a(fast, calc::put_g(fast, f, prec) - fast);
      string_view b(slow, calc::put_g_slow(slow, f, prec) - slow);
      if (a != b) fail("put_g differs from the C library", b);
    }
  }
}

// A stream through getline, in a buffer guarded past lim. The reader takes
// a stream with a file descriptor, as stdin has: a temporary file.
void run_stream(const uint8_t *data, size_t size, int lim) {
  FILE *in = std::tmpfile();
  if (in == nullptr || std::fwrite(data, 1, size, in) != size) std::abort();
  std::rewind(in);
  FILE *saved = calc::read_from(in);
  size_t pos = 0;
  std::vector<char> want;
  for (bool go_on = true; go_on;) {
    char s[calc::MAX_LINE + 16];
    std::memset(s, '#', sizeof s);
    int n = calc::getline(s, lim);
    bool at_end = pos == size;
    pos = model_line(data, size, pos, lim, want);
    if (n < 0 || n > lim - 1 || s[n] != '\0') fail("bad count", {s, 0});
    for (size_t k = static_cast<size_t>(lim); k < sizeof s; ++k)
      if (s[k] != '#') fail("written past lim", {s, static_cast<size_t>(n)});
    if (string_view(s, n) != string_view(want.data(), want.size()))
      fail("line differs from the input", {s, static_cast<size_t>(n)});
    check_tokens(s, n);
    if (lim == calc::MAX_LINE) {
      char op[calc::MAX_LINE];
      Output out;
      go_on = calc::do_calc(s, op) == 1;
    } else {
      go_on = !at_end;
    }
  }
  calc::read_from(saved);
  std::fclose(in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  check_formats(data, size);
  uint8_t mode = data[0];
  if (mode % 2 == 0) {
    run_lines(data + 1, size - 1);
  } else {
    int lim = mode < 128 ? calc::MAX_LINE : 2 + mode % (calc::MAX_LINE - 1);
    run_stream(data + 1, size - 1, lim);
  }
  return 0;
}
