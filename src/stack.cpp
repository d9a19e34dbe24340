// The operand stack: 100 doubles, a trace line for every push and pop, and
// an error line with a fallback when the stack is full or empty; each told
// to the watcher, if one is set.
#include "calcconf.h"  // first: it decides what the system headers give

#include <cstring>

#include "calc.h"

namespace calc {

namespace {

int sp = 0;  // next free slot, and the number of values held
double val[MAX_STACK];

// Each slot's pop line behind "pop   sp:", as the last push into the slot
// wrote it: the slot, "  val:", the value's "%g" text and '\n'. That is at
// most 22 bytes ("99  val:-1.23457e-308\n"), and it is copied as a block.
struct Kept {
  char text[32];
  int n;
};
Kept kept[MAX_STACK];

// The two verbs are as long, so that "sp:" stands in one column.
constexpr int kVerb = sizeof PUSH_TRACE - 1;
static_assert(sizeof POP_TRACE - 1 == kVerb);

// Writes slot and "  val:" at p; returns its end.
char *put_slot(char *p, unsigned slot) {
  static_assert(MAX_STACK <= 100, "slot numbers must fit in two digits");
  unsigned tens = slot / 10;
  if (tens > 0) *p++ = static_cast<char>('0' + tens);
  *p++ = static_cast<char>('0' + slot - 10 * tens);
  std::memcpy(p, TRACE_VAL, sizeof TRACE_VAL - 1);
  return p + sizeof TRACE_VAL - 1;
}

// A push line: the verb, "99  val:", and room for put_g behind it.
constexpr int kLineMax = kVerb + 2 + sizeof TRACE_VAL - 1 + TEXT_MAX;

}  // namespace

// Here, beside the steps that tell it most, in calc_core, which every build
// links (bench/plain.cpp, which has no stack of this file, defines its own).
const Watcher *watcher = nullptr;

void push(double f) {
  if (sp < MAX_STACK) {
    char *p = room(kLineMax);
    std::memcpy(p, PUSH_TRACE, kVerb);
    char *end = put_g(put_slot(p + kVerb, sp), f, TRACE_PREC);
    *end++ = '\n';
    std::memcpy(kept[sp].text, p + kVerb, sizeof kept[sp].text);
    kept[sp].n = static_cast<int>(end - (p + kVerb));
    wrote(static_cast<int>(end - p));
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
    char *p = room(kVerb + sizeof kept[sp].text);
    std::memcpy(p, POP_TRACE, kVerb);
    std::memcpy(p + kVerb, kept[sp].text, sizeof kept[sp].text);
    wrote(kVerb + kept[sp].n);
    tell_step(Step::pop, val[sp]);
    return val[sp];
  }
  put(STACK_EMPTY, sizeof STACK_EMPTY - 1);
  tell_step(Step::empty, 0.0);
  return 0.0;
}

int depth() { return sp; }

}  // namespace calc
