// The chosen line as its expressions, without a browser, over sessions made
// as the bridge fills them (fixture.mjs).
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {expressionsAt, infix} from '../../expression.js';
import {readAt, stepCount} from '../../session.js';

import {LINES, sessionOf} from './fixture.mjs';

// The infix of each expression after step k of read r, and the leaves that
// did not come from the line, as [text, from].
function at(s, r, k) {
  const stack = expressionsAt(s, readAt(s, r), k);
  const leaves = [];
  const walk = (e) => e.args ? e.args.forEach(walk) :
      e.from !== 'line'      ? leaves.push([e.text, e.from]) :
                               null;
  stack.forEach(walk);
  return {infix: stack.map(infix), leaves};
}

describe('Expression/Stack', () => {
  test('the push of 14 is ((5 + ((1 + 2) * 4)) - 3)', () => {
    const s = sessionOf([LINES.fourteen]);
    assert.deepEqual(
        at(s, 0, 16), {infix: ['((5 + ((1 + 2) * 4)) - 3)'], leaves: []});
    assert.deepEqual(at(s, 0, 9).infix, ['5', '((1 + 2) * 4)']);
  });

  test('at every step an expression per value on the stack', () => {
    const s = sessionOf([LINES.fourteen, LINES.sevenEight, LINES.twoPlus]);
    for (let r = 0; r < 3; ++r) {
      const read = readAt(s, r);
      for (let k = read.first - 1; k < read.first + read.count; ++k) {
        const depth = k < 0 ? 0 : s.steps.depth.data[k];
        assert.equal(at(s, r, k).infix.length, depth, `read ${r}, step ${k}`);
      }
    }
    assert.equal(stepCount(s), 29);
  });

  test('earlier values, empty pops, zero divisors, unknown commands', () => {
    const cases = [
      // lines, the read and its step looked at, what is then on the stack
      [
        [LINES.sevenEight, LINES.twoPlus], 1, 7,
        {infix: ['(7 + 2)'], leaves: [['7', 'earlier']]}
      ],
      [
        [LINES.sevenEight, LINES.twoPlus], 1, 4,
        {infix: ['7', '2'], leaves: [['7', 'earlier']]}
      ],
      // a line the reader cut: what its first part left is from a part of
      // it, what the line before left from an earlier line
      [
        [LINES.sevenEight, LINES.cutSeven, LINES.cutRest], 2, 9,
        {infix: ['7', '(7 + 2)'], leaves: [['7', 'earlier'], ['7', 'part']]}
      ],
      // and so with lines after it
      [
        [LINES.sevenEight, LINES.cutSeven, LINES.cutRest, LINES.unknown], 2, 9,
        {infix: ['7', '(7 + 2)'], leaves: [['7', 'earlier'], ['7', 'part']]}
      ],
      [[LINES.fiveMinus], 0, 3, {infix: ['(0 - 5)'], leaves: [['0', 'empty']]}],
      [[LINES.zero], 0, 3, {infix: ['4'], leaves: []}],
      [[LINES.unknown], 0, 1, {infix: ['3'], leaves: []}],
      [[LINES.fourteen], 0, -1, {infix: [], leaves: []}],
    ];
    for (const [lines, r, k, expected] of cases) {
      const s = sessionOf(lines);
      assert.deepEqual(at(s, r, k), expected, `${lines.at(-1).text} at ${k}`);
    }
  });
});
