// The page around the calculator. The calculator is the console program
// compiled to WebAssembly (calc_web.js, made by em++ from the program's own
// sources and web/bridge.cpp). This script feeds it bytes, shows what it
// writes, and lets the reader step through any line: the bridge tells it
// where the scanner stood for each token and what the stack held after each
// push and pop. It computes nothing and scans nothing itself.
//
// Everything the page shows is drawn from one state object. The transcript
// only ever grows at its end; the stepping pane shows the chosen line only.

'use strict';

const $ = (id) => document.getElementById(id);
// Sets an element's text only when it changes, so that a live region does
// not announce the same words again and nothing else is laid out anew.
function setText(id, text) {
  const el = $(id);
  if (el.textContent !== text) el.textContent = text;
}

// What the page keeps across runs; start() adds what a run keeps, newRun().
const state = {
  engine: null,
  loading: null,  // the promise of the program being loaded
  limits: {line: 0, stack: 0},
  promptBytes: [],
  block: null,  // the transcript block output goes to
  text: null,   // and its text node
  playing: null,
  history: [],
  historyAt: 0,
  draft: '',
};

const SLICE_LINES = 128;  // lines evaluated in one call of the program
const SLICE_MS = 50;     // and calls made before the page yields to the browser
const GROUP_LINES = 50;  // transcript blocks in one group
const encoder = new TextEncoder();
const echoDecoder = new TextDecoder();

// A growing array of numbers of one type. What is kept for every read,
// token and step of a session goes into a few of these, not an object each.
class Column {
  constructor(Type) {
    this.data = new Type(1024);
    this.length = 0;
  }
  room(n) {
    if (this.length + n <= this.data.length) return;
    const bigger = new this.data.constructor(
        Math.max(2 * this.data.length, this.length + n));
    bigger.set(this.data.subarray(0, this.length));
    this.data = bigger;
  }
  push(value) {
    this.room(1);
    this.data[this.length++] = value;
  }
  pushAll(values) {
    this.room(values.length);
    this.data.set(values, this.length);
    this.length += values.length;
  }
  view(start = 0, end = this.length) {
    return this.data.subarray(start, end);
  }
}

// Each read: the line it began in, its first step and number of steps, its
// first token, and where its bytes begin in bytes; each token: where it
// starts and ends in its read's bytes.
const newReads = () => ({
  line: new Column(Int32Array),
  first: new Column(Int32Array),
  count: new Column(Int32Array),
  token: new Column(Int32Array),
  at: new Column(Uint32Array),
  bytes: new Column(Uint8Array),
  tokenStart: new Column(Uint16Array),
  tokenEnd: new Column(Uint16Array),
});

// Each step: its read, its token (counted within the read), where its
// output line starts and ends in the output, and the stack after it.
const newSteps = () => ({
  read: new Column(Int32Array),
  token: new Column(Int32Array),
  start: new Column(Uint32Array),
  end: new Column(Uint32Array),
  node: [],
});

// What one run of the program keeps, from its start to a restart.
const newRun = () => ({
  queue: [],  // bytes given to the program and not yet read
  fed: [],    // every byte given to it, for links
  fedBytes: 0,
  readBytes: 0,                 // bytes its reads have taken
  closing: false,               // the input ends once the queue is read
  out: new Column(Uint8Array),  // its standard output, for Save
  lineStart: 0,                 // where the output line being written began
  echoes: [],                   // each line's echo: {at (in the output), bytes}
  decoder: new TextDecoder(),
  lines: [],  // each line given: {start, bytes, block}
  lineAt: 0,  // the line the next read starts in
  reads: newReads(),
  steps: newSteps(),
  node: {depth: 0, value: '', below: null},  // the stack now, shared below
  chosen: -1,                                // the step shown
  shown: '',  // output text not yet put in the transcript
  running: false,
  waiting: [],  // input given during a run, given to it after: {bytes, close}
  ended: false,
  stopping: false,
});

const stepCount = () => state.steps.read.length;

// Step k as an object, for drawing it: {read, token, start, end, node}.
function stepAt(k) {
  const s = state.steps;
  if (!(k >= 0 && k < s.read.length)) return undefined;
  return {
    read: s.read.data[k],
    token: s.token.data[k],
    start: s.start.data[k],
    end: s.end.data[k],
    node: s.node[k]
  };
}

