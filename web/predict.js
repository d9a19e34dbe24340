// The page as an exercise: in predict mode nothing a line prints is shown
// until the learner has said what it will be. Each step is asked in turn,
// and the answer is checked against the very line the program printed: a
// value is right when the program prints the guess, read as a number, the
// same way at that step's precision (through the program's own formatting),
// and an error line is right when the guess is the word "error".
//
// The mode is {on, revealed}: revealed counts the steps shown, all those
// before the one asked.
//
// The record of the exercise: one per browser, kept in the storage object it
// is given (getItem, setItem, removeItem, as localStorage has) under one key,
// and shared by every tab of the page. Nothing but clearRecord erases it:
// Restart and a new set start a new attempt in it. Its interface, which the
// page and the course's reporter build on (kept stable):
//   openRecord(storage, {key, now}) -> rec      reads what the storage holds
//   startAttempt(rec, {set, link}) -> attempt   a new attempt, the current one
//   resumeAttempt(rec, link) -> attempt | null  the latest attempt of this
//                                               link (another tab may have
//                                               started a newer one since)
//   linkAttempt(rec, link, n)                   attempt n's address (the
//                                               current one's without n), as
//                                               its input grows
//   addRows(rec, ...rows) -> rows               rows of an attempt: the
//   addRowList(rec, rows) -> rows               row's, or the current one
//   setDone(rec, n)                             attempt n's set (the current
//                                               one's without n) is answered
//                                               through
//   clearRecord(rec)                            empties the record
//   syncRecord(rec)                             reads what another tab wrote
//                                               (on a storage event)
//   onRecord(rec, listener) -> unsubscribe      listener(event) for each of:
//     {type: 'row', row, remote}                a row was added
//     {type: 'attempt', attempt, remote}        an attempt started
//     {type: 'set done', attempt, right, wrong, shown, remote}
//     {type: 'cleared', remote}
//   remote is true for what another tab did, read by syncRecord.
//   recordText(rec) -> text, restoreRecord(rec, text)   the whole record as
//                                               text, and back (for resuming)
//   allRows(rec), attemptRows(rec, n), currentAttempt(rec), tally(rows)
// An attempt: {attempt (from 1), set (LEVEL-SEED or ''), link (the address's
// hash it was made from, for resuming), started (ms since 1970)}.
// A row: {attempt, set, line, step (from 1), k (the step's index in the
// session), program (the line the program printed), guess ('' for shown),
// result ('right', 'wrong' or 'shown'), time (ms since 1970)}.

export const newPredict = (on = false, revealed = 0) => ({on, revealed});

// How many of count steps are shown: all of them, unless one is asked.
export const revealedOf = (p, count) => p.on ? p.revealed : count;

// The step being asked of count steps, or -1 when there is none.
export const asked = (p, count) => p.on && p.revealed < count ? p.revealed : -1;

// A storage that lives as long as the page: the record of one visit.
export function memoryStorage() {
  const items = new Map();
  return {
    getItem: (key) => items.has(key) ? items.get(key) : null,
    setItem: (key, value) => items.set(key, String(value)),
    removeItem: (key) => items.delete(key),
  };
}

const emptyRecord = () => ({attempts: [], rows: []});

// The record's rows as the storage holds them, a column per field: a
// number's column as runs of its steps from one row to the next, a text's as
// a table of its texts and their numbers, one a row. A long run of a file's
// steps shown at once (hundreds of thousands of rows) then takes a few
// characters a row, within what a browser's storage holds.
const NUMBERS = ['attempt', 'line', 'step', 'k', 'time'];
const TEXTS = ['set', 'program', 'guess', 'result'];

// The packing of rows as they are added: each row is packed once, when it
// is added, not every row again at each write of the record. {rows, n,
// numbers, texts}: rows, the array packed (another array is packed anew),
// n of them so far; for a number, its runs and its last value; for a text,
// its table, what it numbers, the runs written and the one open.
function newPacking(rows) {
  const packing = {rows, n: 0, numbers: {}, texts: {}};
  for (const f of NUMBERS) packing.numbers[f] = {runs: [], last: 0};
  for (const f of TEXTS)
    packing
        .texts[f] = {table: [], ids: new Map(), done: '', last: -1, count: 0};
  return packing;
}

