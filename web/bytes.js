// Bytes as the page shows them, the rows they take, and bytes gathered from
// chunks.

const TAB_COLUMNS = 8;  // a tab moves to the next of every so many columns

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

// The rows that pieces of text take in a console of cols columns, one after
// another: each line one at least, and one more each time it fills a row (the
// console breaks a word at its edge); a tab to the next of every TAB_COLUMNS
// columns, a character of UTF-8 one column.
export function rowsOf(pieces, cols) {
  let rows = 0, col = 0;
  for (const bytes of pieces) {
    for (let i = 0; i < bytes.length; ++i) {
      const c = bytes[i];
      if (c === 10) {
        rows += Math.max(1, Math.ceil(col / cols));
        col = 0;
      } else if (c === 9) {
        col += TAB_COLUMNS - col % TAB_COLUMNS;
      } else if ((c & 0xc0) !== 0x80) {
        ++col;
      }
    }
  }
  return rows + Math.ceil(col / cols);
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
