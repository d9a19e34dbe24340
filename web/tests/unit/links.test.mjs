// The page's links, without a browser: base64url that carries every byte,
// the marks a link holds, the longest link offered, and the chunks in which
// a tab keeps a long session's input.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {ADDRESS_BYTES, base64Chunks, fromBase64, isTabItem, keyOfTabItem, linkFits, linkOf, MAX_LINK, parseLink, TAB_CHUNK, tabChunk, tabChunks, tabHead, tabInput, tabLink, toBase64} from '../../links.js';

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

// Bytes 0 to n - 1 of an input that holds every byte value.
const inputOf = (n) => Uint8Array.from({length: n}, (_, i) => (i * 131) & 255);

// The input cut into arrays of the given lengths, in turn, as lines are
// given.
function listOf(bytes, lengths) {
  const list = [];
  for (let at = 0, i = 0; at < bytes.length; ++i) {
    const n = Math.min(lengths[i % lengths.length], bytes.length - at);
    list.push(bytes.subarray(at, at + n));
    at += n;
  }
  return list;
}

describe('Links/Growing input', () => {
  test('base64url of chunks added one by one is that of all of them', () => {
    for (const lengths of [[1], [2], [3], [4, 1], [11], [7, 0, 5], [1000]]) {
      const bytes = inputOf(3000);
      const list = listOf(bytes, lengths);
      const encode = base64Chunks();
      const grown = [];
      for (const chunk of list) {
        grown.push(chunk);
        assert.equal(
            encode(grown),
            toBase64(
                bytes.subarray(0, grown.reduce((n, c) => n + c.length, 0))),
            `chunks of ${lengths}, ${grown.length} of them`);
      }
      // Another list (the input cut) is encoded anew.
      const cut = [bytes.subarray(0, 10)];
      assert.equal(encode(cut), toBase64(bytes.subarray(0, 10)));
    }
  });

  test(
      'the address holds #in= to a few tens of KiB, then the tab\'s key',
      () => {
        assert.ok(ADDRESS_BYTES >= 4096 && ADDRESS_BYTES <= 64 * 1024);
        const cases = [
          [{}, '#tab=k1'],
          [{end: true}, '#tab=k1&end'],
          [{exercise: true}, '#tab=k1&predict'],
          [{end: true, exercise: true}, '#tab=k1&end&predict'],
        ];
        for (const [marks, hash] of cases) {
          assert.equal(tabLink('k1', marks), hash);
          assert.deepEqual(parseLink(hash), {
            tab: 'k1',
            end: !!marks.end,
            predict: !!marks.exercise,
            unknown: []
          });
        }
        assert.deepEqual(parseLink('#tab=abc&zoom').unknown, ['zoom']);
        for (const [hash, error] of [
                 ['#tab=', /key ""/], ['#tab=AB', /key "AB"/],
                 ['#tab=a-b&end', /key "a-b"/], [
                   '#tab=' +
                       'a'.repeat(33),
                   /key/
                 ]])
          assert.match(parseLink(hash).error ?? '', error, hash);
      });

  test('the storage items of a key are named apart from any other', () => {
    for (const name of [tabHead('k1'), tabChunk('k1', 0), tabChunk('k1', 12)]) {
      assert.ok(isTabItem(name), name);
      assert.equal(keyOfTabItem(name), 'k1', name);
    }
    assert.notEqual(tabHead('k1'), tabChunk('k1', 0));
    for (const name of ['postfix-exercise', 'k1', 'postfix-tabk1'])
      assert.ok(!isTabItem(name), name);
  });

  test('chunks from any byte on hold the input, a byte a character', () => {
    const total = 3 * TAB_CHUNK + 1234;
    const bytes = inputOf(total);
    for (const lengths of [[11], [TAB_CHUNK + 5], [1, 3000, 7]]) {
      const list = listOf(bytes, lengths);
      const all = tabChunks(list, total, 0);
      assert.deepEqual(all.map((c) => c.n), [0, 1, 2, 3]);
      assert.deepEqual(
          all.map((c) => c.text.length),
          [TAB_CHUNK, TAB_CHUNK, TAB_CHUNK, 1234]);
      assert.deepEqual(tabInput(all.map((c) => c.text), total), bytes);
      for (const from
               of [0, 1, TAB_CHUNK - 1, TAB_CHUNK, 2 * TAB_CHUNK + 9, total - 1,
                   total]) {
        const part = tabChunks(list, total, from);
        const first = Math.floor(from / TAB_CHUNK);
        // From the chunk that holds byte `from`, to the end, as all of them.
        assert.deepEqual(part, all.slice(first), `from ${from}, ${lengths}`);
      }
    }
  });

  test('what is not the chunks of the input reads as none', () => {
    const bytes = inputOf(TAB_CHUNK + 10);
    const texts = tabChunks([bytes], bytes.length, 0).map((c) => c.text);
    assert.deepEqual(tabInput(texts, bytes.length), bytes);
    const cases = [
      [[texts[0], null], 'a chunk lost'],
      [[texts[0]], 'a chunk missing'],
      [[texts[0], texts[1] + 'x'], 'more than the head says'],
      [[texts[0], texts[1].slice(1)], 'less than the head says'],
      [[texts[0], '\u0100'.repeat(10)], 'a character no byte makes'],
    ];
    for (const [held, what] of cases)
      assert.equal(tabInput(held, bytes.length), null, what);
    assert.deepEqual(tabInput([], 0), new Uint8Array(0));
  });
});
