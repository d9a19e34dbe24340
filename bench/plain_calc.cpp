// The calculator written plainly, as its design first describes it: getc a
// byte at a time, printf for every line, atof for every number. The batch
// comparison (compare.py) measures the program against this build of it.
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MAX_LINE = 100;
constexpr int MAX_STACK = 100;

int sp = 0;
double val[MAX_STACK];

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
    --sp;
    printf("pop   sp:%d  val:%g\n", sp, val[sp]);
    return val[sp];
  }
  printf("error: stack empty\n");
  return 0.0;
}

int getline(char *s, int lim) {
  int i = 0;
  while (i < lim - 1) {
    int ch = getc(stdin);
    s[i++] = static_cast<char>(ch);  // EOF is stored as the byte 0xFF
    if (ch == '\n' || ch == EOF) break;
  }
  s[i] = '\0';
  return i;
}

bool digit(char c) { return isdigit(static_cast<unsigned char>(c)) != 0; }

char *getop(char *str, char *op) {
  while (*str == ' ' || *str == '\t') ++str;
  if (!digit(*str)) {
    op[0] = *str;
    op[1] = '\0';
    return str + 1;
  }
  while (digit(*str)) *op++ = *str++;
  if (*str == '.') {
    *op++ = *str++;
    while (digit(*str)) *op++ = *str++;
  }
  *op = '\0';
  return str;
}

int do_calc(char *line, char *op) {
  int rslt = 1;
  double op2;
  line = getop(line, op);
  unsigned char c = static_cast<unsigned char>(op[0]);
  if (c == '\n') {
    printf("answer : %.8g\n", pop());
    return rslt;
  }
  if (c == 0xFF) return 0;
  if (digit(op[0])) {
    push(atof(op));
  } else if (c == '+') {
    op2 = pop();
    push(pop() + op2);
  } else if (c == '*') {
    op2 = pop();
    push(pop() * op2);
  } else if (c == '-') {
    op2 = pop();
    push(pop() - op2);
  } else if (c == '/') {
    op2 = pop();
    if (op2 != 0.0)
      push(pop() / op2);
    else
      printf("error: zero divisor\n");
  } else {
    printf("error: unknown command %s\n", op);
    return rslt;
  }
  return do_calc(line, op);
}

}  // namespace

int main() {
  char line[MAX_LINE];
  char op[MAX_LINE];
  printf("**** Postfix Nortation ****\n");
  do {
    printf("input > ");
    getline(line, MAX_LINE);
  } while (do_calc(line, op) == 1);
  printf("*********  Quit  **********\n");
  return 0;
}
