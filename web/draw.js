// The page's one renderer: render(state) draws everything from the state
// (state.js), which it only reads, and then does the one-shot effects the
// state asks for. The transcript only grows: what the program wrote since
// the last render is appended at its end, a block per line given. `drawn` is
// the renderer's own record of what is on screen, so that it touches only
// what changed.

import {printable} from './bytes.js';
import {caption, held, partOf, question, spokenStep} from './captions.js';
import {$, typingLine} from './dom.js';
import {expressionsAt} from './expression.js';
import {isError} from './kinds.js';
import {LEVELS} from './levels.js';
import {linkFits} from './links.js';
import {allRows, asked, revealedOf, tally, verdictText} from './predict.js';
import {kindOf, lineFrom, readAt, stackAt, stackNow, stepAt, stepCount, textOf} from './session.js';
import {chooseLine, drawTranscript as appendTranscript, placeSoon, shifted} from './transcript.js';

// What is drawn of a session, from its start, beside its transcript
// (transcript.js).
const onScreen = () => ({
  stepper: null,  // what the stepper's line and steps show, as a key
  stack: null,    // the stack as drawn, as a key
  held: '',
  expression: '',  // the expressions' step, as a key
});

const drawn = {
  session: null,
  ...onScreen(),
  verdict: null,
  scrollPending: false,
  pinnedAt: -1,  // the transcript's scrollTop as scrollToEnd set it
  limits: null,  // the limits the levels were named with
  linkHref: '',  // the link's address, as set
  counted: {rows: null, n: 0, counts: null},  // the score's rows, counted
};

// Sets an element's text only when it changes, so that nothing is laid out
// anew and no live region speaks for nothing.
function setText(el, text) {
  if (el.textContent !== text) el.textContent = text;
}

// Draws the state; the state's one update() calls it, and nothing else.
export function render(st) {
  const s = st.session;
  const v = st.view;
  document.body.dataset.state = s.ended ? 'ended' :
      s.running || !s.engine            ? 'running' :
                                          'ready';
  const added = drawTranscript(s, v);
  drawControls(st, s, v);
  drawStepper(st, s, v);
  drawNotes(s, v);
  doEffects(s, v);
  if (added && v.follow) scrollToEnd(s, v);
  if (added) placeSoon();
}

// Whether the transcript is scrolled where the renderer last put it (its
// end, or where a shelf built or emptied above the view left what is in
// view): a scroll to there is the renderer's, not the reader's.
export const pinned = (t) => t.scrollTop === drawn.pinnedAt || shifted(t);

// The one-shot effects the page asked for since the last render, in order:
// each is done once, after what is drawn has changed.
function doEffects(s, v) {
  const q = asked(v.predict, stepCount(s));
  for (const {kind, value} of v.effects.splice(0)) {
    if (kind === 'line') {
      typingLine.value = value;
    } else if (kind === 'clear guess') {
      $('guess').value = '';
    } else if (kind === 'to stepper') {
      $('step-title').scrollIntoView({block: 'start'});
    } else if (kind === 'say step') {
      // The live region tells a step only once it is shown.
      if (v.chosen < revealedOf(v.predict, stepCount(s)) && stepAt(s, v.chosen))
        $('step-said').textContent = spokenStep(s, v.chosen);
    } else if (kind === 'say run') {
      $('run-said').textContent = value;
    } else if (kind === 'focus') {
      focus(s, q, value);
    } else if (kind === 'keep focus') {
      keepFocus(value);
    } else if (kind === 'answered') {
      // The keys go on to the next question (Reveal too leaves them there),
      // and back to the typing line once every step is answered.
      if (q >= 0)
        $('guess').focus({preventScroll: true});
      else if (!typingLine.disabled)
        typingLine.focus({preventScroll: true});
    }
  }
}

