// Bytes as the page shows them, and bytes gathered from chunks.

// How a byte of a line shows in the chosen line: printable ASCII as it is,
// the others as a symbol or a \xNN escape, so that each is seen.
const BYTE_NAMES = {
  0: '␀',
  9: '⇥',
  10: '⏎',
  13: '␍',
  255: 'EOF'
};
export function printable(bytes) {
  let s = '';
  for (const b of bytes) {
    if (BYTE_NAMES[b] !== undefined)
      s += BYTE_NAMES[b];
    else if (b < 32 || b > 126)
      s += '\\x' + b.toString(16).padStart(2, '0');
    else
      s += String.fromCharCode(b);
  }
  return s;
}

// The words for a token's bytes where a caption names them.
export function named(bytes) {
  if (bytes.length === 0 || bytes[0] === 0) return 'NUL';
  if (bytes[0] === 10) return 'the line end';
  return printable(bytes);
}

// All of some chunks of bytes, in one array.
export function allBytes(chunks) {
  const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
  let at = 0;
  for (const c of chunks) {
    all.set(c, at);
    at += c.length;
  }
  return all;
}
