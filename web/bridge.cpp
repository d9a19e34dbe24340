// The calculator's prompt loop for the web page, in steps: a page cannot wait
// inside getline for a typed line, so the loop is run in slices. The page
// queues bytes on standard input (see wasm/byte_stdio.js) and calls
// calc_run, which runs the program's own loop (begin_run and run_lines, as
// main does) while bytes are there; calc_close ends the input.
//
// The page also follows the evaluation, through the program's one seam: the
// bridge is its watcher (calc.h), told of each line read, each token do_calc
// takes and each line a step writes. It keeps what happened in a record of
// its own, which the page copies out a slice at a time (calc_record): each
// line read, where the scanner stood in the line buffer for each token,
// and, for each output line, what kind of step it is, where it is in the
// output, the value it is about as the line writes it, how many of its
// token's pops made a push's value and the stack's depth after it. The page
// thus learns what each token did without a scanner or a parser of its own,
// and without a call into it per step. What the page calls the steps is
// here alone, in one table that it reads once (calc_kinds).
#include <cstdio>
#include <cstring>

#include "calc.h"

namespace {

using calc::Step;

// The kinds of step the page tells apart: the program's, then two that only
// a watcher tells: a cut (the unknown empty token where a line cut at
// MAX_LINE - 1 bytes stops) and the end (the closing banner).
constexpr int kCut = calc::STEP_KINDS;
constexpr int kEnd = kCut + 1;

// Each kind by its number: its name, whether its line begins "error: ", and
// the significant digits it writes its value with (0 for none; a pop of the
// empty stack gives 0, said as a trace writes a value).
struct Kind {
  const char *name;
  bool error;
  int precision;
};
constexpr Kind kKinds[] = {{"push", false, calc::TRACE_PREC},
                           {"full", true, calc::TRACE_PREC},
                           {"pop", false, calc::TRACE_PREC},
                           {"empty", true, calc::TRACE_PREC},
                           {"answer", false, calc::ANSWER_PREC},
                           {"zero divisor", true, 0},
                           {"unknown", true, 0},
                           {"cut", true, 0},
                           {"end", false, 0}};
static_assert(sizeof kKinds / sizeof kKinds[0] == kEnd + 1);
static_assert(static_cast<int>(Step::push) == 0 &&
              static_cast<int>(Step::full) == 1 &&
              static_cast<int>(Step::pop) == 2 &&
              static_cast<int>(Step::empty) == 3 &&
              static_cast<int>(Step::answer) == 4 &&
              static_cast<int>(Step::zero_divisor) == 5 &&
              static_cast<int>(Step::unknown) == 6);

bool closed = false;  // the page has ended the input
bool ended = false;   // the closing banner has been written
char line[calc::MAX_LINE];
char op[calc::MAX_LINE];
char text[calc::TEXT_MAX + 1];  // a value as the program writes it, NUL-ended
// The stack's values as the trace wrote them, slot by slot, NUL-ended.
char stack[calc::MAX_STACK][calc::TEXT_MAX + 1];

int slice = 0;        // lines the page's call may still run
int read_len = 0;     // the bytes of the line being evaluated
bool at_cut = false;  // the last token is the empty one at a cut line's end
int pops = 0;         // pops since the last token began
bool full = false;    // the last call stopped as the record had no room

// What one read may add to the record at most: a token per byte and the
// empty one, three steps per token (two pops and a push) and the closing
// banner's, and a value's text per step.
constexpr int kReadTokens = calc::MAX_LINE;
constexpr int kReadSteps = 3 * kReadTokens + 1;
constexpr int kReadText = kReadSteps * calc::TEXT_MAX;

// The record's room: a slice of a long run ends when one more read might
// not fit (about 5,000 lines of a few numbers and operators).
constexpr int kReads = 1 << 13;
constexpr int kTokens = 1 << 16;
constexpr int kSteps = 1 << 16;
constexpr int kBytes = kReads * calc::MAX_LINE;
constexpr int kText = 1 << 19;

// What the page is told of the run, kept for it here a slice at a time:
// the reads, tokens and steps since the worker last took them, in arrays
// that it copies out (calc_record says where they are), and the counts of
// them. Every index in it is the run's own (a read's first step is counted
// from the run's first step), so that the page only appends what it copies.
enum Count { kReadsKept, kTokensKept, kStepsKept, kBytesKept, kTextKept };
struct Record {
  int kept[5];  // each Count: how many of them the arrays hold
  // each read: its first step, its first token, where its bytes begin
  // (in the run's reads' bytes) and where the output stood at it
  int read_first[kReads];
  int read_token[kReads];
  unsigned read_at[kReads];
  unsigned read_out[kReads];
  unsigned char bytes[kBytes];  // the reads' bytes, one after another
  // each token: where it begins and ends in its read's bytes
  unsigned short token_start[kTokens];
  unsigned short token_end[kTokens];
  // each step: its read, its token (counted within the read), where its
  // line begins and where its newline is in the output, its kind, its
  // token's pops that made it (a push's), the stack's depth after it, and
  // where its value's text begins (in the run's values' text)
  int step_read[kSteps];
  int step_token[kSteps];
  unsigned step_start[kSteps];
  unsigned step_end[kSteps];
  unsigned char step_kind[kSteps];
  unsigned char step_pops[kSteps];
  unsigned char step_depth[kSteps];
  unsigned step_at[kSteps];
  char text[kText];  // the values, as the program wrote them
};
static_assert(calc::MAX_STACK < 256 && kReadTokens < 256,
              "a depth and a token's number within its read fit in a byte");
Record rec;

// The run's counts, which go on from slice to slice: of reads, tokens and
// steps, of the reads' bytes and of the values' text.
int reads = 0;
int tokens = 0;
int steps = 0;
unsigned bytes = 0;
unsigned text_len = 0;
// The bytes of output written out, which the page's writer counts here, so
// that the output's length is that and what the program still buffers.
unsigned written = 0;
unsigned line_start = 0;  // where the output line being made begins
int read_token = 0;       // the first token of the last read

unsigned out_len() { return written + static_cast<unsigned>(calc::output.len); }

// Whether the record has room for the worst read.
bool has_room() {
  const int *k = rec.kept;
  return k[kReadsKept] < kReads && k[kTokensKept] + kReadTokens <= kTokens &&
         k[kStepsKept] + kReadSteps <= kSteps &&
         k[kBytesKept] + calc::MAX_LINE <= kBytes &&
         k[kTextKept] + kReadText <= kText;
}

// The bridge's one flush rule: at the end of each call the page is given
// all that the program wrote.
void hand_over() { calc::flush(); }

// The value f as the program writes it at prec significant digits.
const char *text_of(double f, int prec) {
  *calc::put_g(text, f, prec) = '\0';
  return text;
}

// The line just read, before it is evaluated: its bytes, and where its
// output begins.
void on_line(const char *, int n) {
  read_len = n;
  int r = rec.kept[kReadsKept]++;
  rec.read_first[r] = steps;
  rec.read_token[r] = read_token = tokens;
  rec.read_at[r] = bytes;
  rec.read_out[r] = line_start = out_len();
  std::memcpy(rec.bytes + rec.kept[kBytesKept], ::line, n);
  rec.kept[kBytesKept] += n;
  bytes += static_cast<unsigned>(n);
  ++reads;
}

// The token in op, which ends at next in the line buffer. The empty one, at
// the terminator, is the one byte there, which getop did not copy.
void on_token(const char *op, const char *next) {
  auto len = static_cast<int>(std::strlen(op));
  int start = static_cast<int>(next - ::line) - (len > 0 ? len : 1);
  at_cut = len == 0 && start == read_len;
  pops = 0;
  int t = rec.kept[kTokensKept]++;
  rec.token_start[t] = static_cast<unsigned short>(start);
  rec.token_end[t] = static_cast<unsigned short>(start + len);
  ++tokens;
}

// Keeps a step's value text, the n bytes at p; returns n.
int keep_text(const char *p, int n) {
  std::memcpy(rec.text + rec.kept[kTextKept], p, n);
  rec.kept[kTextKept] += n;
  text_len += static_cast<unsigned>(n);
  return n;
}

// The value that ends the output line just made (behind "val:", "push " or
// "answer : "), as the line writes it: the program's own text of it.
int keep_line_value() {
  const char *end = calc::output.buf + calc::output.len - 1;  // its newline
  const char *p = end;
  while (p[-1] != ' ' && p[-1] != ':') --p;
  return keep_text(p, static_cast<int>(end - p));
}

// Keeps the output line just made: its kind, its value as the line writes
// it (none for a kind without one; the 0 of an empty pop, which its line
// does not write, as a trace would) and, for a push, the number of pops
// before it in its token, whose values made it. Returns the length of the
// value's text, which ends the record's text.
int keep_step(int kind, double value) {
  int k = rec.kept[kStepsKept]++;
  unsigned end = out_len() - 1;
  rec.step_read[k] = reads - 1;
  rec.step_token[k] = tokens - 1 - read_token;
  rec.step_start[k] = line_start;
  rec.step_end[k] = end;
  rec.step_kind[k] = static_cast<unsigned char>(kind);
  bool pushed = kind == static_cast<int>(Step::push) ||
                kind == static_cast<int>(Step::full);
  rec.step_pops[k] = static_cast<unsigned char>(pushed ? pops : 0);
  rec.step_depth[k] = static_cast<unsigned char>(calc::depth());
  rec.step_at[k] = text_len;
  line_start = end + 1;
  ++steps;
  if (kind == static_cast<int>(Step::empty)) {
    const char *zero = text_of(value, kKinds[kind].precision);
    return keep_text(zero, static_cast<int>(std::strlen(zero)));
  }
  return kKinds[kind].precision > 0 ? keep_line_value() : 0;
}

void on_step(Step step, double value) {
  int kind = step == Step::unknown && at_cut ? kCut : static_cast<int>(step);
  if (step == Step::pop || step == Step::empty) ++pops;
  int n = keep_step(kind, value);
  if (step == Step::push) {  // its slot holds the text the trace wrote
    char *slot = stack[calc::depth() - 1];
    std::memcpy(slot, rec.text + rec.kept[kTextKept] - n, n);
    slot[n] = '\0';
  }
}

constexpr calc::Watcher kBridge = {on_line, on_token, on_step};

}  // namespace

