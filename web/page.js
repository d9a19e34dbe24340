// The page around the calculator: its one state object, and the events that
// change it. program.js runs the program and keeps the session, captions.js
// says what a step means, draw.js draws the state; each event here changes
// the state and then renders.

'use strict';

// Chromium opens no link longer than this; a longer one is never offered.
const MAX_LINK = 2 * 1024 * 1024;
// Input the page runs at once: more would hold too much of the transcript
// and its steps in the browser's memory. The console takes any size.
const MAX_INPUT = 2 * 1024 * 1024;

const newView = () => ({
  chosen: -1,     // the step shown
  playing: null,  // the timer of Play
  follow: true,   // the transcript's end is kept in view
  // One-shot effects for render() to do, in order: {kind, value}, kind one
  // of 'line' (the typing line's text is set to value), 'clear guess', 'to
  // stepper' (it is brought into view), 'say step' (the step shown is
  // announced) and 'say run' (value is announced).
  effects: [],
  made: '',  // what the page made of the input it gives next, to be said
  history: [],
  historyAt: 0,
  draft: '',
  link: null,  // {href, copied} once Copy link was pressed
  linkNote: '',
  notice: '',  // a limit, a refusal, or a file that is not text
  fileName: 'no file chosen',
  predict: newPredict(),
  speed: 4,          // Play's speed, 1 to 10
  playOn: false,     // Play goes on into the next lines
  pointer: 'mouse',  // what the last press on the console was made with
});

const state = {
  engine: null,
  loading: null,                // the promise of the program being loaded
  limits: {stack: 0, line: 0},  // the program's, from the bridge
  kinds: [],                    // the bridge's names of the kinds of step
  errorKinds: [],               // those that write an error line
  precision: {},  // the digits a kind's value is written with, by name
  session: newSession(),
  view: newView(),
};

const encoder = new TextEncoder();
// A compact view for a course page's iframe.
const embedded = new URLSearchParams(location.search).has('embed');

// Sets the typing line's text.
function setLine(text) {
  effect('line', text);
}

const effect = (kind, value) => state.view.effects.push({kind, value});

const tell = (notice) => {
  state.view.notice = notice;
};

// --- Input ----------------------------------------------------------------

// Whether the page can hold a session of n more bytes of input; if not, a
// note says so and names the console's command, which takes any size.
function fits(n, what) {
  if (state.session.fedBytes + n <= MAX_INPUT) return true;
  tell(
      `${what} is ${megabytes(n)}; this page runs at most ${
          megabytes(MAX_INPUT)} of input in a session. The console program ` +
      'takes any size: postfix_nortation_calc < FILE');
  return false;
}

// Gives bytes to the program, if it runs and they fit.
function give(bytes, close, what) {
  if (!state.engine || state.session.ended || !fits(bytes.length, what))
    return false;
  tell('');  // a note about an earlier input no longer holds
  feed(bytes, close);
  return true;
}

// A size in words: exact in bytes, and in MiB (rounded away from the limit
// it is compared with) when it is that large.
function megabytes(n) {
  const bytes = `${n.toLocaleString('en')} bytes`;
  if (n < 2 ** 20) return bytes;
  const mib = n / 2 ** 20;
  return `${bytes} (${Number.isInteger(mib) ? mib : mib.toFixed(3)} MiB)`;
}

// Evaluates a typed line, as Enter on a terminal.
function enter(text) {
  const v = state.view;
  if (text !== '' && v.history[v.history.length - 1] !== text)
    v.history.push(text);
  v.historyAt = v.history.length;
  v.draft = '';
  return give(encoder.encode(text + '\n'), false, 'The line');
}

// The end of input, as Ctrl-D at the prompt. Text already typed goes first,
// without a newline, as Ctrl-D sends it.
function endInput() {
  const text = input.value;
  setLine('');
  if (!give(encoder.encode(text), true, 'The line')) render();
}