// Adds row r to a packing.
function packRow(packing, r) {
  ++packing.n;
  for (const f of NUMBERS) {
    const p = packing.numbers[f];
    const step = (r[f] ?? -1) - p.last;
    p.last = r[f] ?? -1;
    if (p.runs.length > 0 && p.runs[p.runs.length - 2] === step)
      ++p.runs[p.runs.length - 1];
    else
      p.runs.push(step, 1);
  }
  for (const f of TEXTS) {
    const p = packing.texts[f];
    const text = r[f] ?? '';
    if (!p.ids.has(text)) p.ids.set(text, p.table.push(text) - 1);
    const id = p.ids.get(text);
    if (id === p.last) {
      ++p.count;
      continue;
    }
    p.done = openRun(p);
    p.last = id;
    p.count = 1;
  }
}

// A text's runs, the open one too: each text's number in base 36, "*n" for
// n alike, joined by commas.
function openRun(p) {
  if (p.count === 0) return p.done;
  const run = p.last.toString(36) + (p.count > 1 ? `*${p.count}` : '');
  return p.done === '' ? run : `${p.done},${run}`;
}

// The record's rows packed: its packing, brought up to its rows.
function packRows(rec) {
  let packing = rec.packing;
  if (packing?.rows !== rec.rows || packing.n > rec.rows.length)
    packing = rec.packing = newPacking(rec.rows);
  while (packing.n < rec.rows.length) packRow(packing, rec.rows[packing.n]);
  const packed = {n: packing.n};
  for (const f of NUMBERS) packed[f] = packing.numbers[f].runs;
  for (const f of TEXTS) {
    const p = packing.texts[f];
    packed[f] = {table: p.table, ids: openRun(p)};
  }
  return packed;
}

function unpackRows(packed) {
  const rows = Array.from({length: packed.n}, () => ({}));
  for (const f of NUMBERS) {
    const runs = packed[f];
    let at = 0, value = 0;
    for (let i = 0; i < runs.length; i += 2) {
      for (let j = 0; j < runs[i + 1]; ++j) {
        value += runs[i];
        if (value !== -1) rows[at][f] = value;
        ++at;
      }
    }
  }
  for (const f of TEXTS) {
    const {table, ids} = packed[f];
    let at = 0;
    for (const run of ids === '' ? [] : ids.split(',')) {
      const [id, count = '1'] = run.split('*');
      for (let j = 0; j < Number(count); ++j)
        rows[at++][f] = table[parseInt(id, 36)];
    }
  }
  return rows;
}

// What the storage holds under key, as text (null for nothing).
function heldText(storage, key) {
  try {
    return storage.getItem(key);
  } catch (e) {
    return null;
  }
}

// The record a storage's text holds, or an empty record for nothing or for
// text that is no record (written by something else).
function readHeld(text) {
  try {
    const held = JSON.parse(text);
    if (!held || !Array.isArray(held.attempts)) return emptyRecord();
    return {attempts: held.attempts, rows: unpackRows(held.rows)};
  } catch (e) {
    return emptyRecord();
  }
}

// The record in storage under key; now() gives the time of rows.
// (text: what the storage held when it was last read or written, so that
// a sync finds nothing new without reading the record anew)
export function openRecord(
    storage, {key = 'postfix-exercise', now = Date.now} = {}) {
  const text = heldText(storage, key);
  return {
    storage,
    key,
    now,
    ...readHeld(text),
    text,
    saved: true,
    listeners: new Set()
  };
}

export function onRecord(rec, listener) {
  rec.listeners.add(listener);
  return () => rec.listeners.delete(listener);
}

const emit = (rec, event) => {
  for (const l of rec.listeners) l(event);
};

// Writes the record through; false when the storage refused it (full, or
// turned off), and then it is kept for this page alone until a write works.
function write(rec) {
  try {
    const text = recordText(rec);
    rec.storage.setItem(rec.key, text);
    rec.text = text;
    return rec.saved = true;
  } catch (e) {
    return rec.saved = false;
  }
}

export const recordText = (rec) =>
    JSON.stringify({attempts: rec.attempts, rows: packRows(rec)});

// Takes in a record's text, as recordText wrote it.
export function restoreRecord(rec, text) {
  const held = readHeld(text);
  rec.attempts = held.attempts;
  rec.rows = held.rows;
  write(rec);
}

