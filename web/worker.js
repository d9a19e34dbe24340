// The program's side of a session, in a Worker of its own, so that a long
// run never holds the page's thread: the console program compiled to
// WebAssembly (calc_web.js, made by em++ from the program's own sources and
// web/bridge.cpp) reads the bytes the page gives it, and keeps in a record
// of its own what the bridge saw of each read, token and step; this worker
// keeps what it wrote, and sends the page what is new, the record copied
// out, a slice at a time (program.js adds it to the page's session). It
// computes nothing and cuts no token itself: it splits the input at its
// line ends to echo each line, as a terminal does. The program reads the
// input in blocks, as it reads a file, and finds each line in its own
// buffer; a Stop drops what it has read ahead beyond its line.
//
// The page sends {feed: bytes, close} to give input (never during a run),
// {stop: true} to end a run at the line it reads, {drawn: n} once it
// has drawn n slices, {stack: true} to be sent the program's own stack,
// bottom first, as {stack: values}, and {format: {f, prec}} to be sent a
// double as the program writes it at prec digits, as {formatted: text};
// the worker sends slices: see sliceOf.

import createCalc from 'calc_web';

import {readKinds} from './kinds.js';
import {addLines, Column, cutGiven, lineBytes, lineCount, lineOfByte, lineStart, newSession} from './session.js';

// A call of the program reads SLICE_READS lines at most; a slice goes to the
// page after calls of SLICE_MS, or SLICE_LINES reads, or once the
// program's record is full; AHEAD slices sent and not yet drawn make the
// run wait.
const SLICE_READS = 1024;
const SLICE_MS = 8;
const SLICE_LINES = 8000;
const AHEAD = 2;

const s = newSession();
let out = [];        // the output since the last slice, as it was written out
let written = null;  // the program's count of the output it has written out
let record = null;   // the program's record: {kept, columns}, see readRecord
let lines = new Column(Int32Array);  // the line each read of the record is in
// The echoes since the last slice: where each goes in the output, its line.
let echoes = {at: new Column(Uint32Array), line: new Column(Int32Array)};
let seen = 0;  // reads of the record looked at
let ahead = 0;
let wake = null;  // resolves the wait for the page, when the run waits

// Its standard input: as much as it asks for of the first bytes given, so
// that it reads a long input in a few large blocks, as from a file. What it
// has read ahead is in its own buffer when a slice of the run ends; a Stop
// keeps of it only the rest of the line being read (see dropUnread).
function readBytes(max) {
  const first = s.queue[0];
  if (!first) return null;
  const n = Math.min(max, first.length);
  if (n === first.length)
    s.queue.shift();
  else
    s.queue[0] = first.subarray(n);
  return first.subarray(0, n);
}

// Its output is kept for the next slice, and counted where the program
// reads where its lines are. Each block written is the program's copy
// (wasm/byte_stdio.js), kept as it is; a view of its memory is copied.
function writeBytes(fd, data) {
  if (fd === 1) {
    const {buffer, byteOffset, byteLength} = data;
    out.push(
        buffer === s.engine.HEAPU8.buffer ?
            new Uint8Array(buffer.slice(byteOffset, byteOffset + byteLength)) :
            new Uint8Array(buffer, byteOffset, byteLength));
    written[0] += data.length;
  } else {
    console.error(new TextDecoder().decode(data));
  }
}

// The program's record (see calc_record in web/bridge.cpp): where its counts
// and columns are in the program's memory. The counts, in their order:
const KEPT = {
  reads: 0,
  tokens: 1,
  steps: 2,
  bytes: 3,
  text: 4
};
function readRecord(engine) {
  const {kept, columns} =
      JSON.parse(engine.UTF8ToString(engine._calc_record()));
  const types = {Int32Array, Uint32Array, Uint16Array, Uint8Array};
  return {
    kept: new Int32Array(engine.HEAPU8.buffer, kept, 5),
    columns: new Map(columns.map(
        ([name, at, type,
          count]) => [name, {at, Type: types[`${type}Array`], count}]))
  };
}