// Read r as an object: {bytes, line, tokens: [{start, end}], first, count}.
function readAt(r) {
  const d = state.reads;
  const last = r + 1 === d.line.length;
  const tokensEnd = last ? d.tokenStart.length : d.token.data[r + 1];
  const tokens = [];
  for (let i = d.token.data[r]; i < tokensEnd; ++i)
    tokens.push({start: d.tokenStart.data[i], end: d.tokenEnd.data[i]});
  return {
    bytes: d.bytes.view(d.at.data[r], last ? d.bytes.length : d.at.data[r + 1]),
    line: d.line.data[r],
    tokens,
    first: d.first.data[r],
    count: d.count.data[r]
  };
}

// The program's standard input: at most one line per read, as a terminal
// gives it, so that Stop leaves nothing behind in the program's buffer.
function readBytes(max) {
  const first = state.queue[0];
  if (!first) return null;
  const nl = first.indexOf(10);
  const n = Math.min(max, nl < 0 ? first.length : nl + 1);
  if (n === first.length)
    state.queue.shift();
  else
    state.queue[0] = first.subarray(n);
  return first.subarray(0, n);
}

function writeBytes(fd, data) {
  if (fd !== 1) {
    console.error(new TextDecoder().decode(data));
    return;
  }
  const at = state.out.length;
  state.out.pushAll(data);
  state.shown += state.decoder.decode(data, {stream: true});
  for (let nl = data.indexOf(10); nl >= 0; nl = data.indexOf(10, nl + 1)) {
    addStep(state.lineStart, at + nl);
    state.lineStart = at + nl + 1;
  }
}

// Puts the output text written since the last call into the transcript,
// in one piece.
function show() {
  if (state.shown === '') return;
  state.text.appendData(state.shown);
  state.shown = '';
}

// The output line from byte start to end of the read being evaluated; a
// line read after a cut starts behind the prompt the program wrote.
function addStep(start, end) {
  const reads = state.reads;
  const r = reads.line.length - 1;
  if (r < 0) return;  // the banner
  const prompt = state.promptBytes;
  const out = state.out.data;
  while (end - start >= prompt.length &&
         prompt.every((b, i) => out[start + i] === b))
    start += prompt.length;
  const steps = state.steps;
  steps.read.push(r);
  steps.token.push(reads.tokenStart.length - 1 - reads.token.data[r]);
  steps.start.push(start);
  steps.end.push(end);
  ++reads.count.data[r];
}

// The text of step k's output line.
const textOf = (k) => echoDecoder.decode(
    state.out.view(state.steps.start.data[k], state.steps.end.data[k]));

// Output lines written since the last event hold the stack as it is now.
function place() {
  const nodes = state.steps.node;
  while (nodes.length < stepCount()) nodes.push(state.node);
}

// The bridge's events (web/bridge.cpp): a line read, a token cut off it,
// the stack after a push or a pop.
function onRead(bytes) {
  place();
  const taken = Math.min(bytes.length, state.fedBytes - state.readBytes);
  let at = state.lineAt;
  while (at + 1 < state.lines.length &&
         state.lines[at + 1].start <= state.readBytes)
    ++at;
  state.lineAt = at;
  const line = state.lines[at];
  if (line && line.start === state.readBytes && !line.block) startLine(at);
  state.readBytes += taken;
  const reads = state.reads;
  reads.line.push(at);
  reads.first.push(stepCount());
  reads.count.push(0);
  reads.token.push(reads.tokenStart.length);
  reads.at.push(reads.bytes.length);
  reads.bytes.pushAll(bytes);
}

function onToken(start, end) {
  place();
  state.reads.tokenStart.push(start);
  state.reads.tokenEnd.push(end);
}

function onStack() {
  const depth = state.engine._calc_depth();
  let node = state.node;
  while (node.depth > depth) node = node.below;
  if (depth > node.depth) {
    const value =
        state.engine.UTF8ToString(state.engine._calc_value(depth - 1));
    node = {depth, value, below: node};
  }
  state.node = node;
  place();
}