// Reads what another tab wrote and tells what is new in it: the record only
// grows, unless it was cleared.
export function syncRecord(rec) {
  if (!rec.saved && !write(rec)) return;  // the storage holds less than this
  const text = heldText(rec.storage, rec.key);
  if (text === rec.text) return;  // nothing written since this tab's write
  rec.text = text;
  const held = readHeld(text);
  const cleared = held.attempts.length < rec.attempts.length ||
      held.rows.length < rec.rows.length;
  const attempts = cleared ? 0 : rec.attempts.length;
  const rows = cleared ? 0 : rec.rows.length;
  rec.attempts = held.attempts;
  rec.rows = held.rows;
  if (cleared) emit(rec, {type: 'cleared', remote: true});
  for (const a of held.attempts.slice(attempts))
    emit(rec, {type: 'attempt', attempt: a, remote: true});
  for (const row of held.rows.slice(rows))
    emit(rec, {type: 'row', row, remote: true});
}

export const currentAttempt = (rec) =>
    rec.attempts.length === 0 ? null : rec.attempts[rec.attempts.length - 1];

// Starts the next attempt, of set (its mark, or '') from link.
export function startAttempt(rec, {set = '', link = ''} = {}) {
  syncRecord(rec);
  const attempt =
      {attempt: rec.attempts.length + 1, set, link, started: rec.now()};
  rec.attempts.push(attempt);
  write(rec);
  emit(rec, {type: 'attempt', attempt, remote: false});
  return attempt;
}

// The latest attempt made from link, to go on with, even if another tab
// started a newer one of another link since.
export function resumeAttempt(rec, link) {
  syncRecord(rec);
  return rec.attempts.findLast((a) => a.link === link) ?? null;
}

// Attempt n, or the current one.
const attemptOf = (rec, n) =>
    n === undefined ? currentAttempt(rec) : rec.attempts[n - 1] ?? null;

// Attempt n's address (the current attempt's without n), as its input grows.
export function linkAttempt(rec, link, n) {
  const a = attemptOf(rec, n);
  if (!a || a.link === link) return;
  a.link = link;
  write(rec);
}

// Adds rows ({line, step, k, program, guess, result}) to an attempt: the
// row's own (row.attempt) or the current one, which number and name them;
// the rows as added. addRowList takes them as one array, of any length.
export const addRows = (rec, ...rows) => addRowList(rec, rows);

export function addRowList(rec, rows) {
  if (rows.length === 0) return [];
  syncRecord(rec);
  const current = currentAttempt(rec) ?? startAttempt(rec);
  const time = rec.now();
  const added = rows.map((r) => {
    const a = rec.attempts[(r.attempt ?? current.attempt) - 1] ?? current;
    return {...r, attempt: a.attempt, set: a.set, time};
  });
  for (const row of added) rec.rows.push(row);
  write(rec);
  for (const row of added) emit(rec, {type: 'row', row, remote: false});
  return added;
}

// Attempt n's set (the current attempt's without n) is answered through.
export function setDone(rec, n) {
  const a = attemptOf(rec, n);
  if (!a) return;
  const t = tally(attemptRows(rec, a.attempt));
  emit(rec, {
    type: 'set done',
    attempt: a,
    right: t.right,
    wrong: t.wrong,
    shown: t.shown,
    remote: false
  });
}

// Empties the record: every attempt and row.
export function clearRecord(rec) {
  rec.attempts = [];
  rec.rows = [];
  rec.storage.removeItem(rec.key);
  rec.text = null;
  emit(rec, {type: 'cleared', remote: false});
}

export const allRows = (rec) => rec.rows;
export const attemptRows = (rec, n) => rec.rows.filter((r) => r.attempt === n);

// The counts of rows: those asked or shown, right, wrong and shown.
export function tally(rows) {
  const t = {asked: rows.length, right: 0, wrong: 0, shown: 0};
  for (const r of rows) ++t[r.result];
  return t;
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

// What the verdict says of a result.
export function verdictText(r) {
  const said = r.result === 'shown' ? 'Shown' :
      r.result === 'right'          ? 'Right' :
                                      `Wrong (you said ${r.guess})`;
  return `${said}: line ${r.line}, step ${r.step}: ${r.program}`;
}