// A paste runs its lines; a last line without a newline stays in the typing
// line, as on a terminal.
function paste(text) {
  text = text.replace(/\r\n/g, '\n');
  const nl = text.lastIndexOf('\n');
  if (nl >= 0) {
    const lines = text.slice(0, nl + 1);
    for (const line of lines.split('\n').slice(0, -1))
      if (line !== '') state.view.history.push(line);
    state.view.historyAt = state.view.history.length;
  }
  setLine(text.slice(nl + 1));
  // A run draws its own end.
  if (nl < 0 ||
      !give(encoder.encode(text.slice(0, nl + 1)), false, 'The paste'))
    render();
}

// A file is the rest of standard input, byte for byte: its end is the end
// of input, as for postfix_nortation_calc < FILE.
async function openFile(file) {
  if (!file || !state.engine || state.session.ended) return;
  state.view.fileName = file.name;
  if (!fits(file.size, file.name)) {  // refused before it is read
    render();
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (give(bytes, true, file.name)) {
    tell(
        isText(bytes) ?
            '' :
            `${file.name} is not text: it runs byte for byte, as the console ` +
                'runs it, and its bytes that are not UTF-8 show as \ufffd in the ' +
                'transcript.');
  }
  render();
}

const strictText = new TextDecoder('utf-8', {fatal: true});
// Whether bytes are text: UTF-8 with no control bytes but tab, CR and LF.
function isText(bytes) {
  for (const b of bytes)
    if (b < 32 && b !== 9 && b !== 10 && b !== 13) return false;
  try {
    strictText.decode(bytes);
    return true;
  } catch (e) {
    return false;
  }
}

// What an input's run came to, chosen and announced once: the last output
// line of a typed line, or how many lines a paste or a file ran and its
// last answer.
function ranInput() {
  const s = state.session;
  const v = state.view;
  const run = s.runs[s.runs.length - 1];
  v.chosen = lastOutput();
  const n = run.to - run.from;
  const said = v.made ? [v.made] : [];
  v.made = '';
  if (v.predict.on) {
    showUpTo(v.predict.shown);  // the end of input is not asked
    if (n === 1) said.push(`Line ${run.to} ran: predict its steps`);
    if (n > 1)
      said.push(`${n} lines ran, to line ${run.to}: predict their steps`);
  } else if (n === 1 && v.chosen >= 0) {
    said.push(`Line ${run.to}: ${textOf(v.chosen)}`);
  } else if (n > 1) {
    said.push(`${n} lines ran, to line ${run.to}; ${lastAnswer(run.from)}`);
  }
  if (s.ended) said.push('The input has ended.');
  effect('say run', said.join('. '));
  noteLinkLimit();
  if (v.link) refreshLink();
  // A line typed in predict mode is then predicted: the keys go to the guess,
  // and the stepper, with the question, comes into view.
  const toGuess = v.predict.on && asked() >= 0;
  if (toGuess && document.activeElement === input) effect('to stepper');
  const typing = document.activeElement === input;
  render();
  if ((toGuess && typing) || lostFocus()) focusNext();
}

// The last step that the program wrote a line for, before the closing
// banner if the input has ended; -1 if there is none.
function lastOutput() {
  let k = stepCount() - 1;
  if (k > 0 && kindOf(k) === 'end') --k;
  return k;
}

// Whether the focus was on a control that the last render took away, such
// as Stop at the end of a run, or End of input once the input has ended.
function lostFocus() {
  const at = document.activeElement;
  // (closest, not a layout: the page hides with the hidden attribute)
  return !at || at === document.body || at.disabled ||
      at.closest('[hidden]') !== null;
}

// Where the keys go next: to the guess while a step is asked, else to the
// typing line, or to the transcript once the input has ended.
function focusNext() {
  const to = asked() >= 0 ? $('guess') :
      state.session.ended ? transcript :
                            input;
  to.focus({preventScroll: true});
}

// The last answer of the lines from line n on, in words.
function lastAnswer(n) {
  for (let k = stepCount() - 1; k >= 0; --k) {
    if (readAt(stepAt(k).read).line < n) break;
    if (kindOf(k) === 'answer') return `the last answer is ${stepAt(k).value}`;
  }
  return 'no line gave an answer';
}

// --- Stepping -------------------------------------------------------------

// Shows step k (within the session), and says it aloud.
function choose(k) {
  const v = state.view;
  if (asked() >= 0) return;  // nothing moves while a step is asked
  v.chosen = stepCount() === 0 ? -1 : Math.max(0, Math.min(k, stepCount() - 1));
  effect('say step');
  render();
}

// The first and last step of the chosen line.
function lineSteps() {
  const step = stepAt(state.view.chosen);
  if (!step) return null;
  const read = readAt(step.read);
  return {first: read.first, last: read.first + read.count - 1};
}

function chooseLine(n) {  // line n from 0: the first step of its first read
  const reads = state.session.reads;
  for (let r = 0; r < reads.line.length; ++r) {
    if (reads.line.data[r] === n && reads.count.data[r] > 0)
      return choose(reads.first.data[r]);
  }
}

// Play shows the chosen line's steps one by one and stops at its end, or
// plays on into the next lines when that is chosen.
function play() {
  const v = state.view;
  if (v.playing !== null) {
    clearInterval(v.playing);
    v.playing = null;
    render();
    return;
  }
  const line = lineSteps();
  if (!line) return;
  if (v.chosen >= (playOn() ? stepCount() - 1 : line.last)) choose(line.first);
  const end = () => playOn() ? stepCount() - 1 : line.last;
  v.playing = setInterval(() => {
    choose(v.chosen + 1);
    if (v.chosen >= end()) play();  // at the end: stops
  }, 1600 / state.view.speed);
  render();
}

const playOn = () => state.view.playOn;

// --- Links and files out --------------------------------------------------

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

const base = () => location.href.replace(/#.*/, '');
// A file being run ends the input too, once it has been read.
const endMark = () =>
    state.session.ended || state.session.closing ? '&end' : '';

// Whether the session's link is short enough for a browser to open, with
// room for the exercise link's mark, so that one rule serves both.
function linkFits(s) {
  const length = base().length + 4 + Math.ceil(s.fedBytes * 4 / 3) +
      endMark().length + '&predict'.length;
  return length <= MAX_LINK;
}

// Copies the session's link; an exercise link opens in predict mode.
async function copyLink(exercise = false) {
  const href = linkHref(exercise);
  state.view.link = {href, exercise, copied: false};
  render();
  await toClipboard(href);
}

const linkHref = (exercise) => base() +
    '#in=' + toBase64(allBytes(state.session.fed)) + endMark() +
    (exercise ? '&predict' + setMark() : '');

async function toClipboard(href) {
  try {
    await navigator.clipboard.writeText(href);
    if (state.view.link?.href === href) state.view.link.copied = true;
  } catch (e) {
    // No clipboard here (a file: page, or no permission): the link stays.
  }
  render();
}

// A link copied during a run is made again when the run ends: a Stop may
// have cut its input, and a file's end is then known.
function refreshLink() {
  const link = state.view.link;
  const href = linkHref(link.exercise);
  if (href === link.href) return;
  state.view.link = {href, exercise: link.exercise, copied: false};
  toClipboard(href);
}

function save(chunks, name) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob(chunks, {type: 'text/plain'}));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 0);
}

