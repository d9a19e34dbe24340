// The operand stack: 100 doubles, a trace line for every push and pop, and
// an error line with a fallback when the stack is full or empty.
#include <array>
#include <cstring>

#include "calc.h"

namespace calc {

namespace {

int sp = 0;  // next free slot, and the number of values held
double val[MAX_STACK];

// The trace lines are made fast: a push writes its line straight into the
// output, as a copy of its slot's kept line with the value's text put in,
// and keeps that text for the pop, which copies the whole line back out.
//
// A line is "pop   sp:" (9 bytes), a slot (at most 2 digits), "  val:" (6),
// the value's "%g" text (at most 13 bytes, "-1.23457e-308"), and '\n'. It
// is copied as a block of kCopy bytes whatever its length, and its value's
// text as a block of kTextCopy; put_g may use TEXT_MAX bytes behind the head
// as scratch, which kLineMax leaves room for.
constexpr int kHeadMax = 9 + 2 + 6;
constexpr int kG6Max = 13;
constexpr int kCopy = 32;
constexpr int kTextCopy = 16;
constexpr int kLineMax = kHeadMax + TEXT_MAX;
static_assert(kHeadMax + kG6Max + 1 <= kCopy && kCopy <= kLineMax,
              "a whole trace line is in the block, and the block in a line");
static_assert(kG6Max + 1 <= kTextCopy && kHeadMax + kTextCopy <= kLineMax,
              "a value's text and '\\n' are in its block, and it in a line");
static_assert(MAX_STACK <= 100, "slot numbers must fit in two digits");

// Each slot's pop line: "pop   sp:N  val:", then the text of the value the
// last push put there.
struct Line {
  char text[kLineMax];
  int head;  // the length of "pop   sp:N  val:"
  int len;
};
constinit auto line = [] {
  std::array<Line, MAX_STACK> t{};
  for (int slot = 0; slot < MAX_STACK; ++slot) {
    char *p = t[slot].text;
    for (char c : POP_TRACE) *p++ = c;
    --p;  // over the NUL
    if (slot >= 10) *p++ = static_cast<char>('0' + slot / 10);
    *p++ = static_cast<char>('0' + slot % 10);
    for (char c : TRACE_VAL) *p++ = c;
    t[slot].head = static_cast<int>(p - t[slot].text) - 1;
  }
  return t;
}();

// Writes the push line of f into slot's kept line and into the output.
void trace_push(int slot, double f) {
  Line &l = line[slot];
  char *p = room(kLineMax);
  std::memcpy(p, l.text, kCopy);
  std::memcpy(p, PUSH_TRACE, sizeof PUSH_TRACE - 1);  // over "pop   sp:"
  char *end = put_g(p + l.head, f, TRACE_PREC);
  *end++ = '\n';
  std::memcpy(l.text + l.head, p + l.head, kTextCopy);
  l.len = static_cast<int>(end - p);
  wrote(l.len);
}

// Writes slot's pop line, as its push left it.
void trace_pop(int slot) {
  std::memcpy(room(kCopy), line[slot].text, kCopy);
  wrote(line[slot].len);
}

}  // namespace

const Watcher *watcher = nullptr;

void push(double f) {
  if (sp < MAX_STACK) {
    trace_push(sp, f);
    val[sp++] = f;
    tell_step(Step::push, f);
    return;
  }
  constexpr int kLen = sizeof STACK_FULL - 1;
  char *p = room(kLen + TEXT_MAX + 1);
  std::memcpy(p, STACK_FULL, kLen);
  char *end = put_g(p + kLen, f, TRACE_PREC);
  *end++ = '\n';
  wrote(static_cast<int>(end - p));
  tell_step(Step::full, f);
}

double pop() {
  if (sp > 0) {
    --sp;
    trace_pop(sp);
    tell_step(Step::pop, val[sp]);
    return val[sp];
  }
  put(STACK_EMPTY, sizeof STACK_EMPTY - 1);
  tell_step(Step::empty, 0.0);
  return 0.0;
}

int depth() { return sp; }

double peek(int slot) { return val[slot]; }

}  // namespace calc
