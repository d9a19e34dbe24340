// A long session's input as a tab keeps it, in a storage that stands for
// sessionStorage: read back as written, a line's write as small as its
// chunk, a cut input rewritten, a refusal taken back.
import assert from 'node:assert/strict';
import {webcrypto} from 'node:crypto';
import {describe, test} from 'node:test';

import {TAB_CHUNK, tabHead} from '../../links.js';
import {dropInput, keepAhead, keepInput, keepOnly, newKeeper, newTabKey, readInput} from '../../tab-input.js';

// The browser's crypto, which Node 18 makes no global (newTabKey reads it
// when called).
globalThis.crypto ??= webcrypto;

// A storage as the browser's, which refuses to hold more than quota
// characters, and the characters each setItem wrote.
function fakeStorage(quota = Infinity) {
  const items = new Map();
  const held =
      () => [...items].reduce((n, [k, v]) => n + k.length + v.length, 0);
  return {
    writes: [],
    get length() {
      return items.size;
    },
    key: (i) => [...items.keys()][i] ?? null,
    getItem: (key) => items.has(key) ? items.get(key) : null,
    setItem(key, value) {
      const before = items.get(key);
      items.set(key, String(value));
      if (held() > quota) {
        if (before === undefined)
          items.delete(key);
        else
          items.set(key, before);
        throw new Error('QuotaExceededError');
      }
      this.writes.push(String(value).length);
    },
    removeItem: (key) => items.delete(key),
  };
}

const encoder = new TextEncoder();
const LINE = encoder.encode('12 7 * 3 -\n');

