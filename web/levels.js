// Exercise sets by level: a level and a seed always make the same lines.
// Only the lines are made here, from the level's plan of numbers and
// operators; the program evaluates them, and the page computes no answer.
// Level 5 is made to the program's limits, {stack, line}, as the bridge
// gives them.

// A stream of numbers in [0, 1) from a seed (mulberry32): the same seed
// gives the same stream in every browser.
function randomFrom(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), a | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const pick = (list) => list[int(0, list.length - 1)];
  const shuffle = (list) => {
    for (let i = list.length - 1; i > 0; --i) {
      const j = int(0, i);
      [list[i], list[j]] = [list[j], list[i]];
    }
    return list;
  };
  return {int, pick, shuffle, chance: (p) => next() < p};
}

// The tokens of a postfix expression of n numbers in a random shape, each
// operator taking the two values below it. A '/' comes only straight after
// a number, which is never 0, so that no divisor is 0 by chance.
function expression(r, n, ops, number) {
  const tokens = [];
  let depth = 0;
  let left = n;
  while (left > 0 || depth > 1) {
    if (left > 0 && (depth < 2 || r.chance(0.5))) {
      tokens.push(number());
      ++depth;
      --left;
    } else {
      tokens.push(operator(r, ops, tokens));
      --depth;
    }
  }
  return tokens;
}

// An operator to follow tokens: '/' only after a number.
function operator(r, ops, tokens) {
  const afterNumber = /^\d/.test(tokens[tokens.length - 1] ?? '');
  const usable = afterNumber ? ops : ops.filter((op) => op !== '/');
  return r.pick(usable);
}

const whole = (r, lo, hi) => () => String(r.int(lo, hi));
// A whole number or a decimal of one or two places, such as 2.5 or 0.25.
const decimal = (r) => () => r.chance(0.4) ?
    String(r.int(1, 20)) :
    `${r.int(0, 12)}${r.pick(['.5', '.25', '.75', '.1', '.2'])}`;

// Level 1: two numbers and an operator; a divisor that divides evenly
// often enough, never 0.
function twoNumbers(r) {
  const lines = [];
  for (let i = 0; i < 6; ++i) {
    const op = r.pick(['+', '-', '*', '/']);
    const b = op === '/' ? r.pick([2, 4, 5, 10]) : r.int(1, 20);
    lines.push(`${r.int(1, 40)} ${b} ${op}`);
  }
  return lines;
}

// Level 2: three or four numbers, + - *, in any shape.
function threeOrFour(r) {
  const lines = [];
  for (let i = 0; i < 6; ++i)
    lines.push(
        expression(r, r.int(3, 4), ['+', '-', '*'], whole(r, 1, 12)).join(' '));
  return lines;
}

// Level 3: all four operators and decimals, and pairs of lines where the
// first leaves a value below its answer and the next takes it as its left
// operand.
function carried(r) {
  const ops = ['+', '-', '*', '/'];
  const full = () => expression(r, r.int(2, 4), ops, decimal(r)).join(' ');
  const pair = () => {
    const left = expression(r, r.int(1, 3), ops, decimal(r));
    const right = expression(r, r.int(1, 2), ops, decimal(r));
    const taken = expression(r, r.int(1, 2), ops, decimal(r));
    return [
      [...left, ...right].join(' '),
      [...taken, operator(r, ops, taken)].join(' ')
    ];
  };
  return r.shuffle([[full()], [full()], pair(), pair()]).flat();
}

// Level 4: a line of each error the program prints when it evaluates a
// line: a pop of the empty stack, a zero divisor and an unknown command, in
// a random order with one more of them and two lines without an error.
// What each line leaves on the stack is followed, so that a pop of the empty
// stack is planned where the stack is empty by then.
function errors(r) {
  let depth = 0;  // values the lines so far leave on the stack
  const n = whole(r, 1, 9);
  const kinds = {
    empty: () => {  // one operator more than the values below
      const line = [
        n(),
        ...Array.from({length: depth + 1}, () => r.pick(['+', '-', '*', '/']))
      ];
      depth = 0;
      return line.join(' ');
    },
    minus: () => {  // a minus sign is always the operator
      if (depth > 0) return kinds.empty();
      depth = 1;
      return `-${n()}`;
    },
    zero: () => {  // 0, or a number less itself
      const a = n(), b = n();
      return r.pick([`${a} 0 /`, `${a} 0 / ${b} +`, `${a} ${b} ${b} - /`]);
    },
    unknown: () => {
      const bad = r.pick(['x', '%', '=', 'e', '.', '^']);
      if (bad === 'e') {
        ++depth;
        return `${n()}e${r.int(2, 5)} ${n()} *`;
      }
      if (bad === '.') return `.${n()} ${n()} +`;
      ++depth;
      return `${n()} ${bad} ${n()} +`;
    },
    fine: () => {
      if (depth === 0)
        return expression(r, r.int(2, 3), ['+', '-', '*'], n).join(' ');
      --depth;  // takes a value a line before left
      return `${n()} ${r.pick(['+', '-', '*'])}`;
    },
  };
  const plan = r.shuffle([
    'empty', 'zero', 'unknown', r.pick(['empty', 'zero', 'unknown', 'minus']),
    'fine', 'fine'
  ]);
  return plan.map((kind) => kinds[kind]());
}