// Where the keys go next: to the guess while a step is asked, else to the
// typing line, or to the transcript once the input has ended. At a run's
// end ('after run'), a line typed in predict mode is then predicted: the
// stepper, with the question, comes into view; else the keys move only from
// a control that the render took away ('if lost'); 'if here' is 'always'
// for a page that has the focus, and nothing for one that has not.
function focus(s, q, when) {
  const typing = document.activeElement === typingLine;
  if (when === 'if here' && !document.hasFocus()) return;
  if (when === 'after run' && q >= 0 && typing)
    $('step-title').scrollIntoView({block: 'start'});
  else if (when !== 'always' && when !== 'if here' && !lostFocus())
    return;
  const to = q >= 0 ? $('guess') : s.ended ? $('transcript') : typingLine;
  to.focus({preventScroll: true});
}

// Whether the focus was on a control that the last render took away, such
// as Stop at the end of a run, or End of input once the input has ended.
function lostFocus() {
  const at = document.activeElement;
  // (closest, not a layout: the page hides with the hidden attribute)
  return !at || at === document.body || at.disabled ||
      at.closest('[hidden]') !== null;
}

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

// --- The console ----------------------------------------------------------

// Appends what the program wrote since the last render, in predict mode
// only up to the step being asked. Returns whether anything was added.
function drawTranscript(s, v) {
  if (drawn.session !== s) Object.assign(drawn, {session: s}, onScreen());
  const revealed = revealedOf(v.predict, stepCount(s));
  const end =
      revealed < stepCount(s) ? s.steps.start.data[revealed] : s.out.length;
  return appendTranscript(s, end);
}

// A phone's keyboard may cover the typing line where the browser does not
// resize the page for it (iOS Safari ignores interactive-widget): with the
// console at its end and the line focused, the page scrolls by what the
// line lies outside the visual viewport.
function lineInViewport() {
  const vv = window.visualViewport;
  if (!vv || document.activeElement !== typingLine) return;
  const box = typingLine.getBoundingClientRect();
  const below = box.bottom - (vv.offsetTop + vv.height);
  const above = vv.offsetTop - box.top;
  if (below > 0)
    window.scrollBy(0, below);
  else if (above > 0)
    window.scrollBy(0, -above);
}

// Once a frame at most, after the frame's changes. Groups that come into
// view are laid out only in the frame after, and may be taller than the
// room kept for them: the end is pinned again until it holds.
function scrollToEnd(s, v, tries = 10) {
  if (drawn.scrollPending) return;
  drawn.scrollPending = true;
  requestAnimationFrame(() => {
    drawn.scrollPending = false;
    const t = $('transcript');
    t.scrollTop = t.scrollHeight;
    drawn.pinnedAt = t.scrollTop;
    // (not while a run goes on: its next slice pins the end anyway)
    if (s.running) return;
    requestAnimationFrame(() => {
      const atEnd = t.scrollTop + t.clientHeight >= t.scrollHeight - 1;
      if (!atEnd && v.follow && tries > 1)
        scrollToEnd(s, v, tries - 1);
      else if (atEnd)
        lineInViewport();
    });
  });
}

const SAVE_TITLES = {
  'save': 'transcript.txt: the program\'s output, byte for byte as the ' +
      'console writes it',
  'save-echo': 'transcript-with-echoes.txt: the output with each line you ' +
      'gave behind its prompt, as a terminal shows it',
};
const SAVE_OFF = 'Off while a step is asked: the file would hold its answer';

function drawControls(st, s, v) {
  const closed = s.ended || !s.engine;
  // While a step is asked the keys are the guess's: the next line is typed
  // once the steps given are answered.
  const asking = asked(v.predict, stepCount(s)) >= 0;
  typingLine.disabled = closed || asking;
  typingLine.hidden = s.ended;
  $('eof').disabled = closed;
  $('open').disabled = closed || s.running;
  $('open-label').classList.toggle('disabled', closed || s.running);
  setText($('file-name'), v.fileName);
  for (const b of document.querySelectorAll('[data-example]'))
    b.disabled = closed || s.running;
  $('hist-prev').disabled = closed || v.historyAt === 0;
  $('hist-next').disabled = closed || v.historyAt >= v.history.length;
  // While a step is asked, the output would give its answer away.
  for (const id of ['save', 'save-echo']) {
    $(id).disabled = s.out.length === 0 || asking;
    const title = asking ? SAVE_OFF : SAVE_TITLES[id];
    if ($(id).title !== title) $(id).title = title;
  }
  $('save-input').disabled = s.givenBytes === 0;
  $('copy-link').disabled = !sessionLinkFits(st);
  $('run-status').hidden = !(s.running && s.big);
  $('progress').max = Math.max(1, s.givenBytes);
  $('progress').value = s.readBytes;
  $('link').hidden = !v.link;
  if (v.link && drawn.linkHref !== v.link.href) {
    $('link').href = drawn.linkHref = v.link.href;  // (a long one, once)
  }
  if (v.link) {
    setText($('link'), v.link.copied ? 'link copied' : 'link to this session');
  }
  drawLevels(st);
  const speed = String(v.speed);
  if ($('speed').value !== speed) $('speed').value = speed;
  $('play-on').checked = v.playOn;
}

