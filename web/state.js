// The page's one state object, and what changes it. Every change goes
// through update(), which schedules one render() of the whole state: an
// event's handler, a run's progress and its end alike. Nothing here touches
// the page's elements; draw.js draws the state, and the one-shot effects
// (the typing line's text, what is said, where the focus goes) are asked of
// it in view.effects.

import {render} from './draw.js';
import {isError, precisionOf} from './kinds.js';
import {isLevel, isSeed, LEVELS, MAX_SEED, seedFrom, setLines, setName} from './levels.js';
import {ADDRESS_BYTES, base64Chunks, linkFits, linkOfBase64, MAX_LINK, parseLink, tabLink} from './links.js';
import {createReporter} from './lms.js';
import {addRowList, allRows, asked, attemptRows, clearRecord, guessed, judge, linkAttempt, memoryStorage, newPredict, onRecord, openRecord, resumeAttempt, setDone, startAttempt, syncRecord, tally} from './predict.js';
import {closeSession, feed, formatted, loadProgram, programStack, stopRun} from './program.js';
import {exerciseFile as fileOf} from './saving.js';
import {kindOf, lastAnswer, lastOutput, lineCount, newSession, readAt, stepAt, stepCount, textOf, valueOf} from './session.js';
import {keepAhead, keepInput, keepOnly, newKeeper, newTabKey, readInput, tabStorage} from './tab-input.js';

// Input the page runs at once: more would hold too much of the transcript
// and its steps in the browser's memory. The console takes any size.
export const MAX_INPUT = 2 * 1024 * 1024;

const newView = () => ({
  chosen: -1,     // the step shown
  playing: null,  // the timer of Play
  follow: true,   // the transcript's end is kept in view
  // One-shot effects for render() to do, in order, after it has drawn:
  // {kind, value}, kind one of 'line' (the typing line's text is set to
  // value), 'clear guess', 'to stepper' (it is brought into view), 'say
  // step' (the step shown is announced), 'say run' (value is announced),
  // 'focus' (the keys go where they go next: value 'always', 'if here'
  // when the page has the focus already, so that the embedded view in a
  // course page's frame takes it from nothing there, or 'if lost' when the
  // control that had them was taken away), 'keep focus' (value, a
  // stepping button that the step turned off, hands the focus to its
  // partner) and 'answered' (the keys go to the next question, or back to
  // the typing line).
  effects: [],
  made: '',  // what the page made of the input it gives next, to be said
  history: [],
  historyAt: 0,
  draft: '',
  // {href, exercise, copied, during} once Copy link was pressed (during: in
  // a run, whose end makes it again)
  link: null,
  linkNote: '',
  notice: '',        // a limit, a refusal, or a file that is not text
  courseNotice: '',  // what the course's LMS refused, kept past new input
  fileName: 'no file chosen',
  predict: newPredict(),
  verdict: null,     // the last result, as #verdict says it: {n, ...result}
  speed: 4,          // Play's speed, 1 to 10
  playOn: false,     // Play goes on into the next lines
  pointer: 'mouse',  // what the last press on the console was made with
});

export const state = {
  limits: {stack: 0, line: 0},  // the program's, from the bridge
  session: newSession(),
  level: 1,           // the exercise level chosen
  set: null,          // the set the session is: {session, level, seed, bytes}
  lastSeed: 0,        // the seed of the last set made
  predictOff: false,  // the learner turned predict mode off
  record: openRecord(browserStorage()),  // the exercise's, shared by tabs
  attempt: 0,                            // this tab's attempt in the record
  owing: -1,        // predict turned off during a run: shown from this step on
  base: '',         // the page's address, without its hash and embed mark
  embedded: false,  // the compact view, for a course page's frame
  exercise: '',     // the link of the exercise opened, which Restart replays
  // The session's input as this tab keeps it once it is too long for the
  // address (links.js): a keeper (tab-input.js) with the session it keeps.
  tab: null,
  learner: '',  // the learner's name, for the results
  // The course's LMS, when the page runs inside one: {reporter, resume, at,
  // rows} (at: the question to resume at once the course's set has run;
  // rows: those not yet sent).
  course: null,
  view: newView(),
};

// The browser's storage, shared by its tabs; one of the page's visit where
// there is none (storage turned off).
function browserStorage() {
  try {
    localStorage.getItem('');
    return localStorage;
  } catch (e) {
    return memoryStorage();
  }
}

// This tab's storage, where a long session's input is kept; null for none.
const tabStore = tabStorage();

// --- The one update path ---------------------------------------------------

let scheduled = false;
// Changes the state (change, if given, is called with it) and schedules the
// one render of it, once for any number of updates before it is drawn.
export function update(change) {
  if (change) change(state);
  if (scheduled) return;
  scheduled = true;
  queueMicrotask(() => {
    scheduled = false;
    render(state);
  });
}

const effect = (kind, value) => state.view.effects.push({kind, value});
const tell = (notice) => {
  state.view.notice = notice;
};

