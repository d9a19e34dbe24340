// The page as an exercise: in predict mode nothing a line prints is shown
// until the learner has said what it will be. Each step is asked in turn,
// and the answer is checked against the very line the program printed: a
// value is right when the program prints the guess, read as a number, the
// same way at that step's precision (through the bridge's own formatting),
// and an error line is right when the guess is the word "error".

'use strict';

const newPredict = (on = false, shown = 0) => ({
  on,
  shown,          // steps shown: all before the one asked
  results: [],    // each step asked or shown:
                  // {line, step, text, guess, result: right, wrong or shown}
  verdict: null,  // the last one, as #verdict says it
});

// How many steps the page shows: all of them, unless a step is being asked.
const shownSteps = () =>
    state.view.predict.on ? state.view.predict.shown : stepCount();

// The step being asked, or -1 when there is none.
function asked() {
  const p = state.view.predict;
  return p.on && p.shown < stepCount() ? p.shown : -1;
}

// What the learner is asked about step k, with where it is, so that the
// same question at the next step is heard again.
// The question names where the step comes from, never what it came to: a
// push that finds the stack full, and a division by zero, are asked as the
// push they would have been; a pop of an empty stack as a pop.
function question(k) {
  const read = readAt(stepAt(k).read);
  const where = `Line ${read.line + 1}, step ${k - read.first + 1}: `;
  switch (kindOf(k)) {
    case 'push':
    case 'full':
    case 'zero divisor':
      return where + 'what does this push put on the stack?';
    case 'pop':
    case 'empty':
      return where + 'what does this pop take off the stack?';
    case 'answer':
      return where + 'what is the answer?';
    default:
      return where + 'what happens at this step?';
  }
}

// A guess read as a number: decimal digits with a point, a sign and an
// exponent, or inf or nan with a sign; null for anything else, which is no
// number at all.
function guessed(text) {
  const t = text.trim().toLowerCase();
  if (/^[-+]?inf(inity)?$/.test(t)) return t[0] === '-' ? -Infinity : Infinity;
  if (/^[-+]?nan$/.test(t)) return NaN;
  if (/^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/.test(t)) return Number(t);
  return null;
}

// Whether the guess is what step k printed.
function isRight(k, guess) {
  const kind = kindOf(k);
  if (isError(kind)) return guess.trim().toLowerCase() === 'error';
  const f = guessed(guess);
  return f !== null &&
      programText(f, state.precision[kind]) === stepAt(k).value;
}

// Checks a guess of the step asked (null: shown without one), shows the
// step, and moves on to the next one.
function answer(guess) {
  const k = asked();
  if (k < 0) return;
  const p = state.view.predict;
  const right = guess !== null && isRight(k, guess);
  const result = resultOf(
      k, guess ?? '',
      guess === null ? 'shown' :
          right      ? 'right' :
                       'wrong');
  p.results.push(result);
  p.verdict = {n: p.results.length, ...result};
  showUpTo(k + 1);
}

// The row of the results for step k.
function resultOf(k, guess, result) {
  const read = readAt(stepAt(k).read);
  return {
    line: read.line + 1,
    step: k - read.first + 1,
    text: textOf(k),
    guess,
    result
  };
}

// Shows the steps before k, and the end of input with them, which is not
// asked.
function showUpTo(k) {
  const p = state.view.predict;
  p.shown = k;
  while (p.shown < stepCount() && kindOf(p.shown) === 'end') ++p.shown;
  state.view.chosen = Math.max(0, p.shown - 1);
}

// Turns predict mode on or off: what is shown stays shown, and the results
// so far are kept until a restart. Steps still asked when it is turned off
// are shown, and the results say so.
function setPredict(on) {
  const v = state.view;
  const p = v.predict;
  if (p.on && !on) {
    for (let k = p.shown; k < stepCount(); ++k)
      if (kindOf(k) !== 'end') p.results.push(resultOf(k, '', 'shown'));
  }
  v.predict = {...newPredict(on, stepCount()), results: p.results};
}

// The results as a tab-separated table, a row per step asked or shown.
function resultsText() {
  const clean = (s) => s.replace(/[\t\n\r]/g, ' ');
  const rows = ['line\tstep\tprogram\tguess\tresult'];
  for (const r of state.view.predict.results) {
    rows.push(
        [r.line, r.step, clean(r.text), clean(r.guess), r.result].join('\t'));
  }
  return rows.join('\n') + '\n';
}

// What the guess box says and the verdict shows, for draw.js.
function verdictText(v) {
  const said = v.result === 'shown' ? 'Shown' :
      v.result === 'right'          ? 'Right' :
                                      `Wrong (you said ${v.guess})`;
  return `${said}: line ${v.line}, step ${v.step}: ${v.text}`;
}
