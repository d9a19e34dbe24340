// The console's transcript, as draw.js's render() draws it: what the
// program wrote, a block per line given (the prompt it was typed at, its
// echo, and what the program wrote for it), in groups of GROUP_LINES and
// shelves of SHELF_GROUPS groups.
//
// Only the shelves near the view are built. One far from it is a
// placeholder of the height its text takes (its lines in the console's
// monospace font, worked out as they are added), built from the session
// when it comes near the view and emptied again once it is far, so that
// the page holds a few shelves' blocks however long the session. The last
// shelf is always built, as is the one holding the chosen line; a session
// of WHOLE_LINES lines or fewer is built whole. The browser's own
// search (Ctrl-F) finds only the text of the shelves built: Save output
// has it all.
//
// Nothing here changes the state: `drawn` is the renderer's own record of
// what is on screen, and placeShelves, a frame after a render or a scroll,
// fills and empties the shelves from the session that render() last drew.

import {rowsOf} from './bytes.js';
import {$, typingLine} from './dom.js';
import {Column, firstFrom, lineBytes, stepsWithin} from './session.js';

const GROUP_LINES = 10;   // blocks in one group
const SHELF_GROUPS = 25;  // groups in one shelf
const SHELF_BLOCKS = GROUP_LINES * SHELF_GROUPS;
const WHOLE_LINES = 2000;  // a session of no more lines is built whole
// The most a placeholder stands for (px): the browser lays out no element
// taller than about 2^25 px, less than the text of a long session takes.
// Placeholders are of their text's height up to it; one filled, emptied or
// shrunk above the view moves the view by what its height changed, so that
// what is in view stays where it was.
const PLACEHOLDER_MAX = 16384;
const NEAR = 2;  // views above and below the view a shelf is built in

const decoder = new TextDecoder();

// What is drawn of a session, from its start. Block 0 holds what the
// program wrote before the first echo; block b > 0 begins with the prompt
// that echo b - 1 stands behind.
const onScreen = () => ({
  session: null,
  outAt: 0,                         // output bytes drawn
  echoAt: 0,                        // echoes drawn
  starts: new Column(Uint32Array),  // where each block begins in the output
  rows: new Column(Uint32Array),    // the rows each block takes, once ended
  cols: 0,      // the console's columns they were counted at, until it changed
  shelves: [],  // each shelf: {el, built}
  placing: new Set(),  // the shelves built
  text: null,          // the text node the last block's output goes to
  textDecoder: new TextDecoder(),
  block: null,        // the last block
  tail: null,         // what follows the last shelf: the line, in a long run
  chosenLine: -1,     // the line marked as chosen, from 0
  chosenBlock: null,  // its block, while it is drawn
  chosenShelf: -1,    // the shelf that holds it
});

const drawn = onScreen();

const shelfOf = (b) => Math.floor(b / SHELF_BLOCKS);
const blockCount = () => drawn.starts.length;
const lastShelf = () => drawn.shelves.length - 1;
const lazy = () => blockCount() > WHOLE_LINES + 1;

// The output of block b ends where the next block begins, the last block's
// where what is drawn ends.
const blockEnd = (b) =>
    b + 1 < blockCount() ? drawn.starts.data[b + 1] : drawn.outAt;

// Appends what the program wrote since the last render (in predict mode,
// up to the step asked); end is where that ends in the output. Returns
// whether anything was added.
// Its work is that of the new blocks, and at most a shelf's, however long
// the session.
export function drawTranscript(s, end) {
  if (drawn.session !== s) restart(s);
  const before = drawn.outAt, from = blockCount(), oldLast = lastShelf();
  addBlocks(s, end);
  if (from === blockCount()) {
    appendOutput(s, end);
    keepLineAtEnd(s);
    return drawn.outAt !== before;
  }
  const last = shelfOf(blockCount() - 1);
  // The block that was the last ends, in whatever shelf: a long run's view,
  // pinned to where the end was a slice before, shows it.
  endBlock(s, drawn.starts.data[from]);
  drawn.outAt = Math.max(drawn.outAt, end);
  for (let k = oldLast + 1; k <= last; ++k) newShelf(k, k === last || !lazy());
  for (let b = from; b < blockCount(); ++b)
    if (drawn.shelves[shelfOf(b)].built) place(b, newBlock(s, b));
  keepLineAtEnd(s);
  return true;
}

