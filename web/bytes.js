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
    let tab = bytes.indexOf(9);
    for (let i = 0; i < bytes.length;) {
      const nl = bytes.indexOf(10, i);
      if (tab >= 0 && tab < i) tab = bytes.indexOf(9, i);
      // A line that ends here with no tab, of no more bytes than a row has
      // columns, takes one row: no character takes more than one byte.
      if (nl >= 0 && (tab < 0 || tab > nl) && col + nl - i <= cols) {
        ++rows;
        col = 0;
        i = nl + 1;
        continue;
      }
      const end = nl < 0 ? bytes.length : nl + 1;
      for (; i < end; ++i) {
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
