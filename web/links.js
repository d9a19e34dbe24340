// The page's links: a link holds a session's input, #in=BYTES in base64url,
// then &end when the input had ended, and for an exercise &predict and the
// exercise set's &set=LEVEL-SEED; a link #set=LEVEL-SEED, with &predict or
// not, names a set, whose lines are made anew.
//
// The page's own address holds #in= while the session's input is short (to
// ADDRESS_BYTES). Past that, writing so long an address at every line would
// cost more than the line, so the address holds #tab=KEY instead, with &end
// and &predict as for #in=: KEY names the input as this tab keeps it, in its
// sessionStorage, in chunks of TAB_CHUNK bytes (tab-input.js). Only that tab
// can replay such an address; Copy link still gives the #in= link.

// Chromium opens no link longer than this; a longer one is never offered.
export const MAX_LINK = 2 * 1024 * 1024;

// Bytes as base64url, losslessly, and back.
export function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The base64url of chunks of bytes that only grow (a session's input): each
// call encodes only the chunks added since the last, so that a long
// session's link costs what its last line added. Three bytes make four
// characters whatever follows them: the text of the bytes up to a multiple
// of three stays, and the few bytes after it wait for the next chunk. A
// chunk list that is not the one before (the input cut) starts anew.
export function base64Chunks() {
  let chunks = null, done = 0, text = '', rest = new Uint8Array(0);
  return (list) => {
    if (list !== chunks || done > list.length) {
      chunks = list, done = 0, text = '', rest = new Uint8Array(0);
    }
    for (; done < list.length; ++done) {
      const bytes = new Uint8Array(rest.length + list[done].length);
      bytes.set(rest);
      bytes.set(list[done], rest.length);
      const whole = bytes.length - bytes.length % 3;
      text += toBase64(bytes.subarray(0, whole));
      rest = bytes.slice(whole);
    }
    return text + toBase64(rest);
  };
}

export function fromBase64(text) {
  const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

// The link of bytes of input on a page at base: end when the input ended;
// for an exercise, set the set's name, or null when it is none.
export const linkOf = (base, bytes, flags) =>
    linkOfBase64(base, toBase64(bytes), flags);

// The same link, of input already in base64url.
export function linkOfBase64(
    base, text, {end = false, exercise = false, set = null}) {
  return base + '#in=' + text + (end ? '&end' : '') +
      (exercise ? '&predict' + (set ? `&set=${set}` : '') : '');
}

// The address's hash of a long session's input kept by this tab under key.
export const tabLink = (key, {end = false, exercise = false}) =>
    `#tab=${key}` + (end ? '&end' : '') + (exercise ? '&predict' : '');

// The longest input the address holds as #in=: its hash, about 22,000
// characters, costs a history.replaceState of about 1 ms in Chromium, a
// small share of a line (16 ms); the cost grows with the length.
export const ADDRESS_BYTES = 16 * 1024;

// A key of the input kept by a tab: letters and digits (tab-input.js
// makes them).
export const isTabKey = (text) => /^[0-9a-z]{1,32}$/.test(text);

// The input a tab keeps: chunk n holds its bytes from n * TAB_CHUNK, up to
// TAB_CHUNK of them, one character (U+0000 to U+00FF) a byte. A line
// rewrites only the last chunk, whatever the input's length.
export const TAB_CHUNK = 16 * 1024;

// The storage items of the input kept under key: its head (its length in
// bytes) and its chunk n.
export const tabHead = (key) => `postfix-tab:${key}`;
export const tabChunk = (key, n) => `postfix-tab:${key}:${n}`;
// Whether a storage item is one of the input kept under some key.
export const isTabItem = (name) => name.startsWith('postfix-tab:');
// The key of such an item.
export const keyOfTabItem = (name) => name.split(':')[1];

// The chunks that hold the input's bytes from byte `from` to byte `to` (its
// end unless given): [{n, text}], the input given as a list of byte arrays
// of `total` bytes in all. Only the arrays from chunk n's start on are
// read: a line at the end of a long input costs what its chunk holds.
export function tabChunks(list, total, from, to = total) {
  const first = Math.floor(from / TAB_CHUNK);
  const tail = bytesFrom(
      list, total, first * TAB_CHUNK, Math.max(first * TAB_CHUNK, to));
  const chunks = [];
  for (let at = 0; at < tail.length; at += TAB_CHUNK) {
    const part = tail.subarray(at, at + TAB_CHUNK);
    chunks.push({n: first + at / TAB_CHUNK, text: bytesText(part)});
  }
  return chunks;
}

// The bytes of a list of byte arrays (of total bytes) from byte `from` to
// byte `to` (at most total), found from the list's end.
function bytesFrom(list, total, from, to) {
  to = Math.min(to, total);
  let i = list.length, at = total;
  while (at > from) at -= list[--i].length;
  const bytes = new Uint8Array(to - from);
  // each array's part within [from, to), at its place in bytes
  for (; i < list.length && at < to; at += list[i++].length) {
    const part = list[i].subarray(Math.max(0, from - at), to - at);
    bytes.set(part, Math.max(0, at - from));
  }
  return bytes;
}

// Bytes as text, one character a byte: each widened to a UTF-16 code unit
// (U+0000 to U+00FF, none a surrogate), decoded at once.
const utf16 = new TextDecoder('utf-16le');
const bytesText = (bytes) => utf16.decode(new Uint16Array(bytes));

// The input of total bytes from the texts of its chunks, in order; null
// when they hold anything else (a chunk lost, or not written by the page).
export function tabInput(texts, total) {
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const text of texts) {
    if (typeof text !== 'string' || at + text.length > total) return null;
    for (let i = 0; i < text.length; ++i) {
      const c = text.charCodeAt(i);
      if (c > 255) return null;
      bytes[at++] = c;
    }
  }
  return at === total ? bytes : null;
}

// Whether the link of n bytes of input on a page at base (with &end when
// end) is short enough for a browser to open, with room for the exercise
// link's mark, so that one rule serves both.
export const linkFits = (base, n, end) => base.length + 4 +
        Math.ceil(n * 4 / 3) + (end ? '&end'.length : 0) + '&predict'.length <=
    MAX_LINK;

// A set's mark, LEVEL-SEED: {level, seed, text} (numbers, and the mark as
// written, for a note), or {error} when it is no such mark. Whether the
// level and the seed are in range is the levels' to say.
function setMark(text) {
  const m = /^(-?\d+)-(\d*)$/.exec(text);
  if (!m) return {error: `its set "${short(text)}" is not LEVEL-SEED.`};
  if (m[2] === '') return {error: `its set ${text} has no seed.`};
  return {level: Number(m[1]), seed: Number(m[2]), text};
}

// A mark cut to a length a note can hold.
const short = (text) => text.length > 24 ? text.slice(0, 24) + '\u2026' : text;

// What the hash of a link holds: {bytes, end, predict, set, unknown} for a
// link of input (bytes null when they are not base64url; set a set's mark
// or null; unknown the marks that mean nothing here), {tab, end, predict,
// unknown} for an address that names the input a tab keeps (tab its key),
// {named, predict, unknown} for a link that names a set (named a set's
// mark), or {error} saying what is wrong with a link that is none of these.
export function parseLink(hash) {
  const [head, ...marks] = hash.replace(/^#/, '').split('&');
  const known = (m) => m === 'end' || m === 'predict' || m.startsWith('set=');
  const unknown = marks.filter((m) => !known(m)).map(short);
  const predict = marks.includes('predict');
  if (head.startsWith('set=')) {
    const named = setMark(head.slice(4));
    return named.error ? named : {named, predict, unknown};
  }
  if (head.startsWith('tab=')) {
    const tab = head.slice(4);
    if (!isTabKey(tab))
      return {
        error: `its tab's key "${short(tab)}" is not one this page makes.`
      };
    return {tab, end: marks.includes('end'), predict, unknown};
  }
  if (!head.startsWith('in='))
    return {error: `its mark "${short(head)}" means nothing to this page.`};
  let bytes = null;
  try {
    if (/^[A-Za-z0-9_-]*$/.test(head.slice(3)))
      bytes = fromBase64(head.slice(3));
  } catch (e) {
    // not base64url: a link cut short, or mistyped
  }
  const set = marks.find((m) => m.startsWith('set='));
  return {
    bytes,
    end: marks.includes('end'),
    predict,
    set: set ? setMark(set.slice(4)) : null,
    unknown
  };
}