// A new session: one shelf, holding the block of what comes before the
// first echo.
function restart(s) {
  Object.assign(drawn, onScreen(), {session: s});
  drawn.tail = document.createElement('div');
  drawn.tail.className = 'tail';
  $('transcript').replaceChildren(drawn.tail);
  drawn.starts.push(0);
  newShelf(0, true);
  place(0, newBlock(s, 0));
}

// Notes the blocks of the echoes up to end: where each begins (the line its
// prompt stands on, after the last line end before its echo). The rows of
// the block it ends are counted when first asked (rowsAt).
function addBlocks(s, end) {
  const echoAt = s.echoes.at;
  while (drawn.echoAt < echoAt.length && echoAt.data[drawn.echoAt] <= end) {
    const b = blockCount() - 1;  // the block it ends
    const textAt = b > 0 ? echoAt.data[b - 1] : 0;
    const at = echoAt.data[drawn.echoAt++];
    const nl = s.out.view(textAt, at).lastIndexOf(10);
    const start = nl < 0 ? textAt : textAt + nl + 1;
    if (b === 0) drawn.cols = measured().cols;
    drawn.rows.push(UNCOUNTED);
    drawn.starts.push(start);
  }
}

// Block b's bytes up to end, as the pieces the console shows in turn: the
// prompt, the echo, and what the program wrote for the line (block 0: what
// it wrote before the first echo).
function piecesOf(s, b, end) {
  const start = drawn.starts.data[b];
  if (b === 0) return [s.out.view(start, end)];
  const at = s.echoes.at.data[b - 1];
  return [
    s.out.view(start, at), lineBytes(s, s.echoes.line.data[b - 1]),
    s.out.view(at, end)
  ];
}

// Block b, built from the session. The last one's output goes on in a text
// node of its own.
function newBlock(s, b) {
  const block = document.createElement('div');
  const pieces = piecesOf(s, b, blockEnd(b));
  const text = pieces.pop();
  if (b > 0) {
    const line = s.echoes.line.data[b - 1];
    block.className = 'entry';
    block.dataset.line = String(line + 1);
    if (line === drawn.chosenLine) mark(block, shelfOf(b));
  }
  const head = pieces.map((bytes) => decoder.decode(bytes)).join('');
  if (b + 1 < blockCount()) {
    block.textContent = head + decoder.decode(text);
    return block;
  }
  drawn.textDecoder = new TextDecoder();
  drawn.text =
      document.createTextNode(drawn.textDecoder.decode(text, {stream: true}));
  if (head !== '') block.append(head);
  block.append(drawn.text);
  drawn.block = block;
  return block;
}

// The last block ends where the next begins, at `at`: a prompt that an
// earlier render drew at its end goes, as the next block has it.
function endBlock(s, at) {
  if (at >= drawn.outAt) {
    appendOutput(s, at);
    return;
  }
  const text = drawn.text;
  const cut = text.data.lastIndexOf('\n') + 1;
  text.deleteData(cut, text.length - cut);
}

// Adds the output up to end to the last block.
function appendOutput(s, end) {
  if (end <= drawn.outAt) return;
  drawn.text.appendData(
      drawn.textDecoder.decode(s.out.view(drawn.outAt, end), {stream: true}));
  drawn.outAt = end;
}

// Puts block b in its shelf, built: in a new group at each GROUP_LINES,
// which the group before, whole now, is given the height of.
function place(b, block) {
  const shelf = drawn.shelves[shelfOf(b)].el;
  if (b % GROUP_LINES === 0) {
    const group = document.createElement('div');
    group.className = 'group';
    shelf.append(group);
    if (b > 0) sizeGroup(b - 1);
  }
  shelf.lastElementChild.append(block);
}

