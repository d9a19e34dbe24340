// What a step means in words, what is said of it, and what is asked of it,
// without a browser, over sessions made as the bridge fills them.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {printable} from '../../bytes.js';
import {caption, held, partOf, question, spokenStep} from '../../captions.js';

import {LINES, sessionOf} from './fixture.mjs';

const captions = (s) =>
    Array.from({length: s.steps.read.length}, (_, k) => caption(s, k));

describe('Captions/Steps', () => {
  test('each step of a line in words, operands named left and right', () => {
    assert.deepEqual(captions(sessionOf([LINES.fourteen])), [
      'push 5', 'push 1', 'push 2', 'pop 2: the right operand',
      'pop 1: the left operand', 'push 3 = 1 + 2', 'push 4',
      'pop 4: the right operand', 'pop 3: the left operand', 'push 12 = 3 * 4',
      'pop 12: the right operand', 'pop 5: the left operand',
      'push 17 = 5 + 12', 'push 3', 'pop 3: the right operand',
      'pop 17: the left operand', 'push 14 = 17 - 3', 'pop 14: the answer',
      'the answer is 14'
    ]);
  });

  test('errors, and values from an earlier line or an empty stack', () => {
    const cases = [
      [[LINES.fiveMinus], 2, 'stack empty: the pop gives 0'],
      [[LINES.fiveMinus], 3, 'push -5 = 0 - 5'],
      [[LINES.zero], 3, 'zero divisor: 4 stays on the stack'],
      [
        [LINES.unknown], 1, 'unknown command x: the rest of the line is skipped'
      ],
      [[LINES.sevenEight, LINES.twoPlus], 7, 'push 9 = 7 + 2'],
    ];
    for (const [lines, k, words] of cases)
      assert.equal(caption(sessionOf(lines), k), words);
  });

  test('the operands in hand: popped and not yet combined, left first', () => {
    const s = sessionOf([LINES.fourteen]);
    const hands = captions(s).map((_, k) => held(s, k).join(' '));
    assert.deepEqual(hands.slice(0, 7), ['', '', '', '2', '1 2', '', '']);
    assert.deepEqual(hands.slice(14, 19), ['3', '17 3', '', '14', '']);
    assert.deepEqual(held(s, 99), []);
  });

  test('what is said of a step: its place in its line, then its words', () => {
    const s = sessionOf([LINES.sevenEight, LINES.twoPlus]);
    assert.equal(spokenStep(s, 0), 'Step 1 of 4: push 7');
    assert.equal(spokenStep(s, 7), 'Step 4 of 6: push 9 = 7 + 2');
  });

  test('a read is its line, or part of a line the program cut', () => {
    const s = sessionOf([LINES.sevenEight, LINES.twoPlus, LINES.zero]);
    assert.equal(partOf(s, 1), 'this line');
    s.reads.line.data[2] = 1;  // the third read goes on with the second line
    assert.equal(partOf(s, 1), 'this part of line 2');
    assert.equal(partOf(s, 2), 'this part of line 2');
    assert.equal(partOf(s, 0), 'this line');
  });
});

describe('Captions/Questions', () => {
  test(
      'every step is asked in the same words, whatever its kind: a push, a pop, an answer, an empty stack, a zero divisor, an unknown command',
      () => {
        const cases = [
          [[LINES.fourteen], 0, 'Line 1, step 1: what happens at this step?'],
          [[LINES.fourteen], 3, 'Line 1, step 4: what happens at this step?'],
          [[LINES.fourteen], 18, 'Line 1, step 19: what happens at this step?'],
          [[LINES.fiveMinus], 2, 'Line 1, step 3: what happens at this step?'],
          [[LINES.zero], 3, 'Line 1, step 4: what happens at this step?'],
          [[LINES.unknown], 1, 'Line 1, step 2: what happens at this step?'],
          [
            [LINES.sevenEight, LINES.twoPlus], 4,
            'Line 2, step 1: what happens at this step?'
          ],
        ];
        for (const [lines, k, words] of cases)
          assert.equal(question(sessionOf(lines), k), words);
      });
});

describe('Captions/Bytes', () => {
  test('every byte shows, the unprintable ones as a symbol or escape', () => {
    const all = Uint8Array.from({length: 256}, (_, i) => i);
    const cases = {
      0: '␀',
      9: '⇥',
      10: '⏎',
      13: '␍',
      255: 'EOF',
      1: '\\x01',
      31: '\\x1f',
      32: ' ',
      126: '~',
      127: '\\x7f',
      128: '\\x80'
    };
    for (const [b, text] of Object.entries(cases))
      assert.equal(printable(all.subarray(b, Number(b) + 1)), text, b);
    for (let b = 33; b < 127; ++b)
      assert.equal(printable([b]), String.fromCharCode(b));
  });
});
