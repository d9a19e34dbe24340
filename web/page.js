// The page's wiring: each event of the page's controls, keys, pointer,
// paste and drop becomes a change of the state (state.js), which is then
// drawn (draw.js); nothing here draws or keeps state of its own.

import {$, typingLine} from './dom.js';
import {pinned} from './draw.js';
import {findAPI} from './lms.js';
import {resultsFileName, resultsText} from './results.js';
import {save} from './saving.js';
import {withEchoes} from './session.js';
import * as page from './state.js';

const {state} = page;
const transcript = $('transcript');

// For the page's benchmark and tests, and a reader at the browser's
// console: the state and what changes it. No module of the page reads it.
globalThis.calcPage = page;

typingLine.addEventListener('keydown', (event) => {
  if (event.key === 'Enter')
    page.typed(typingLine.value);
  else if (event.key === 'ArrowUp')
    page.recall(-1, typingLine.value);
  else if (event.key === 'ArrowDown')
    page.recall(1, typingLine.value);
  else if (event.key === 'd' && event.ctrlKey && typingLine.value === '')
    page.endInput(typingLine.value);
  else
    return;
  event.preventDefault();
});

// Text put in at the caret, with what the typing line holds around it.
function insertText(text) {
  const line = typingLine;
  const at = line.selectionStart ?? line.value.length;
  const end = line.selectionEnd ?? at;
  page.paste(line.value.slice(0, at) + text + line.value.slice(end));
}
typingLine.addEventListener('paste', (event) => {
  event.preventDefault();
  insertText(event.clipboardData.getData('text/plain'));
});
// Lines that arrive as typed text (from a program driving the page, or an
// input method) run as a paste does; the typing line would join them.
typingLine.addEventListener('beforeinput', (event) => {
  const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
  if (!text.includes('\n')) return;
  event.preventDefault();
  insertText(text);
});

transcript.addEventListener('pointerdown', (event) => {
  page.setPointer(event.pointerType);
});
// A click on a line chooses it; a tap chooses it and brings the stepper into
// view without raising a phone's keyboard. Elsewhere it is a place to type.
transcript.addEventListener('click', (event) => {
  if (event.target === typingLine) return;
  const block = event.target.closest('[data-line]');
  if (block) page.chooseLine(Number(block.dataset.line) - 1);
  if (block && state.view.pointer === 'touch')
    page.toStepper();
  else if (!typingLine.disabled && !window.getSelection().toString())
    typingLine.focus({preventScroll: true});
});
transcript.addEventListener('keydown', (event) => {
  if (event.target === typingLine) return;
  const line = page.chosenLine();
  if (event.key === 'ArrowUp')
    page.chooseLine(Math.max(0, line - 1));
  else if (event.key === 'ArrowDown')
    page.chooseLine(line + 1);
  else
    return;
  event.preventDefault();
});
// The end stays in view unless the reader scrolls up from it (the end
// moving on from where the page put it is no scroll of the reader's, nor is
// a scroll down to the typing line as a key is typed during a run).
let lastTop = 0;
transcript.addEventListener('scroll', () => {
  const t = transcript;
  const up = t.scrollTop < lastTop;
  lastTop = t.scrollTop;
  if (pinned(t)) return;
  const atEnd = t.scrollTop + t.clientHeight >= t.scrollHeight - 8;
  const follow = atEnd || (state.view.follow && !up);
  if (follow !== state.view.follow) page.setFollow(follow);
});

function stepKeys(event) {
  if (event.target.tagName === 'INPUT') return;
  const line = page.lineSteps();
  if (!line) return;
  const k = state.view.chosen;
  const from = document.activeElement;
  if (event.key === 'ArrowLeft' || event.key === 'ArrowUp')
    page.choose(k - 1, from);
  else if (event.key === 'ArrowRight' || event.key === 'ArrowDown')
    page.choose(k + 1, from);
  else if (event.key === 'Home')
    page.choose(line.first, from);
  else if (event.key === 'End')
    page.choose(line.last, from);
  else
    return;
  event.preventDefault();
}
$('step-title').parentElement.addEventListener('keydown', stepKeys);

$('prev').addEventListener(
    'click', () => page.choose(state.view.chosen - 1, $('prev')));
$('next').addEventListener(
    'click', () => page.choose(state.view.chosen + 1, $('next')));
$('reset').addEventListener('click', () => {
  const line = page.lineSteps();
  if (line) page.choose(line.first);
});
$('scrub').addEventListener('input', () => {
  const line = page.lineSteps();
  if (line) page.choose(line.first + Number($('scrub').value) - 1);
});
$('play').addEventListener('click', page.play);
$('speed').addEventListener(
    'change', () => page.setSpeed(Number($('speed').value)));
$('play-on').addEventListener(
    'change', () => page.setPlayOn($('play-on').checked));
$('steps').addEventListener('click', (event) => {
  const li = event.target.closest('[data-step]');
  if (li) page.choose(Number(li.dataset.step));
});
$('hist-prev')
    .addEventListener('click', () => page.recall(-1, typingLine.value));