// The group of block b, all its blocks ended, if it is built: its height,
// kept for it while it is out of view and not laid out (style.css).
function sizeGroup(b) {
  const k = shelfOf(b);
  if (!drawn.shelves[k].built) return;
  const g = Math.floor(b / GROUP_LINES);
  const group = drawn.shelves[k].el.children[g - k * SHELF_GROUPS];
  const rows = sumRows(g * GROUP_LINES, (g + 1) * GROUP_LINES);
  group.style.containIntrinsicSize = `auto ${rows * measured().line}px`;
}

// The rows of blocks from up to to, all ended; once they pass `most`, the
// sum so far stands for any sum larger.
function sumRows(from, to, most = Infinity) {
  let rows = 0;
  for (let b = from; b < to && rows <= most; ++b) rows += rowsAt(b);
  return rows;
}

// The rows block b takes, ended, counted the first time they are asked: a
// long run's blocks far from the view are seldom all asked, as a shelf's
// placeholder stands for no more than PLACEHOLDER_MAX of them.
const UNCOUNTED = 0xffffffff;
function rowsAt(b) {
  const rows = drawn.rows.data;
  if (rows[b] === UNCOUNTED)
    rows[b] = rowsOf(piecesOf(drawn.session, b, blockEnd(b)), measured().cols);
  return rows[b];
}

// The height of shelf k, whose blocks have all ended, from their text; once
// past PLACEHOLDER_MAX, a height past it. Its steps' lines take a row each
// at least, so that a shelf of many steps is past it uncounted.
function shelfHeight(k) {
  const {line} = measured();
  const from = k * SHELF_BLOCKS, to = (k + 1) * SHELF_BLOCKS;
  const starts = drawn.starts.data;
  const least = stepsWithin(drawn.session, starts[from], starts[to]) * line;
  if (least > PLACEHOLDER_MAX) return least;
  return sumRows(from, to, PLACEHOLDER_MAX / line) * line;
}

// Shelf k, after the others: built, or a placeholder.
function newShelf(k, built) {
  const el = document.createElement('div');
  el.className = 'shelf';
  drawn.tail.before(el);
  drawn.shelves.push({el, built: true});
  drawn.placing.add(k);
  // (at the end, below the view: no height it takes moves what is in view)
  if (!built) empty(k, Math.min(shelfHeight(k), PLACEHOLDER_MAX));
}

// Shelf k as a placeholder of the height given.
function empty(k, height) {
  const shelf = drawn.shelves[k];
  shelf.el.replaceChildren();
  shelf.el.style.height = `${height}px`;
  shelf.el.classList.add('far');
  shelf.built = false;
  drawn.placing.delete(k);
}

// Builds shelf k's blocks from the session, anew if it was built: none of
// them is the last block, which the last shelf, always built, holds.
function fill(k) {
  const shelf = drawn.shelves[k];
  shelf.built = true;
  drawn.placing.add(k);
  shelf.el.replaceChildren();
  shelf.el.classList.remove('far');
  shelf.el.style.height = '';
  const to = Math.min((k + 1) * SHELF_BLOCKS, blockCount());
  for (let b = k * SHELF_BLOCKS; b < to; ++b)
    place(b, newBlock(drawn.session, b));
  sizeGroup(to - 1);
}

// Where the shelves stand to the view, once a frame after a scroll or a
// render: those near it (NEAR views above and below) are built, and those
// far from it emptied, but the last and the chosen line's. A shelf changed
// above the view moves the view by what its height changed, so that what is in
// view stays where it was; while a scroll is under way those wait for it to
// end, as setting the scroll would stop the browser's animation of it (Home,
// End, a page, the wheel) short of where it was going, and so do placeholders
// that would grow as they are built.
let shiftedTo = -1;
let placePending = false;
// (render() asks for it after it has asked for the end to be scrolled to,
// so that the shelves are placed where the view is then)
export function placeSoon() {
  if (placePending) return;
  placePending = true;
  requestAnimationFrame(() => {
    placePending = false;
    if (drawn.session) placeShelves();
  });
}