// What a run tells the state: its progress, its end, and input it could not
// run.
const hooks = {
  progress: () => update(keepAheadOfRun),
  ran: (run) => update(() => ranInput(run)),
  lost: () => update(
      () => tell(
          'The input had ended, so what was given during the run was not run.')),
};

// --- Input ----------------------------------------------------------------

// Whether the page can hold a session of n more bytes of input; if not, a
// note says so (with what the session has run, when n alone would fit) and
// names the console's command, which takes any size.
function fits(n, what) {
  const held = state.session.givenBytes;
  if (held + n <= MAX_INPUT) return true;
  const most = megabytes(MAX_INPUT);
  const why = n <= MAX_INPUT ?
      `with the ${megabytes(held)} this session has run, that passes the ` +
          `most this page runs, ${most}, of input in a session` :
      `this page runs at most ${most} of input in a session`;
  tell(
      `${what} is ${megabytes(n)}; ${why}. The console program takes any ` +
      'size: postfix_nortation_calc < FILE');
  return false;
}

// Gives bytes to the program, if it runs and they fit.
function give(bytes, close, what) {
  const s = state.session;
  if (!s.engine || s.ended || !fits(bytes.length, what)) return false;
  tell('');  // a note about an earlier input no longer holds
  feed(s, bytes, close, hooks);
  return true;
}

// Numbers with their thousands grouped, made once with the page: the first
// format made takes tens of ms, which the note after a Stop would wait for.
const grouped = new Intl.NumberFormat('en');

// A size in words: exact in bytes, and in MiB (rounded away from the limit
// it is compared with) when it is that large.
export function megabytes(n) {
  const bytes = `${grouped.format(n)} bytes`;
  if (n < 2 ** 20) return bytes;
  const mib = n / 2 ** 20;
  return `${bytes} (${Number.isInteger(mib) ? mib : mib.toFixed(3)} MiB)`;
}

const encoder = new TextEncoder();

// Evaluates a line, as Enter on a terminal.
const enter = (text) => update(() => {
  const v = state.view;
  if (text !== '' && v.history[v.history.length - 1] !== text)
    v.history.push(text);
  v.historyAt = v.history.length;
  v.draft = '';
  give(encoder.encode(text + '\n'), false, 'The line');
});

// A typed line, run as Enter runs it: the typing line is emptied.
export const typed = (text) => update(() => {
  effect('line', '');
  enter(text);
});

// An example's line, run as if typed; the keys go on to where they go next.
export const example = (text) => update(() => {
  enter(text);
  effect('focus', 'always');
});

// The end of input, as Ctrl-D at the prompt. Text already typed goes first,
// without a newline, as Ctrl-D sends it.
export const endInput = (text) => update(() => {
  effect('line', '');
  give(encoder.encode(text), true, 'The line');
});

// A paste runs its lines; a last line without a newline stays in the typing
// line, as on a terminal.
export const paste = (text) => update(() => {
  text = text.replace(/\r\n/g, '\n');
  const nl = text.lastIndexOf('\n');
  if (nl >= 0) {
    const lines = text.slice(0, nl + 1);
    for (const line of lines.split('\n').slice(0, -1))
      if (line !== '') state.view.history.push(line);
    state.view.historyAt = state.view.history.length;
  }
  effect('line', text.slice(nl + 1));
  if (nl >= 0) give(encoder.encode(text.slice(0, nl + 1)), false, 'The paste');
});

// Recalls an earlier (dir -1) or later (dir 1) line; typed, what the typing
// line holds now, kept as the draft when the recall leaves it.
export const recall = (dir, typed) => update(() => {
  const v = state.view;
  const h = v.history;
  if (dir < 0 && v.historyAt > 0) {
    if (v.historyAt === h.length) v.draft = typed;
    effect('line', h[--v.historyAt]);
  } else if (dir > 0 && v.historyAt < h.length) {
    ++v.historyAt;
    effect('line', v.historyAt === h.length ? v.draft : h[v.historyAt]);
  }
});

// A file is the rest of standard input, byte for byte: its end is the end
// of input, as for postfix_nortation_calc < FILE.
export async function openFile(file) {
  const s = state.session;
  if (!file || !s.engine || s.ended) return;
  let fit = false;
  update(() => {
    state.view.fileName = file.name;
    fit = fits(file.size, file.name);  // else refused before it is read
  });
  if (!fit) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  update(() => {
    if (!give(bytes, true, file.name) || isText(bytes)) return;
    tell(
        `${file.name} is not text: it runs byte for byte, as the console ` +
        'runs it, and its bytes that are not UTF-8 show as \ufffd in the ' +
        'transcript.');
  });
}