// A new block in the transcript for line n, beginning with its echo.
function startLine(n) {
  show();
  const line = state.lines[n];
  const echo = line.bytes;
  const block = document.createElement('div');
  block.className = 'entry';
  block.dataset.line = String(n + 1);
  state.text = document.createTextNode('');
  block.append(echoDecoder.decode(echo), state.text);
  // Blocks go into groups of GROUP_LINES, so that a new one is laid out
  // beside a few others, and groups out of view not at all.
  let group = $('transcript').lastElementChild;
  if (group.childElementCount >= GROUP_LINES) {
    group = document.createElement('div');
    group.className = 'group';
    $('transcript').append(group);
  }
  group.append(block);
  state.echoes.push({at: state.out.length, bytes: echo});
  line.block = block;
  state.block = block;
}

// Gives bytes to the program, each line of them echoed as it is read.
// Input given while a run goes on waits for its end, so that a Stop, which
// ends what was given before it, leaves what came after.
function feed(bytes, close) {
  if (state.running) {
    state.waiting.push({bytes, close});
    return;
  }
  for (let start = 0; start < bytes.length;) {
    const nl = bytes.indexOf(10, start);
    const end = nl < 0 ? bytes.length : nl + 1;
    state.lines.push({
      start: state.fedBytes + start,
      bytes: bytes.subarray(start, end),
      block: null
    });
    start = end;
  }
  if (bytes.length > 0) {
    state.queue.push(bytes);
    state.fed.push(bytes);
  }
  state.fedBytes += bytes.length;
  if (close) state.closing = true;
  run();
}

const yieldToBrowser = () => new Promise((done) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => done();
  channel.port2.postMessage(0);
});

// Evaluates what was given, a slice of lines at a time, then shows the last
// line's last step.
async function run() {
  if (state.running || !state.engine || state.ended) return;
  state.running = true;
  const big = state.fedBytes - state.readBytes > 4096;
  $('run-status').hidden = !big;
  render();
  const engine = state.engine;
  let since = performance.now();
  while (state.engine === engine && !state.ended) {
    if (state.stopping) {
      dropUnread();
      state.closing = false;
      state.stopping = false;
    }
    if (state.queue.length === 0 && !state.closing) break;
    if (state.queue.length === 0) engine._calc_close();
    state.ended = engine._calc_run(SLICE_LINES) === 0;
    place();
    if (big && performance.now() - since > SLICE_MS) {
      show();
      $('progress').max = state.fedBytes;
      $('progress').value = state.readBytes;
      scrollToEnd();
      await yieldToBrowser();
      since = performance.now();
    }
  }
  if (state.engine !== engine) return;
  show();
  state.running = false;
  $('run-status').hidden = true;
  keepInputAtEnd();
  choose(stepCount() - 1);
  scrollToEnd();
  for (const {bytes, close} of state.waiting.splice(0)) feed(bytes, close);
}

// What a Stop ends: the bytes given and not read are gone, from the lines
// that echo them and from the session's link, as if never given.
function dropUnread() {
  const kept = state.readBytes;
  state.queue = [];
  const lines = state.lines;
  while (lines.length > 0 && lines[lines.length - 1].start >= kept) lines.pop();
  const last = lines[lines.length - 1];
  if (last) last.bytes = last.bytes.subarray(0, kept - last.start);
  const fed = [];
  for (let at = 0, i = 0; at < kept; at += state.fed[i++].length)
    fed.push(state.fed[i].subarray(0, kept - at));
  state.fed = fed;
  state.fedBytes = kept;
}

// The typed line stands behind the last prompt, in the last block.
function keepInputAtEnd() {
  const line = $('line');
  if (state.block.lastChild === line) return;
  const focused = document.activeElement === line;
  state.block.append(line);
  if (focused) line.focus({preventScroll: true});
}

let scrollPending = false;
function scrollToEnd() {  // once a frame, never in the middle of a run
  if (scrollPending) return;
  scrollPending = true;
  requestAnimationFrame(() => {
    scrollPending = false;
    const t = $('transcript');
    t.scrollTop = t.scrollHeight;
  });
}

// Evaluates a typed line, as Enter on a terminal.
function enter(text) {
  if (!state.engine || state.ended) return;
  if (text !== '' && state.history[state.history.length - 1] !== text)
    state.history.push(text);
  state.historyAt = state.history.length;
  state.draft = '';
  feed(encoder.encode(text + '\n'), false);
}

