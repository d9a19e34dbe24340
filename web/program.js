// The glue to the calculator: the console program compiled to WebAssembly
// (calc_web.js, made by em++ from the program's own sources and
// web/bridge.cpp). This file loads it, gives it bytes on its standard input,
// and keeps the session: what it was given, what it wrote, and what the
// bridge said of each line it read, each token it cut and each step. It
// computes nothing and cuts no token itself (it splits the input at its line
// ends only to echo each line, as a terminal does); draw.js shows the session.

'use strict';

const SLICE_READS = 128;  // reads of the line reader in one call of the program
const SLICE_MS = 50;  // and calls made before the page yields to the browser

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

// What one run of the program keeps, from its start to a restart.
//   lines: each line given, {start (in the bytes given), bytes}
//   echoes: where each line's echo goes in the output, {at, line}
//   reads: each read of the line reader: the line it began in, its first
//     step and number of steps, its first token, where its bytes begin in
//     bytes; tokens: where each starts and ends in its read's bytes
//   steps: each output line of a read: its read, its token (counted within
//     the read), where it starts and ends in the output, its kind (an index
//     into state.kinds), the value the bridge gave, for a push the number of
//     its token's pops that made the value (fed), and the stack after it as
//     a node {depth, value, below}, shared with the steps around it
const newSession = () => ({
  queue: [],  // bytes given to the program and not yet read
  fed: [],    // every byte given to it, for links and the exercise file
  fedBytes: 0,
  readBytes: 0,                 // bytes its reads have taken
  closing: false,               // the input ends once the queue is read
  out: new Column(Uint8Array),  // its standard output
  lineStart: 0,                 // where the output line being written began
  lines: [],
  lineAt: 0,  // the line the next read starts in
  echoes: [],
  reads: {
    line: new Column(Int32Array),
    first: new Column(Int32Array),
    count: new Column(Int32Array),
    token: new Column(Int32Array),
    at: new Column(Uint32Array),
    bytes: new Column(Uint8Array),
    tokenStart: new Column(Uint16Array),
    tokenEnd: new Column(Uint16Array),
  },
  steps: {
    read: new Column(Int32Array),
    token: new Column(Int32Array),
    start: new Column(Uint32Array),
    end: new Column(Uint32Array),
    kind: new Column(Uint8Array),
    fed: new Column(Uint8Array),
    value: [],
    node: [],
  },
  node: {depth: 0, value: '', below: null},  // the stack now
  running: false,
  big: false,  // the run is long enough to show its progress and a Stop
  stopping: false,
  ended: false,
  waiting: [],  // input given during a run, given to it after: {bytes, close}
  runs: [],     // each input's run when it ended: {from, to} in lines
});

const session = () => state.session;
const stepCount = () => session().steps.read.length;
const kindOf = (k) => state.kinds[session().steps.kind.data[k]];

// Step k as an object: {read, token, start, end, kind, value, fed, node}.
function stepAt(k) {
  const s = session().steps;
  if (!(k >= 0 && k < s.read.length)) return undefined;
  return {
    read: s.read.data[k],
    token: s.token.data[k],
    start: s.start.data[k],
    end: s.end.data[k],
    kind: kindOf(k),
    value: s.value[k],
    fed: s.fed.data[k],
    node: s.node[k]
  };
}

