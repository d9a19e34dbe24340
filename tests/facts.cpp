// Prints the program's texts and limits, as calc.h has them, as one JSON
// object, for the tests that are not written in C++: they take them from
// here, never from a copy of their own.
#include <cstdio>

#include "calc.h"

namespace {

// s as a JSON string: every byte below 0x20, the quote and the backslash
// escaped (the texts are ASCII).
void put_string(const char *s) {
  std::putchar('"');
  for (; *s != '\0'; ++s) {
    auto c = static_cast<unsigned char>(*s);
    if (c < 0x20 || c == '"' || c == '\\')
      std::printf("\\u%04x", c);
    else
      std::putchar(c);
  }
  std::putchar('"');
}

}  // namespace

int main() {
  const struct {
    const char *name, *text;
  } texts[] = {{"banner", calc::BANNER},
               {"prompt", calc::PROMPT},
               {"quit", calc::QUIT},
               {"operators", calc::OPERATORS},
               {"answer", calc::ANSWER},
               {"zero_divisor", calc::ZERO_DIVISOR},
               {"unknown_command", calc::UNKNOWN_COMMAND},
               {"push_trace", calc::PUSH_TRACE},
               {"pop_trace", calc::POP_TRACE},
               {"trace_val", calc::TRACE_VAL},
               {"stack_full", calc::STACK_FULL},
               {"stack_empty", calc::STACK_EMPTY}};
  std::printf("{\"max_line\": %d, \"max_stack\": %d, ", calc::MAX_LINE,
              calc::MAX_STACK);
  std::printf("\"trace_prec\": %d, \"answer_prec\": %d", calc::TRACE_PREC,
              calc::ANSWER_PREC);
  for (const auto &t : texts) {
    std::printf(", \"%s\": ", t.name);
    put_string(t.text);
  }
  std::printf("}\n");
  return 0;
}