const strictText = new TextDecoder('utf-8', {fatal: true});
// Whether bytes are text: UTF-8 with no control bytes but tab, CR and LF.
// Bytes all below 128 are UTF-8 as they are: only others are decoded.
function isText(bytes) {
  let ascii = true;
  for (let i = 0; i < bytes.length; ++i) {
    const b = bytes[i];
    if (b < 32 && b !== 9 && b !== 10 && b !== 13) return false;
    if (b > 127) ascii = false;
  }
  if (ascii) return true;
  try {
    strictText.decode(bytes);
    return true;
  } catch (e) {
    return false;
  }
}

// The program's own stack, bottom first (for the page's tests).
export const ownStack = () => programStack(state.session);

// Stops the run at the line it reads.
export const stop = () => update(() => stopRun(state.session));

// What an input's run came to, chosen and announced once: the last output
// line of a typed line, or how many lines a paste or a file ran and its
// last answer.
function ranInput(run) {
  const s = state.session;
  const v = state.view;
  v.chosen = lastOutput(s);
  const n = run.to - run.from;
  const said = v.made ? [v.made] : [];
  v.made = '';
  if (state.owing >= 0) {  // predict turned off during the run
    const shown = [];
    for (let k = state.owing; k < stepCount(s); ++k)
      if (kindOf(s, k) !== 'end') shown.push(resultOf(k, '', 'shown'));
    keep(shown);
    state.owing = -1;
  }
  if (run.stopped) said.push('Stopped');  // before what it came to
  if (v.predict.on) {
    // the end of input is not asked; a resumed attempt goes on where it was
    revealUpTo(Math.max(
        v.predict.revealed, Math.min(attemptProgress(), stepCount(s)),
        resumeStep()));
    courseAt();
    if (n === 1) said.push(`Line ${run.to} ran: predict its steps`);
    if (n > 1)
      said.push(`${n} lines ran, to line ${run.to}: predict their steps`);
  } else if (n === 1 && v.chosen >= 0) {
    said.push(`Line ${run.to}: ${textOf(s, v.chosen)}`);
  } else if (n > 1) {
    said.push(`${n} lines ran, to line ${run.to}; ${lastAnswer(s, run.from)}`);
  }
  if (s.ended) said.push('The input has ended.');
  effect('say run', said.join('. '));
  noteLinkLimit();
  keepAddress();
  if (v.link) refreshLink(v.link);
  // A line typed in predict mode is then predicted: the keys go to the guess,
  // and the stepper, with the question, comes into view.
  effect('focus', 'after run');
}

// --- Stepping -------------------------------------------------------------

// The step asked in predict mode, or -1.
export const askedStep = () =>
    asked(state.view.predict, stepCount(state.session));

// Shows step k (within the session), and says it aloud; from, the button
// pressed, if any, keeps the focus in the stepper.
export const choose = (k, from = null) => update(() => {
  const v = state.view;
  if (askedStep() >= 0) return;  // nothing moves while a step is asked
  const count = stepCount(state.session);
  v.chosen = count === 0 ? -1 : Math.max(0, Math.min(k, count - 1));
  effect('say step');
  if (from) effect('keep focus', from);
});

// The first and last step of the chosen line.
export function lineSteps() {
  const s = state.session;
  const step = stepAt(s, state.view.chosen);
  if (!step) return null;
  const read = readAt(s, step.read);
  return {first: read.first, last: read.first + read.count - 1};
}

// Chooses line n from 0: the first step of its first read.
export function chooseLine(n) {
  const reads = state.session.reads;
  for (let r = 0; r < reads.line.length; ++r) {
    if (reads.line.data[r] === n && reads.count.data[r] > 0)
      return choose(reads.first.data[r]);
  }
}

// The line of the chosen step, from 0; past the last line when none is.
export function chosenLine() {
  const s = state.session;
  const step = stepAt(s, state.view.chosen);
  return step ? readAt(s, step.read).line : lineCount(s);
}

// Play shows the chosen line's steps one by one and stops at its end, or
// plays on into the next lines when that is chosen.
export const play = () => update(() => {
  const v = state.view;
  if (v.playing !== null) {
    clearInterval(v.playing);
    v.playing = null;
    return;
  }
  const line = lineSteps();
  if (!line) return;
  const last = () => v.playOn ? stepCount(state.session) - 1 : line.last;
  if (v.chosen >= last()) choose(line.first);
  v.playing = setInterval(() => {
    choose(v.chosen + 1);
    if (v.chosen >= last()) play();  // at the end: stops
  }, 1600 / v.speed);
});

// Play's speed, 1 to 10: a Play going on goes on at it.
export const setSpeed = (speed) => update(() => {
  state.view.speed = speed;
  if (state.view.playing !== null) {
    play();
    play();
  }
});

export const setPlayOn = (on) => update(() => {
  state.view.playOn = on;
});

export const setPointer = (pointer) => update(() => {
  state.view.pointer = pointer;
});

export const setFollow = (follow) => update(() => {
  state.view.follow = follow;
});

export const toStepper = () => update(() => effect('to stepper'));

// --- Predict mode ---------------------------------------------------------