// The column of the record by that name, as far as it is kept: a view of
// the program's memory.
function kept(name) {
  const {at, Type, count} = record.columns.get(name);
  return new Type(s.engine.HEAPU8.buffer, at, record.kept[count]);
}

// The reads the program has made since the last look: the line each began
// in, its echo where it began a line (at the output there), and the bytes
// of input read.
function lookAtReads() {
  const n = record.kept[KEPT.reads];
  if (n === seen) return;
  const at = kept('reads.at'), outAt = kept('reads.out');
  const end = n > 0 ? at[0] + record.kept[KEPT.bytes] : 0;
  for (; seen < n; ++seen) {
    const length = (seen + 1 < n ? at[seen + 1] : end) - at[seen];
    const taken = Math.min(length, s.givenBytes - s.readBytes);
    let line = s.lineAt;
    while (line + 1 < lineCount(s) && lineStart(s, line + 1) <= s.readBytes)
      ++line;
    s.lineAt = line;
    if (line < lineCount(s) && lineStart(s, line) === s.readBytes) {
      echoes.at.push(outAt[seen]);
      echoes.line.push(line);
    }
    s.readBytes += taken;
    lines.push(line);
  }
}

// What is new since the last slice, as copies that move to the page:
//   out: the output, in the blocks written; echoes {at, line};
//   reads {line, first, token, at}; bytes (of the reads); tokens {start,
//   end}; steps {read, token, start, end, kind, pops, depth, at}; text: the
//   steps' values, each from its at on;
//   readBytes: the input's bytes read so far; given: the bytes of input
//   kept, which a Stop may have cut; closing: the input ends once they
//   are read (a Stop undoes it); last: the run has ended (or, the
//   first time, the program has written its banner and first prompt);
//   ended: the program has ended its input.
// The first slice also tells what the page asks of the program itself:
//   kinds: the kinds of step (kinds.js); limits {stack, line}: the most
//   values on the stack, the most bytes one read takes.
// The program's record is taken, and starts again empty.
function sliceOf(last, program = {}) {
  lookAtReads();
  const moved = [];
  const copy = (name) => {
    const part = kept(name).slice();
    moved.push(part.buffer);
    return part;
  };
  moved.push(
      lines.data.buffer, echoes.at.data.buffer, echoes.line.data.buffer,
      ...out.map((chunk) => chunk.buffer));
  const slice = {
    out,
    echoes: {at: echoes.at.view(), line: echoes.line.view()},
    reads: {
      line: lines.view(),
      first: copy('reads.first'),
      token: copy('reads.token'),
      at: copy('reads.at'),
    },
    bytes: copy('bytes'),
    tokens: {start: copy('tokens.start'), end: copy('tokens.end')},
    steps: {},
    text: copy('text'),
    readBytes: s.readBytes,
    given: s.givenBytes,
    last,
    ended: s.ended,
    closing: s.closing,
    ...program,
  };
  for (const name
           of ['read', 'token', 'start', 'end', 'kind', 'pops', 'depth', 'at'])
    slice.steps[name] = copy(`steps.${name}`);
  s.engine._calc_taken();
  out = [];
  lines = new Column(Int32Array);
  echoes = {at: new Column(Uint32Array), line: new Column(Int32Array)};
  seen = 0;
  postMessage(slice, moved);
}

// Resolves once the page's messages sent before it are in (a Stop): a
// message to itself, which waits behind them, and no timer's delay.
const inbox = new MessageChannel();
const asked = [];
inbox.port1.onmessage = () => asked.shift()();
function messagesIn() {
  return new Promise((done) => {
    asked.push(done);
    inbox.port2.postMessage(0);
  });
}