const sessionLinkFits = (st) => linkFits(
    st.base, st.session.givenBytes, st.session.ended || st.session.closing);

// The exercise levels, named with the program's limits once it has given
// them, and the one chosen.
function drawLevels(st) {
  const select = $('level');
  if (drawn.limits !== st.limits) {
    drawn.limits = st.limits;
    select.replaceChildren(...LEVELS.map((level, i) => {
      const option = document.createElement('option');
      option.value = String(i + 1);
      option.textContent = `${i + 1}. ${level.name(st.limits)}`;
      return option;
    }));
  }
  if (select.value !== String(st.level)) select.value = String(st.level);
  // What the level chosen practises at the program's edge, if it says.
  const about = LEVELS[st.level - 1]?.about;
  setText($('level-help'), about && st.limits.line > 0 ? about(st.limits) : '');
  $('level-help').hidden = !about;
}

// --- The stepping pane ----------------------------------------------------

// What the stepper shows: the chosen step on its line, or, while step q is
// asked, its line and token with the steps before it (the last of them, in
// this line, as the one shown). Null before any step.
function stepperView(s, v, q) {
  if (q < 0) {
    const step = stepAt(s, v.chosen);
    if (!step) return null;
    const read = readAt(s, step.read);
    const at = v.chosen - read.first;
    return {
      read,
      token: step.token,
      k: v.chosen,
      count: read.count,
      node: step.node,
      marked: read.tokens.length,
      pos: `Step ${at + 1} of ${read.count} of ${partOf(s, step.read)}; ${
          v.chosen + 1} of ${stepCount(s)} in all.`
    };
  }
  const step = stepAt(s, q);
  const read = readAt(s, step.read);
  return {
    read,
    token: step.token,
    k: q - 1 >= read.first ? q - 1 : -1,
    count: q - read.first,
    node: stackAt(s, q - 1),
    marked: step.token + 1,         // the tokens after it are not cut yet
    typed: lineFrom(s, step.read),  // the rest stands as given, uncut
    // whether the line is cut is the program's to tell, at its step
    pos: `Step ${q - read.first + 1} of this line is asked.`
  };
}

function drawStepper(st, s, v) {
  const q = asked(v.predict, stepCount(s));
  drawPredict(st, s, v, q);
  drawLearner(st);
  const view = stepperView(s, v, q);
  const stepping = view !== null && q < 0;  // nothing moves while asked
  const playing = v.playing !== null;
  $('play').disabled = !stepping;
  setText($('play'), playing ? 'Pause' : 'Play');
  $('play').setAttribute('aria-pressed', String(playing));
  $('prev').disabled = !stepping || view.k === 0;
  $('next').disabled = !stepping || view.k === stepCount(s) - 1;
  $('reset').disabled = !stepping;
  $('scrub').disabled = !stepping || view.count < 2;
  drawStack(st, view ? view.node : stackNow(s));
  drawHeld(view && view.k >= 0 ? held(s, view.k) : []);
  drawExpression(s, view);
  if (!view) {
    if (drawn.stepper) {
      $('chosen').replaceChildren();
      $('steps').replaceChildren();
      drawn.stepper = null;
    }
    $('step-title').parentElement.dataset.empty = '';
    setText(
        $('caption'),
        st.embedded ? 'Type 3 4 + and press Enter' :
                      'Type 3 4 + and press Enter, or pick an example');
    setText($('chosen-no'), '–');
    setText($('step-pos'), 'No line yet.');
    chooseLine(-1);
    return;
  }
  delete $('step-title').parentElement.dataset.empty;
  const {read, k} = view;
  const scrub = $('scrub');
  if (stepping) {
    scrub.max = String(read.count);
    scrub.value = String(k - read.first + 1);
    scrub.setAttribute(
        'aria-valuetext', `step ${k - read.first + 1} of ${read.count}`);
  } else {
    // While a step is asked the slider stands at it, off, and tells no
    // count of the line's steps.
    const at = String(q - read.first + 1);
    scrub.max = at;
    scrub.value = at;
    scrub.setAttribute(
        'aria-valuetext',
        `step ${at} is asked: the slider waits for the answer`);
  }
  const key = `${q} ${k} ${view.count}`;
  const moved = drawn.stepper !== key;
  if (moved) {
    drawChosen(read, view.token, view.marked, view.typed);
    drawSteps(s, read.first, view.count, k);
    drawn.stepper = key;
  }
  setText($('caption'), k >= 0 ? caption(s, k) : '');
  setText($('chosen-no'), String(read.line + 1));
  setText($('step-pos'), view.pos);
  chooseLine(read.line);
  // Last, after every change, so that this frame lays the page out once.
  if (moved && stepping)
    keepInView($('steps'), $('steps').querySelector('[aria-current]'));
}

