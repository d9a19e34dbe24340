// The page's links: a link holds a session's input, #in=BYTES in base64url,
// then &end when the input had ended, and for an exercise &predict and the
// exercise set's &set=LEVEL-SEED; a link #set=LEVEL-SEED, with &predict or
// not, names a set, whose lines are made anew.

// Chromium opens no link longer than this; a longer one is never offered.
export const MAX_LINK = 2 * 1024 * 1024;

// Bytes as base64url, losslessly, and back.
export function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function fromBase64(text) {
  const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

// The link of bytes of input on a page at base: end when the input ended;
// for an exercise, set the set's name, or null when it is none.
export function linkOf(
    base, bytes, {end = false, exercise = false, set = null}) {
  return base + '#in=' + toBase64(bytes) + (end ? '&end' : '') +
      (exercise ? '&predict' + (set ? `&set=${set}` : '') : '');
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
// or null; unknown the marks that mean nothing here), {named, predict,
// unknown} for a link that names a set (named a set's mark), or {error}
// saying what is wrong with a link that is neither.
export function parseLink(hash) {
  const [head, ...marks] = hash.replace(/^#/, '').split('&');
  const known = (m) => m === 'end' || m === 'predict' || m.startsWith('set=');
  const unknown = marks.filter((m) => !known(m)).map(short);
  const predict = marks.includes('predict');
  if (head.startsWith('set=')) {
    const named = setMark(head.slice(4));
    return named.error ? named : {named, predict, unknown};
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