// The results of predict mode so far.
export const results = () => allRows(state.record);

// The record's rows as the results file holds them (results.js), with the
// learner's name: the one place that reads the record's rows for the file.
export const resultRows = () => results().map(
    (r) => ({...r, set: r.set || 'typed', learner: state.learner}));

// The mark of the set the session is, or "typed" for lines typed or opened.
export const setMark = () => currentSet() ?? 'typed';

// The row of the results for step k.
function resultOf(k, guess, result) {
  const s = state.session;
  const read = readAt(s, stepAt(s, k).read);
  return {
    attempt: state.attempt,
    line: read.line + 1,
    step: k - read.first + 1,
    k,
    program: textOf(s, k),
    guess,
    result
  };
}

// Checks a guess of the step asked (null: shown without one), shows the
// step, and moves on to the next one. A number guessed is judged as the
// program writes it (in its worker): once it has, after the guesses before
// it; a guess made before a restart is dropped. Resolves once judged.
let checking = null;  // the guesses still to judge, in turn, if any waits
export function check(guess) {
  if (guess !== null) update(() => effect('clear guess'));
  if (checking === null && numberOf(askedStep(), guess) === null) {
    checked(guess, askedStep(), null);  // nothing to ask the program
    return Promise.resolve();
  }
  const mine = (checking ?? Promise.resolve())
                   .catch(() => {})
                   .then(() => judgeAsked(guess));
  checking = mine;
  const done = () => {
    if (checking === mine) checking = null;
  };
  mine.then(done, done);
  return mine;
}

// Resolves once every guess given so far is judged (for the page's tests).
export const judged = () => checking ?? Promise.resolve();

async function judgeAsked(guess) {
  const s = state.session;
  const k = askedStep();
  const f = numberOf(k, guess);
  const written = f === null ?
      null :
      await formatted(s, f, precisionOf(s.kinds, kindOf(s, k)));
  if (state.session !== s) return;  // restarted while the program wrote it
  checked(guess, k, written);
}

// The number guessed at step k, when the guess is judged by how the program
// writes it; else null.
function numberOf(k, guess) {
  if (guess === null || k < 0) return null;
  const s = state.session;
  return isError(s.kinds, kindOf(s, k)) ? null : guessed(guess);
}

// Step k judged with the guess, written as the program writes it: shown,
// kept, and the next step asked; nothing if k is no longer the one asked.
const checked = (guess, k, written) => update(() => {
  effect('answered');
  if (k < 0 || askedStep() !== k) return;
  const s = state.session;
  const kind = kindOf(s, k);
  const result = resultOf(
      k, guess ?? '',
      judge(
          guess, {
            value: valueOf(s, k),
            error: isError(s.kinds, kind),
            precision: precisionOf(s.kinds, kind)
          },
          () => written));
  keep([result]);
  state.view.verdict = {n: results().length, ...result};
  revealUpTo(k + 1);
  const next = askedStep();
  if (next < 0 || resultOf(next, '', '').line !== result.line)
    effect('say run', lineDone(result.line));
  if (next < 0 && currentSet())
    setDone(state.record, state.attempt || undefined);
  courseAt();
});

// What #run-said says once every step of line n is answered: its score in
// this attempt, each step counted once, by its latest answer.
function lineDone(n) {
  const latest = new Map();
  for (const r of attemptRows(state.record, state.attempt))
    if (r.line === n) latest.set(r.step, r);
  const t = tally([...latest.values()]);
  return `Line ${n} done: ${t.right} of ${t.asked} steps right`;
}

// Shows the steps before k, and the end of input with them, which is not
// asked.
function revealUpTo(k) {
  const s = state.session;
  const p = state.view.predict;
  p.revealed = k;
  while (p.revealed < stepCount(s) && kindOf(s, p.revealed) === 'end')
    ++p.revealed;
  state.view.chosen = Math.max(0, p.revealed - 1);
}

// Turns predict mode on or off: what is shown stays shown, and the results
// so far are kept until a restart. Steps still asked when it is turned off
// are shown, and the results say so.
function setPredict(on) {
  const s = state.session;
  const p = state.view.predict;
  if (p.on && !on) {
    const shown = [];
    for (let k = p.revealed; k < stepCount(s); ++k)
      if (kindOf(s, k) !== 'end') shown.push(resultOf(k, '', 'shown'));
    keep(shown);
    if (s.running) state.owing = stepCount(s);
  }
  state.view.predict = newPredict(on, stepCount(s));
  state.view.verdict = null;
  if (!on) courseAt();
}

// The learner's press of Predict: a new set then keeps the mode it leaves.
export const togglePredict = () => update(() => {
  const on = !state.view.predict.on;
  state.predictOff = !on;
  setPredict(on);
  keepAddress();
});

