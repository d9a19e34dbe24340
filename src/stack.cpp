#include <cstdio>

#include "calc.h"

namespace calc {

namespace {
int sp = 0;  // next free slot, and the number of values held
double val[MAX_STACK];
}  // namespace

void push(double f) {
  if (sp < MAX_STACK) {
    printf("push  sp:%d  val:%g\n", sp, f);
    val[sp++] = f;
  } else {
    printf("error: stack full, can't push %g\n", f);
  }
}

double pop() {
  if (sp > 0) {
    double f = val[--sp];
    printf("pop   sp:%d  val:%g\n", sp, f);
    return f;
  }
  printf("error: stack empty\n");
  return 0.0;
}

}  // namespace calc
