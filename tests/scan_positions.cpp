// Prints where the program's own scanner cuts each line of standard input,
// for the web page's tests: one line per read of the line reader, the
// [start, end) byte offsets of each token that the line evaluator takes, up
// to the newline, the end of input or the first unknown command.
#include <cstdio>
#include <cstring>

#include "calc.h"

namespace {

bool ends_line(const char *op) {
  if (op[0] == '\n' || op[0] == '\xff' || op[0] == '\0') return true;
  return !calc::is_digit(op[0]) &&
         std::strchr(calc::OPERATORS, op[0]) == nullptr;
}

}  // namespace

int main() {
  char line[calc::MAX_LINE];
  char op[calc::MAX_LINE];
  for (bool go_on = true; go_on;) {
    calc::getline(line, calc::MAX_LINE);
    const char *sep = "";
    for (char *pos = line;;) {
      char *next = calc::getop(pos, op);
      auto len = static_cast<int>(std::strlen(op));
      // The token starts at the first byte that is not a separator.
      const char *first = pos;
      while (*first == ' ' || *first == '\t') ++first;
      int start = static_cast<int>(first - line);
      std::printf("%s%d %d", sep, start, start + len);
      sep = ",";
      go_on = op[0] != '\xff';  // the end of input ends the run
      if (ends_line(op)) break;
      pos = next;
    }
    std::printf("\n");
  }
  return 0;
}
