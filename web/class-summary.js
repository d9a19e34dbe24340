// The class summary's arithmetic: results files in, a row per learner and
// set and the steps most learners got wrong out. Pure: the page reads the
// files and draws what this gives.
import {RESULT_COLUMNS, RESULTS} from './results.js';

// How many of the hardest steps the summary lists.
export const HARDEST_SHOWN = 10;

const whole = (s) => /^[1-9][0-9]*$/.test(s);

// What is wrong with a row of the file, or "".
function fault(row, fields, columns) {
  if (fields !== columns) return `has ${fields} fields, not ${columns}`;
  if (!RESULTS.includes(row.result))
    return `has the result "${row.result.slice(0, 20)}"`;
  if (!whole(row.attempt) || !whole(row.line) || !whole(row.step))
    return 'has an attempt, line or step that is not a number from 1';
  if (Number.isNaN(Date.parse(row.time)))
    return `has the time "${row.time.slice(0, 30)}"`;
  return '';
}

// The rows of one results file, or {note} saying why it is not one. A row is
// {attempt, set, learner, time (ms), line, step, program, guess, result}.
export function readResults(text) {
  const lines = String(text).split(/\r?\n/);
  while (lines.length && lines[lines.length - 1] === '') lines.pop();
  if (lines.length === 0) return {note: 'it is empty'};
  const header = lines[0].split('\t');
  const missing = RESULT_COLUMNS.filter((c) => !header.includes(c));
  if (missing.length === RESULT_COLUMNS.length)
    return {note: 'its first line is not the header of a results file'};
  if (missing.length)
    return {
      note: `it has no column ${missing.map((c) => `"${c}"`).join(', ')}`
    };
  const at =
      Object.fromEntries(RESULT_COLUMNS.map((c) => [c, header.indexOf(c)]));
  const rows = [];
  for (let n = 1; n < lines.length; n++) {
    const f = lines[n].split('\t');
    const row =
        Object.fromEntries(RESULT_COLUMNS.map((c) => [c, f[at[c]] ?? '']));
    const bad = fault(row, f.length, header.length);
    if (bad) return {note: `its row ${n + 1} ${bad}`};
    rows.push({
      ...row,
      attempt: Number(row.attempt),
      line: Number(row.line),
      step: Number(row.step),
      time: Date.parse(row.time)
    });
  }
  return {rows};
}

// A duration in seconds as the summary shows it: "m:ss", or "h:mm:ss".
export function duration(seconds) {
  const s = Math.round(seconds);
  const two = (n) => String(n).padStart(2, '0');
  const h = Math.floor(s / 3600), m = Math.floor(s / 60) % 60;
  return h ? `${h}:${two(m)}:${two(s % 60)}` : `${m}:${two(s % 60)}`;
}

const byText = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

// The class from its files ([{name, text}]): {notes: [{name, note}], learners:
// [{learner, set, right, wrong, shown, asked, seconds}] sorted by learner and
// set, hardest: [{set, line, step, program, wrong, learners}]}. A row given
// twice (the same file chosen twice, say) counts once. A learner's step of a
// set counts once, by its latest row, whichever attempt that was. The time
// spent is from the learner's first row of the set to the last, over all
// attempts (an attempt of one row takes time too).
export function summarize(files) {
  const notes = [];
  const seen = new Set();
  const rows = [];
  for (const {name, text} of files) {
    const got = readResults(text);
    if (got.note) {
      notes.push({name, note: got.note});
      continue;
    }
    for (const r of got.rows) {
      const key =
          [r.learner, r.set, r.attempt, r.time, r.line, r.step].join('\t');
      if (!seen.has(key)) seen.add(key), rows.push(r);
    }
  }
  return {notes, learners: learnersOf(rows), hardest: hardestOf(rows)};
}

function learnersOf(rows) {
  const groups = new Map();
  for (const r of rows) {
    const key = `${r.learner}\t${r.set}`;
    if (!groups.has(key))
      groups.set(key, {learner: r.learner, set: r.set, rows: []});
    groups.get(key).rows.push(r);
  }
  return [...groups.values()]
      .map(({rows, ...g}) => ({...g, ...scoreOf(rows), seconds: spent(rows)}))
      .sort((a, b) => byText(a.learner, b.learner) || byText(a.set, b.set));
}

// The counts of one learner's rows of a set, each step by its latest row.
function scoreOf(rows) {
  const latest = new Map();
  for (const r of rows) {
    const key = `${r.line}\t${r.step}`;
    const had = latest.get(key);
    if (!had || r.time >= had.time) latest.set(key, r);
  }
  const t = {right: 0, wrong: 0, shown: 0, asked: latest.size};
  for (const r of latest.values()) t[r.result]++;
  return t;
}

// The seconds from one learner's first row to the last.
function spent(rows) {
  const times = rows.map((r) => r.time);
  return (Math.max(...times) - Math.min(...times)) / 1000;
}

// The steps that most learners got wrong at least once, with how many of
// the learners asked them that was.
function hardestOf(rows) {
  const steps = new Map();
  for (const r of rows) {
    const key = `${r.set}\t${r.line}\t${r.step}`;
    if (!steps.has(key))
      steps.set(key, {
        set: r.set,
        line: r.line,
        step: r.step,
        program: r.program,
        wrongBy: new Set(),
        askedBy: new Set()
      });
    const s = steps.get(key);
    s.askedBy.add(r.learner);
    if (r.result === 'wrong') s.wrongBy.add(r.learner);
  }
  return [...steps.values()]
      .filter((s) => s.wrongBy.size > 0)
      .map(
          ({wrongBy, askedBy, ...s}) =>
              ({...s, wrong: wrongBy.size, learners: askedBy.size}))
      .sort(
          (a, b) => b.wrong - a.wrong || byText(a.set, b.set) ||
              a.line - b.line || a.step - b.step)
      .slice(0, HARDEST_SHOWN);
}
