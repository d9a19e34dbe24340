// What one run of the program keeps, from its start to a restart, and the
// readers of it. worker.js fills one as the program runs, and program.js
// the page's from the slices the worker sends; nothing here runs the
// program or draws.
//
//   lines: each line given, as columns: where it starts in the bytes given,
//     its chunk of them (lineBytes reads its bytes)
//   echoes: each line's echo, as columns: where it goes in the output, its
//     line
//   reads: each read of the line reader: the line it began in, its first
//     step and number of steps, its first token, where its bytes begin in
//     bytes; tokens: where each starts and ends in its read's bytes
//   steps: each output line of a read: its read, its token (counted within
//     the read), where it starts and ends in the output, its kind (an index
//     into the kinds table), for a push the number of its token's pops that
//     made the value (pops), the stack's depth after it, and where its value
//     begins in text, the values as the program wrote them, one after
//     another (valueOf reads one); the stack after a step is worked out
//     from the depths and the values when it is asked (stackAt), from the
//     stack kept every STACK_EVERY steps (stacks)

import {noKinds} from './kinds.js';

// A growing array of numbers of one type. What is kept for every read,
// token and step of a session goes into a few of these, not an object each.
export class Column {
  constructor(Type) {
    this.data = new Type(1024);
    this.length = 0;
  }
  room(n) {
    if (this.length + n <= this.data.length) return;
    const bigger = new this.data.constructor(
        Math.max(2 * this.data.length, this.length + n));
    bigger.set(this.data.subarray(0, this.length));
    this.data = bigger;
  }
  push(value) {
    this.room(1);
    this.data[this.length++] = value;
  }
  pushAll(values) {
    this.room(values.length);
    this.data.set(values, this.length);
    this.length += values.length;
  }
  view(start = 0, end = this.length) {
    return this.data.subarray(start, end);
  }
}

// Bytes that grow by whole arrays, each kept as it came, never copied on
// the way in: the output, which the worker sends in the blocks the program
// wrote. A view within one block is a view of it; one across blocks, a
// copy.
export class Chunks {
  constructor() {
    this.parts = [];
    this.starts = [];  // where each part begins
    this.length = 0;
  }
  pushAll(bytes) {
    if (bytes.length === 0) return;
    this.parts.push(bytes);
    this.starts.push(this.length);
    this.length += bytes.length;
  }
  view(start = 0, end = this.length) {
    let k = this.partOf(start);
    if (k < 0) return new Uint8Array(0);
    const from = start - this.starts[k];
    if (end - this.starts[k] <= this.parts[k].length)
      return this.parts[k].subarray(from, end - this.starts[k]);
    const bytes = new Uint8Array(end - start);
    for (let at = 0; at < bytes.length; ++k) {
      const part = this.parts[k].subarray(at === 0 ? from : 0);
      bytes.set(part.subarray(0, bytes.length - at), at);
      at += part.length;
    }
    return bytes;
  }
  // The part that byte i is in; the last for i at the end, -1 for none.
  partOf(i) {
    return firstFrom(this.starts, this.parts.length, i + 1) - 1;
  }
}