// The program's limits, for the page: the values the stack holds, and the
// bytes of a line the line reader takes at once, its newline included.
extern "C" int calc_max_stack() { return calc::MAX_STACK; }
extern "C" int calc_max_line() { return calc::MAX_LINE - 1; }

// The kinds of step, numbered as the page is told them, as a JSON array of
// {"name", "error", "precision"}: the table above, for the page to read
// once.
extern "C" const char *calc_kinds() {
  static char json[1024];
  int n = std::snprintf(json, sizeof json, "[");
  for (const Kind &k : kKinds)
    n += std::snprintf(json + n, sizeof json - n,
                       "%s{\"name\":\"%s\",\"error\":%s,\"precision\":%d}",
                       &k == kKinds ? "" : ",", k.name,
                       k.error ? "true" : "false", k.precision);
  std::snprintf(json + n, sizeof json - n, "]");
  return json;
}

// The number of values on the stack, and the one in a slot, as the trace
// wrote it (NUL-terminated).
extern "C" int calc_depth() { return calc::depth(); }
extern "C" const char *calc_value(int slot) {
  return slot >= 0 && slot < calc::depth() ? stack[slot] : "";
}

// Any double as the program writes it at prec significant digits (a kind's
// precision): how the page tells whether a guess is the value the program
// printed.
extern "C" const char *calc_format(double f, int prec) {
  return text_of(f, prec);
}