// The exercise: the mode, the question, the verdict and the score.
function drawPredict(st, s, v, q) {
  const p = v.predict;
  const results = allRows(st.record);
  $('predict').setAttribute('aria-pressed', String(p.on));
  $('show-all').disabled = q < 0;
  $('quiz').hidden = !p.on;
  $('copy-exercise').disabled = !sessionLinkFits(st) || s.givenBytes === 0;
  $('save-results').disabled = results.length === 0;
  $('clear-record').disabled = results.length === 0;
  const guess = $('guess');
  guess.disabled = q < 0;
  $('reveal').disabled = q < 0;
  setText(
      $('guess-prompt'),
      q >= 0 ? question(s, q) :
               'Type a line: you will predict each of its steps.');
  const verdict = $('verdict');
  if (v.verdict === null) {
    setText(verdict, '');
    delete verdict.dataset.right;
    delete verdict.dataset.result;
  } else if (drawn.verdict !== v.verdict) {
    verdict.dataset.right = String(v.verdict.result === 'right');
    verdict.dataset.result = v.verdict.result;
    setText(verdict, verdictText(v.verdict));
  }
  drawn.verdict = v.verdict;
  // The score counts the whole record: every attempt, in every tab.
  const count = scoreCounts(st, results);
  const score = $('score');
  score.dataset.right = String(count.right);
  score.dataset.asked = String(count.asked);
  score.dataset.shown = String(count.shown);
  setText(score, `${count.right} of ${count.asked} right`);
}

// The counts the score shows: inside a course, what its LMS was told (a
// learner back from another browser keeps the score they had).
function scoreCounts(st, rows) {
  if (!st.course) return countRows(rows);
  const {right, wrong, shown} = st.course.reporter.record;
  return {asked: right + wrong + shown, right, wrong, shown};
}

// The counts of the record's rows, counted on from the rows the last render
// counted: the record only grows, unless it is another array (cleared, or
// read anew from another tab's write), which is counted anew.
function countRows(rows) {
  const c = drawn.counted;
  if (c.rows !== rows || c.n > rows.length)
    Object.assign(c, {rows, n: 0, counts: tally([])});
  if (c.n === rows.length) return c.counts;
  const more = tally(rows.slice(c.n));
  for (const field of Object.keys(more)) c.counts[field] += more[field];
  c.n = rows.length;
  return c.counts;
}

// Whose results these are: the course's learner, or the name given here,
// which the field keeps while it is being typed.
function drawLearner(st) {
  const field = $('learner');
  field.readOnly = st.course !== null;
  if (document.activeElement !== field && field.value !== st.learner)
    field.value = st.learner;
}

