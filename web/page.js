// The page around the calculator. The calculator is the console program
// compiled to WebAssembly (calc_web.js, made by em++ from the program's own
// sources and web/bridge.cpp); this script only types lines into it, shows
// what it writes, and draws the operand stack from the trace lines it
// prints. It computes nothing itself.
//
// Each typed line goes to the program as its bytes (UTF-8) and a newline,
// and is echoed in the transcript as a terminal echoes it, so that the
// transcript is what a terminal shows for the console program.

'use strict';

const $ = (id) => document.getElementById(id);
const transcript = $('transcript');
const input = $('line');
const stackView = $('stack');
const stepsView = $('steps');

// "push  sp:N  val:V" fills slot N; "pop   sp:N  val:V" empties it.
const TRACE = /^(push  |pop   )sp:(\d+)  val:(.*)$/;
const PROMPT = 'input > ';

let engine = null;    // the running program
let starting = null;  // the promise of the program being loaded
let queue = [];       // typed bytes the program has not read yet
let written = '';     // what the program wrote during the current call
let decoder = null;   // its output bytes as text, kept across calls
let partial = '';     // the output line written so far
let stack = [];       // slot N holds the value text the trace showed
let steps = [];       // the last line: the stack before it, then each line
let stepAt = 0;
const history = [];
let historyAt = 0;
let draft = '';

// The program's standard input: bytes of typed lines, or null when none
// is waiting (the bridge then waits for the next line).
function readBytes(max) {
  if (queue.length === 0) return null;
  const first = queue[0];
  if (first.length <= max) {
    queue.shift();
    return first;
  }
  queue[0] = first.subarray(max);
  return first.subarray(0, max);
}

function writeBytes(fd, data) {
  if (fd === 1)
    written += decoder.decode(data, {stream: true});
  else
    console.error(new TextDecoder().decode(data));
}

function show(text) {
  transcript.insertBefore(document.createTextNode(text), input);
  transcript.scrollTop = transcript.scrollHeight;
}

// Shows what the program wrote during the last call, and follows each
// complete output line on the stack.
function takeOutput() {
  const text = written;
  written = '';
  show(text);
  const lines = (partial + text).split('\n');
  partial = lines.pop();
  for (const line of lines) follow(line);
}

// Updates the stack for one output line and records it as a step. A line
// read after a cut line starts behind the prompt the program wrote.
function follow(line) {
  let text = line;
  while (text.startsWith(PROMPT)) text = text.slice(PROMPT.length);
  let note = '';
  const m = TRACE.exec(text);
  if (m) {
    const slot = Number(m[2]);
    if (m[1] === 'push  ') {
      stack[slot] = m[3];
      stack.length = slot + 1;
    } else {
      stack.length = slot;
    }
  } else if (text === 'error: stack empty') {
    note = 'Stack empty: the pop gives 0.';
  } else if (text.startsWith('error: stack full')) {
    note = 'Stack full: the value is dropped.';
  }
  steps.push({text: text, stack: stack.slice(), note: note});
}

function drawStack(values, note) {
  stackView.replaceChildren(...values.map((value, slot) => {
    const li = document.createElement('li');
    li.dataset.slot = String(slot);
    li.textContent = value;
    return li;
  }));
  $('stack-note').textContent = note;
  $('stack-note').hidden = note === '';
  $('stack-count').textContent =
      values.length === 0 ? 'empty' : `${values.length} of 100 slots`;
}

