// What a step means, in words, and what the learner is asked of it: made
// from what the bridge said of it (its kind and value, see web/bridge.cpp),
// the token it belongs to and the stack after it, never from the text of the
// line the program wrote. Each function reads step k of session s.

import {named, printable} from './bytes.js';
import {kindOf, readAt, stepAt, valueOf} from './session.js';

// The steps of step k's token up to k (its first step first).
function tokenSteps(s, k) {
  const steps = s.steps;
  let first = k;
  while (first > 0 && steps.read.data[first - 1] === steps.read.data[k] &&
         steps.token.data[first - 1] === steps.token.data[k])
    --first;
  const all = [];
  for (let j = first; j <= k; ++j) all.push(j);
  return all;
}

const isPop = (s, j) => kindOf(s, j) === 'pop' || kindOf(s, j) === 'empty';

// The operands in hand at step k: the values its token has popped and not
// yet combined, the last popped first (the left operand before the right).
// A push, an answer or a zero divisor uses them up.
export function held(s, k) {
  if (!stepAt(s, k) || !isPop(s, k)) return [];
  return tokenSteps(s, k)
      .filter((j) => isPop(s, j))
      .map((j) => valueOf(s, j))
      .reverse();
}

// The caption of step k: what it did, in words.
export function caption(s, k) {
  const step = stepAt(s, k);
  const read = readAt(s, step.read);
  const token = read.tokens[step.token];
  const bytes = token ? read.bytes.subarray(token.start, token.end) : [];
  const value = step.value;
  switch (step.kind) {
    case 'push': {
      const hand = k > 0 ? held(s, k - 1) : [];
      if (step.pops < 2 || hand.length < 2) return `push ${value}`;
      return `push ${value} = ${hand[0]} ${printable(bytes)} ${hand[1]}`;
    }
    case 'full':
      return `stack full: ${value} is not pushed`;
    case 'pop':
      if (bytes[0] === 10) return `pop ${value}: the answer`;
      return `pop ${value}: the ${
          tokenSteps(s, k).length === 1 ? 'right' : 'left'} operand`;
    case 'empty':
      return 'stack empty: the pop gives 0';
    case 'answer':
      return `the answer is ${value}`;
    case 'zero divisor':
      return step.node.depth === 0 ?
          'zero divisor: the stack stays empty' :
          `zero divisor: ${step.node.value} stays on the stack`;
    case 'unknown':
      return `unknown command ${named(bytes)}: the rest of the line is skipped`;
    case 'cut':
      return `line cut at ${
          read.bytes.length} bytes: the rest is the next line`;
    default:
      return 'end of input: the run ends';
  }
}

// What is announced for step k: its number in its line, then its caption,
// so that the same words at another step are heard again.
export function spokenStep(s, k) {
  const read = readAt(s, stepAt(s, k).read);
  return `Step ${k - read.first + 1} of ${read.count}: ${caption(s, k)}`;
}

// What the learner is asked about step k: where it is, and always the same
// words, so that the question tells nothing of the step's kind (what may be
// answered, a value or the word error, the guess's help says once). The
// same question at the next step is heard again for its new numbers.
export function question(s, k) {
  const read = readAt(s, stepAt(s, k).read);
  return `Line ${read.line + 1}, step ${
      k - read.first + 1}: what happens at this step?`;
}

// What a read of the line reader is in words: its line, or a part of it
// when the program cut the line. The read that meets the end of input,
// whose one step is the end, stands with the last line's number and is no
// part of it.
export function partOf(s, r) {
  const line = s.reads.line;
  const sameLine = (q) => q >= 0 && q < line.length &&
      line.data[q] === line.data[r] && !endsInput(s, q);
  const cut = sameLine(r - 1) || sameLine(r + 1);
  return cut ? `this part of line ${line.data[r] + 1}` : 'this line';
}

// Whether read r does nothing but end the input.
function endsInput(s, r) {
  const d = s.reads;
  return d.count.data[r] === 1 && kindOf(s, d.first.data[r]) === 'end';
}
