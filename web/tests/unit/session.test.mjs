// What a session keeps of the input given: its lines and its bytes, as
// given in chunks, and what a Stop keeps of them.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {allBytes} from '../../bytes.js';
import {addLines, cutGiven, newSession} from '../../session.js';

const encoder = new TextEncoder();
const decoder = new TextDecoder();
const TEXT = '1 2 +\n\n3 4 *\n5 swap\nlast';

// A session given TEXT in chunks cut at these byte offsets.
function given(cuts) {
  const s = newSession();
  const bytes = encoder.encode(TEXT);
  let at = 0;
  for (const cut of [...cuts, bytes.length]) {
    addLines(s, bytes.subarray(at, cut));
    at = cut;
  }
  return s;
}

const linesOf = (s) => s.lines.map((l) => decoder.decode(l.bytes));

describe('Session/Given', () => {
  test('lines are cut at each newline, wherever the chunks end', () => {
    for (let cut = 0; cut <= TEXT.length; ++cut) {
      const s = given([cut]);
      assert.equal(decoder.decode(allBytes(s.given)), TEXT, `cut at ${cut}`);
      assert.equal(s.givenBytes, TEXT.length);
      // A chunk's end within a line splits it in two lines given.
      assert.equal(linesOf(s).join(''), TEXT, `cut at ${cut}`);
      for (const line of s.lines)
        assert.equal(
            decoder.decode(encoder.encode(TEXT).subarray(
                line.start, line.start + line.bytes.length)),
            decoder.decode(line.bytes));
    }
  });

  test('a Stop keeps the bytes up to a line\'s end, in every chunking', () => {
    const ends = [0];
    for (let i = 0; i < TEXT.length; ++i)
      if (TEXT[i] === '\n') ends.push(i + 1);
    for (let cut = 0; cut <= TEXT.length; ++cut) {
      for (const kept of ends) {
        const s = given([cut]);
        cutGiven(s, kept);
        const what = `cut at ${cut}, kept ${kept}`;
        assert.equal(s.givenBytes, kept, what);
        assert.equal(
            decoder.decode(allBytes(s.given)), TEXT.slice(0, kept), what);
        assert.equal(linesOf(s).join(''), TEXT.slice(0, kept), what);
        assert.ok(s.lines.every((l) => l.bytes.length > 0), what);
      }
    }
  });
});
