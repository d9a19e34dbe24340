// The program's side of a session, in a Worker of its own, so that a long
// run never holds the page's thread: the console program compiled to
// WebAssembly (calc_web.js, made by em++ from the program's own sources and
// web/bridge.cpp) reads the bytes the page gives it, and this worker keeps
// what it wrote and what the bridge said of each read, token and step in a
// session of its own (session.js), and sends the page what is new, a slice
// at a time (program.js adds it to the page's session). It computes
// nothing and cuts no token itself: it splits the input at its line ends to
// echo each line, as a terminal does, and to hand the program at most one
// line per read, as a terminal gives it.
//
// The page sends {feed: bytes, close} to give input (never during a run),
// {stop: true} to end a run at the line it reads, {drawn: true} once it
// has drawn a slice, and {stack: true} to be sent the program's own stack,
// bottom first, as {stack: values}; the worker sends slices: see sliceOf.

import createCalc from 'calc_web';

import {addLines, Column, cutGiven, newSession, stepCount} from './session.js';

const SLICE_READS = 128;  // reads of the line reader in one call of the program
const SLICE_MS = 8;       // and calls made before a slice goes to the page
const SLICE_LINES = 2000;  // or reads made
const AHEAD = 2;           // slices sent and not yet drawn before the run waits

const s = newSession();
const depths = new Column(Int32Array);  // the stack's depth after each step
const sent = {
  out: 0,
  echoes: 0,
  reads: 0,
  bytes: 0,
  tokens: 0,
  steps: 0
};
let ahead = 0;
let wake = null;  // resolves the wait for the page, when the run waits

// Its standard input: at most one line per read, as a terminal gives it.
// A line longer than the line reader takes at once may be partly in the
// program's own buffer when a slice of the run ends; a Stop keeps the rest
// of that line (see dropUnread).
function readBytes(max) {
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
    s.out.pushAll(data);
  else
    console.error(new TextDecoder().decode(data));
}

// A line was read (bytes, as the line buffer holds them): its echo goes
// where the output stands, and its steps begin there.
function onRead(bytes) {
  const taken = Math.min(bytes.length, s.givenBytes - s.readBytes);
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
  reads.first.push(stepCount(s));
  reads.count.push(0);
  reads.token.push(reads.tokenStart.length);
  reads.at.push(reads.bytes.length);
  reads.bytes.pushAll(bytes);
}

function onToken(start, end) {
  s.reads.tokenStart.push(start);
  s.reads.tokenEnd.push(end);
}

// An output line was written, and the bridge has written it out, so that
// the output ends with it: the kind of step it is, its value and, for a
// push, how many of its token's pops made it; the stack's depth after it
// is read from the program.
function onStep(kind, value, pops = 0) {
  const end = s.out.length - 1;  // its newline
  const reads = s.reads;
  const r = reads.line.length - 1;
  const steps = s.steps;
  steps.read.push(r);
  steps.token.push(reads.tokenStart.length - 1 - reads.token.data[r]);
  steps.start.push(s.lineStart);
  steps.end.push(end);
  steps.kind.push(kind);
  steps.pops.push(pops);
  steps.value.push(value);
  depths.push(s.engine._calc_depth());
  ++reads.count.data[r];
  s.lineStart = end + 1;
}