// A note when the session outgrows a link, once, with what to do instead.
function noteLinkLimit() {
  if (linkFits(state.session) || state.view.notice !== '') return;
  tell(
      `This session's input is ${megabytes(state.session.fedBytes)}: its ` +
      `link would be longer than the ${MAX_LINK.toLocaleString('en')} ` +
      'characters a browser opens, so Copy link is off. Save your lines ' +
      'keeps the input; Open a file replays it.');
}

// --- A session ------------------------------------------------------------

// A fresh session; the first one replays the link the page was opened with,
// which stays in the address, so that a reload or a bookmark replays it too.
// A restart leaves the link.
function start(fromLink) {
  const v = state.view;
  if (!fromLink && location.hash !== '')
    history.replaceState(null, '', location.pathname + location.search);
  if (v.playing !== null) play();
  state.engine = null;
  state.session = newSession();
  Object.assign(v, {
    chosen: -1,
    follow: true,
    link: null,
    notice: '',
    fileName: 'no file chosen',
    predict: newPredict(v.predict.on)  // a restart keeps the mode
  });
  setLine('');
  render();
  return loadProgram().then((loaded) => {
    if (!loaded) return;
    render();
    if (fromLink) replayLink();
    render();
    focusNext();
  });
}

// What a link of this page holds: #in=BYTES, then &end, &predict and the
// exercise set's &set=LEVEL-SEED; null
// when the address holds none.
function parseLink(hash) {
  if (!hash.startsWith('#in=')) return null;
  const [data, ...marks] = hash.slice(4).split('&');
  let bytes = null;
  try {
    if (/^[A-Za-z0-9_-]*$/.test(data)) bytes = fromBase64(data);
  } catch (e) {
    // not base64url: a link cut short, or mistyped
  }
  const known = (m) =>
      m === 'end' || m === 'predict' || /^set=\d+-\d+$/.test(m);
  const unknown = marks.filter((m) => !known(m));
  return {
    bytes,
    end: marks.includes('end'),
    predict: marks.includes('predict'),
    unknown
  };
}