// Shows every step still asked: each counts as shown (the page asks first).
export const showAll = () => update(() => {
  const s = state.session;
  const p = state.view.predict;
  if (!p.on) return;
  const shown = [];
  for (let k = p.revealed; k < stepCount(s); ++k)
    if (kindOf(s, k) !== 'end') shown.push(resultOf(k, '', 'shown'));
  keep(shown);
  if (s.running) state.owing = stepCount(s);
  revealUpTo(stepCount(s));
  state.view.verdict = null;
  if (shown.length > 0 && currentSet())
    setDone(state.record, state.attempt || undefined);
  courseAt();
});

// Empties the record of every attempt (the page asks first); this tab goes
// on with a new one.
export const clearAll = () => update(() => {
  clearRecord(state.record);
  state.attempt = startAttempt(state.record, {
                    set: currentSet() ?? '',
                    link: location.hash
                  }).attempt;
  state.view.verdict = null;
});

// --- Links and files out --------------------------------------------------

// The set the session is, if it is one and nothing was given after it.
const currentSet = () => {
  const set = state.set;
  return set && set.session === state.session &&
          set.bytes === state.session.givenBytes ?
      setName(set.level, set.seed) :
      null;
};

export const exerciseFile = () => fileOf(currentSet());

// Whether the session's link is short enough for a browser to open.
export const sessionLinkFits = (s = state.session) =>
    linkFits(state.base, s.givenBytes, s.ended || s.closing);

// The session's input in base64url, for its links.
const givenBase64 = base64Chunks();

const linkHref = (exercise) =>
    linkOfBase64(state.base, givenBase64(state.session.given), {
      end: state.session.ended || state.session.closing,
      exercise,
      set: currentSet()
    });

// Copies the session's link; an exercise link opens in predict mode.
export const copyLink = (exercise = false) => update(() => {
  const href = linkHref(exercise);
  state.view.link = {href, exercise, copied: false, during: runs()};
  toClipboard(href);
});

async function toClipboard(href) {
  try {
    await navigator.clipboard.writeText(href);
    update(() => {
      if (state.view.link?.href === href) state.view.link.copied = true;
    });
  } catch (e) {
    // No clipboard here (a file: page, or no permission): the link stays.
  }
}

// Whether the session's program runs input now.
const runs = () => state.session.running || state.session.waiting.length > 0;

// A link copied during a run is made again when the run ends: a Stop may
// have cut its input, and a file's end is then known. A link copied before
// the run no longer holds the session, and is taken away: a long session's
// link is made when Copy link is pressed, not again at every line.
function refreshLink(link) {
  if (!link.during) {
    state.view.link = null;
    return;
  }
  const href = linkHref(link.exercise);
  const same = href === link.href;
  state.view.link = same ?
      {...link, during: runs()} :
      {href, exercise: link.exercise, copied: false, during: runs()};
  if (!same) toClipboard(href);
}

// A note when the session outgrows a link, once, with what to do instead.
function noteLinkLimit() {
  if (sessionLinkFits() || state.view.notice !== '') return;
  tell(
      `This session's input is ${megabytes(state.session.givenBytes)}: its ` +
      `link would be longer than the ${grouped.format(MAX_LINK)} ` +
      'characters a browser opens, so Copy link is off. Save your lines ' +
      'keeps the input; Open a file replays it.');
}

// --- A session ------------------------------------------------------------

// The address's hash: the session's link, so that a reload or a bookmark
// replays it: a set's mark, its input while it is short, and past that the
// key of the input as this tab keeps it (links.js), so that a line costs
// what it adds, not what the session holds. Where the tab's storage refuses
// it, the address holds none, and a note says so.
function sessionHash() {
  const s = state.session;
  const set = currentSet();
  const marks = {end: s.ended || s.closing, exercise: state.view.predict.on};
  if (set) return `#set=${set}${marks.exercise ? '&predict' : ''}`;
  if (s.givenBytes === 0) return '';
  if (s.givenBytes <= ADDRESS_BYTES)
    return linkOfBase64('', givenBase64(s.given), marks);
  const keeper = tabKeeper();
  if (keepInput(keeper, s.given, s.givenBytes))
    return tabLink(keeper.key, marks);
  noteTabRefused(keeper);
  return '';
}

// At each slice of a long run, a few chunks of its input are kept for the
// tab ahead of the address, so that the task that ends the run writes
// little (a 2 MiB file is 128 chunks).
const KEEP_AHEAD_BYTES = 64 * 1024;
function keepAheadOfRun() {
  const s = state.session;
  if (s.givenBytes > ADDRESS_BYTES && !currentSet())
    keepAhead(tabKeeper(), s.given, s.givenBytes, KEEP_AHEAD_BYTES);
}

// The keeper of the session's input in this tab: made, with a new key,
// once the session outgrows the address; the tab then keeps only that and
// the exercise's input, which Restart replays.
function tabKeeper() {
  if (state.tab?.session === state.session) return state.tab;
  const key = newTabKey();
  keepOnly(tabStore, key, tabKeyOf(state.exercise));
  return state.tab = {...newKeeper(tabStore, key), session: state.session};
}

