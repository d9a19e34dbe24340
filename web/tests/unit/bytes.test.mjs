// The rows text takes in the console, without a browser: every split of
// the text into pieces and every width, against a console worked out a
// line and a character at a time.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {rowsOf} from '../../bytes.js';

const encoder = new TextEncoder();

// The console, character by character: each line at least one row, one
// more each time it fills a row, a tab to the next multiple of 8 columns;
// text after the last newline takes the rows it fills.
function consoleRows(text, cols) {
  const lines = text.split('\n');
  let rows = 0;
  lines.forEach((line, i) => {
    let col = 0;
    for (const c of line)
      col = c === '\t' ? (Math.floor(col / 8) + 1) * 8 : col + 1;
    rows += i < lines.length - 1 ? Math.max(1, Math.ceil(col / cols)) :
                                   Math.ceil(col / cols);
  });
  return rows;
}

// A text of n characters from a few that test the rows' rules.
function textOf(random, n) {
  const chars = ['a', ' ', '\t', '\n', '\n', 'é', '€', 'x'];
  let text = '';
  for (let i = 0; i < n; ++i)
    text += chars[Math.floor(random() * chars.length)];
  return text;
}

// A small generator, so that a failure can be run again.
function seeded(seed) {
  return () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31;
}

describe('Bytes/Rows', () => {
  test('every split of a text, every width from 1 to 20 and 80', () => {
    const random = seeded(7);
    for (let round = 0; round < 300; ++round) {
      const text = textOf(random, Math.floor(random() * 40));
      const bytes = encoder.encode(text);
      for (const cols of [...Array(20).keys()].map((i) => i + 1).concat(80)) {
        const want = consoleRows(text, cols);
        for (let cut = 0; cut <= bytes.length; ++cut) {
          const pieces = [bytes.subarray(0, cut), bytes.subarray(cut)];
          assert.equal(
              rowsOf(pieces, cols), want,
              `${JSON.stringify(text)} cut at ${cut}, ${cols} columns`);
        }
      }
    }
  });

  test(
      'lines as the trace writes them, with a prompt and its echo apart',
      () => {
        const cases = [
          [['input > ', '12 7 *\n', 'push  sp:0  val:12\n'], 18, 2],
          [['input > ', '12 7 *\n', 'push  sp:0  val:12\n'], 14, 3],
          [['input > ', '\t1\n'], 16, 2],
          [['input > ', '\t1\n'], 17, 1],
          [['**** Postfix Nortation ****\n', 'input > '], 80, 2],
          [['', '\n', '\n\n'], 5, 3],
        ];
        for (const [pieces, cols, rows] of cases)
          assert.equal(
              rowsOf(pieces.map((p) => encoder.encode(p)), cols), rows,
              `${JSON.stringify(pieces)} at ${cols}`);
      });
});