// Whether a scroll is under way: from a scroll event to the scrollend that
// follows it, or SETTLE_MS without a scroll event (a browser without
// scrollend, or a scroll it sends none for).
const SETTLE_MS = 500;
let scrolling = false;
let settleTimer = 0;
function scrolled() {
  scrolling = true;
  clearTimeout(settleTimer);
  settleTimer = setTimeout(settled, SETTLE_MS);
  placeSoon();
}
function settled() {
  clearTimeout(settleTimer);
  scrolling = false;
  placeSoon();
}
$('transcript').addEventListener('scroll', scrolled, {passive: true});
$('transcript').addEventListener('scrollend', settled, {passive: true});

function placeShelves() {
  const t = $('transcript');
  const view = t.getBoundingClientRect(), from = t.scrollTop;
  const margin = NEAR * view.height;
  const near = (at) =>
      at.bottom >= view.top - margin && at.top <= view.bottom + margin;
  const box = (k) => drawn.shelves[k].el.getBoundingClientRect();
  const redo = (k) => !drawn.shelves[k].built;
  // While a scroll runs, no shelf above the view's top changes, as that
  // would move the view, nor a placeholder shorter than its text, as its
  // growing would leave End short of the end.
  const now = (k, at) => !scrolling ||
      (at.top >= view.top &&
       (drawn.shelves[k].built || shelfHeight(k) <= PLACEHOLDER_MAX));
  // What to change, from where each shelf stands before any change: the
  // shelves near the view from the first that ends below the margin's top.
  const fills = [], empties = [];
  let lo = 0, hi = lastShelf();
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (box(mid).bottom < view.top - margin)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (let k = lo; k <= lastShelf() && near(box(k)); ++k)
    if (redo(k) && now(k, box(k))) fills.push([k, box(k)]);
  for (const k of drawn.placing) {
    const at = box(k);
    if (!near(at) && (redo(k) || mayEmpty(k)) && now(k, at))
      empties.push([k, at]);
  }
  // The changes, and the view moved by those above it.
  let by = 0;
  for (const [k, at] of empties) {
    const height = Math.min(shelfHeight(k), PLACEHOLDER_MAX);
    empty(k, height);
    if (at.top < view.top) by += height - at.height;
  }
  for (const [k] of fills) fill(k);
  for (const [k, at] of fills)
    if (at.top < view.top) by += box(k).height - at.height;
  if (by === 0) return;
  t.scrollTop = from + by;
  shiftedTo = t.scrollTop;
}

// Whether the transcript is scrolled where a shelf's change last moved it:
// a scroll to there is no reader's.
export const shifted = (t) => t.scrollTop === shiftedTo;

const mayEmpty = (k) => k < lastShelf() && lazy() && !holdsChosen(k);

// --- The chosen line --------------------------------------------------

const holdsChosen = (k) => drawn.chosenShelf === k;

function mark(block, k) {
  block.classList.add('chosen');
  drawn.chosenBlock = block;
  drawn.chosenShelf = k;
}

// Marks line n (from 0) as chosen, or none for -1, building its shelf if it
// is a placeholder; a line not drawn yet is marked once it is.
export function chooseLine(n) {
  if (n === drawn.chosenLine && (drawn.chosenBlock || n < 0)) return;
  if (drawn.chosenBlock) drawn.chosenBlock.classList.remove('chosen');
  const was = drawn.chosenShelf;
  Object.assign(drawn, {chosenLine: n, chosenBlock: null, chosenShelf: -1});
  const b = blockOfLine(n);
  if (b > 0) {
    const k = shelfOf(b);
    if (!drawn.shelves[k].built) fill(k);
    const group =
        drawn.shelves[k]
            .el.children[Math.floor(b / GROUP_LINES) - k * SHELF_GROUPS];
    mark(group.children[b % GROUP_LINES], k);
  }
  if (was >= 0 && was !== drawn.chosenShelf) placeSoon();
}

// The block of line n's echo, or -1 if it is not drawn; the echoes come
// in the order of their lines.
function blockOfLine(n) {
  if (!drawn.session) return -1;
  const lines = drawn.session.echoes.line.data;
  const i = firstFrom(lines, drawn.echoAt, n);
  return i < drawn.echoAt && lines[i] === n ? i + 1 : -1;
}

// --- The typing line --------------------------------------------------