// The key of the tab's input that a hash names, or null (read from its
// head alone: a long #in= link is not decoded for it).
const tabKeyOf = (hash) => /^#tab=([0-9a-z]+)(&|$)/.exec(hash)?.[1] ?? null;

// A note, once a session, that the tab's storage would not keep its input.
function noteTabRefused(keeper) {
  if (keeper.told) return;
  keeper.told = true;
  tell(
      'This browser would not keep this session\'s input for the tab (its ' +
      'storage is full or turned off), so the address holds none of it and ' +
      'a reload would not replay it. Save your lines keeps the input; ' +
      'Copy link makes a link of it.');
}

// Keeps the address, and the attempt's link, at the session's.
function keepAddress() {
  const hash = sessionHash();
  if (hash !== location.hash)
    history.replaceState(null, '', location.pathname + location.search + hash);
  // (the hash as just written: reading a long address back costs as much)
  linkAttempt(state.record, hash, state.attempt || undefined);
}

// The steps of this tab's attempt answered or shown, in any tab: the
// question it is at.
function attemptProgress() {
  let next = 0;
  for (const r of attemptRows(state.record, state.attempt))
    if (r.k !== undefined) next = Math.max(next, r.k + 1);
  return next;
}

// Adds rows to the record; if the browser would not store it, a note says
// so, once.
let unsavedTold = false;
function keep(rows) {
  addRowList(state.record, rows);
  if (state.record.saved || unsavedTold) return;
  unsavedTold = true;
  tell(
      'This browser would not store the exercise\'s record (its storage ' +
      'is full or turned off): this tab keeps it until it is closed, and ' +
      'Save results saves it.');
}

// Another tab changed the record: its rows of this attempt are shown here
// too, at once.
export const recordChanged = () => update(() => {
  syncRecord(state.record);
  const p = state.view.predict;
  const progress = Math.min(attemptProgress(), stepCount(state.session));
  if (p.on && progress > p.revealed) {
    revealUpTo(progress);
    state.view.verdict = null;
  }
});

// A fresh session, and a new attempt in the record. The page opens with the
// link of its address (hash, resume true), whose attempt it goes on with if
// it is the record's last (a reload, a bookmark or a second tab); a link
// pasted into the address opens the same way. Restart (hash null) replays
// the exercise the session was opened with, a link's or a set's, as a new
// attempt, and empties a typed session. Resolves once the program has
// loaded and the link has been given to it.
export function start(hash = null, {resume = false, attempt = true} = {}) {
  const v = state.view;
  if (v.playing !== null) play();
  if (hash === null) hash = state.exercise;
  state.exercise = exerciseHash(hash);
  // the tab keeps the input of the link it opens, and the exercise's
  keepOnly(tabStore, tabKeyOf(hash), tabKeyOf(state.exercise));
  state.tab = null;
  if (hash !== location.hash)
    history.replaceState(null, '', location.pathname + location.search + hash);
  closeSession(state.session);
  const s = newSession();
  update(() => {
    state.session = s;
    state.set = null;
    state.owing = -1;
    // (an empty address holds no session: nothing to go on with)
    const resumed =
        resume && hash !== '' ? resumeAttempt(state.record, hash) : null;
    if (resumed) {
      state.attempt = resumed.attempt;
    } else if (attempt) {
      const set = setOfHash(hash);
      state.attempt = startAttempt(state.record, {set, link: hash}).attempt;
    }
    Object.assign(v, {
      chosen: -1,
      follow: true,
      link: null,
      notice: '',
      linkNote: '',
      fileName: 'no file chosen',
      verdict: null,
      predict: newPredict(v.predict.on)  // a restart keeps the mode
    });
    effect('line', '');
    effect('say run', '');  // what the run before came to stands no more
  });
  return loadProgram(s, hooks).then(({limits}) => {
    if (state.session !== s) return;  // restarted while loading
    update(() => {
      state.limits = limits;
      if (hash !== '') replayLink(hash);
      effect('focus', state.embedded ? 'if here' : 'always');
    });
  });
}

// The hash of an exercise, which a restart replays: a set, or a link opened
// in predict mode; '' for anything else.
const exerciseHash = (hash) =>
    /^#set=/.test(hash) || /&predict(&|$)/.test(hash) ? hash : '';

// The set a link names or holds, as its rows name it; '' for none.
function setOfHash(hash) {
  const link = parseLink(hash);
  const set = link.named ?? link.set;
  return set && !setError(set) ? setName(set.level, set.seed) : '';
}

