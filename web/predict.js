// The page as an exercise: in predict mode nothing a line prints is shown
// until the learner has said what it will be. Each step is asked in turn,
// and the answer is checked against the very line the program printed: a
// value is right when the program prints the guess, read as a number, the
// same way at that step's precision (through the program's own formatting),
// and an error line is right when the guess is the word "error".
//
// The mode is {on, revealed}: revealed counts the steps shown, all those
// before the one asked. The record of results is kept in a storage object
// it is given, with getItem and setItem as localStorage has; each result is
// {line, step, text, guess, result: right, wrong or shown}.

export const newPredict = (on = false, revealed = 0) => ({on, revealed});

// How many of count steps are shown: all of them, unless one is asked.
export const revealedOf = (p, count) => p.on ? p.revealed : count;

// The step being asked of count steps, or -1 when there is none.
export const asked = (p, count) => p.on && p.revealed < count ? p.revealed : -1;

// A storage that lives as long as the page: the results of one visit.
export function memoryStorage() {
  const items = new Map();
  return {
    getItem: (key) => items.has(key) ? items.get(key) : null,
    setItem: (key, value) => items.set(key, String(value)),
    removeItem: (key) => items.delete(key),
  };
}

// The record of results in storage, under key: what it held is read once,
// and each change is written through.
export function openRecord(storage, key = 'results') {
  const held = storage.getItem(key);
  return {storage, key, results: held === null ? [] : JSON.parse(held)};
}

// Adds results to the record.
export function record(rec, ...results) {
  if (results.length === 0) return;
  rec.results.push(...results);
  rec.storage.setItem(rec.key, JSON.stringify(rec.results));
}

// Empties the record, as a restart does.
export function clearRecord(rec) {
  rec.results = [];
  rec.storage.removeItem(rec.key);
}

// The record's counts: results, those right, those shown without a guess.
export function tally(results) {
  let right = 0, revealed = 0;
  for (const r of results) {
    if (r.result === 'right') ++right;
    if (r.result === 'shown') ++revealed;
  }
  return {results: results.length, right, revealed};
}

// A guess read as a number: decimal digits with a point, a sign and an
// exponent, or inf or nan with a sign; null for anything else, which is no
// number at all.
export function guessed(text) {
  const t = text.trim().toLowerCase();
  if (/^[-+]?inf(inity)?$/.test(t)) return t[0] === '-' ? -Infinity : Infinity;
  if (/^[-+]?nan$/.test(t)) return NaN;
  if (/^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/.test(t)) return Number(t);
  return null;
}

// What a guess of a step comes to: 'right', 'wrong', or 'shown' for none
// (null). The step: {value, error, precision}, what the program printed, as
// the bridge tells it; format(f, prec) writes a double as the program does.
export function judge(guess, step, format) {
  if (guess === null) return 'shown';
  if (step.error)
    return guess.trim().toLowerCase() === 'error' ? 'right' : 'wrong';
  const f = guessed(guess);
  return f !== null && format(f, step.precision) === step.value ? 'right' :
                                                                  'wrong';
}

// The results as a tab-separated table, a row per step asked or shown.
export function resultsText(results) {
  const clean = (s) => s.replace(/[\t\n\r]/g, ' ');
  const rows = ['line\tstep\tprogram\tguess\tresult'];
  for (const r of results) {
    rows.push(
        [r.line, r.step, clean(r.text), clean(r.guess), r.result].join('\t'));
  }
  return rows.join('\n') + '\n';
}

// What the verdict says of a result.
export function verdictText(r) {
  const said = r.result === 'shown' ? 'Shown' :
      r.result === 'right'          ? 'Right' :
                                      `Wrong (you said ${r.guess})`;
  return `${said}: line ${r.line}, step ${r.step}: ${r.text}`;
}
