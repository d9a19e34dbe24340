// Predict mode's record and judgement, without a browser: the results kept
// in the storage the record is given, the counts of the score, the results
// file, and what a guess comes to.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {asked, clearRecord, guessed, judge, memoryStorage, newPredict, openRecord, record, resultsText, revealedOf, tally, verdictText} from '../../predict.js';

const row = (line, step, text, guess, result) =>
    ({line, step, text, guess, result});

describe('Predict/Record', () => {
  test('results go to the storage given, and a new record reads them', () => {
    const storage = memoryStorage();
    const rec = openRecord(storage, 'class-7');
    record(rec, row(1, 1, 'push  sp:0  val:3', '3', 'right'));
    record(
        rec, row(1, 2, 'push  sp:1  val:4', '5', 'wrong'),
        row(1, 3, 'pop   sp:1  val:4', '', 'shown'));
    const again = openRecord(storage, 'class-7');
    assert.deepEqual(again.results, rec.results);
    assert.equal(again.results.length, 3);
    assert.deepEqual(openRecord(storage, 'other').results, []);
    clearRecord(again);
    assert.deepEqual(openRecord(storage, 'class-7').results, []);
  });

  test('any storage with getItem and setItem will do', () => {
    const items = {};
    const storage = {
      getItem: (k) => k in items ? items[k] : null,
      setItem: (k, v) => {
        items[k] = v;
      },
      removeItem: (k) => delete items[k],
    };
    record(openRecord(storage), row(2, 1, 'answer : 7', '7', 'right'));
    assert.equal(
        items.results,
        '[{"line":2,"step":1,"text":"answer : 7","guess":"7","result":"right"}]');
  });

  test('the score counts right and shown among all results', () => {
    const results = [
      row(1, 1, 'a', '1', 'right'), row(1, 2, 'b', '', 'shown'),
      row(1, 3, 'c', 'x', 'wrong'), row(2, 1, 'd', '2', 'right'),
      row(2, 2, 'e', '', 'shown'), row(2, 3, 'f', '', 'shown')
    ];
    assert.deepEqual(tally(results), {results: 6, right: 2, revealed: 3});
    assert.deepEqual(tally([]), {results: 0, right: 0, revealed: 0});
  });

  test('the results file: a header and a row per result, no stray tab', () => {
    assert.equal(
        resultsText([
          row(1, 2, 'push  sp:1  val:4', '4', 'right'),
          row(3, 1, 'error: unknown command\t', 'a\tb\nc', 'wrong')
        ]),
        'line\tstep\tprogram\tguess\tresult\n' +
            '1\t2\tpush  sp:1  val:4\t4\tright\n' +
            '3\t1\terror: unknown command \ta b c\twrong\n');
  });

  test(
      'the verdict names the result, the line, the step and the output', () => {
        assert.equal(
            verdictText(row(1, 2, 'push  sp:1  val:4', '4', 'right')),
            'Right: line 1, step 2: push  sp:1  val:4');
        assert.equal(
            verdictText(row(1, 2, 'push  sp:1  val:4', '5', 'wrong')),
            'Wrong (you said 5): line 1, step 2: push  sp:1  val:4');
        assert.equal(
            verdictText(row(4, 1, 'answer : 7', '', 'shown')),
            'Shown: line 4, step 1: answer : 7');
      });
});

describe('Predict/Mode', () => {
  test('the step asked is the first not shown, only in predict mode', () => {
    assert.equal(asked(newPredict(true, 3), 5), 3);
    assert.equal(asked(newPredict(true, 5), 5), -1);
    assert.equal(asked(newPredict(false, 0), 5), -1);
    assert.equal(revealedOf(newPredict(true, 3), 5), 3);
    assert.equal(revealedOf(newPredict(false, 0), 5), 5);
  });
});

describe('Predict/Judge', () => {
  test('a guess is read as a number, or is none', () => {
    const cases = [
      ['7', 7], [' -0.5 ', -0.5], ['+.25', 0.25], ['1e3', 1000],
      ['2.E-2', 0.02], ['inf', Infinity], ['-Infinity', -Infinity],
      ['NaN', NaN], ['', null], ['0x10', null], ['1,5', null], ['error', null],
      ['1e', null], ['.', null], ['--1', null]
    ];
    for (const [text, value] of cases)
      assert.deepEqual(guessed(text), value, JSON.stringify(text));
  });

  // The program's own formatting stands in as the shortest text of the
  // value at prec digits, as "%.*g" writes it for these values.
  const format = (f, prec) => {
    if (!Number.isFinite(f))
      return Number.isNaN(f) ? 'nan' : f > 0 ? 'inf' : '-inf';
    return String(Number(f.toPrecision(prec)));
  };
  test('right when the program would print the guess the same way', () => {
    const value = {value: '0.333333', error: false, precision: 6};
    const cases = [
      ['0.333333', 'right'], ['.3333333', 'right'], ['0.3333334', 'right'],
      ['0.33333', 'wrong'], ['1/3', 'wrong'], ['error', 'wrong'],
      [null, 'shown']
    ];
    for (const [guess, result] of cases)
      assert.equal(judge(guess, value, format), result, String(guess));
    const error = {value: 'error: zero divisor', error: true, precision: 6};
    for (const [guess, result] of [
             [' Error ', 'right'], ['0', 'wrong'], ['err', 'wrong'],
             [null, 'shown']])
      assert.equal(judge(guess, error, format), result, String(guess));
  });
});
