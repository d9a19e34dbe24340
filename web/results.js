// The results file, as Save results writes it and the class summary reads
// it: tab-separated text, a header row naming the columns, then a row per
// step asked or shown. Its last column is the result: right, wrong or shown.
//   attempt   the attempt's number in the learner's record, from 1
//   set       the set's mark (LEVEL-SEED), or "typed" for lines typed or opened
//   learner   the learner's name
//   time      when the step was answered or shown (ISO 8601, UTC)
//   line, step   where the step is: the line and the step in it, from 1
//   program   the line the program printed for the step
//   guess     what the learner answered ("" for a step shown)
export const RESULT_COLUMNS = [
  'attempt', 'set', 'learner', 'time', 'line', 'step', 'program', 'guess',
  'result'
];
export const RESULTS = ['right', 'wrong', 'shown'];

// A field as the file can hold it: tabs and line breaks become blanks.
const field = (value) => String(value ?? '').replace(/[\t\n\r]/g, ' ');

// The file's text for rows of {attempt, set, learner, time, line, step,
// program, guess, result}, time in milliseconds since 1970.
export function resultsText(rows) {
  const lines = [RESULT_COLUMNS.join('\t')];
  for (const r of rows) {
    const row = {...r, time: new Date(r.time).toISOString()};
    lines.push(RESULT_COLUMNS.map((c) => field(row[c])).join('\t'));
  }
  return lines.join('\n') + '\n';
}

// The name Save results gives the file: results-SET-NAME.tsv, the learner's
// name kept to letters, digits, "-" and "_" (blanks become "_").
export function resultsFileName(set, learner) {
  const name = String(learner)
                   .normalize('NFC')
                   .trim()
                   .replace(/\s+/g, '_')
                   .replace(/[^\p{L}\p{N}_-]/gu, '');
  return `results-${set || 'typed'}-${name || 'learner'}.tsv`;
}