// Level 5: long lines, up to the program's limits: a line of exactly the
// bytes the line reader takes at once, its edge (read whole, and its newline
// after it as an empty line); lines of numbers that fill the stack
// until a push finds it full; then a line of operators too long for the
// reader, which cuts it, and whose rest, read as the next line, folds the
// stack down.
function limits(r, {stack, line}) {
  const room = line - 1;  // its text, in front of the newline
  const digit = () => String(r.int(1, 9));
  const lines = [];
  let depth = 0;
  const chain = [digit()];  // a b + c - ...: each number taken at once
  while (chain.join(' ').length + 4 <= line)
    chain.push(digit(), r.pick(['+', '-']));
  // its first number as long as makes the line `line` bytes long
  chain[0] +=
      Array.from({length: line - chain.join(' ').length}, digit).join('');
  lines.push(chain.join(' '));
  const numbers = (count) => Array.from({length: count}, digit).join(' ');
  const most = Math.floor((room + 1) / 2);  // numbers a line holds
  while (depth + most < stack) {
    lines.push(numbers(most));
    depth += most - 1;  // the answer takes the last
  }
  const over = stack - depth + r.int(2, 5);
  lines.push(numbers(over));  // some of them find the stack full
  depth = stack - 1;
  const ops = Array.from({length: depth - 1}, () => r.pick(['+', '-', '*']));
  lines.push(ops.join(' '));  // more than a line's bytes: it is cut
  return lines;
}

// The levels, easiest first: what each practises, and how its lines are
// made.
export const LEVELS = [
  {name: () => 'two numbers, one operator', lines: twoNumbers},
  {name: () => 'three or four numbers, + - *', lines: threeOrFour},
  {
    name: () => 'all four operators, decimals, values carried over',
    lines: carried
  },
  {
    name: () => 'errors: empty stack, zero divisor, unknown command',
    lines: errors
  },
  {
    name: ({stack, line}) => stack > 0 ?
        `long lines: the ${stack}-value stack, the ${line}-byte line` :
        'long lines, to the limits of the stack and of the line',
    about: ({line}) => `Its first line is ${line} bytes, all the line ` +
        `reader takes at once: it is read whole, and its newline after it ` +
        `as an empty line. A longer line is cut after ${line} bytes, and ` +
        'its rest read as the next line.',
    lines: limits
  },
];

// The lines of a set: the same for the same level (from 1), seed and limits.
export const setLines = (level, seed, limits) =>
    LEVELS[level - 1].lines(randomFrom(seed), limits);

// What a level is named in the list of levels.
export const levelName = (level, limits) =>
    `${level}. ${LEVELS[level - 1].name(limits)}`;

// A set's name, in its exercise link and its file's name.
export const setName = (level, seed) => `${level}-${seed}`;

// The seeds of a set: whole numbers below 2^32, the random generator's
// state; a link with a larger one is refused, never wrapped.
export const MAX_SEED = 2 ** 32 - 1;
export const isSeed = (seed) =>
    Number.isSafeInteger(seed) && seed >= 0 && seed <= MAX_SEED;

// Whether a level (a number or its text) is one of the levels.
export const isLevel = (level) =>
    Number.isInteger(Number(level)) && level >= 1 && level <= LEVELS.length;

// A seed for a new set from a random 32-bit word: five digits, never the
// last one, so that the next press makes another set; null when the word
// gives the last, and another word is needed.
export function seedFrom(word, last) {
  const seed = word % 90000 + 10000;
  return seed === last ? null : seed;
}
