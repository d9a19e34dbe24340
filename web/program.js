// The program itself: the console program compiled to WebAssembly
// (calc_web.js, made by em++ from the program's own sources and
// web/bridge.cpp). This module loads it for a session, gives it bytes on its
// standard input and fills the session (session.js) with what it wrote and
// what the bridge said of each line it read, each token it cut and each
// step. It computes nothing and cuts no token itself: it splits the input at
// its line ends to echo each line, as a terminal does, and to hand the
// program at most one line per read, as a terminal gives it. It draws
// nothing either: a run tells its progress and its end through the hooks it
// is given.

import createCalc from 'calc_web';

import {readKinds} from './kinds.js';
import {stepCount} from './session.js';

const SLICE_READS = 128;  // reads of the line reader in one call of the program
const SLICE_MS = 50;  // and calls made before the page yields to the browser

// The program's side of a session s: its streams and the bridge's events.
function streams(s) {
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
    while (at + 1 < s.lines.length && s.lines[at + 1].start <= s.readBytes)
      ++at;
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
  // push, how many of its token's pops made it. The stack after it is read
  // from the program.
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
    steps.node.push(s.node = stackNow(s.engine, s.node, value));
    ++reads.count.data[r];
    s.lineStart = end + 1;
  }
  return {readBytes, writeBytes, onRead, onToken, onStep};
}

// The program's stack after a step of this value, as a node that shares
// what is below with the last one. Only a push makes it deeper, by the
// value it pushed.
function stackNow(engine, node, value) {
  const depth = engine._calc_depth();
  while (node.depth > depth) node = node.below;
  return depth > node.depth ? {depth, value, below: node} : node;
}

// Loads the program for session s; resolves, once it has written its banner
// and first prompt, to {engine, limits, format}: limits are the program's
// (the most values on the stack, the most bytes one read takes), and
// format(f, prec) is a double as the program writes it at prec digits.
export async function loadProgram(s) {
  const engine = await createCalc(streams(s));
  s.engine = engine;
  s.kinds = readKinds(engine);
  engine._calc_start();
  return {
    engine,
    limits: {stack: engine._calc_max_stack(), line: engine._calc_max_line()},
    format: (f, prec) => engine.UTF8ToString(engine._calc_format(f, prec)),
  };
}

// Gives bytes to the session's program, each line of them echoed as it is
// read; close ends the input after them. Input given while a run goes on
// waits for its end, so that a Stop, which ends what was given before it,
// leaves it. hooks.progress() is called between the slices of a long run,
// hooks.ran(run) at its end, and hooks.lost() when the input had ended
// before what waited could run.
export function feed(s, bytes, close, hooks) {
  if (s.running) {
    s.waiting.push({bytes, close});
    return;
  }
  const from = s.lines.length;
  for (let start = 0; start < bytes.length;) {
    const nl = bytes.indexOf(10, start);
    const end = nl < 0 ? bytes.length : nl + 1;
    s.lines.push(
        {start: s.givenBytes + start, bytes: bytes.subarray(start, end)});
    start = end;
  }
  if (bytes.length > 0) {
    s.queue.push(bytes);
    s.given.push(bytes);
  }
  s.givenBytes += bytes.length;
  if (close) s.closing = true;
  run(s, from, hooks);
}

const yieldToBrowser = () => new Promise((done) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => done();
  channel.port2.postMessage(0);
});

// Evaluates what was given from line `from` on, in slices of lines, and
// tells its progress between them.
async function run(s, from, hooks) {
  if (s.running || !s.engine || s.ended) return;
  s.running = true;
  s.big = s.givenBytes - s.readBytes > 4096;
  if (s.big) hooks.progress();  // its progress and its Stop show
  const engine = s.engine;
  let since = performance.now();
  while (!s.closed && !s.ended) {
    if (s.stopping) dropUnread(s);
    // Done when all given is read: bytes handed over may still wait in the
    // program's buffer with the queue empty.
    const idle = s.queue.length === 0 && !s.closing;
    if (idle && s.readBytes >= s.givenBytes) break;
    if (s.queue.length === 0 && s.closing) engine._calc_close();
    const was = s.readBytes;
    s.ended = engine._calc_run(SLICE_READS) === 0;
    if (idle && s.readBytes === was) break;  // nothing more it can read
    if (s.big && performance.now() - since > SLICE_MS) {
      hooks.progress();
      await yieldToBrowser();
      since = performance.now();
    }
  }
  if (s.closed) return;  // restarted
  s.running = false;
  s.runs.push({from, to: s.lines.length});
  hooks.ran(s.runs[s.runs.length - 1]);
  const waiting = s.waiting.splice(0);
  if (s.ended && waiting.length > 0)
    hooks.lost();
  else
    for (const {bytes, close} of waiting) feed(s, bytes, close, hooks);
}

// Ends session s: a run of it stops where it is, and draws no more.
export function closeSession(s) {
  s.closed = true;
}

// What a Stop ends: the lines given and not begun are gone, from the lines
// that echo them and from the session's link, as if never given. The line
// being read runs to its end: its next bytes may already be in the
// program's own buffer, and would else run as the start of the next line.
function dropUnread(s) {
  const kept = lineEnd(s, s.readBytes);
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
  const lines = s.lines;
  while (lines.length > 0 && lines[lines.length - 1].start >= kept) lines.pop();
  const last = lines[lines.length - 1];
  if (last) last.bytes = last.bytes.subarray(0, kept - last.start);
  const given = [];
  for (let at = 0, i = 0; at < kept; at += s.given[i++].length)
    given.push(s.given[i].subarray(0, kept - at));
  s.given = given;
  s.givenBytes = kept;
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
