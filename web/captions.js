// What a step means, in words: made from what the bridge said of it (its
// kind and value, see web/bridge.cpp), the token it belongs to and the
// stack after it, never from the text of the line the program wrote.

'use strict';

// How a byte of a line shows in the chosen line: printable ASCII as it is,
// the others as a symbol or a \xNN escape, so that each is seen.
const BYTE_NAMES = {
  0: '␀',
  9: '⇥',
  10: '⏎',
  13: '␍',
  255: 'EOF'
};
function shown(bytes) {
  let s = '';
  for (const b of bytes) {
    if (BYTE_NAMES[b] !== undefined)
      s += BYTE_NAMES[b];
    else if (b < 32 || b > 126)
      s += '\\x' + b.toString(16).padStart(2, '0');
    else
      s += String.fromCharCode(b);
  }
  return s;
}

// The words for a token's bytes where a caption names them.
function named(bytes) {
  if (bytes.length === 0 || bytes[0] === 0) return 'NUL';
  if (bytes[0] === 10) return 'the line end';
  return shown(bytes);
}

// The steps of step k's token up to k (its first step first).
function tokenSteps(k) {
  const steps = session().steps;
  let first = k;
  while (first > 0 && steps.read.data[first - 1] === steps.read.data[k] &&
         steps.token.data[first - 1] === steps.token.data[k])
    --first;
  const all = [];
  for (let j = first; j <= k; ++j) all.push(j);
  return all;
}

const isPop = (j) => kindOf(j) === 'pop' || kindOf(j) === 'empty';

// Whether a kind of step writes an error line, as the bridge says.
const isError = (kind) => state.errorKinds.includes(kind);

// The operands in hand at step k: the values its token has popped and not
// yet combined, the last popped first (the left operand before the right).
// A push, an answer or a zero divisor uses them up.
function held(k) {
  if (!stepAt(k) || !isPop(k)) return [];
  const values = session().steps.value;
  return tokenSteps(k).filter(isPop).map((j) => values[j]).reverse();
}

// The caption of step k: what it did, in words.
function caption(k) {
  const step = stepAt(k);
  const read = readAt(step.read);
  const token = read.tokens[step.token];
  const bytes = token ? read.bytes.subarray(token.start, token.end) : [];
  const value = step.value;
  switch (step.kind) {
    case 'push': {
      const hand = k > 0 ? held(k - 1) : [];
      const pops = tokenSteps(k).length - 1;
      if (pops < 2 || hand.length < 2) return `push ${value}`;
      return `push ${value} = ${hand[0]} ${shown(bytes)} ${hand[1]}`;
    }
    case 'full':
      return `stack full: ${value} is not pushed`;
    case 'pop':
      if (bytes[0] === 10) return `pop ${value}: the answer`;
      return `pop ${value}: the ${
          tokenSteps(k).length === 1 ? 'right' : 'left'} operand`;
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
function spokenStep(k) {
  const read = readAt(stepAt(k).read);
  return `Step ${k - read.first + 1} of ${read.count}: ${caption(k)}`;
}