// A link's bytes, replayed once, with a note that says so; or the set it
// names. A link the page cannot open is noted, with what is wrong in it.
function replayLink(hash) {
  const link = parseLink(hash);
  if (link.error) {
    tell(`This link cannot be opened: ${link.error}`);
    return;
  }
  if (link.named) {
    const {level, seed} = link.named;
    const wrong = setError(link.named);
    if (wrong) {
      tell(`This link cannot be opened: ${wrong}`);
      return;
    }
    if (link.predict) setPredict(true);
    state.view.linkNote = setNote(setName(level, seed));
    runSet(level, seed);
    noteUnknown(link.unknown);
    return;
  }
  if (link.tab) {
    replayTab(link);
    return;
  }
  if (link.bytes === null) {
    tell(
        'This link is broken: its input is not the base64url this page ' +
        'writes (it may have been cut short), so nothing was replayed.');
    return;
  }
  if (link.predict) setPredict(true);
  const wrong = link.set && setError(link.set);
  state.view.linkNote = link.set && !wrong ?
      setNote(setName(link.set.level, link.set.seed)) :
      `This session comes from a link: its ${
          link.bytes.length} bytes of input are replayed.`;
  noteUnknown(link.unknown);
  if (wrong) state.view.linkNote += ` Its set is left out: ${wrong}`;
  give(link.bytes, link.end, 'The link');
  if (link.set && !wrong) {
    state.set = {
      session: state.session,
      ...link.set,
      bytes: state.session.givenBytes
    };
    state.level = link.set.level;
  }
}

// The input that this tab kept under the key of an address (#tab=KEY),
// replayed once, with a note that says so. The session goes on keeping its
// input under that key, but an exercise's stays as it was opened, for
// Restart, and the session keeps its own under a new key. A key the tab's
// storage does not hold (the address was bookmarked, or opened in another
// tab or browser) is noted, with what keeps a long session.
function replayTab(link) {
  const bytes = readInput(tabStore, link.tab);
  if (bytes === null) {
    tell(
        'This address names a long session\'s input, which was kept only ' +
        'in the browser tab that ran it; this tab does not hold it, so ' +
        'nothing was replayed. Save your lines or Copy link keep a long ' +
        'session\'s input.');
    return;
  }
  if (link.predict) setPredict(true);
  state.view.linkNote = `This session comes from this tab's address: its ${
      bytes.length} bytes of input, kept by the tab, are replayed.`;
  noteUnknown(link.unknown);
  // What is given is what the tab holds: it is not written again. (The
  // keeper is the session's before the run's first slice asks for one.)
  const s = state.session;
  if (!link.predict) state.tab = {...newKeeper(tabStore, link.tab), session: s};
  give(bytes, link.end, 'The link');
  if (!link.predict)
    Object.assign(state.tab, {list: s.given, stored: s.givenBytes});
}

// The note of a session that a link gave as the exercise set named name.
const setNote = (name) => state.course ?
    `Exercise set ${name}, given by your course.` :
    `This session comes from a link: exercise set ${name}.`;

// What is wrong with a set's mark ({level, seed, text} or {error}) as a
// link wrote it; '' for nothing.
function setError(set) {
  if (set.error) return set.error;
  const [level, seed] = set.text.split(/(?<=\d)-/);
  if (!isLevel(set.level))
    return `its exercise level ${level} is none of the levels, 1 to ${
        LEVELS.length}.`;
  if (!isSeed(set.seed))
    return `its seed ${seed} is out of range: a seed is a whole number ` +
        `from 0 to ${MAX_SEED.toLocaleString('en')}.`;
  return '';
}

// The note of marks that mean nothing to the page: the first few, and how
// many more, so that it stays short whatever their number.
function noteUnknown(unknown) {
  if (unknown.length === 0) return;
  const shown = unknown.slice(0, 3).map(
      (m) => m.length > 20 ? m.slice(0, 20) + '\u2026' : m);
  const more = unknown.length > 3 ?
      ` and ${(unknown.length - 3).toLocaleString('en')} more` :
      '';
  state.view.linkNote += ` Its ${unknown.length === 1 ? 'mark' : 'marks'} ${
      shown.join(', ')}${more} mean nothing to this page and are left out.`;
}

// --- Exercise sets --------------------------------------------------------

export const chooseLevel = (level) => update(() => {
  state.level = level;
});

// A seed for a new set: never the last one, so that the next press makes
// another set.
function freshSeed() {
  const word = new Uint32Array(1);
  let seed = null;
  while (seed === null) {
    crypto.getRandomValues(word);
    seed = seedFrom(word[0], state.lastSeed);
  }
  return state.lastSeed = seed;
}

// A fresh run given a new set of the level chosen.
export function newExercise() {
  const level = state.level;
  state.exercise = '';
  start('', {
    attempt: false
  }).then(() => update(() => {
            const seed = freshSeed();
            state.attempt =
                startAttempt(state.record, {set: setName(level, seed)}).attempt;
            state.exercise = `#set=${setName(level, seed)}`;
            runSet(level, seed);
          }));
}