// The chosen line, whole: its tokens, each where the scanner cut it, the
// blanks between them, and behind the last token what the program skipped.
// While a step is asked, only the tokens up to its own are marked: the rest
// of the line stands as typed, so that where it is cut or skipped is not
// told before it is answered (an unknown command skips the rest even when
// it is the last token cut): typed, the line from the read's start to its
// end, past the reader's cuts; undefined when no step is asked.
function drawChosen(read, current, marked, typed) {
  const parts = [];
  let at = 0;
  read.tokens.slice(0, marked).forEach((token, i) => {
    if (typed && i === current) {  // asked: the word it begins, not its end
      const [start, end] = wordAt(typed, Math.max(at, token.start));
      if (start > at) parts.push(gap(typed.subarray(at, start)));
      const span = document.createElement('span');
      span.className = 'token';
      span.dataset.token = String(i);
      span.dataset.start = String(start);
      span.textContent = printable(typed.subarray(start, end));
      span.setAttribute('aria-current', 'step');
      parts.push(span);
      at = end;
      return;
    }
    if (token.start > at) parts.push(gap(read.bytes.subarray(at, token.start)));
    const span = document.createElement('span');
    span.className = 'token';
    span.dataset.token = String(i);
    span.dataset.start = String(token.start);
    span.dataset.end = String(token.end);
    let end = token.end;
    if (token.end > token.start) {
      span.textContent = printable(read.bytes.subarray(token.start, token.end));
      if (read.bytes[token.start] === 10) span.title = 'the line end';
    } else if (read.bytes[token.start] === 0) {  // an empty token at a NUL
      end = token.start + 1;
      span.textContent = printable(read.bytes.subarray(token.start, end));
      span.title = 'a NUL byte';
    } else {  // the buffer's end, where a cut line stops
      span.textContent = 'cut';
      span.classList.add('cut');
      span.title = 'the end of the line buffer';
    }
    if (i === current) span.setAttribute('aria-current', 'step');
    parts.push(span);
    at = Math.max(at, end);
  });
  if (typed) {
    if (at < typed.length) parts.push(gap(typed.subarray(at)));
  } else if (at < read.bytes.length) {
    const rest = document.createElement('span');
    rest.className = 'skipped';
    rest.dataset.skipped = '';
    rest.textContent = printable(read.bytes.subarray(at));
    const label = document.createElement('span');
    label.className = 'visually-hidden';
    label.textContent = ' (skipped)';
    rest.append(label);
    parts.push(rest);
  }
  $('chosen').replaceChildren(...parts);
}

// The word of the line that starts at or after start: past blanks, to the
// next blank or the line's end, or the line's end alone. While a step is
// asked its token is marked so, which tells where the step begins and never
// where the scanner ends its token, nor that the line reader cut it there.
function wordAt(bytes, start) {
  const blank = (b) => b === 32 || b === 9;
  let a = start;
  while (a < bytes.length && blank(bytes[a])) ++a;
  if (a >= bytes.length) return [bytes.length, bytes.length];
  if (bytes[a] === 10) return [a, a + 1];
  let b = a;
  while (b < bytes.length && !blank(bytes[b]) && bytes[b] !== 10) ++b;
  return [a, b];
}

// Blanks between tokens: spaces as they are, a tab as a marked gap.
function gap(bytes) {
  const span = document.createElement('span');
  span.className = bytes.includes(9) ? 'gap tab' : 'gap';
  span.textContent = printable(bytes);
  return span;
}