// The typed line stands behind the last prompt, in the last block, and keeps
// the focus when it moves there. During a long run it waits below the last
// block, in the transcript's tail, which stays the last: moving the focused
// line at each slice would make the browser lay out at once what the slice
// added.
function keepLineAtEnd(s) {
  const to = s.running && s.big ? drawn.tail : drawn.block;
  if (to.lastChild === typingLine) return;
  const focused = document.activeElement === typingLine;
  to.append(typingLine);
  if (focused) typingLine.focus({preventScroll: true});
}

// --- The console's text, in rows --------------------------------------

// Once the console's width changes, the rows of every block ended so far
// are counted again at its new columns, RECOUNT_BLOCKS in a task, and then
// each shelf takes its new height: a placeholder that of its text, a shelf
// built is built anew (its groups laid out at the old width would keep that
// height out of view). Those above the view move it by what their height
// changed, so that what is in view stays where it was. A block ended while
// they are counted is counted at the new columns.
const RECOUNT_BLOCKS = 20000;
let recount = null;  // {session, cols, at}: the next block to count again
function recountSoon() {
  if (!drawn.session) return;
  if (!recount) setTimeout(recountSlice);
  recount = {session: drawn.session, cols: 0, at: 0};
}

function recountSlice() {
  const r = recount;
  if (r.session !== drawn.session) {
    recount = null;
    return;
  }
  const cols = measured().cols;
  if (r.at === 0 && cols === drawn.cols) {  // (a width of as many columns)
    recount = null;
    return;
  }
  if (r.cols !== cols) Object.assign(r, {cols, at: 0});  // (again, anew)
  drawn.cols = -1;  // (some are counted at cols, some not yet)
  const to = Math.min(drawn.rows.length, r.at + RECOUNT_BLOCKS);
  for (let b = r.at; b < to; ++b)
    drawn.rows.data[b] = rowsOf(piecesOf(r.session, b, blockEnd(b)), cols);
  r.at = to;
  if (to < drawn.rows.length) {
    setTimeout(recountSlice);
    return;
  }
  recount = null;
  drawn.cols = cols;
  resizeShelves();
}

// Each shelf at the height of its rows as counted now (see above).
function resizeShelves() {
  const t = $('transcript');
  const view = t.getBoundingClientRect(), from = t.scrollTop;
  const box = (k) => drawn.shelves[k].el.getBoundingClientRect();
  const before = drawn.shelves.map((_, k) => box(k));
  for (let k = 0; k < lastShelf(); ++k) {
    if (drawn.shelves[k].built)
      fill(k);
    else
      empty(k, Math.min(shelfHeight(k), PLACEHOLDER_MAX));
  }
  const last = lastShelf() * SHELF_BLOCKS;
  for (let b = last + GROUP_LINES - 1; b < drawn.rows.length; b += GROUP_LINES)
    sizeGroup(b);
  let by = 0;
  for (let k = 0; k < lastShelf(); ++k)
    if (before[k].top < view.top) by += box(k).height - before[k].height;
  if (by !== 0) {
    t.scrollTop = from + by;
    shiftedTo = t.scrollTop;
  }
  placeSoon();
}

// The line height and the columns of a row, measured on a line of the
// console's font, and again once the console's width changes.
let metrics = null;
let resizes = null;
function measured() {
  if (metrics) return metrics;
  const t = $('transcript');
  const probe = document.createElement('div');
  probe.style.cssText = 'padding: 0 var(--side); white-space: pre';
  const span = document.createElement('span');
  span.textContent = 'x'.repeat(100);
  probe.append(span);
  t.append(probe);
  const width =
      probe.clientWidth - 2 * parseFloat(getComputedStyle(probe).paddingLeft);
  const line = probe.getBoundingClientRect().height;
  const cols =
      Math.floor(width / (span.getBoundingClientRect().width / 100) + 0.01);
  probe.remove();
  if (!(line > 0 && cols > 0)) return {line: 22.4, cols: 80};  // not shown yet
  if (!resizes) {
    let width = t.clientWidth;
    resizes = new ResizeObserver(() => {
      if (t.clientWidth !== width) {
        metrics = null;
        recountSoon();
      }
      width = t.clientWidth;
    });
    resizes.observe(t);
  }
  metrics = {line, cols};
  return metrics;
}