// The banner and the first prompt; from now on the bridge watches.
extern "C" void calc_start() {
  calc::watcher = &kBridge;
  calc::begin_run();
  hand_over();
}

namespace {

// Before each line: the next is read while the slice lasts, the record has
// room for it, and bytes wait for it or the input is closed.
bool next_line() {
  full = !has_room();
  return !full && slice-- > 0 && (closed || calc::pending());
}

}  // namespace

// Runs the program's lines while bytes wait, at most `lines` of them (the
// page runs a long input in slices), or once the input is closed until the
// end-of-input marker ends the run. Returns 0 once the run has ended, 2
// while it goes on and the record has no room for another read (the page
// takes it, calc_taken, before it calls again), 1 while it goes on.
extern "C" int calc_run(int lines) {
  slice = lines;
  if (!ended && calc::run_lines(line, op, next_line) == 0) {
    ended = true;
    keep_step(kEnd, 0.0);
  }
  hand_over();
  return ended ? 0 : full ? 2 : 1;
}

// The end of input, as Ctrl-D at the prompt.
extern "C" void calc_close() { closed = true; }

// A Stop before the program has met the end of input takes the end back:
// the input goes on with what is given after it. (The program meets the end
// only when a read finds nothing left, and then it ends.)
extern "C" void calc_open() { closed = false; }

