// Results files: what Save results writes and the class summary reads.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {duration, readResults, summarize} from '../class-summary.js';
import {RESULT_COLUMNS, resultsFileName, resultsText} from '../results.js';

import {rowsOf} from './learners.mjs';

const ADA = rowsOf('Lovelace, Ada', [
  [1, 1, 'push 10', '10', 'right', 0], [1, 2, 'push 2', '2', 'right', 20],
  [1, 3, 'pop 2', '10', 'wrong', 45], [1, 4, 'pop 10', '', 'shown', 50],
  [2, 1, 'push 7', '7', 'right', 130, 2],
  [2, 2, 'error: q', 'error', 'right', 200, 2],
  [1, 3, 'pop 2', '5', 'wrong', 140, 2],  // wrong again in the next attempt
]);
const ALAN = rowsOf('Turing, Alan', [
  [1, 1, 'push 10', '10', 'right', 5],
  [1, 3, 'pop 2', '2', 'right', 10],
  [2, 2, 'error: q', '7', 'wrong', 70],
]);
const GRACE = rowsOf('Hopper, Grace', [
  [1, 3, 'pop 2', '3', 'wrong', 0],
  [2, 2, 'error: q', '0', 'wrong', 30],
  [1, 4, 'pop 10', '10', 'right', 31],
]);

test('Results/WrittenAndReadBack', () => {
  const tricky = [{...ADA[0], guess: 'a\tb\nc', program: 'push\r1'}, ADA[3]];
  const text = resultsText(tricky);
  const [header, first] = text.split('\n');
  assert.equal(header, RESULT_COLUMNS.join('\t'));
  assert.equal(
      first,
      '1\t3-42\tLovelace, Ada\t2027-01-01T09:00:00.000Z\t1\t1\tpush 1\ta b c\tright');
  assert.deepEqual(
      readResults(text).rows,
      [{...tricky[0], guess: 'a b c', program: 'push 1'}, tricky[1]]);
  assert.deepEqual(
      readResults(text.replace(/\n/g, '\r\n')), readResults(text), 'CRLF');
  assert.ok(RESULT_COLUMNS.at(-1) === 'result');
});

test('Results/FileName', () => {
  const cases = [
    ['3-42', 'Lovelace, Ada', 'results-3-42-Lovelace_Ada.tsv'],
    ['', 'Ada', 'results-typed-Ada.tsv'],
    ['1-5', ' Zoë  Ó Briain ', 'results-1-5-Zoë_Ó_Briain.tsv'],
    ['1-5', '../../etc/passwd', 'results-1-5-etcpasswd.tsv'],
    ['1-5', '', 'results-1-5-learner.tsv'],
  ];
  for (const [set, learner, want] of cases)
    assert.equal(resultsFileName(set, learner), want);
});

test('Summary/ThreeLearnersRowByRow', () => {
  const files = [
    {name: 'results-3-42-Lovelace_Ada.tsv', text: resultsText(ADA)},
    {name: 'results-3-42-Turing_Alan.tsv', text: resultsText(ALAN)},
    {name: 'results-3-42-Hopper_Grace.tsv', text: resultsText(GRACE)},
    {name: 'again.tsv', text: resultsText(ALAN)},  // the same file twice
    {name: 'notes.txt', text: 'buy milk\n'},
  ];
  const s = summarize(files);
  assert.deepEqual(s.learners, [
    {
      learner: 'Hopper, Grace',
      set: '3-42',
      right: 1,
      wrong: 2,
      shown: 0,
      asked: 3,
      seconds: 31
    },
    {
      learner: 'Lovelace, Ada',
      set: '3-42',
      // line 1 step 3 counts once, by its wrong of attempt 2
      right: 4,
      wrong: 1,
      shown: 1,
      asked: 6,
      seconds: 200  // her first row to her last
    },
    {
      learner: 'Turing, Alan',
      set: '3-42',
      right: 2,
      wrong: 1,
      shown: 0,
      asked: 3,
      seconds: 65
    },
  ]);
  assert.deepEqual(s.hardest, [
    // as many wrong: the earlier step first
    {set: '3-42', line: 1, step: 3, program: 'pop 2', wrong: 2, learners: 3},
    {set: '3-42', line: 2, step: 2, program: 'error: q', wrong: 2, learners: 3},
  ]);
  assert.deepEqual(s.notes, [{
                     name: 'notes.txt',
                     note: 'its first line is not the header of a results file'
                   }]);
});

test('Summary/EachStepOnceAndTheTimeFromFirstToLast', () => {
  // [rows of one learner and set, what the summary makes of them]
  const cases = [
    [  // wrong in an attempt left, right in the next: counted right once
      [[1, 1, 'push 1', '1', 'right', 0], [1, 2, 'push 2', '3', 'wrong', 10],
       [1, 1, 'push 1', '1', 'right', 40, 2], [1, 2, 'push 2', '2', 'right', 55, 2]],
      {right: 2, wrong: 0, shown: 0, asked: 2, seconds: 55}
    ],
    [  // one row an attempt: the time between them is still spent
      [[1, 1, 'push 1', '7', 'wrong', 0], [1, 1, 'push 1', '', 'shown', 40, 2],
       [1, 2, 'push 2', '2', 'right', 100, 3]],
      {right: 1, wrong: 0, shown: 1, asked: 2, seconds: 100}
    ],
    [  // the latest row is the latest in time, whatever the file's order
      [[1, 1, 'push 1', '1', 'right', 30, 2], [1, 1, 'push 1', '9', 'wrong', 0]],
      {right: 1, wrong: 0, shown: 0, asked: 1, seconds: 30}
    ],
  ];
  for (const [steps, want] of cases) {
    const text = resultsText(rowsOf('Ada', steps));
    const [got] = summarize([{name: 'a.tsv', text}]).learners;
    assert.deepEqual(got, {learner: 'Ada', set: '3-42', ...want});
  }
});

test('Summary/WhatIsNotAResultsFile', () => {
  const good = resultsText(ADA.slice(0, 2));
  const [head, row] = good.split('\n');
  const cases = [
    ['', 'it is empty'],
    [
      'line\tstep\tprogram\tguess\tresult\n1\t1\tpush 1\t1\tright\n',
      'it has no column "attempt", "set", "learner", "time"'
    ],
    [
      good.replace('\tright\n', '\tmaybe\n'), 'its row 2 has the result "maybe"'
    ],
    [`${head}\n${row}\textra\n`, 'its row 2 has 10 fields, not 9'],
    [
      good.replace('2027-01-01T09:00:00.000Z', 'yesterday'),
      'its row 2 has the time "yesterday"'
    ],
    [
      `${head}\n${row.replace(/^1\t/, '0\t')}\n`,
      'its row 2 has an attempt, line or step that is not a number from 1'
    ],
  ];
  for (const [text, note] of cases)
    assert.deepEqual(readResults(text), {note}, note);
  assert.deepEqual(
      readResults(good + '\n\n').rows, ADA.slice(0, 2),
      'blank lines at the end');
});

test('Summary/Duration', () => {
  const cases = [
    [0, '0:00'], [59.4, '0:59'], [61, '1:01'], [3599, '59:59'],
    [3600, '1:00:00'], [36000 + 62, '10:01:02']
  ];
  for (const [s, want] of cases) assert.equal(duration(s), want);
});