// The end of input, as Ctrl-D at the prompt.
// Text already typed goes first, without a newline, as Ctrl-D sends it.
function endInput() {
  if (!state.engine || state.ended) return;
  const text = $('line').value;
  $('line').value = '';
  feed(encoder.encode(text), true);
}

// A paste runs its lines; a last line without a newline stays in the input
// line, as on a terminal.
function paste(text) {
  const nl = text.lastIndexOf('\n');
  if (nl < 0 || !state.engine || state.ended) {
    $('line').value = text;
    return;
  }
  const lines = text.slice(0, nl + 1).replace(/\r\n/g, '\n');
  for (const line of lines.split('\n').slice(0, -1))
    if (line !== '') state.history.push(line);
  state.historyAt = state.history.length;
  feed(encoder.encode(lines), false);
  $('line').value = text.slice(nl + 1);
}

// A file is the rest of standard input, byte for byte: its end is the end
// of input, as for postfix_nortation_calc < FILE.
async function openFile(file) {
  if (!file || !state.engine || state.ended) return;
  feed(new Uint8Array(await file.arrayBuffer()), true);
}

// --- Stepping -----------------------------------------------------------

function choose(k) {
  if (stepCount() === 0) {
    state.chosen = -1;
  } else {
    state.chosen = Math.max(0, Math.min(k, stepCount() - 1));
  }
  render();
}

function chooseLine(n) {  // line n from 0: the first step of its first read
  const reads = state.reads;
  for (let r = 0; r < reads.line.length; ++r) {
    if (reads.line.data[r] === n && reads.count.data[r] > 0)
      return choose(reads.first.data[r]);
  }
}

function play() {
  if (state.playing) {
    clearInterval(state.playing);
    state.playing = null;
  } else if (stepCount() > 0) {
    if (state.chosen >= stepCount() - 1) choose(0);
    const speed = Number($('speed').value);
    state.playing = setInterval(() => {
      if (state.chosen >= stepCount() - 1)
        play();
      else
        choose(state.chosen + 1);
    }, 1600 / speed);
  }
  render();
}

// --- What a step means ----------------------------------------------------

// A byte of a line as the chosen line shows it.
function shown(bytes) {
  const names = {0: 'NUL', 9: 'TAB', 10: '⏎', 13: 'CR', 255: 'EOF'};
  let s = '';
  for (const b of bytes) {
    if (names[b] !== undefined)
      s += names[b];
    else if (b < 32 || b > 126)
      s += '\\x' + b.toString(16).padStart(2, '0');
    else
      s += String.fromCharCode(b);
  }
  return s;
}

const valueOf = (text) => text.slice(text.indexOf('val:') + 4);

// The caption of step k: what it did, in words, from its output line, its
// token and the stack.
function caption(k) {
  const step = stepAt(k);
  const read = readAt(step.read);
  const token = read.tokens[step.token];
  const tokenBytes = token ? read.bytes.subarray(token.start, token.end) : [];
  const t = textOf(k);
  // The pops this token made before this step: the operands.
  const operands = [];
  for (let j = read.first; j < k; ++j) {
    if (state.steps.token.data[j] !== step.token) continue;
    const text = textOf(j);
    if (text.startsWith('pop ')) operands.push(valueOf(text));
    if (text === 'error: stack empty') operands.push('0');
  }
  if (t.startsWith('push ')) {
    if (operands.length < 2) return `push ${valueOf(t)}`;
    return `push ${valueOf(t)} = ${operands[1]} ${shown(tokenBytes)} ${
        operands[0]}`;
  }
  if (t.startsWith('pop ')) {
    if (tokenBytes[0] === 10) return `pop ${valueOf(t)}: the answer`;
    return `pop ${valueOf(t)}: the ${
        operands.length === 0 ? 'right' : 'left'} operand`;
  }
  if (t === 'error: stack empty') return 'stack empty: the pop gives 0';
  if (t.startsWith('error: stack full'))
    return `stack full: ${t.slice(t.lastIndexOf(' ') + 1)} is not pushed`;
  if (t === 'error: zero divisor') {
    return step.node.depth === 0 ?
        'zero divisor: the stack stays empty' :
        `zero divisor: ${step.node.value} stays on the stack`;
  }
  if (t.startsWith('error: unknown command')) {
    if (tokenBytes.length === 0 && read.bytes.length === state.limits.line - 1)
      return `line cut at ${
          state.limits.line - 1} bytes: the rest is the next line`;
    if (tokenBytes.length === 0)
      return 'unknown command NUL: the rest of the line is skipped';
    return `unknown command ${
        shown(tokenBytes)}: the rest of the line is skipped`;
  }
  if (t.startsWith('answer : ')) return `the answer is ${t.slice(9)}`;
  return 'end of input: the run ends';
}