// Where in the first n numbers of `sorted`, an ascending array, the first
// that is `value` or more is; n when none is.
export function firstFrom(sorted, n, value) {
  let lo = 0, hi = n;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (sorted[mid] < value)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Doubles the fullest of these columns once they are more than GROW_AT
// full and the run will need more room than they have (`times` their
// length, as reserve has it), as many as GROW_BYTES of copying allow (one
// at least). Columns that grow together (a step's, the output) would else
// all double in one task, copying tens of MiB at once in a long run; so
// they double a few at a time, each before it must (room still doubles a
// column when it must).
const GROW_AT = 0.6;
const GROW_BYTES = 8 << 20;
export function growAhead(columns, times = Infinity) {
  const full = (c) => c.length / c.data.length;
  const due =
      columns
          .filter((c) => full(c) > GROW_AT && c.length * times > c.data.length)
          .sort((a, b) => full(b) - full(a));
  let copied = 0;
  for (const c of due) {
    if (copied > 0 && copied + c.data.byteLength > GROW_BYTES) break;
    copied += c.data.byteLength;
    c.room(c.data.length - c.length + 1);
  }
}

// Makes each of these columns room for `times` its length, where that is
// more than it has: once a long run's first slice is in, the columns are
// made as long as the run will need if the rest of its input is like what
// was read, while they hold little to copy, so that they seldom double.
export function reserve(columns, times) {
  for (const c of columns) {
    const want = Math.ceil(c.length * times);
    if (want > c.data.length) c.room(want - c.length);
  }
}

// Every column of session s.
export const columnsOf = (s) =>
    [s.text, s.stacks.at, s.stacks.slots, ...Object.values(s.echoes),
     ...Object.values(s.reads), ...Object.values(s.steps)];

// The stack before any step.
export const EMPTY_STACK = {
  depth: 0,
  value: '',
  below: null
};

export const newSession = () => ({
  engine: null,      // the program, once loaded: its worker, in the page
  worker: null,      // its worker, while it loads too
  stackAsked: [],    // who waits to be told the program's stack
  formatAsked: [],   // who waits to be told how it writes a double
  kinds: noKinds(),  // the bridge's kinds of step, from the program
  queue: [],         // bytes given to the program and not yet read
  given: [],         // every byte given to it, for links and the exercise file
  givenAt: [],       // where each chunk of given begins in the bytes given
  givenBytes: 0,
  readBytes: 0,       // bytes its reads have taken
  closing: false,     // the input ends once the queue is read
  out: new Chunks(),  // its standard output
  lineStart: 0,       // where the output line being written began
  // Each line given: where it starts in the bytes given, and the chunk of
  // given it came in; its bytes run to the next line's start (lineBytes).
  lines: {start: new Column(Uint32Array), chunk: new Column(Int32Array)},
  lineAt: 0,  // the line the next read starts in
  echoes: {at: new Column(Uint32Array), line: new Column(Int32Array)},
  reads: {
    line: new Column(Int32Array),
    first: new Column(Int32Array),
    count: new Column(Int32Array),
    token: new Column(Int32Array),
    at: new Column(Uint32Array),
    bytes: new Column(Uint8Array),
    tokenStart: new Column(Uint16Array),
    tokenEnd: new Column(Uint16Array),
  },
  steps: {
    read: new Column(Int32Array),
    token: new Column(Int32Array),
    start: new Column(Uint32Array),
    end: new Column(Uint32Array),
    kind: new Column(Uint8Array),
    pops: new Column(Uint8Array),
    depth: new Column(Uint8Array),
    at: new Column(Uint32Array),
  },
  text: new Column(Uint8Array),
  // The stack after every STACK_EVERY-th step (steps STACK_EVERY - 1,
  // 2 * STACK_EVERY - 1...), as the step that pushed each slot's value,
  // bottom first: those of stack i from at[i] to at[i + 1] in slots.
  stacks: {at: new Column(Uint32Array), slots: new Column(Int32Array)},
  pushes: new Int32Array(256),  // the step that pushed each slot, now
  running: false,
  closed: false,  // a restart ended it
  big: false,     // the run is long enough to show its progress and a Stop
  stopping: false,
  undrawn: 0,  // slices of the run added and not drawn yet
  ended: false,
  waiting: [],  // input given during a run, given to it after: {bytes, close}
  run: null,    // the run going on, or the last: {from, to} in lines
  runs: [],     // each input's run when it ended
});

// Adds bytes given to the program to session s: its lines, and the bytes
// kept for links and the exercise file. A chunk's end ends a line.
export function addLines(s, bytes) {
  const lines = s.lines;
  for (let start = 0; start < bytes.length;) {
    const nl = bytes.indexOf(10, start);
    lines.start.push(s.givenBytes + start);
    lines.chunk.push(s.given.length);
    start = nl < 0 ? bytes.length : nl + 1;
  }
  if (bytes.length > 0) {
    s.given.push(bytes);
    s.givenAt.push(s.givenBytes);
  }
  s.givenBytes += bytes.length;
}

export const lineCount = (s) => s.lines.start.length;
export const lineStart = (s, i) => s.lines.start.data[i];

// Line i's bytes, a view of the chunk it came in: they run to the next
// line's start, or to the end of the bytes given.
export function lineBytes(s, i) {
  const lines = s.lines;
  const c = lines.chunk.data[i];
  const end =
      i + 1 < lines.start.length ? lines.start.data[i + 1] : s.givenBytes;
  return s.given[c].subarray(
      lines.start.data[i] - s.givenAt[c], end - s.givenAt[c]);
}

// The last line that starts at byte `at` of the input or before it; -1 if
// there is none.
export const lineOfByte = (s, at) =>
    firstFrom(s.lines.start.data, s.lines.start.length, at + 1) - 1;

// Keeps the first `kept` bytes given to session s, which end a line or the
// line being read: the lines after them are gone, from the lines that echo
// them and from the session's link, as if never given.
export function cutGiven(s, kept) {
  const lines = s.lines;
  const n = lineOfByte(s, kept - 1) + 1;
  lines.start.length = lines.chunk.length = n;
  const given = [];
  for (let at = 0, i = 0; at < kept; at += s.given[i++].length)
    given.push(s.given[i].subarray(0, kept - at));
  s.given = given;
  s.givenAt.length = given.length;
  s.givenBytes = kept;
}

export const stepCount = (s) => s.steps.read.length;

// The steps whose lines end in the output from byte `from` to byte `to`:
// each step is an output line of its own, ended by its own newline.
export const stepsWithin = (s, from, to) =>
    firstStepEndingAt(s, to) - firstStepEndingAt(s, from);

// The first step whose line ends at byte `at` of the output or after it.
const firstStepEndingAt = (s, at) =>
    firstFrom(s.steps.end.data, stepCount(s), at);
export const kindOf = (s, k) => s.kinds[s.steps.kind.data[k]].name;

// Step k as an object: {read, token, start, end, kind, value, pops, node},
// node being the stack after it (see stackAt); value and node are worked
// out when they are read.
export function stepAt(s, k) {
  const d = s.steps;
  if (!(k >= 0 && k < d.read.length)) return undefined;
  return {
    read: d.read.data[k],
    token: d.token.data[k],
    start: d.start.data[k],
    end: d.end.data[k],
    kind: kindOf(s, k),
    get value() {
      return valueOf(s, k);
    },
    pops: d.pops.data[k],
    get node() {
      return stackAt(s, k);
    }
  };
}

// Step k's value as its line writes it ('' for a kind with none; the 0 of
// an empty pop).
export function valueOf(s, k) {
  const at = s.steps.at;
  const end = k + 1 < at.length ? at.data[k + 1] : s.text.length;
  return String.fromCharCode(...s.text.view(at.data[k], end));
}

export const STACK_EVERY = 256;

// Adds the steps from step `from` on to the stacks kept of session s: the
// step that pushed each slot, followed from step to step (only a push
// makes the stack deeper), and kept after every STACK_EVERY-th step.
export function keepStacks(s, from) {
  const depth = s.steps.depth, pushes = s.pushes, stacks = s.stacks;
  for (let k = from; k < depth.length; ++k) {
    const d = depth.data[k];
    if (d > (k > 0 ? depth.data[k - 1] : 0)) pushes[d - 1] = k;
    if ((k + 1) % STACK_EVERY === 0) {
      stacks.at.push(stacks.slots.length);
      stacks.slots.pushAll(pushes.subarray(0, d));
    }
  }
}

// The step that pushed each value on the stack after step k (k < 0: before
// the first step), bottom first. Each slot holds what the last push into it
// wrote, the last one after which the stack never fell below it: walking
// back from k, the first push to the depth still to find; the slots left
// when the walk reaches the stack kept before k are that stack's.
function pushesAt(s, k) {
  const depth = s.steps.depth.data;
  const kept = Math.floor((k + 1) / STACK_EVERY) - 1;
  const stop = (kept + 1) * STACK_EVERY - 1;  // the step kept, or -1
  let m = k >= 0 ? depth[k] : 0;
  const slots = new Array(m);
  for (let j = k; j > stop && m > 0; --j)
    if (depth[j] === m && (j > 0 ? depth[j - 1] : 0) === m - 1) slots[--m] = j;
  if (m > 0) {
    const at = s.stacks.at.data[kept];
    for (let i = 0; i < m; ++i) slots[i] = s.stacks.slots.data[at + i];
  }
  return slots;
}

// The stack after step k (k < 0: before the first step) as nodes from the
// top down, {depth, value, below}, each value as the trace wrote it.
export function stackAt(s, k) {
  let node = EMPTY_STACK;
  pushesAt(s, k).forEach((j, i) => {
    node = {depth: i + 1, value: valueOf(s, j), below: node};
  });
  return node;
}

// The stack after the last step.
export const stackNow = (s) => stackAt(s, stepCount(s) - 1);

// Read r as an object: {bytes, line, tokens: [{start, end}], first, count}.
export function readAt(s, r) {
  const d = s.reads;
  const last = r + 1 === d.line.length;
  const tokensEnd = last ? d.tokenStart.length : d.token.data[r + 1];
  const tokens = [];
  for (let i = d.token.data[r]; i < tokensEnd; ++i)
    tokens.push({start: d.tokenStart.data[i], end: d.tokenEnd.data[i]});
  return {
    bytes: d.bytes.view(d.at.data[r], last ? d.bytes.length : d.at.data[r + 1]),
    line: d.line.data[r],
    tokens,
    first: d.first.data[r],
    count: d.count.data[r]
  };
}

// Read r's bytes and those of the reads after it of the same line: the rest
// of its line as it was given, wherever the line reader cut it.
export function lineFrom(s, r) {
  const d = s.reads;
  let end = r + 1;
  while (end < d.line.length && d.line.data[end] === d.line.data[r]) ++end;
  return d.bytes.view(
      d.at.data[r], end === d.line.length ? d.bytes.length : d.at.data[end]);
}

const lineDecoder = new TextDecoder();
// The text of step k's output line.
export const textOf = (s, k) =>
    lineDecoder.decode(s.out.view(s.steps.start.data[k], s.steps.end.data[k]));

// The stack before read r's first step.
export const stackBefore = (s, read) => stackAt(s, read.first - 1);

// The output with each line's echo where a terminal shows it, as chunks.
export function withEchoes(s) {
  const chunks = [];
  const echoes = s.echoes;
  let at = 0;
  for (let i = 0; i < echoes.at.length; ++i) {
    chunks.push(
        s.out.view(at, echoes.at.data[i]), lineBytes(s, echoes.line.data[i]));
    at = echoes.at.data[i];
  }
  chunks.push(s.out.view(at));
  return chunks;
}

// The last step that the program wrote a line for, before the closing
// banner if the input has ended; -1 if there is none.
export function lastOutput(s) {
  let k = stepCount(s) - 1;
  if (k > 0 && kindOf(s, k) === 'end') --k;
  return k;
}

// The last answer of the lines from line n on, in words.
export function lastAnswer(s, n) {
  for (let k = stepCount(s) - 1; k >= 0; --k) {
    if (s.reads.line.data[s.steps.read.data[k]] < n) break;
    if (kindOf(s, k) === 'answer') return `the last answer is ${valueOf(s, k)}`;
  }
  return 'no line gave an answer';
}