// The count steps from first, k the current one.
function drawSteps(s, first, count, k) {
  const items = [];
  for (let j = first; j < first + count; ++j) {
    const li = document.createElement('li');
    li.textContent = textOf(s, j);
    if (isError(s.kinds, kindOf(s, j))) li.classList.add('error');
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

// The top of the stack first, so that the slot that changes is in view.
function drawStack(st, node) {
  const values = [];
  for (let n = node; n && n.depth > 0; n = n.below) values.push(n.value);
  const key = values.join('\n');
  if (key === drawn.stack) return;
  drawn.stack = key;
  const items = [];
  for (let n = node; n && n.depth > 0; n = n.below) {
    const li = document.createElement('li');
    li.dataset.slot = String(n.depth - 1);
    li.textContent = n.value;
    items.push(li);
  }
  $('stack').replaceChildren(...items);
  setText(
      $('stack-count'),
      node.depth === 0 ? '(empty)' :
                         `(${node.depth} of ${st.limits.stack} slots)`);
}

// The operands in hand, the left one first.
function drawHeld(values) {
  const key = values.join('\n');
  if (key === drawn.held) return;
  drawn.held = key;
  $('held').replaceChildren(...values.map((value) => {
    const li = document.createElement('li');
    li.dataset.held = value;
    li.textContent = value;
    return li;
  }));
  $('held-none').hidden = values.length > 0;
}

// --- Notes and what is said -----------------------------------------------

function drawNotes(s, v) {
  const notice = [v.notice, v.courseNotice].filter((n) => n !== '').join(' ');
  setText($('notice'), notice);
  $('notice').hidden = notice === '';
  setText($('link-note'), v.linkNote);
  $('link-note').hidden = v.linkNote === '';
}

// --- The expressions ------------------------------------------------------

// The chosen line as its expressions at the step shown (expression.js):
// each value on the stack as the expression that made it, top first as the
// stack is (#infix), and the top one as a tree (#tree), drawn once per step.
function drawExpression(s, view) {
  const key = view ? `${view.read.first} ${view.k}` : '';
  if (drawn.expression === key) return;
  drawn.expression = key;
  const stack = view ? expressionsAt(s, view.read, view.k) : [];
  // top first, as the stack is listed, each numbered by its slot
  $('infix').replaceChildren(...stack
                                 .map((e, slot) => {
                                   const li = document.createElement('li');
                                   li.dataset.infix = '';
                                   li.value = slot + 1;
                                   li.append(...infixParts(e, []));
                                   return li;
                                 })
                                 .reverse());
  $('infix-none').hidden = stack.length > 0;
  const top = stack[stack.length - 1];
  const tree = document.createElement('ul');
  if (top) tree.append(treeItem(top));
  $('tree').replaceChildren(...(top ? [tree] : []));
  $('tree').setAttribute(
      'aria-label',
      top ? `The top value as a tree: ${
                $('infix').firstElementChild.textContent}` :
            'No value on the stack');
}

// The parts of an expression's infix text: each operation in parentheses,
// each leaf marked where it did not come from the line's own numbers.
function infixParts(e, parts) {
  if (e.args) {
    parts.push('(');
    e.args.forEach((arg, i) => {
      if (i > 0) parts.push(` ${e.text} `);
      infixParts(arg, parts);
    });
    parts.push(')');
  } else if (e.from === 'line') {
    parts.push(e.text);
  } else {
    parts.push(leafSpan(e));
  }
  return parts;
}

// What a leaf that is not one of the line's numbers is told by: a title,
// and a note for a screen reader.
const LEAF_TITLES = {
  empty: 'a pop of the empty stack gives 0',
  part: 'left on the stack by an earlier part of this line, which the line ' +
      'reader cut',
  earlier: 'left on the stack by an earlier line',
};
const LEAF_NOTES = {
  empty: ' (from the empty stack)',
  part: ' (from an earlier part of this line)',
  earlier: ' (from an earlier line)',
};
const NODE_TITLES = {
  empty: 'the empty stack: 0',
  part: 'an earlier part of this line',
  earlier: 'an earlier line',
};

// A leaf that is not one of the line's numbers, marked and explained.
function leafSpan(e) {
  const span = document.createElement('span');
  span.className = e.from;
  span.title = LEAF_TITLES[e.from];
  span.textContent = e.text;
  const note = document.createElement('span');
  note.className = 'visually-hidden';
  note.textContent = LEAF_NOTES[e.from];
  span.append(note);
  return span;
}

// One node of the tree and, below it, its operands.
function treeItem(e) {
  const li = document.createElement('li');
  const node = document.createElement('span');
  node.className = e.args ? 'op' : `leaf ${e.from}`;
  node.dataset.node = e.text;
  if (!e.args && e.from !== 'line') node.dataset[e.from] = '';
  node.textContent = e.text;
  if (!e.args && e.from !== 'line') node.title = NODE_TITLES[e.from];
  li.append(node);
  if (e.args) {
    const ul = document.createElement('ul');
    ul.append(...e.args.map(treeItem));
    li.append(ul);
  }
  return li;
}
