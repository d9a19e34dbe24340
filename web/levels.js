// Exercise sets by level: #new-exercise starts a fresh run and gives it a
// set of lines made from the level chosen in #level and a seed, so that a
// level and a seed always make the same lines. Only the lines are made
// here, from the level's plan of numbers and operators; the program
// evaluates them, and the page computes no answer. The set's name (level
// and seed) goes with its exercise link and its exercise file.

'use strict';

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

// Level 5: long lines, up to the program's limits: a line of about the most
// bytes the line reader takes at once; lines of numbers that fill the stack
// until a push finds it full; then a line of operators too long for the
// reader, which cuts it, and whose rest, read as the next line, folds the
// stack down.
function limits(r) {
  const room = state.limits.line - 1;  // its text, in front of the newline
  const digit = () => String(r.int(1, 9));
  const lines = [];
  let depth = 0;
  const chain = [digit()];  // a b + c - ...: each number taken at once
  while (chain.join(' ').length + 4 <= room)
    chain.push(digit(), r.pick(['+', '-']));
  lines.push(chain.join(' '));
  const numbers = (count) => Array.from({length: count}, digit).join(' ');
  const most = Math.floor((room + 1) / 2);  // numbers a line holds
  while (depth + most < state.limits.stack) {
    lines.push(numbers(most));
    depth += most - 1;  // the answer takes the last
  }
  const over = state.limits.stack - depth + r.int(2, 5);
  lines.push(numbers(over));  // some of them find the stack full
  depth = state.limits.stack - 1;
  const ops = Array.from({length: depth - 1}, () => r.pick(['+', '-', '*']));
  lines.push(ops.join(' '));  // more than a line's bytes: it is cut
  return lines;
}

// The levels, easiest first: what each practises, and how its lines are
// made.
const LEVELS = [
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
    name: () => state.limits.stack > 0 ?
        `long lines: the ${state.limits.stack}-value stack, the ${
            state.limits.line}-byte line` :
        'long lines, to the limits of the stack and of the line',
    lines: limits
  },
];

// The lines of a set: the same for the same level (from 1) and seed.
const setLines = (level, seed) => LEVELS[level - 1].lines(randomFrom(seed));

const setName = (level, seed) => `${level}-${seed}`;

// The set the session is, if it is one and nothing was given after it:
// {session, level, seed, bytes}.
let currentSet = null;
const isSet = () => currentSet !== null &&
    currentSet.session === state.session &&
    currentSet.bytes === state.session.fedBytes;

// The mark of the set in an exercise link, and the exercise file's name.
const setMark = () =>
    isSet() ? `&set=${setName(currentSet.level, currentSet.seed)}` : '';
const exerciseFile = () => isSet() ?
    `exercises-${setName(currentSet.level, currentSet.seed)}.txt` :
    'exercises.txt';

// Whether the learner turned predict mode off: a new set then leaves it off.
let predictOff = false;
$('predict').addEventListener('click', () => {
  predictOff = !state.view.predict.on;
});

// Gives a fresh session the set's lines, in predict mode unless the learner
// turned it off; #run-said says what was made, and then what it ran to.
function runSet(level, seed) {
  const lines = setLines(level, seed);
  const bytes = encoder.encode(lines.join('\n') + '\n');
  currentSet = {session: state.session, level, seed, bytes: bytes.length};
  $('level').value = String(level);
  if (!predictOff) setPredict(true);
  state.view.made = `Exercise set ${setName(level, seed)}: ${
      lines.length} lines of level ${level}, ${LEVELS[level - 1].name()}`;
  give(bytes, false, 'The exercise set');
  render();
}

// The set a link names, or marks (its lines are in the link): true if the
// link is one of these.
function setFromLink(hash, replayed) {
  const m = /^#set=(\d+)-(\d+)(&predict)?$/.exec(hash);
  const mark = /&set=(\d+)-(\d+)$/.exec(hash);
  if (replayed && mark) {
    const level = Number(mark[1]);
    if (level < 1 || level > LEVELS.length) return false;
    currentSet = {
      session: state.session,
      level,
      seed: Number(mark[2]),
      bytes: state.session.fedBytes
    };
    $('level').value = mark[1];
    return true;
  }
  if (!m || Number(m[1]) < 1 || Number(m[1]) > LEVELS.length) return false;
  state.view.linkNote =
      `This session comes from a link: exercise set ${setName(m[1], m[2])}.`;
  runSet(Number(m[1]), Number(m[2]));
  return true;
}

// A seed for a new set: never the last one, so that the next press makes
// another set.
let lastSeed = 0;
function freshSeed() {
  const word = new Uint32Array(1);
  do {
    crypto.getRandomValues(word);
  } while (word[0] % 90000 + 10000 === lastSeed);
  lastSeed = word[0] % 90000 + 10000;
  return lastSeed;
}

function nameLevels() {
  $('level').replaceChildren(...LEVELS.map((level, i) => {
    const option = document.createElement('option');
    option.value = String(i + 1);
    option.textContent = `${i + 1}. ${level.name()}`;
    return option;
  }));
}

nameLevels();
state.loading.then(() => {
  const chosen = $('level').value;
  nameLevels();  // with the program's limits
  $('level').value = chosen;
});
$('new-exercise').addEventListener('click', () => {
  const level = Number($('level').value);
  start().then(() => runSet(level, freshSeed()));
});