// --- Drawing --------------------------------------------------------------

let shownBlock = null;
// What the chosen line and its steps show, so that a render redraws them
// only when the step or the line's steps change.
let drawn = null;

function render() {
  const body = document.body;
  body.dataset.state = state.ended   ? 'ended' :
      state.running || !state.engine ? 'running' :
                                       'ready';
  const k = state.chosen;
  const step = stepAt(k);
  const none = !step;
  $('prev').disabled = none || k === 0;
  $('next').disabled = none || k === stepCount() - 1;
  $('reset').disabled = none;
  $('play').disabled = none;
  setText('play', state.playing ? 'Pause' : 'Play');
  $('play').setAttribute('aria-pressed', String(!!state.playing));
  const closed = state.ended || !state.engine;
  $('line').disabled = closed;  // typed lines wait for a run to end
  $('line').hidden = state.ended;
  $('eof').disabled = closed;
  $('open').disabled = closed || state.running;
  for (const b of document.querySelectorAll('[data-example]'))
    b.disabled = closed || state.running;
  $('hist-prev').disabled = closed || state.historyAt === 0;
  $('hist-next').disabled = closed || state.historyAt >= state.history.length;
  $('save').disabled = state.out.length === 0;
  $('save-echo').disabled = state.out.length === 0;
  drawStack(step ? step.node : state.node);
  if (none) {
    drawn = null;
    $('chosen').replaceChildren();
    setText('caption', '');
    $('steps').replaceChildren();
    setText('chosen-no', '–');
    setText('step-pos', 'No line yet.');
    return;
  }
  const read = readAt(step.read);
  const moved = !drawn || drawn.engine !== state.engine || drawn.k !== k ||
      drawn.count !== read.count;
  if (moved) {
    drawChosen(read, step.token);
    drawSteps(read, k);
    drawn = {engine: state.engine, k, count: read.count};
  }
  setText('caption', caption(k));
  setText('chosen-no', String(read.line + 1));
  setText(
      'step-pos',
      `Step ${k - read.first + 1} of ${read.count} of this line; ${k + 1} of ${
          stepCount()} in all.`);
  const block = state.lines[read.line] && state.lines[read.line].block;
  if (block !== shownBlock) {
    if (shownBlock) shownBlock.classList.remove('chosen');
    if (block) block.classList.add('chosen');
    shownBlock = block;
  }
  // Last, after every change, so that this frame lays the page out once.
  if (moved) keepInView($('steps'), $('steps').querySelector('[aria-current]'));
}

function drawChosen(read, current) {
  const parts = [];
  let at = 0;
  read.tokens.forEach((token, i) => {
    if (token.start > at)
      parts.push(shown(read.bytes.subarray(at, token.start)));
    const span = document.createElement('span');
    span.className = 'token';
    span.dataset.token = String(i);
    span.dataset.start = String(token.start);
    span.dataset.end = String(token.end);
    span.textContent = token.end > token.start ?
        shown(read.bytes.subarray(token.start, token.end)) :
        '∅';
    if (i === current) span.setAttribute('aria-current', 'step');
    parts.push(span);
    at = Math.max(at, token.end);
  });
  $('chosen').replaceChildren(...parts);
}

function drawSteps(read, k) {
  const items = [];
  for (let j = read.first; j < read.first + read.count; ++j) {
    const li = document.createElement('li');
    li.textContent = textOf(j);
    if (li.textContent.startsWith('error: ')) li.classList.add('error');
    if (j === k) li.setAttribute('aria-current', 'step');
    li.dataset.step = String(j);
    items.push(li);
  }
  $('steps').replaceChildren(...items);
}

// Scrolls list, and nothing around it, so that item shows whole (cheaper
// than scrollIntoView, which also weighs every scrolling ancestor).
function keepInView(list, item) {
  if (!item) return;
  const view = list.getBoundingClientRect(), at = item.getBoundingClientRect();
  const top = view.top + list.clientTop, bottom = top + list.clientHeight;
  if (at.top < top)
    list.scrollTop -= Math.ceil(top - at.top);
  else if (at.bottom > bottom)
    list.scrollTop += Math.ceil(at.bottom - bottom);
}