// Read r as an object: {bytes, line, tokens: [{start, end}], first, count}.
function readAt(r) {
  const d = session().reads;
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

// Read r's bytes and those of the reads after it of the same line: the rest
// of its line as it was given, wherever the line reader cut it.
function lineFrom(r) {
  const d = session().reads;
  let end = r + 1;
  while (end < d.line.length && d.line.data[end] === d.line.data[r]) ++end;
  return d.bytes.view(
      d.at.data[r], end === d.line.length ? d.bytes.length : d.at.data[end]);
}

const lineDecoder = new TextDecoder();
// The text of step k's output line.
const textOf = (k) => lineDecoder.decode(session().out.view(
    session().steps.start.data[k], session().steps.end.data[k]));

// --- The program's side: its streams and the bridge's events --------------

// Its standard input: at most one line per read, as a terminal gives it.
// A line longer than the line reader takes at once may be partly in the
// program's own buffer when a slice of the run ends; a Stop keeps the rest
// of that line (see dropUnread).
function readBytes(max) {
  const s = session();
  const first = s.queue[0];
  if (!first) return null;
  const nl = first.indexOf(10);
  const n = Math.min(max, nl < 0 ? first.length : nl + 1);
  if (n === first.length)
    s.queue.shift();
  else
    s.queue[0] = first.subarray(n);
  return first.subarray(0, n);
}

function writeBytes(fd, data) {
  if (fd === 1)
    session().out.pushAll(data);
  else
    console.error(new TextDecoder().decode(data));
}

// A line was read (bytes, as the line buffer holds them): its echo goes
// where the output stands, and its steps begin there.
function onRead(bytes) {
  const s = session();
  const taken = Math.min(bytes.length, s.fedBytes - s.readBytes);
  let at = s.lineAt;
  while (at + 1 < s.lines.length && s.lines[at + 1].start <= s.readBytes) ++at;
  s.lineAt = at;
  const line = s.lines[at];
  if (line && line.start === s.readBytes)
    s.echoes.push({at: s.out.length, line: at});
  s.readBytes += taken;
  s.lineStart = s.out.length;
  const reads = s.reads;
  reads.line.push(at);
  reads.first.push(stepCount());
  reads.count.push(0);
  reads.token.push(reads.tokenStart.length);
  reads.at.push(reads.bytes.length);
  reads.bytes.pushAll(bytes);
}

function onToken(start, end) {
  session().reads.tokenStart.push(start);
  session().reads.tokenEnd.push(end);
}

// An output line was written, and the bridge has written it out, so that
// the output ends with it: the kind of step it is, its value and, for a
// push, how many of its token's pops made it. The stack after it is read
// from the program.
function onStep(kind, value, fed = 0) {
  const s = session();
  const end = s.out.length - 1;  // its newline
  const reads = s.reads;
  const r = reads.line.length - 1;
  const steps = s.steps;
  steps.read.push(r);
  steps.token.push(reads.tokenStart.length - 1 - reads.token.data[r]);
  steps.start.push(s.lineStart);
  steps.end.push(end);
  steps.kind.push(kind);
  steps.fed.push(fed);
  steps.value.push(value);
  steps.node.push(s.node = stackNow(s.node, value));
  ++reads.count.data[r];
  s.lineStart = end + 1;
}

// The program's stack after a step of this value, as a node that shares
// what is below with the last one. Only a push makes it deeper, by the
// value it pushed.
function stackNow(node, value) {
  const depth = state.engine._calc_depth();
  while (node.depth > depth) node = node.below;
  return depth > node.depth ? {depth, value, below: node} : node;
}

// A double as the program writes it at prec significant digits.
const programText = (f, prec) =>
    state.engine.UTF8ToString(state.engine._calc_format(f, prec));

// --- Giving it input ------------------------------------------------------

// Gives bytes to the program, each line of them echoed as it is read; close
// ends the input after them. Input given while a run goes on waits for its
// end, so that a Stop, which ends what was given before it, leaves it.
function feed(bytes, close) {
  const s = session();
  if (s.running) {
    s.waiting.push({bytes, close});
    return;
  }
  const from = s.lines.length;
  for (let start = 0; start < bytes.length;) {
    const nl = bytes.indexOf(10, start);
    const end = nl < 0 ? bytes.length : nl + 1;
    s.lines.push(
        {start: s.fedBytes + start, bytes: bytes.subarray(start, end)});
    start = end;
  }
  if (bytes.length > 0) {
    s.queue.push(bytes);
    s.fed.push(bytes);
  }
  s.fedBytes += bytes.length;
  if (close) s.closing = true;
  run(from);
}

const yieldToBrowser = () => new Promise((done) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => done();
  channel.port2.postMessage(0);
});

