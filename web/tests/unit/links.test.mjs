// The page's links, without a browser: base64url that carries every byte,
// the marks a link holds, and the longest link offered.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {fromBase64, linkFits, linkOf, MAX_LINK, parseLink, toBase64} from '../../links.js';

describe('Links/Base64url', () => {
  test('every byte, at every length mod 3, comes back as it was', () => {
    const all = Uint8Array.from({length: 256}, (_, i) => i);
    for (let n = 0; n <= 256; ++n) {
      const bytes = all.subarray(256 - n);
      const text = toBase64(bytes);
      assert.match(text, /^[A-Za-z0-9_-]*$/, `${n} bytes`);
      assert.equal(text.length, Math.ceil(n * 4 / 3), `${n} bytes: no padding`);
      assert.deepEqual(fromBase64(text), bytes, `${n} bytes`);
    }
  });

  test('a paste of 100,000 bytes is encoded whole', () => {
    const bytes = Uint8Array.from({length: 100000}, (_, i) => (i * 7) & 255);
    assert.deepEqual(fromBase64(toBase64(bytes)), bytes);
  });
});

describe('Links/Marks', () => {
  const bytes = new TextEncoder().encode('3 4 +\n');
  const base = 'file:///page/index.html';
  test('a link of input, with its marks, reads back as written', () => {
    const cases = [
      [{}, '#in=MyA0ICsK', {end: false, predict: false, set: null}],
      [{end: true}, '#in=MyA0ICsK&end', {end: true, predict: false, set: null}],
      [
        {exercise: true, set: '3-12345'}, '#in=MyA0ICsK&predict&set=3-12345', {
          end: false,
          predict: true,
          set: {level: 3, seed: 12345, text: '3-12345'}
        }
      ],
      [
        {end: true, exercise: true}, '#in=MyA0ICsK&end&predict',
        {end: true, predict: true, set: null}
      ],
    ];
    for (const [options, hash, marks] of cases) {
      const href = linkOf(base, bytes, options);
      assert.equal(href, base + hash);
      assert.deepEqual(parseLink(hash), {bytes, ...marks, unknown: []}, hash);
    }
  });

  test('a set named by a link, and what no link of this page is', () => {
    assert.deepEqual(parseLink('#set=2-40000&predict'), {
      named: {level: 2, seed: 40000, text: '2-40000'},
      predict: true,
      unknown: []
    });
    assert.deepEqual(parseLink('#set=5-1&x'), {
      named: {level: 5, seed: 1, text: '5-1'},
      predict: false,
      unknown: ['x']
    });
    // Levels and seeds out of range are read as written, for the page to
    // refuse by name.
    assert.deepEqual(
        parseLink('#set=-1-5').named, {level: -1, seed: 5, text: '-1-5'});
    // Each of these is no link of this page's: the error names what is wrong.
    const errors = [
      ['', /""/],
      ['#', /""/],
      ['#set=2', /"2"/],
      ['#set=a-1', /"a-1"/],
      ['#in', /"in"/],
      ['#set=1-', /no seed/],
      ['#foo&set=1-1', /"foo"/],
      [
        '#' +
            'x'.repeat(5000),
        /^its mark "x{24}…"/
      ],
    ];
    for (const [hash, error] of errors)
      assert.match(parseLink(hash).error, error, hash);
  });

  test('broken input is told apart from unknown marks', () => {
    for (const hash of ['#in=ab+c', '#in=a', '#in=MyA0I*sK&end'])
      assert.equal(parseLink(hash).bytes, null, hash);
    const link = parseLink('#in=MyA0ICsK&end&zoom=2&predict&x');
    assert.deepEqual(link.bytes, bytes);
    assert.equal(link.end, true);
    assert.equal(link.predict, true);
    assert.deepEqual(link.unknown, ['zoom=2', 'x']);
  });

  test('the longest link offered is the longest a browser opens', () => {
    const base = 'file:///p.html';
    // n bytes make 4n/3 characters behind '#in=', and room is kept for
    // '&end' (once the input ended) and '&predict'.
    for (const end of [false, true]) {
      const room = MAX_LINK - base.length - 4 - '&predict'.length -
          (end ? '&end'.length : 0);
      const most = Math.floor(room * 3 / 4);
      assert.ok(linkFits(base, most, end), `${most} bytes, end ${end}`);
      assert.ok(!linkFits(base, most + 1, end), `${most + 1} bytes`);
      const longest = linkOf(base, new Uint8Array(most), {end, exercise: true});
      assert.ok(longest.length <= MAX_LINK);
    }
  });
});
