// The operand stack: 100 doubles, a trace line for every push and pop, and
// an error line with a fallback when the stack is full or empty.
#include <cstring>

#include "calc.h"

namespace calc {

namespace {

int sp = 0;  // next free slot, and the number of values held
double val[MAX_STACK];

// Each slot's pop line behind its verb, as the last push into the slot wrote
// it: "sp:N  val:", the value's "%g" text and '\n'. That is at most 25 bytes
// ("sp:99  val:-1.23457e-308\n"), and it is copied as a block.
struct Kept {
  char text[32];
  int n;
};
Kept kept[MAX_STACK];

// Writes "sp:N  val:" for slot at p; returns its end.
char *put_slot(char *p, unsigned slot) {
  static_assert(MAX_STACK <= 100, "slot numbers must fit in two digits");
  std::memcpy(p, "sp:", 3);
  p += 3;
  unsigned tens = slot / 10;
  if (tens > 0) *p++ = static_cast<char>('0' + tens);
  *p++ = static_cast<char>('0' + slot - 10 * tens);
  std::memcpy(p, "  val:", 6);
  return p + 6;
}

// A push line: the verb, "sp:99  val:", and room for put_g behind it.
constexpr int kLineMax = 6 + 11 + TEXT_MAX;

}  // namespace

void push(double f) {
  if (sp < MAX_STACK) {
    char *p = room(kLineMax);
    std::memcpy(p, "push  ", 6);
    char *end = put_g(put_slot(p + 6, sp), f, 6);
    *end++ = '\n';
    std::memcpy(kept[sp].text, p + 6, sizeof kept[sp].text);
    kept[sp].n = static_cast<int>(end - (p + 6));
    wrote(static_cast<int>(end - p));
    val[sp++] = f;
    return;
  }
  static constexpr char kFull[] = "error: stack full, can't push ";
  constexpr int kLen = sizeof kFull - 1;
  char *p = room(kLen + TEXT_MAX + 1);
  std::memcpy(p, kFull, kLen);
  char *end = put_g(p + kLen, f, 6);
  *end++ = '\n';
  wrote(static_cast<int>(end - p));
}

double pop() {
  if (sp > 0) {
    --sp;
    char *p = room(6 + sizeof kept[sp].text);
    std::memcpy(p, "pop   ", 6);
    std::memcpy(p + 6, kept[sp].text, sizeof kept[sp].text);
    wrote(6 + kept[sp].n);
    return val[sp];
  }
  static constexpr char kEmpty[] = "error: stack empty\n";
  put(kEmpty, sizeof kEmpty - 1);
  return 0.0;
}

int depth() { return sp; }

double peek(int slot) { return val[slot]; }

}  // namespace calc
