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

// What the hash of a link holds: {bytes, end, predict, set, unknown} for a
// link of input (bytes null when they are not base64url; set {level, seed}
// or null; unknown the marks that mean nothing here), {named: {level, seed},
// predict} for a link that names a set, or null for neither.
export function parseLink(hash) {
  const named = /^#set=(\d+)-(\d+)(&predict)?$/.exec(hash);
  if (named) {
    return {
      named: {level: Number(named[1]), seed: Number(named[2])},
      predict: named[3] !== undefined
    };
  }
  if (!hash.startsWith('#in=')) return null;
  const [data, ...marks] = hash.slice(4).split('&');
  let bytes = null;
  try {
    if (/^[A-Za-z0-9_-]*$/.test(data)) bytes = fromBase64(data);
  } catch (e) {
    // not base64url: a link cut short, or mistyped
  }
  const known = (m) =>
      m === 'end' || m === 'predict' || /^set=\d+-\d+$/.test(m);
  const mark = /&set=(\d+)-(\d+)$/.exec(hash);
  return {
    bytes,
    end: marks.includes('end'),
    predict: marks.includes('predict'),
    set: mark ? {level: Number(mark[1]), seed: Number(mark[2])} : null,
    unknown: marks.filter((m) => !known(m))
  };
}