describe('Tab input/Keeping', () => {
  test(
      'an input given line by line reads back, each line writing a chunk',
      () => {
        const storage = fakeStorage();
        const keeper = newKeeper(storage, 'k1');
        const list = [];
        let total = 0;
        for (let i = 0; i < 5000; ++i) {
          list.push(i % 7 === 0 ? Uint8Array.of(0, 255, 10) : LINE);
          total += list[list.length - 1].length;
          storage.writes = [];
          assert.ok(keepInput(keeper, list, total));
          // The last chunk, one more when the line crossed into a new one, and
          // the head: never more than a line's share of the input.
          assert.ok(storage.writes.length <= 3, `line ${i}: ${storage.writes}`);
          assert.ok(Math.max(...storage.writes) <= TAB_CHUNK, `line ${i}`);
        }
        const all = new Uint8Array(total);
        list.reduce((at, c) => (all.set(c, at), at + c.length), 0);
        assert.ok(total > 3 * TAB_CHUNK);
        assert.deepEqual(readInput(storage, 'k1'), all);
        // Nothing new, nothing written.
        storage.writes = [];
        assert.ok(keepInput(keeper, list, total));
        assert.deepEqual(storage.writes, []);
      });

  test(
      'an input cut short is kept as cut, its chunks past the cut gone', () => {
        const storage = fakeStorage();
        const keeper = newKeeper(storage, 'k1');
        const bytes =
            Uint8Array.from({length: 3 * TAB_CHUNK}, (_, i) => i & 255);
        assert.ok(keepInput(keeper, [bytes], bytes.length));
        for (const kept of [2 * TAB_CHUNK + 5, TAB_CHUNK, 10]) {
          const cut = [bytes.subarray(0, kept)];  // a cut makes a new list
          assert.ok(keepInput(keeper, cut, kept));
          assert.deepEqual(readInput(storage, 'k1'), bytes.subarray(0, kept));
          assert.equal(
              storage.length, 1 + Math.ceil(kept / TAB_CHUNK), `${kept}`);
        }
        // Cut, then given more than it held before, before it is kept again.
        const more = new Uint8Array(4 * TAB_CHUNK).fill(7);
        assert.ok(keepInput(keeper, [bytes], bytes.length));
        const regrown = [bytes.subarray(0, 10), more];
        assert.ok(keepInput(keeper, regrown, 10 + more.length));
        const all = new Uint8Array(10 + more.length).fill(7);
        all.set(bytes.subarray(0, 10));
        assert.deepEqual(readInput(storage, 'k1'), all);
      });

  test(
      'a storage that refuses keeps none of it, and is not asked again', () => {
        const storage = fakeStorage(3 * TAB_CHUNK);
        storage.setItem('other', 'x');
        const keeper = newKeeper(storage, 'k1');
        const list = [new Uint8Array(2 * TAB_CHUNK)];
        assert.ok(keepInput(keeper, list, list[0].length));
        list.push(new Uint8Array(2 * TAB_CHUNK));
        assert.equal(keepInput(keeper, list, 4 * TAB_CHUNK), false);
        assert.ok(keeper.refused);
        assert.equal(readInput(storage, 'k1'), null);
        assert.equal(storage.length, 1, 'only what was not its own is left');
        storage.writes = [];
        list.push(LINE);
        assert.equal(
            keepInput(keeper, list, 4 * TAB_CHUNK + LINE.length), false);
        assert.deepEqual(storage.writes, []);
        // No storage at all: refused from the start.
        assert.equal(keepInput(newKeeper(null, 'k2'), list, 10), false);
      });

  test(
      'chunks written ahead leave the input kept as it was until it is kept whole',
      () => {
        const C = TAB_CHUNK;
        const bytesOf = (n, seed) =>
            Uint8Array.from({length: n}, (_, i) => (i * 7 + seed) & 255);
        // a prefix kept first (a typed session, or none), then a long input
        // given at once, kept ahead `most` bytes a time
        for (const kept of [0, 5, C, C + 7])
          for (const more of [C - 1, C, C + 1, 3 * C + 5, 6 * C])
            for (const most of [1, C, 2 * C + 1]) {
              const what = `${kept} kept, ${more} more, ${most} a time`;
              const storage = fakeStorage();
              const keeper = newKeeper(storage, 'k');
              const list = [];
              if (kept > 0) list.push(bytesOf(kept, 1));
              if (kept > 0) assert.ok(keepInput(keeper, list, kept));
              const before = readInput(storage, 'k');
              list.push(bytesOf(more, 2));
              const total = kept + more;
              for (let i = 0; i < 8; ++i) {
                storage.writes = [];
                keepAhead(keeper, list, total, most);
                assert.ok(
                    storage.writes.length <= Math.max(1, Math.floor(most / C)),
                    what);
                assert.ok(storage.writes.every((n) => n === C), what);
                assert.deepEqual(readInput(storage, 'k'), before, what);
              }
              storage.writes = [];
              assert.ok(keepInput(keeper, list, total), what);
              // the chunk that held the prefix's end, the last, and the head
              assert.ok(
                  storage.writes.length <= 3, `${what}: ${storage.writes}`);
              const all = new Uint8Array(total);
              list.reduce((at, c) => (all.set(c, at), at + c.length), 0);
              assert.deepEqual(readInput(storage, 'k'), all, what);
            }
      });

  test(
      'a Stop\'s cut keeps the chunks written before it, and drops those past it',
      () => {
        const C = TAB_CHUNK;
        const bytes = Uint8Array.from({length: 6 * C}, (_, i) => (i * 3) & 255);
        // kept whole up to `stored`, then written ahead to 4C, then cut
        for (const stored of [0, 5, C + 7])
          for (const kept of [5, C, C + 9, 3 * C, 3 * C + 1, 4 * C + 2]) {
            const what = `${stored} kept whole, cut at ${kept}`;
            const storage = fakeStorage();
            const keeper = newKeeper(storage, 'k');
            const list = [bytes.subarray(0, stored)];
            if (stored > 0) assert.ok(keepInput(keeper, list, stored));
            list.push(bytes.subarray(stored));
            while (keeper.ahead < 4 * C) keepAhead(keeper, list, 6 * C, C);
            // as cutGiven cuts it: the same arrays, the last made shorter
            const cut = kept <= stored ?
                [list[0].subarray(0, kept)] :
                [list[0], list[1].subarray(0, kept - stored)];
            storage.writes = [];
            assert.ok(keepInput(keeper, cut, kept), what);
            assert.deepEqual(readInput(storage, 'k'), bytes.subarray(0, kept));
            assert.equal(storage.length, 1 + Math.ceil(kept / C), what);
            // the chunk the cut is in (the one a prefix ended in), the head
            assert.ok(storage.writes.length <= 3, `${what}: ${storage.writes}`);
            if (stored === 0 && kept % C !== 0 && kept < 4 * C)
              assert.equal(storage.writes.length, 2, what);
          }
      });

  test(
      'what was written ahead of an input cut before it was kept is not taken for what is given after the cut',
      () => {
        const C = TAB_CHUNK;
        const first = Uint8Array.from({length: 6 * C}, (_, i) => 65 + i % 26);
        const then = Uint8Array.from({length: 5 * C}, (_, i) => 48 + i % 10);
        // A long input written ahead to 4C, then cut by a Stop short of what
        // the address holds (no head written), then more given in a run
        // that writes ahead in turn, and is kept at its end.
        for (const kept of [1, 1000, C, C + 3])
          for (const more of [C - 1, 2 * C, 5 * C]) {
            const what = `cut at ${kept}, ${more} more`;
            const storage = fakeStorage();
            const keeper = newKeeper(storage, 'k');
            const given = [first];
            while (keeper.ahead < 4 * C)
              keepAhead(keeper, given, first.length, C);
            const list = [first.subarray(0, kept), then.subarray(0, more)];
            const total = kept + more;
            keepAhead(keeper, list, total, 2 * C);
            assert.ok(keepInput(keeper, list, total), what);
            const all = new Uint8Array(total);
            all.set(list[0]);
            all.set(list[1], kept);
            assert.deepEqual(readInput(storage, 'k'), all, what);
            assert.equal(storage.length, 1 + Math.ceil(total / C), what);
          }
      });

  test('what the tab does not hold, or holds broken, reads as none', () => {
    const storage = fakeStorage();
    assert.equal(readInput(storage, 'k1'), null);
    assert.equal(readInput(null, 'k1'), null);
    keepInput(
        newKeeper(storage, 'k1'), [new Uint8Array(TAB_CHUNK + 1)],
        TAB_CHUNK + 1);
    for (const head of ['x', '', String(3 * TAB_CHUNK)]) {
      storage.setItem(tabHead('k1'), head);
      assert.equal(readInput(storage, 'k1'), null, `head "${head}"`);
    }
  });

  test('the tab keeps the keys asked for, and nothing else of its own', () => {
    const storage = fakeStorage();
    storage.setItem('postfix-exercise', '{}');
    for (const key of ['k1', 'k2', 'k3'])
      keepInput(
          newKeeper(storage, key), [new Uint8Array(TAB_CHUNK + 1)],
          TAB_CHUNK + 1);
    keepOnly(storage, 'k2', null);
    assert.equal(readInput(storage, 'k1'), null);
    assert.equal(readInput(storage, 'k3'), null);
    assert.equal(readInput(storage, 'k2').length, TAB_CHUNK + 1);
    dropInput(storage, 'k2');
    assert.equal(storage.length, 1);
    assert.equal(storage.key(0), 'postfix-exercise');
  });

  test('keys are new each time, and of the letters an address holds', () => {
    const keys = new Set(Array.from({length: 1000}, newTabKey));
    assert.equal(keys.size, 1000);
    for (const key of keys) assert.match(key, /^[0-9a-z]{10}$/);
  });
});