// A Stop, between two lines: of the input the program has read ahead and
// not used, the first n bytes stay (the rest of a line the line reader
// cut), and the others are gone, as if never given.
extern "C" void calc_keep_unread(int n) {
  if (n < calc::in_buf.len - calc::in_buf.pos)
    calc::in_buf.len = calc::in_buf.pos + n;
}

// Where the page's writer counts the bytes of output it is given.
extern "C" unsigned *calc_written() { return &written; }

// The record as JSON, for the page to read once: {"kept": the address of
// the five counts (reads, tokens, steps, bytes, text), "columns": [[name,
// address, type, the count that is its length]...]}, each type a typed
// array's (Int32, Uint32, Uint16, Uint8).
extern "C" const char *calc_record() {
  struct Column {
    const char *name;
    const void *data;
    const char *type;
    Count count;
  };
  const Column columns[] = {
      {"reads.first", rec.read_first, "Int32", kReadsKept},
      {"reads.token", rec.read_token, "Int32", kReadsKept},
      {"reads.at", rec.read_at, "Uint32", kReadsKept},
      {"reads.out", rec.read_out, "Uint32", kReadsKept},
      {"bytes", rec.bytes, "Uint8", kBytesKept},
      {"tokens.start", rec.token_start, "Uint16", kTokensKept},
      {"tokens.end", rec.token_end, "Uint16", kTokensKept},
      {"steps.read", rec.step_read, "Int32", kStepsKept},
      {"steps.token", rec.step_token, "Int32", kStepsKept},
      {"steps.start", rec.step_start, "Uint32", kStepsKept},
      {"steps.end", rec.step_end, "Uint32", kStepsKept},
      {"steps.kind", rec.step_kind, "Uint8", kStepsKept},
      {"steps.pops", rec.step_pops, "Uint8", kStepsKept},
      {"steps.depth", rec.step_depth, "Uint8", kStepsKept},
      {"steps.at", rec.step_at, "Uint32", kStepsKept},
      {"text", rec.text, "Uint8", kTextKept}};
  static char json[2048];
  int n = std::snprintf(json, sizeof json, "{\"kept\":%lu,\"columns\":[",
                        reinterpret_cast<unsigned long>(rec.kept));
  for (const Column &c : columns)
    n += std::snprintf(json + n, sizeof json - n, "%s[\"%s\",%lu,\"%s\",%d]",
                       &c == columns ? "" : ",", c.name,
                       reinterpret_cast<unsigned long>(c.data), c.type,
                       static_cast<int>(c.count));
  std::snprintf(json + n, sizeof json - n, "]}");
  return json;
}

// The page has copied the record out: it starts again, empty.
extern "C" void calc_taken() {
  for (int &k : rec.kept) k = 0;
  full = false;
}