// What is new since the last slice, as copies that move to the page:
//   out, echoes, reads {line, first, token, at}, bytes (of the reads),
//   tokens {start, end}, steps {read, token, start, end, kind, pops,
//   depth}, values (the steps' values);
//   readBytes: the input's bytes read so far; given: the bytes of input
//   kept, which a Stop may have cut; closing: the input ends once they
//   are read (a Stop undoes it); last: the run has ended (or, the
//   first time, the program has written its banner and first prompt);
//   ended: the program has ended its input.
function sliceOf(last) {
  const moved = [];
  const copy = (column, from) => {
    const part = column.view(from).slice();
    moved.push(part.buffer);
    return part;
  };
  const r = s.reads;
  const d = s.steps;
  const slice = {
    out: copy(s.out, sent.out),
    echoes: s.echoes.slice(sent.echoes),
    reads: {
      line: copy(r.line, sent.reads),
      first: copy(r.first, sent.reads),
      token: copy(r.token, sent.reads),
      at: copy(r.at, sent.reads),
    },
    bytes: copy(r.bytes, sent.bytes),
    tokens: {
      start: copy(r.tokenStart, sent.tokens),
      end: copy(r.tokenEnd, sent.tokens)
    },
    steps: {
      read: copy(d.read, sent.steps),
      token: copy(d.token, sent.steps),
      start: copy(d.start, sent.steps),
      end: copy(d.end, sent.steps),
      kind: copy(d.kind, sent.steps),
      pops: copy(d.pops, sent.steps),
      depth: copy(depths, sent.steps),
    },
    values: d.value.slice(sent.steps),
    readBytes: s.readBytes,
    given: s.givenBytes,
    last,
    ended: s.ended,
    closing: s.closing,
  };
  Object.assign(sent, {
    out: s.out.length,
    echoes: s.echoes.length,
    reads: r.line.length,
    bytes: r.bytes.length,
    tokens: r.tokenStart.length,
    steps: d.read.length,
  });
  postMessage(slice, moved);
}

// Waits until the page has drawn all but AHEAD - 1 of the slices sent, and
// lets the page's messages in (a Stop) even when it need not wait.
function drawnEnough() {
  return new Promise((done) => {
    if (ahead < AHEAD) {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done();
      channel.port2.postMessage(0);
    } else {
      wake = done;
    }
  });
}

// Evaluates what was given, in slices of reads, and sends each slice.
async function run() {
  if (s.running || s.ended) return;
  s.running = true;
  const engine = s.engine;
  let since = performance.now();
  let readsBefore = s.reads.line.length;
  while (!s.ended) {
    if (s.stopping) dropUnread();
    // Done when all given is read: bytes handed over may still wait in the
    // program's buffer with the queue empty.
    const idle = s.queue.length === 0 && !s.closing;
    if (idle && s.readBytes >= s.givenBytes) break;
    if (s.queue.length === 0 && s.closing) engine._calc_close();
    const was = s.readBytes;
    s.ended = engine._calc_run(SLICE_READS) === 0;
    if (idle && s.readBytes === was) break;  // nothing more it can read
    if (performance.now() - since > SLICE_MS ||
        s.reads.line.length - readsBefore >= SLICE_LINES) {
      sliceOf(false);
      ++ahead;
      await drawnEnough();
      since = performance.now();
      readsBefore = s.reads.line.length;
    }
  }
  if (s.stopping) dropUnread();  // a Stop as the run ended
  s.running = false;
  sliceOf(true);
}

// What a Stop ends: the lines given and not begun are gone, as if never
// given. The line being read runs to its end: its next bytes may already be
// in the program's own buffer, and would else run as the start of the next
// line.
function dropUnread() {
  const kept = lineEnd(s.readBytes);
  let queued =
      kept - (s.givenBytes - s.queue.reduce((n, q) => n + q.length, 0));
  const rest = [];
  for (const bytes of s.queue) {
    if (queued <= 0) break;
    rest.push(bytes.subarray(0, queued));
    queued -= bytes.length;
  }
  s.queue = rest;
  s.closing = false;
  s.stopping = false;
  cutGiven(s, kept);
}

// Where the line that byte `at` of the input is in ends: `at` itself when
// it begins a line.
function lineEnd(at) {
  for (let i = s.lines.length - 1; i >= 0; --i) {
    const line = s.lines[i];
    if (line.start === at) return at;
    if (line.start < at) return line.start + line.bytes.length;
  }
  return at;
}

onmessage = ({data}) => {
  if (data.drawn) {
    --ahead;
    if (wake && ahead < AHEAD) {
      wake();
      wake = null;
    }
  } else if (data.stop) {
    if (s.running) s.stopping = true;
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

createCalc({readBytes, writeBytes, onRead, onToken, onStep}).then((engine) => {
  s.engine = engine;
  engine._calc_start();
  sliceOf(true);
});