let drawnNode = null;  // the stack as drawn

// The top of the stack first, so that the slot that changes is in view.
function drawStack(node) {
  if (node === drawnNode) return;
  drawnNode = node;
  const items = [];
  for (let n = node; n && n.depth > 0; n = n.below) {
    const li = document.createElement('li');
    li.dataset.slot = String(n.depth - 1);
    li.textContent = n.value;
    items.push(li);
  }
  $('stack').replaceChildren(...items);
  $('stack-count').textContent = node.depth === 0 ?
      '(empty)' :
      `(${node.depth} of ${state.limits.stack} slots)`;
}

// --- Links and transcripts out ------------------------------------------

function allBytes(chunks) {
  const size = chunks.reduce((n, c) => n + c.length, 0);
  const all = new Uint8Array(size);
  let at = 0;
  for (const c of chunks) {
    all.set(c, at);
    at += c.length;
  }
  return all;
}

// Bytes as base64url, losslessly, and back.
function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64(text) {
  const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(s, (c) => c.charCodeAt(0));
}

function link() {
  const url = new URL(location.href);
  url.hash =
      'in=' + toBase64(allBytes(state.fed)) + (state.ended ? '&end' : '');
  return url.href;
}

async function copyLink() {
  const href = link();
  $('link').href = href;
  $('link').hidden = false;
  $('link').textContent = 'link to this session';
  try {
    await navigator.clipboard.writeText(href);
    $('link').textContent = 'link copied';
  } catch (e) {
    // No clipboard here (a file: page, or no permission): the link stays.
  }
}

// The output with each line's echo where a terminal shows it.
function withEchoes() {
  const chunks = [];
  let at = 0;
  for (const echo of state.echoes) {
    chunks.push(state.out.view(at, echo.at), echo.bytes);
    at = echo.at;
  }
  chunks.push(state.out.view(at));
  return chunks;
}

function save(chunks, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob(chunks, {type: 'text/plain'}));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 0);
}

// --- A run ----------------------------------------------------------------

function start() {
  if (state.playing) play();
  Object.assign(state, {engine: null}, newRun());
  const head = document.createElement('div');
  state.text = document.createTextNode('');
  head.append(state.text, $('line'));
  const group = document.createElement('div');
  group.className = 'group';
  group.append(head);
  $('transcript').replaceChildren(group);
  state.block = head;
  shownBlock = null;
  $('line').value = '';
  render();
  const loading = createCalc({readBytes, writeBytes, onRead, onToken, onStack});
  state.loading = loading;
  return loading.then((engine) => {
    if (state.loading !== loading) return;  // restarted while loading
    state.engine = engine;
    state.limits = {
      line: engine._calc_max_line(),
      stack: engine._calc_max_stack()
    };
    state.promptBytes =
        Array.from(encoder.encode(engine.UTF8ToString(engine._calc_prompt())));
    engine._calc_start();
    show();
    render();
    replayLink();
    $('line').focus({preventScroll: true});
  });
}

// A link's bytes, replayed once, with a note that says so.
function replayLink() {
  const m = /^#in=([A-Za-z0-9_-]*)(&end)?$/.exec(location.hash);
  if (!m) return;
  history.replaceState(null, '', location.pathname + location.search);
  const bytes = fromBase64(m[1]);
  $('link-note').hidden = false;
  $('link-note').textContent =
      `This session comes from a link: its ${bytes.length} bytes of input ` +
      'are replayed.';
  feed(bytes, !!m[2]);
}

// --- Wiring -------------------------------------------------------------

const input = $('line');
input.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    const text = input.value;
    input.value = '';
    enter(text);
  } else if (event.key === 'ArrowUp') {
    recall(-1);
  } else if (event.key === 'ArrowDown') {
    recall(1);
  } else if (event.key === 'd' && event.ctrlKey && input.value === '') {
    endInput();
  } else {
    return;
  }
  event.preventDefault();
});