// Gives the session the set's lines, in predict mode unless the learner
// turned it off; #run-said says what was made, and then what it ran to.
function runSet(level, seed) {
  const lines = setLines(level, seed, state.limits);
  const bytes = encoder.encode(lines.join('\n') + '\n');
  state.set = {session: state.session, level, seed, bytes: bytes.length};
  state.level = level;
  state.course?.reporter.chose(setName(level, seed));
  if (!state.predictOff) setPredict(true);
  state.view.made =
      `Exercise set ${setName(level, seed)}: ${lines.length} lines of level ${
          level}, ${LEVELS[level - 1].name(state.limits)}` +
      (LEVELS[level - 1].about ? `. ${LEVELS[level - 1].about(state.limits)}` :
                                 '');
  give(bytes, false, 'The exercise set');
}

// --- The course's LMS -----------------------------------------------------

// Joins the course whose SCORM 1.2 run-time API the page was found in
// (lms.js): LMSInitialize, the learner's name for the results, and each row
// this tab adds to the record reported as it comes. Gives the link of what
// the course chose, for the page to open: its set in predict mode, the one
// the learner was doing for a course of a level; '' for none. Without an
// API, or when the LMS refuses to begin, the page is as it is alone.
export function openCourse(api) {
  const reporter = createReporter(api, {
    notice: (text) => update(() => {
      state.view.courseNotice = text;
    })
  });
  const {learner, launch, resume} = reporter.start();
  if (!reporter.open) return '';
  state.course = {reporter, resume, at: null, rows: []};
  state.learner = learner;
  // The rows this tab adds go to the LMS once the change that added them is
  // over: those of one change (a show all, say) with one commit.
  onRecord(state.record, (event) => {
    if (event.type !== 'row' || event.remote) return;
    if (state.course.rows.length === 0) queueMicrotask(sendRows);
    state.course.rows.push(event.row);
  });
  const mark = courseSet(launch, resume);
  if (!mark) return '';
  const [level, seed] = mark.split('-').map(Number);
  if (!isLevel(level) || !isSeed(seed)) {
    state.view.courseNotice = `The course asks for ${
                                  launch.set ? `exercise set ${mark}` :
                                               `exercise level ${level}`}, ` +
        `which this page cannot make: its levels are 1 to ${LEVELS.length}` +
        (launch.set ? `, its seeds 0 to ${MAX_SEED.toLocaleString('en')}` :
                      '') +
        '. Choose a level and press New exercise set.';
    return '';
  }
  if (resume?.set === mark) state.course.at = resume.at ?? {line: 1, step: 1};
  return `#set=${mark}&predict`;
}

// The set the course gives ("L-SEED"): the class's, or the learner's of the
// level the course chose (the one they were doing, else a new one); null
// when the course chose none.
function courseSet(launch, resume) {
  if (launch.set) return launch.set;
  if (launch.level === undefined) return resume?.set ?? null;
  if (resume?.set?.startsWith(`${launch.level}-`)) return resume.set;
  return setName(launch.level, isLevel(launch.level) ? freshSeed() : 0);
}

// Where step k is: its line and its step in the line, from 1.
function placeOf(k) {
  const s = state.session;
  const read = readAt(s, stepAt(s, k).read);
  return {line: read.line + 1, step: k - read.first + 1};
}

// The step to resume the course's set at, once it has run: the first at or
// after the question the learner left at, in this browser or another (past
// the last, all are shown); 0 when there is none to resume.
function resumeStep() {
  const c = state.course;
  if (!c?.at || state.set?.session !== state.session) return 0;
  const at = c.at;
  c.at = null;
  const count = stepCount(state.session);
  for (let k = 0; k < count; ++k) {
    const p = placeOf(k);
    if (p.line > at.line || (p.line === at.line && p.step >= at.step)) return k;
  }
  return count;
}

// Sends the course the rows added since it was last told.
function sendRows() {
  const c = state.course;
  if (c.rows.length === 0) return;
  const rows = c.rows;
  c.rows = [];
  c.reporter.steps(rows);
}

// Tells the course the question asked (after the rows that led to it);
// once the set's last step has been answered or shown, the place past it
// and that the set is done.
function courseAt() {
  const c = state.course;
  if (!c) return;
  sendRows();
  const k = askedStep();
  if (k >= 0) {
    const {line, step} = placeOf(k);
    c.reporter.at(line, step);
    return;
  }
  const set = state.set;
  const count = stepCount(state.session);
  if (!set || set.session !== state.session || set.told || count === 0) return;
  set.told = true;
  let last = count - 1;
  while (last > 0 && kindOf(state.session, last) === 'end') --last;
  const {line, step} = placeOf(last);
  c.reporter.at(line, step + 1);
  c.reporter.done();
}

// The learner leaves the page: the LMS is told what it has not been, the
// time spent, and finishes.
export function leaveCourse() {
  if (!state.course) return;
  sendRows();
  state.course.reporter.leave();
}

// The learner's name, as they gave it (outside a course, whose name holds).
export const setLearner = (name) => update(() => {
  if (!state.course) state.learner = name.trim();
});
