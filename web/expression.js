// The chosen line as its expressions: each value on the stack as the
// expression that made it, bottom first. They are made from what the bridge
// said of each step: a pop takes the top expression off the stack, and a
// push made of some of its token's pops joins their expressions under the
// token. Nothing is scanned or computed here: the numbers and operators are
// the tokens the program cut, and every value is one the program wrote.
//
// An expression: {text, args} for an operation, its operands left first;
// {text, from} for a leaf: a number of the line ('line'), a value left on
// the stack by an earlier part of the same line, which the line reader cut
// ('part'), by an earlier line ('earlier'), or the 0 that a pop of an empty
// stack gives ('empty').

import {printable} from './bytes.js';
import {stackBefore, stepAt} from './session.js';

// The token of a step of read, as the chosen line shows it.
function tokenText(read, step) {
  const token = read.tokens[step.token];
  return token ? printable(read.bytes.subarray(token.start, token.end)) : '';
}

// The expressions on the stack of session s after step k of read (before
// its first step when k < read.first), bottom first.
export function expressionsAt(s, read, k) {
  const stack = [];
  const line = lineDepth(s, read);
  for (let n = stackBefore(s, read); n && n.depth > 0; n = n.below)
    stack.unshift({text: n.value, from: n.depth > line ? 'part' : 'earlier'});
  let token = -1;
  let pops = [];  // the expressions the token has popped, the top one first
  for (let j = read.first; j <= k; ++j) {
    const step = stepAt(s, j);
    if (step.token !== token) {
      token = step.token;
      pops = [];
    }
    if (step.kind === 'pop') {
      pops.push(stack.pop() ?? {text: step.value, from: 'earlier'});
    } else if (step.kind === 'empty') {
      pops.push({text: step.value, from: 'empty'});
    } else if (step.kind === 'push') {
      const text = tokenText(read, step);
      stack.push(
          step.pops === 0 ? {text, from: 'line'} :
                            {text, args: pops.slice(-step.pops).reverse()});
    }
    // A full stack drops what was made; a zero divisor has dropped the
    // divisor, and an unknown command changes nothing: the stack stays.
  }
  return stack;
}

// The stack's depth where read's line began: a line the reader cut is read
// in parts, and the values above it came from the parts before read.
function lineDepth(s, read) {
  const d = s.reads;
  // The reads' first steps never go down: read is found by halving.
  let r = 0;
  for (let hi = d.line.length; r < hi;) {
    const mid = (r + hi) >> 1;
    if (d.first.data[mid] < read.first)
      r = mid + 1;
    else
      hi = mid;
  }
  while (r < d.line.length && d.first.data[r] === read.first &&
         d.line.data[r] !== read.line)
    ++r;
  while (r > 0 && d.line.data[r - 1] === read.line) --r;
  const first = r < d.line.length ? d.first.data[r] : read.first;
  return first > 0 ? s.steps.depth.data[first - 1] : 0;
}

// An expression's infix text, each operation in parentheses.
export function infix(e) {
  if (!e.args) return e.text;
  return `(${e.args.map(infix).join(` ${e.text} `)})`;
}