// Text put in at the caret, with what the input line holds around it.
function insertText(text) {
  const at = input.selectionStart ?? input.value.length;
  const end = input.selectionEnd ?? at;
  paste(input.value.slice(0, at) + text + input.value.slice(end));
}
input.addEventListener('paste', (event) => {
  event.preventDefault();
  insertText(event.clipboardData.getData('text/plain'));
});
// Lines that arrive as typed text (from a program driving the page, or an
// input method) run as a paste does; the input line would join them.
input.addEventListener('beforeinput', (event) => {
  const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
  if (!text.includes('\n')) return;
  event.preventDefault();
  insertText(text);
});

function recall(dir) {
  const h = state.history;
  if (dir < 0 && state.historyAt > 0) {
    if (state.historyAt === h.length) state.draft = input.value;
    input.value = h[--state.historyAt];
  } else if (dir > 0 && state.historyAt < h.length) {
    ++state.historyAt;
    input.value =
        state.historyAt === h.length ? state.draft : h[state.historyAt];
  }
  render();
}

const transcript = $('transcript');
transcript.addEventListener('click', (event) => {
  if (event.target === input) return;  // into the typing line: a line to type
  const block = event.target.closest('[data-line]');
  if (block) chooseLine(Number(block.dataset.line) - 1);
  if (!input.disabled && !window.getSelection().toString())
    input.focus({preventScroll: true});
});
transcript.addEventListener('keydown', (event) => {
  if (event.target === input) return;
  const step = stepAt(state.chosen);
  const line = step ? readAt(step.read).line : state.lines.length;
  if (event.key === 'ArrowUp')
    chooseLine(Math.max(0, line - 1));
  else if (event.key === 'ArrowDown')
    chooseLine(line + 1);
  else
    return;
  event.preventDefault();
});

function stepKeys(event) {
  if (event.target === input || event.target.tagName === 'INPUT') return;
  const step = stepAt(state.chosen);
  if (!step) return;
  const read = readAt(step.read);
  if (event.key === 'ArrowLeft' || event.key === 'ArrowUp')
    choose(state.chosen - 1);
  else if (event.key === 'ArrowRight' || event.key === 'ArrowDown')
    choose(state.chosen + 1);
  else if (event.key === 'Home')
    choose(read.first);
  else if (event.key === 'End')
    choose(read.first + read.count - 1);
  else
    return;
  event.preventDefault();
}
$('steps').addEventListener('keydown', stepKeys);
$('chosen').parentElement.addEventListener('keydown', (event) => {
  if (event.target.id !== 'steps') stepKeys(event);
});

$('prev').addEventListener('click', () => choose(state.chosen - 1));
$('next').addEventListener('click', () => choose(state.chosen + 1));
$('reset').addEventListener('click', () => {
  const step = stepAt(state.chosen);
  if (step) choose(readAt(step.read).first);
});
$('play').addEventListener('click', play);
$('speed').addEventListener('change', () => {
  if (state.playing) {
    play();
    play();
  }
});
$('steps').addEventListener('click', (event) => {
  const li = event.target.closest('[data-step]');
  if (li) choose(Number(li.dataset.step));
});
$('hist-prev').addEventListener('click', () => recall(-1));
$('hist-next').addEventListener('click', () => recall(1));
$('eof').addEventListener('click', endInput);
$('restart').addEventListener('click', start);
$('stop').addEventListener('click', () => {
  state.stopping = true;
});
$('open').addEventListener('change', (event) => {
  openFile(event.target.files[0]);
  event.target.value = '';
});
transcript.addEventListener('dragover', (event) => event.preventDefault());
// A file dropped on the console is opened; dropped text is pasted.
transcript.addEventListener('drop', (event) => {
  event.preventDefault();
  const file = event.dataTransfer.files[0];
  if (file)
    openFile(file);
  else
    insertText(event.dataTransfer.getData('text/plain'));
});
$('copy-link').addEventListener('click', copyLink);
$('save').addEventListener(
    'click', () => save([state.out.view()], 'transcript.txt'));
$('save-echo')
    .addEventListener(
        'click', () => save(withEchoes(), 'transcript-with-echoes.txt'));
for (const example of document.querySelectorAll('[data-example]')) {
  example.addEventListener('click', () => {
    enter(example.dataset.example);
    input.focus({preventScroll: true});
  });
}
if (matchMedia('(prefers-reduced-motion: reduce)').matches)
  document.documentElement.classList.add('still');

start();
