// A long session's input, kept in this tab's sessionStorage while the
// address holds only its key (#tab=KEY, links.js): a head item with its
// length in bytes and chunks of TAB_CHUNK bytes, of which a line rewrites
// only the last. A reload of the tab reads it back; another tab, or another
// browser, holds none of it.

import {isTabItem, keyOfTabItem, TAB_CHUNK, tabChunk, tabChunks, tabHead, tabInput} from './links.js';

// A new key for a tab's input: 10 random letters and digits.
export function newTabKey() {
  const word = new Uint32Array(2);
  crypto.getRandomValues(word);
  return (word[0].toString(36) + word[1].toString(36))
      .padStart(10, '0')
      .slice(-10);
}

// This tab's sessionStorage, or null where the browser gives none (storage
// turned off).
export function tabStorage() {
  try {
    const storage = sessionStorage;
    storage.getItem('');
    return storage;
  } catch (e) {
    return null;
  }
}

// What keeps one session's input under key in storage (null: none to keep
// it in): stored bytes of the list of byte arrays `list` are written; once
// the storage refuses a write, refused, and nothing more is written.
// Whole chunks past those stored may be written ahead (keepAhead), up to
// byte `ahead`.
export const newKeeper = (storage, key, list = null, stored = 0) =>
    ({storage, key, list, stored, ahead: 0, refused: storage === null});

// Writes the input (a list of byte arrays of total bytes) to the keeper's
// storage: the chunks from the last one written on, or all of them for
// another list, and its head. A list cut from the keeper's (a Stop cuts
// the input: cutGiven) keeps what was written of the bytes before the cut.
// Whether it is kept; when the storage refuses, what was written of it is
// taken away.
export function keepInput(keeper, list, total) {
  if (keeper.refused) return false;
  const same = keeper.list === list || cutFrom(list, keeper.list);
  const from = same ? Math.min(keeper.stored, total) : 0;
  if (keeper.list === list && from === total && keeper.stored === total)
    return true;
  const {storage, key} = keeper;
  // (whole chunks written ahead for these bytes are not written again)
  const covered = Math.ceil(from / TAB_CHUNK) * TAB_CHUNK;
  const whole =
      Math.min(keeper.ahead, Math.floor(total / TAB_CHUNK) * TAB_CHUNK);
  const ahead = same && whole > covered ? whole : covered;
  try {
    for (const {n, text} of tabChunks(list, total, from, covered)
             .concat(ahead < total ? tabChunks(list, total, ahead) : []))
      storage.setItem(tabChunk(key, n), text);
    const last = Math.ceil(Math.max(keeper.stored, keeper.ahead) / TAB_CHUNK);
    for (let n = Math.ceil(total / TAB_CHUNK); n < last; ++n)
      storage.removeItem(tabChunk(key, n));  // past a cut
    storage.setItem(tabHead(key), String(total));
  } catch (e) {
    keeper.refused = true;
    dropInput(storage, key);
    return false;
  }
  keeper.list = list;
  keeper.stored = total;
  keeper.ahead = 0;
  return true;
}

// Whether list is the list `kept` cut short: its arrays the same as kept's,
// in the same memory, but its last, which may be shorter.
function cutFrom(list, kept) {
  if (!kept || list.length > kept.length) return false;
  const same = (a, b) => a.buffer === b.buffer && a.byteOffset === b.byteOffset;
  return list.every(
      (a, i) => same(a, kept[i]) &&
          (a.length === kept[i].length ||
           (i === list.length - 1 && a.length < kept[i].length)));
}

// Writes, ahead of keepInput, at most `most` bytes of the input's whole
// chunks past those its head covers, which a reload reads only once the
// head says so: an input given at once is then kept a few chunks at each
// slice of its run, not all in the task that ends it. Nothing for another
// list once the head is written (the input was cut); before it, another
// list (cut, then given more) starts again from its first chunk, those
// written ahead, of the other list's bytes, taken away.
export function keepAhead(keeper, list, total, most) {
  if (keeper.refused || (keeper.list !== list && keeper.stored > 0)) return;
  if (keeper.list !== list) dropAhead(keeper);
  keeper.list = list;
  const from =
      Math.max(keeper.ahead, Math.ceil(keeper.stored / TAB_CHUNK) * TAB_CHUNK);
  const to = from +
      Math.min(
          Math.floor((total - from) / TAB_CHUNK),
          Math.max(1, Math.floor(most / TAB_CHUNK))) *
          TAB_CHUNK;
  if (to <= from) return;
  try {
    for (const {n, text} of tabChunks(list, total, from, to))
      keeper.storage.setItem(tabChunk(keeper.key, n), text);
    keeper.ahead = to;
  } catch (e) {
    keeper.refused = true;
    dropInput(keeper.storage, keeper.key);
  }
}

// Takes away the chunks written ahead of a keeper's list, whose head is not
// written (none holds them).
function dropAhead(keeper) {
  for (let n = 0; n * TAB_CHUNK < keeper.ahead; ++n)
    keeper.storage.removeItem(tabChunk(keeper.key, n));
  keeper.ahead = 0;
}

// The input kept under key, or null when this tab's storage holds none (or
// less than its head says).
export function readInput(storage, key) {
  const head = storage?.getItem(tabHead(key));
  if (!head || !/^\d+$/.test(head)) return null;
  const total = Number(head);
  const texts = [];
  for (let n = 0; n * TAB_CHUNK < total; ++n)
    texts.push(storage.getItem(tabChunk(key, n)));
  return tabInput(texts, total);
}

// Takes away the input kept under key.
export const dropInput = (storage, key) =>
    dropInputs(storage, (k) => k === key);

// Takes away the input kept under every key but those given (null for
// none), so that the tab keeps only what its sessions can still replay.
export const keepOnly = (storage, ...keys) =>
    dropInputs(storage, (k) => !keys.includes(k));

// Takes away the input of each key for which drop(key) holds.
function dropInputs(storage, drop) {
  if (!storage) return;
  const names = [];
  for (let i = 0; i < storage.length; ++i) names.push(storage.key(i));
  for (const name of names)
    if (isTabItem(name) && drop(keyOfTabItem(name))) storage.removeItem(name);
}