// Waits until the page has drawn all but AHEAD - 1 of the slices sent, and
// lets the page's messages in (a Stop) even when it need not wait.
function drawnEnough() {
  if (ahead < AHEAD) return messagesIn();
  return new Promise((done) => {
    wake = done;
  });
}

// Evaluates what was given, in slices of reads, and sends each slice.
async function run() {
  if (s.running || s.ended) return;
  s.running = true;
  const engine = s.engine;
  let since = performance.now();
  while (!s.ended) {
    if (s.stopping) dropUnread();
    // Done when all given is read: bytes handed over may still wait in the
    // program's buffer with the queue empty.
    const idle = s.queue.length === 0 && !s.closing;
    if (idle && s.readBytes >= s.givenBytes) break;
    if (s.queue.length === 0 && s.closing) engine._calc_close();
    const was = s.readBytes;
    const ran = engine._calc_run(SLICE_READS);
    s.ended = ran === 0;
    lookAtReads();
    if (idle && s.readBytes === was) break;  // nothing more it can read
    if (ran === 2 || performance.now() - since > SLICE_MS ||
        record.kept[KEPT.reads] >= SLICE_LINES) {
      sliceOf(false);
      ++ahead;
      await drawnEnough();
      since = performance.now();
    } else {
      // A Stop is seen after the call it came in, not a slice later: the
      // reads since the last slice go with the last.
      await messagesIn();
    }
  }
  if (s.stopping) dropUnread();  // a Stop as the run ended
  s.running = false;
  sliceOf(true);
}

// What a Stop ends: the lines given and not begun are gone, as if never
// given, from the queue and from what the program has read ahead. The line
// being read runs to its end: its next bytes may already be in the
// program's own buffer, and would else run as the start of the next line.
function dropUnread() {
  const kept = lineEnd(s.readBytes);
  const handed = s.givenBytes - s.queue.reduce((n, q) => n + q.length, 0);
  s.engine._calc_keep_unread(Math.max(0, Math.min(handed, kept) - s.readBytes));
  let queued = kept - handed;
  const rest = [];
  for (const bytes of s.queue) {
    if (queued <= 0) break;
    rest.push(bytes.subarray(0, queued));
    queued -= bytes.length;
  }
  s.queue = rest;
  s.closing = false;
  s.engine._calc_open();  // the end of input, if given, is taken back
  s.stopping = false;
  cutGiven(s, kept);
}

// Where the line that byte `at` of the input is in ends: `at` itself when
// it begins a line.
function lineEnd(at) {
  const i = lineOfByte(s, at);
  if (i < 0 || lineStart(s, i) === at) return at;
  return lineStart(s, i) + lineBytes(s, i).length;
}

onmessage = ({data}) => {
  if (data.drawn) {
    ahead -= data.drawn;
    if (wake && ahead < AHEAD) {
      wake();
      wake = null;
    }
  } else if (data.stop) {
    if (!s.running) return;
    s.stopping = true;
    // The run stops now: the slices still to draw do not hold it up.
    if (wake) wake();
    wake = null;
  } else if (data.format) {
    const {f, prec} = data.format;
    postMessage(
        {formatted: s.engine.UTF8ToString(s.engine._calc_format(f, prec))});
  } else if (data.stack) {
    const values = [];
    for (let i = 0; i < s.engine._calc_depth(); ++i)
      values.push(s.engine.UTF8ToString(s.engine._calc_value(i)));
    postMessage({stack: values});
  } else if (data.feed) {
    addLines(s, data.feed);
    if (data.feed.length > 0) s.queue.push(data.feed);
    if (data.close) s.closing = true;
    run();
  }
};

createCalc({readBytes, writeBytes}).then((engine) => {
  s.engine = engine;
  written = new Uint32Array(engine.HEAPU8.buffer, engine._calc_written(), 1);
  record = readRecord(engine);
  engine._calc_start();
  sliceOf(true, {
    kinds: readKinds(engine),
    limits: {stack: engine._calc_max_stack(), line: engine._calc_max_line()}
  });
});