$('hist-next')
    .addEventListener('click', () => page.recall(1, typingLine.value));
$('eof').addEventListener('click', () => page.endInput(typingLine.value));
$('restart').addEventListener('click', () => page.start());
$('stop').addEventListener('click', page.stop);
$('open').addEventListener('change', (event) => {
  page.openFile(event.target.files[0]);
  event.target.value = '';
});
transcript.addEventListener('dragover', (event) => event.preventDefault());
// A file dropped on the console is opened; dropped text is pasted.
transcript.addEventListener('drop', (event) => {
  event.preventDefault();
  const file = event.dataTransfer.files[0];
  if (file)
    page.openFile(file);
  else
    insertText(event.dataTransfer.getData('text/plain'));
});
$('copy-link').addEventListener('click', () => page.copyLink());
$('copy-exercise').addEventListener('click', () => page.copyLink(true));
$('predict').addEventListener('click', page.togglePredict);
$('guess').addEventListener('keydown', (event) => {
  const guess = $('guess');
  if (event.key !== 'Enter' || guess.value.trim() === '') return;
  event.preventDefault();
  page.check(guess.value);
});
$('reveal').addEventListener('click', () => page.check(null));
$('save-results').addEventListener('click', () => {
  save(
      [resultsText(page.resultRows())],
      resultsFileName(page.setMark(), state.learner));
});
// The learner's name is kept in the browser, so that it is asked once.
const LEARNER_KEY = 'postfix-calc-learner';
function keptLearner() {
  try {
    return localStorage.getItem(LEARNER_KEY) ?? '';
  } catch {
    return '';  // no storage here (it is off, or the page is sandboxed)
  }
}
$('learner').addEventListener('change', () => {
  page.setLearner($('learner').value);
  try {
    localStorage.setItem(LEARNER_KEY, $('learner').value.trim());
  } catch {
    // not kept: the name holds for this visit
  }
});
$('learner').addEventListener('keydown', (event) => {
  if (event.key !== 'Enter') return;
  event.preventDefault();
  page.setLearner($('learner').value);
  if (!$('guess').disabled) $('guess').focus();
});
// Each of these asks first, in a dialog; its yes does it (at the press,
// before the dialog closes), and Escape or no leaves all as it was.
// Once it closes the keys go back to the button that opened it, or, if its
// yes took that button away, to the question or the typing line.
function asks(button, dialog, yes) {
  $(button).addEventListener('click', () => $(dialog).showModal());
  $(`${button}-yes`).addEventListener('click', yes);
  $(dialog).addEventListener('close', () => {
    const at = document.activeElement;
    if (at && at !== document.body && !$(dialog).contains(at) && usable(at))
      return;
    const to = [$(button), $('guess'), $('line')].find(usable);
    to?.focus({preventScroll: true});
  });
}
const usable = (el) => !el.disabled && el.closest('[hidden]') === null;
asks('show-all', 'show-all-ask', page.showAll);
asks('clear-record', 'clear-record-ask', page.clearAll);
// Another tab wrote the record: this one shows what it did at once.
addEventListener('storage', (event) => {
  if (event.key === null || event.key === state.record.key)
    page.recordChanged();
});
// A link pasted into the address of a tab that shows the page opens.
addEventListener('hashchange', () => {
  page.start(location.hash, {resume: true});
});
$('save').addEventListener(
    'click', () => save(state.session.out.parts, 'transcript.txt'));
$('save-echo')
    .addEventListener(
        'click',
        () => save(withEchoes(state.session), 'transcript-with-echoes.txt'));
$('save-input')
    .addEventListener(
        'click', () => save(state.session.given, page.exerciseFile()));
for (const example of document.querySelectorAll('[data-example]'))
  example.addEventListener(
      'click', () => page.example(example.dataset.example));
$('level').addEventListener(
    'change', () => page.chooseLevel(Number($('level').value)));
$('new-exercise').addEventListener('click', page.newExercise);

// On a narrow screen the stepper is drawn above the console: it comes first
// in the document too, so that Tab and a screen reader meet them in the
// order they are seen; and the expressions start folded away, below the
// stack.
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
if (narrow.matches) $('expression').open = false;
// A compact view for a course page's iframe. The links it copies open the
// full page: its address without the embed mark.
state.embedded = new URLSearchParams(location.search).has('embed');
if (state.embedded) document.documentElement.classList.add('embed');
if (matchMedia('(prefers-reduced-motion: reduce)').matches)
  document.documentElement.classList.add('still');

// Inside a course's LMS the page reports to it, and leaves it on pagehide.
const api = findAPI(window);
const course = api ? page.openCourse(api) : '';
if (state.course)
  addEventListener('pagehide', page.leaveCourse);
else
  page.setLearner(keptLearner());

const address = new URL(location.href);
address.hash = '';
address.searchParams.delete('embed');
state.base = address.href.replace(/#$/, '');
page.start(course || location.hash, {resume: true});
