// Limits and functions shared by the modules of the postfix calculator.
#ifndef POSTFIX_NORTATION_CALC_CALC_H_
#define POSTFIX_NORTATION_CALC_CALC_H_

namespace calc {

constexpr int MAX_LINE = 100;   // bytes of the line buffer and the token buffer
constexpr int MAX_STACK = 100;  // values the operand stack holds

// postfix_nortation_calc.cpp
// Evaluates the line from line on, one token per call, using op for the
// token; returns 1 to ask for another line, 0 at the end of input.
int do_calc(char *line, char *op);

// stack.cpp
void push(double f);  // pushes f with its trace line, or reports a full stack
double pop();  // pops the top with its trace line; 0 and an error when empty
// Writes f at p as printf's "%.<prec>g" would, prec from 1 to 17 (at most
// 32 bytes, no NUL); returns the end of what it wrote.
char *put_g(char *p, double f, int prec);

// getline.cpp
// Reads one line of stdin into s of lim (>= 2) bytes: the text, then '\n',
// or 0xFF at the end of input, or nothing when cut at the limit, then NUL.
// Returns the number of bytes stored in front of the NUL.
int getline(char *s, int lim);

// getop.cpp
// Copies the token at str into op (blanks and tabs in front are skipped);
// returns the position just behind the token.
char *getop(char *str, char *op);

}  // namespace calc

#endif  // POSTFIX_NORTATION_CALC_CALC_H_