// Evaluates what was given from line `from` on, in slices of lines, and
// draws between them; at the end the last step is chosen.
async function run(from) {
  const s = session();
  if (s.running || !state.engine || s.ended) return;
  s.running = true;
  s.big = s.fedBytes - s.readBytes > 4096;
  if (s.big) render();  // shows the run's progress and its Stop
  const engine = state.engine;
  let since = performance.now();
  while (state.session === s && !s.ended) {
    if (s.stopping) dropUnread(s);
    // Done when all given is read: bytes handed over may still wait in the
    // program's buffer with the queue empty.
    const idle = s.queue.length === 0 && !s.closing;
    if (idle && s.readBytes >= s.fedBytes) break;
    if (s.queue.length === 0 && s.closing) engine._calc_close();
    const was = s.readBytes;
    s.ended = engine._calc_run(SLICE_READS) === 0;
    if (idle && s.readBytes === was) break;  // nothing more it can read
    if (s.big && performance.now() - since > SLICE_MS) {
      render();
      await yieldToBrowser();
      since = performance.now();
    }
  }
  if (state.session !== s) return;  // restarted
  s.running = false;
  s.runs.push({from, to: s.lines.length});
  ranInput();  // draws the run's end
  const waiting = s.waiting.splice(0);
  if (s.ended && waiting.length > 0) {
    tell('The input had ended, so what was given during the run was not run.');
    render();
  } else {
    for (const {bytes, close} of waiting) feed(bytes, close);
  }
}

// What a Stop ends: the lines given and not begun are gone, from the lines
// that echo them and from the session's link, as if never given. The line
// being read runs to its end: its next bytes may already be in the
// program's own buffer, and would else run as the start of the next line.
function dropUnread(s) {
  const kept = lineEnd(s, s.readBytes);
  let queued = kept - (s.fedBytes - s.queue.reduce((n, q) => n + q.length, 0));
  const rest = [];
  for (const bytes of s.queue) {
    if (queued <= 0) break;
    rest.push(bytes.subarray(0, queued));
    queued -= bytes.length;
  }
  s.queue = rest;
  s.closing = false;
  s.stopping = false;
  const lines = s.lines;
  while (lines.length > 0 && lines[lines.length - 1].start >= kept) lines.pop();
  const last = lines[lines.length - 1];
  if (last) last.bytes = last.bytes.subarray(0, kept - last.start);
  const fed = [];
  for (let at = 0, i = 0; at < kept; at += s.fed[i++].length)
    fed.push(s.fed[i].subarray(0, kept - at));
  s.fed = fed;
  s.fedBytes = kept;
}

// Where the line that byte `at` of the input is in ends: `at` itself when
// it begins a line.
function lineEnd(s, at) {
  for (let i = s.lines.length - 1; i >= 0; --i) {
    const line = s.lines[i];
    if (line.start === at) return at;
    if (line.start < at) return line.start + line.bytes.length;
  }
  return at;
}

// All of some chunks of bytes, in one array.
function allBytes(chunks) {
  const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
  let at = 0;
  for (const c of chunks) {
    all.set(c, at);
    at += c.length;
  }
  return all;
}

// The output with each line's echo where a terminal shows it.
function withEchoes() {
  const s = session();
  const chunks = [];
  let at = 0;
  for (const echo of s.echoes) {
    chunks.push(s.out.view(at, echo.at), s.lines[echo.line].bytes);
    at = echo.at;
  }
  chunks.push(s.out.view(at));
  return chunks;
}

// Loads the program for a fresh session; resolves once it has written its
// banner and first prompt.
function loadProgram() {
  const loading = createCalc({readBytes, writeBytes, onRead, onToken, onStep});
  state.loading = loading;
  return loading.then((engine) => {
    if (state.loading !== loading) return false;  // restarted while loading
    state.engine = engine;
    state.limits = {
      stack: engine._calc_max_stack(),
      line: engine._calc_max_line()
    };
    // The bridge's one table of the kinds of step, by their numbers.
    const kinds = JSON.parse(engine.UTF8ToString(engine._calc_kinds()));
    state.kinds = kinds.map((k) => k.name);
    state.errorKinds = kinds.filter((k) => k.error).map((k) => k.name);
    state.precision = Object.fromEntries(
        kinds.filter((k) => k.precision > 0).map((k) => [k.name, k.precision]));
    engine._calc_start();
    return true;
  });
}