function drawSteps() {
  stepsView.replaceChildren(...steps.slice(1).map((step, i) => {
    const li = document.createElement('li');
    li.textContent = step.text;
    if (step.text.startsWith('error: ')) li.classList.add('error');
    if (i + 1 === stepAt) {
      li.classList.add('current');
      li.setAttribute('aria-current', 'step');
    }
    return li;
  }));
  const current = stepsView.querySelector('.current');
  if (current) {  // within the list only: the page itself stays put
    const top = current.offsetTop;  // the list is its offset parent
    if (top < stepsView.scrollTop) stepsView.scrollTop = top;
    const bottom = top + current.offsetHeight - stepsView.clientHeight;
    if (bottom > stepsView.scrollTop) stepsView.scrollTop = bottom;
  }
  const last = steps.length - 1;
  $('step-pos').textContent =
      last < 1 ? 'no line yet' : `step ${stepAt} of ${last}`;
  $('back').disabled = stepAt <= 0;
  $('forward').disabled = stepAt >= last;
  const step = steps[stepAt] || {stack: stack, note: '', text: ''};
  drawStack(step.stack, step.note);
  $('stack-caption').textContent = last < 1 ? '' :
      stepAt === 0                          ? 'before the last line' :
                     `after step ${stepAt}: ${step.text}`;
}

function stepTo(at) {
  stepAt = Math.max(0, Math.min(at, steps.length - 1));
  drawSteps();
}

function ended() {
  input.disabled = true;
  input.hidden = true;
  $('eof').disabled = true;
  $('restart').focus();
}

// Evaluates one typed line, as Enter on a terminal.
function enter(text) {
  if (!engine || input.disabled) return;
  show(text + '\n');
  if (text !== '' && history[history.length - 1] !== text) history.push(text);
  historyAt = history.length;
  draft = '';
  queue.push(new TextEncoder().encode(text + '\n'));
  steps = [{text: '', stack: stack.slice(), note: ''}];
  const goOn = engine._calc_run();
  takeOutput();
  stepTo(steps.length - 1);
  if (!goOn) ended();
}

// The end of input, as Ctrl-D at the prompt.
function endInput() {
  if (!engine || input.disabled) return;
  input.value = '';
  steps = [{text: '', stack: stack.slice(), note: ''}];
  engine._calc_close();
  takeOutput();
  stepTo(steps.length - 1);
  ended();
}

// A fresh run: a new instance of the program, with an empty stack.
function start() {
  engine = null;
  queue = [];
  written = '';
  decoder = new TextDecoder();
  partial = '';
  stack = [];
  steps = [];
  stepAt = 0;
  transcript.replaceChildren(input);
  input.value = '';
  input.disabled = true;
  input.hidden = false;
  $('eof').disabled = true;
  drawSteps();
  const run = createCalc({readBytes: readBytes, writeBytes: writeBytes});
  starting = run;
  return run.then((instance) => {
    if (starting !== run) return;  // restarted while loading
    engine = instance;
    engine._calc_start();
    takeOutput();
    input.disabled = false;
    $('eof').disabled = false;
    input.focus();
  });
}

input.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    const text = input.value;
    input.value = '';
    enter(text);
  } else if (event.key === 'ArrowUp' && historyAt > 0) {
    if (historyAt === history.length) draft = input.value;
    input.value = history[--historyAt];
  } else if (event.key === 'ArrowDown' && historyAt < history.length) {
    ++historyAt;
    input.value = historyAt === history.length ? draft : history[historyAt];
  } else if (event.key === 'd' && event.ctrlKey && input.value === '') {
    endInput();
  } else {
    return;
  }
  event.preventDefault();
});

stepsView.addEventListener('keydown', (event) => {
  if (event.key === 'ArrowLeft' || event.key === 'ArrowUp')
    stepTo(stepAt - 1);
  else if (event.key === 'ArrowRight' || event.key === 'ArrowDown')
    stepTo(stepAt + 1);
  else if (event.key === 'Home')
    stepTo(0);
  else if (event.key === 'End')
    stepTo(steps.length - 1);
  else
    return;
  event.preventDefault();
});

$('back').addEventListener('click', () => stepTo(stepAt - 1));
$('forward').addEventListener('click', () => stepTo(stepAt + 1));
$('eof').addEventListener('click', endInput);
$('restart').addEventListener('click', start);
for (const example of document.querySelectorAll('[data-line]')) {
  example.addEventListener('click', () => {
    enter(example.dataset.line);
    input.focus();
  });
}

start();
