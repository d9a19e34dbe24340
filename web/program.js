// The program itself, for the page: each session runs the console program
// in a Worker of its own (worker.js), which sends what the program wrote
// and what the bridge said of each line it read, each token it cut and each
// step, a slice at a time; this module adds each slice to the page's
// session (session.js) and tells the state, through the hooks it is given,
// so that the page draws one slice per task while the program goes on.
// The worker's script is bundled into the page as text (calc_worker) and
// started from a Blob, which a page opened from disk may do.
//
// The worker also tells the kinds of step, the limits, and how the program
// writes a double (a learner's guess is judged by it): the page runs no
// copy of the program itself.

import workerText from 'calc_worker';

import {addLines, columnsOf, cutGiven, growAhead, keepStacks, lineCount, reserve} from './session.js';

let workerUrl = null;

function startWorker() {
  if (!workerUrl)
    workerUrl =
        URL.createObjectURL(new Blob([workerText], {type: 'text/javascript'}));
  return new Worker(workerUrl);
}

// Loads the program for session s; resolves, once it has written its banner
// and first prompt, to {limits}: the program's (the most values on the
// stack, the most bytes one read takes); s.kinds are its kinds of step.
// hooks are told of its runs: progress() between the slices of a long run,
// ran(run) at its end, and lost() when the input had ended before what
// waited could run.
export async function loadProgram(s, hooks) {
  const worker = startWorker();
  s.worker = worker;
  const limits = await new Promise((ready) => {
    worker.onmessage = ({data}) => {
      s.kinds = data.kinds;
      addSlice(s, data);
      ready(data.limits);
      worker.onmessage = ({data}) => onSlice(s, data, hooks);
    };
  });
  if (!s.closed) s.engine = worker;
  return {limits};
}

// Resolves to double f as session s's program writes it at prec digits
// (see judge); to null if the session has ended or has no program yet.
export function formatted(s, f, prec) {
  if (!s.engine || s.closed) return Promise.resolve(null);
  return new Promise((told) => {
    s.formatAsked.push(told);
    s.engine.postMessage({format: {f, prec}});
  });
}

// Adds a slice from the worker to session s: its columns appended as they
// come, and one pass over its steps to count each read's and to keep the
// stack every so often (keepStacks); nothing is made per step, and at most
// one column grows ahead of its need.
function addSlice(s, slice) {
  for (const part of slice.out) s.out.pushAll(part);
  s.echoes.at.pushAll(slice.echoes.at);
  s.echoes.line.pushAll(slice.echoes.line);
  const reads = s.reads;
  reads.line.pushAll(slice.reads.line);
  reads.first.pushAll(slice.reads.first);
  reads.token.pushAll(slice.reads.token);
  reads.at.pushAll(slice.reads.at);
  reads.count.pushAll(new Int32Array(slice.reads.line.length));
  reads.bytes.pushAll(slice.bytes);
  reads.tokenStart.pushAll(slice.tokens.start);
  reads.tokenEnd.pushAll(slice.tokens.end);
  const steps = s.steps;
  const from = slice.steps;
  const first = steps.read.length;
  for (const name
           of ['read', 'token', 'start', 'end', 'kind', 'pops', 'depth', 'at'])
    steps[name].pushAll(from[name]);
  s.text.pushAll(slice.text);
  const count = reads.count.data;
  for (let i = 0; i < from.read.length; ++i) ++count[from.read[i]];
  keepStacks(s, first);
  s.readBytes = slice.readBytes;
  // What the run's columns will hold if the rest of its input is like what
  // was read, and a little more, so that like lines never double them at
  // the run's very end.
  const times = s.readBytes > 0 ? 1.05 * s.givenBytes / s.readBytes : 1;
  if (s.run && !s.run.reserved && s.readBytes > 0) {
    s.run.reserved = true;
    reserve(columnsOf(s), times);
  }
  if (!slice.last) growAhead(columnsOf(s), times);  // (none after the last)
  s.ended = slice.ended;
  s.closing = slice.closing;
  if (slice.given < s.givenBytes) cutGiven(s, slice.given);
}

// A slice of a run: added, and drawn with those that came before the next
// frame, then the worker is told so; the last one ends the run, and what
// waited for it is given.
function onSlice(s, slice, hooks) {
  if (s.closed) return;
  if (slice.stack) {
    s.stackAsked.shift()(slice.stack);
    return;
  }
  if ('formatted' in slice) {
    s.formatAsked.shift()(slice.formatted);
    return;
  }
  addSlice(s, slice);
  if (!slice.last) {
    drawSoon(s, hooks);
    return;
  }
  s.running = false;
  s.run.stopped = s.stopping;
  s.stopping = false;
  s.runs.push(s.run);
  s.run.to = lineCount(s);
  hooks.ran(s.run);
  const waiting = s.waiting.splice(0);
  if (s.ended && waiting.length > 0)
    hooks.lost();
  else
    for (const {bytes, close} of waiting) feed(s, bytes, close, hooks);
}

// Draws the slices added since the last frame, once, as the next frame
// begins (a slice that came between two frames would else be drawn and
// then drawn over before it was seen), and tells the worker how many are
// drawn, so that no frame lays out more than the few slices the worker
// sends ahead. A hidden page draws no frames: it draws and tells at once,
// and so does a page hidden before the frame asked for, which would else
// hold the run until it is shown. Once stopped, the slices sent before the
// Stop are drawn with the last one, in one frame.
function drawSoon(s, hooks) {
  const hidden = document.visibilityState === 'hidden';
  if (s.undrawn++ > 0 && !hidden) return;  // (the frame is asked for)
  const draw = () => {
    document.removeEventListener('visibilitychange', draw);
    if (s.closed || s.undrawn === 0) return;  // (drawn as the page hid)
    if (!s.stopping) hooks.progress();
    s.engine.postMessage({drawn: s.undrawn});
    s.undrawn = 0;
  };
  if (hidden) {
    draw();
    return;
  }
  requestAnimationFrame(draw);
  document.addEventListener('visibilitychange', draw);
}

// Gives bytes to the session's program, each line of them echoed as it is
// read; close ends the input after them. Input given while a run goes on
// waits for its end, so that a Stop, which ends what was given before it,
// leaves it.
export function feed(s, bytes, close, hooks) {
  if (s.running) {
    s.waiting.push({bytes, close});
    return;
  }
  if (!s.engine || s.ended || s.closed) return;
  s.run = {from: lineCount(s), to: lineCount(s)};
  addLines(s, bytes);
  if (close) s.closing = true;
  s.running = true;
  s.big = s.givenBytes - s.readBytes > 4096;
  s.engine.postMessage({feed: bytes, close});
  if (s.big) hooks.progress();  // its progress and its Stop show
}

// Stops the run of session s at the line it reads: the lines given and not
// begun are gone, as if never given.
export function stopRun(s) {
  if (!s.running || s.stopping) return;
  s.stopping = true;
  s.engine.postMessage({stop: true});
}

// Ends session s: its run stops where it is, and draws no more.
export function closeSession(s) {
  s.closed = true;
  if (s.worker) s.worker.terminate();
  for (const told of s.formatAsked.splice(0)) told(null);
}

// The program's own stack, bottom first, as it holds it (its values as it
// writes them): resolves once the worker has told it.
export function programStack(s) {
  return new Promise((told) => {
    s.stackAsked.push(told);
    s.engine.postMessage({stack: true});
  });
}