// A link's bytes, replayed once, with a note that says so.
function replayLink() {
  const link = parseLink(location.hash);
  if (!link) {
    setFromLink(location.hash, false);
    return;
  }
  if (link.bytes === null) {
    tell(
        'This link is broken: its input is not the base64url this page ' +
        'writes (it may have been cut short), so nothing was replayed.');
    return;
  }
  if (link.predict) setPredict(true);
  state.view.linkNote = `This session comes from a link: its ${
      link.bytes.length} bytes of input are replayed.`;
  if (link.unknown.length > 0)
    state.view.linkNote += ` Its marks ${link.unknown.join(', ')} mean ` +
        'nothing to this page and are left out.';
  give(link.bytes, link.end, 'The link');
  setFromLink(location.hash, true);
}

// --- Wiring ---------------------------------------------------------------

const input = $('line');
const transcript = $('transcript');
input.addEventListener('keydown', (event) => {
  if (event.key === 'Enter') {
    const text = input.value;
    setLine('');
    if (!enter(text)) render();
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

// Text put in at the caret, with what the typing line holds around it.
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
// input method) run as a paste does; the typing line would join them.
input.addEventListener('beforeinput', (event) => {
  const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
  if (!text.includes('\n')) return;
  event.preventDefault();
  insertText(text);
});

function recall(dir) {
  const v = state.view;
  const h = v.history;
  if (dir < 0 && v.historyAt > 0) {
    if (v.historyAt === h.length) v.draft = input.value;
    setLine(h[--v.historyAt]);
  } else if (dir > 0 && v.historyAt < h.length) {
    ++v.historyAt;
    setLine(v.historyAt === h.length ? v.draft : h[v.historyAt]);
  }
  render();
}

transcript.addEventListener('pointerdown', (event) => {
  state.view.pointer = event.pointerType;
});
// A click on a line chooses it; a tap chooses it and brings the stepper into
// view without raising a phone's keyboard. Elsewhere it is a place to type.
transcript.addEventListener('click', (event) => {
  if (event.target === input) return;
  const block = event.target.closest('[data-line]');
  if (block) chooseLine(Number(block.dataset.line) - 1);
  if (block && state.view.pointer === 'touch') {
    effect('to stepper');
    render();
  } else if (!input.disabled && !window.getSelection().toString()) {
    input.focus({preventScroll: true});
  }
});
transcript.addEventListener('keydown', (event) => {
  if (event.target === input) return;
  const step = stepAt(state.view.chosen);
  const line = step ? readAt(step.read).line : state.session.lines.length;
  if (event.key === 'ArrowUp')
    chooseLine(Math.max(0, line - 1));
  else if (event.key === 'ArrowDown')
    chooseLine(line + 1);
  else
    return;
  event.preventDefault();
});
// The end stays in view unless the reader scrolls up from it (the end
// moving on from where the page put it is no scroll of the reader's).
transcript.addEventListener('scroll', () => {
  const t = transcript;
  if (t.scrollTop === drawn.pinnedAt) return;
  state.view.follow = t.scrollTop + t.clientHeight >= t.scrollHeight - 8;
});

function stepKeys(event) {
  if (event.target.tagName === 'INPUT') return;
  const line = lineSteps();
  if (!line) return;
  const k = state.view.chosen;
  const from = document.activeElement;
  if (event.key === 'ArrowLeft' || event.key === 'ArrowUp')
    choose(k - 1);
  else if (event.key === 'ArrowRight' || event.key === 'ArrowDown')
    choose(k + 1);
  else if (event.key === 'Home')
    choose(line.first);
  else if (event.key === 'End')
    choose(line.last);
  else
    return;
  event.preventDefault();
  keepFocus(from);
}
$('step-title').parentElement.addEventListener('keydown', stepKeys);

// Previous and Next, each the other's partner: a button that a step turns
// off hands the focus to its partner, so that the keyboard stays in the
// stepper.
const PARTNER = {
  prev: 'next',
  next: 'prev'
};
function keepFocus(button) {
  const partner = $(PARTNER[button.id] ?? '');
  if (partner && button.disabled && document.activeElement !== partner)
    partner.focus();
}
function stepButton(id, action) {
  $(id).addEventListener('click', () => {
    action();
    keepFocus($(id));
  });
}
stepButton('prev', () => choose(state.view.chosen - 1));
stepButton('next', () => choose(state.view.chosen + 1));
$('reset').addEventListener('click', () => {
  const line = lineSteps();
  if (line) choose(line.first);
});
$('scrub').addEventListener('input', () => {
  const line = lineSteps();
  if (line) choose(line.first + Number($('scrub').value) - 1);
});
$('play').addEventListener('click', play);
$('speed').addEventListener('change', () => {
  state.view.speed = Number($('speed').value);
  if (state.view.playing !== null) {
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
$('restart').addEventListener('click', () => start(false));
$('play-on').addEventListener('change', () => {
  state.view.playOn = $('play-on').checked;
});
$('stop').addEventListener('click', () => {
  state.session.stopping = true;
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
$('copy-link').addEventListener('click', () => copyLink());
$('copy-exercise').addEventListener('click', () => copyLink(true));
$('predict').addEventListener('click', () => {
  setPredict(!state.view.predict.on);
  render();
});
const guess = $('guess');
guess.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' || guess.value.trim() === '') return;
  event.preventDefault();
  const text = guess.value;
  effect('clear guess');
  answer(text);
  afterAnswer();
});
$('reveal').addEventListener('click', () => {
  answer(null);
  afterAnswer();
});
// The keys go on to the next question (Reveal too leaves them there), and
// back to the typing line once every step is answered.
function afterAnswer() {
  render();
  if (asked() >= 0)
    guess.focus({preventScroll: true});
  else if (!input.disabled)
    input.focus({preventScroll: true});
}
$('save-results')
    .addEventListener('click', () => save([resultsText()], 'results.tsv'));
$('save').addEventListener(
    'click', () => save([state.session.out.view()], 'transcript.txt'));
$('save-echo')
    .addEventListener(
        'click', () => save(withEchoes(), 'transcript-with-echoes.txt'));
$('save-input')
    .addEventListener('click', () => save(state.session.fed, exerciseFile()));
for (const example of document.querySelectorAll('[data-example]')) {
  example.addEventListener('click', () => {
    enter(example.dataset.example);
    focusNext();
  });
}
// On a narrow screen the stepper is drawn above the console: it comes first
// in the document too, so that Tab and a screen reader meet them in the
// order they are seen.
const narrow = matchMedia('(max-width: 48rem)');
function orderPanes() {
  const main = document.querySelector('main');
  const stepper = $('step-title').parentElement;
  const focused = document.activeElement;
  if (narrow.matches)
    main.insertBefore(stepper, main.querySelector('.console'));
  else
    main.append(stepper);
  if (focused !== document.activeElement) focused.focus({preventScroll: true});
}
narrow.addEventListener('change', orderPanes);
orderPanes();
if (embedded) document.documentElement.classList.add('embed');
if (matchMedia('(prefers-reduced-motion: reduce)').matches)
  document.documentElement.classList.add('still');

start(true);
