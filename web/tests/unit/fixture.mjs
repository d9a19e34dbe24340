// Sessions made by hand, as the program and its bridge fill them for a few
// lines (the steps written from the native program's trace of each line,
// the tokens from its scanner), for the pure modules that read a session.
import {keepStacks, newSession} from '../../session.js';

// The bridge's table of the kinds of step (web/bridge.cpp), as calc_kinds
// gives it.
export const KINDS = [
  {name: 'push', error: false, precision: 6},
  {name: 'full', error: true, precision: 6},
  {name: 'pop', error: false, precision: 6},
  {name: 'empty', error: true, precision: 6},
  {name: 'answer', error: false, precision: 8},
  {name: 'zero divisor', error: true, precision: 0},
  {name: 'unknown', error: true, precision: 0},
  {name: 'cut', error: true, precision: 0},
  {name: 'end', error: false, precision: 0},
];

// reads: [{text, tokens: [[start, end]...], steps: [[token, kind, value,
// stack after it, bottom first], ...], line}...], one read per line unless
// line (from 0) says which line a part of a cut line is; each read's output
// line is the step's own text, given as out.
export function sessionOf(reads) {
  const s = newSession();
  s.kinds = KINDS;
  const encoder = new TextEncoder();
  reads.forEach((read, r) => {
    const d = s.reads;
    d.line.push(read.line ?? r);
    d.first.push(s.steps.read.length);
    d.count.push(read.steps.length);
    d.token.push(d.tokenStart.length);
    d.at.push(d.bytes.length);
    d.bytes.pushAll(encoder.encode(read.text));
    for (const [start, end] of read.tokens) {
      d.tokenStart.push(start);
      d.tokenEnd.push(end);
    }
    let pops = 0, token = -1;
    for (const [t, kind, value, stack] of read.steps) {
      if (t !== token) [token, pops] = [t, 0];
      const out = encoder.encode(`${kind} ${value}\n`);
      s.steps.read.push(r);
      s.steps.token.push(t);
      s.steps.start.push(s.out.length);
      s.steps.end.push(s.out.length + out.length - 1);
      s.out.pushAll(out);
      s.steps.kind.push(KINDS.findIndex((k) => k.name === kind));
      s.steps.pops.push(kind === 'push' || kind === 'full' ? pops : 0);
      if (kind === 'pop' || kind === 'empty') ++pops;
      s.steps.depth.push(stack.length);
      s.steps.at.push(s.text.length);
      s.text.pushAll(encoder.encode(value));
    }
  });
  keepStacks(s, 0);
  return s;
}

// The lines of the tests, read by read.
export const LINES = {
  // 5 1 2 + 4 * + 3 -
  fourteen: {
    text: '5 1 2 + 4 * + 3 -\n',
    tokens: [
      [0, 1], [2, 3], [4, 5], [6, 7], [8, 9], [10, 11], [12, 13], [14, 15],
      [16, 17], [17, 18]
    ],
    steps: [
      [0, 'push', '5', ['5']],
      [1, 'push', '1', ['5', '1']],
      [2, 'push', '2', ['5', '1', '2']],
      [3, 'pop', '2', ['5', '1']],
      [3, 'pop', '1', ['5']],
      [3, 'push', '3', ['5', '3']],
      [4, 'push', '4', ['5', '3', '4']],
      [5, 'pop', '4', ['5', '3']],
      [5, 'pop', '3', ['5']],
      [5, 'push', '12', ['5', '12']],
      [6, 'pop', '12', ['5']],
      [6, 'pop', '5', []],
      [6, 'push', '17', ['17']],
      [7, 'push', '3', ['17', '3']],
      [8, 'pop', '3', ['17']],
      [8, 'pop', '17', []],
      [8, 'push', '14', ['14']],
      [9, 'pop', '14', []],
      [9, 'answer', '14', []],
    ],
  },
  // 7 8, which leaves 7 on the stack
  sevenEight: {
    text: '7 8\n',
    tokens: [[0, 1], [2, 3], [3, 4]],
    steps: [
      [0, 'push', '7', ['7']],
      [1, 'push', '8', ['7', '8']],
      [2, 'pop', '8', ['7']],
      [2, 'answer', '8', ['7']],
    ],
  },
  // 2 +, after 7 8: the 7 is the left operand
  twoPlus: {
    text: '2 +\n',
    tokens: [[0, 1], [2, 3], [3, 4]],
    steps: [
      [0, 'push', '2', ['7', '2']],
      [1, 'pop', '2', ['7']],
      [1, 'pop', '7', []],
      [1, 'push', '9', ['9']],
      [2, 'pop', '9', []],
      [2, 'answer', '9', []],
    ],
  },
  // 5 -: the left operand is the 0 of an empty stack
  fiveMinus: {
    text: '5 -\n',
    tokens: [[0, 1], [2, 3], [3, 4]],
    steps: [
      [0, 'push', '5', ['5']],
      [1, 'pop', '5', []],
      [1, 'empty', '0', []],
      [1, 'push', '-5', ['-5']],
      [2, 'pop', '-5', []],
      [2, 'answer', '-5', []],
    ],
  },
  // 4 0 /: the divisor is dropped, 4 stays
  zero: {
    text: '4 0 /\n',
    tokens: [[0, 1], [2, 3], [4, 5], [5, 6]],
    steps: [
      [0, 'push', '4', ['4']],
      [1, 'push', '0', ['4', '0']],
      [2, 'pop', '0', ['4']],
      [2, 'zero divisor', '', ['4']],
      [3, 'pop', '4', []],
      [3, 'answer', '4', []],
    ],
  },
  // 7 and the buffer's end: the first part of a line the reader cut, read
  // as the second line, after 7 8
  cutSeven: {
    line: 1,
    text: '7 ',
    tokens: [[0, 1], [2, 2]],
    steps: [
      [0, 'push', '7', ['7', '7']],
      [1, 'cut', '', ['7', '7']],
    ],
  },
  // 2 +, the rest of that cut line: the 7 is from its first part, the one
  // below it from the line before
  cutRest: {
    line: 1,
    text: '2 +\n',
    tokens: [[0, 1], [2, 3], [3, 4]],
    steps: [
      [0, 'push', '2', ['7', '7', '2']],
      [1, 'pop', '2', ['7', '7']],
      [1, 'pop', '7', ['7']],
      [1, 'push', '9', ['7', '9']],
      [2, 'pop', '9', ['7']],
      [2, 'answer', '9', ['7']],
    ],
  },
  // 3 x 4: the rest of the line after x is skipped
  unknown: {
    text: '3 x 4\n',
    tokens: [[0, 1], [2, 3]],
    steps: [
      [0, 'push', '3', ['3']],
      [1, 'unknown', '', ['3']],
    ],
  },
};
