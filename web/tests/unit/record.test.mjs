// Predict mode's record and judgement, without a browser: the results kept
// in the storage the record is given, the counts of the score, the results
// file, and what a guess comes to.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {addRowList, addRows, allRows, asked, attemptRows, clearRecord, currentAttempt, guessed, judge, linkAttempt, memoryStorage, newPredict, onRecord, openRecord, recordText, restoreRecord, resumeAttempt, revealedOf, setDone, startAttempt, syncRecord, tally, verdictText} from '../../predict.js';

const row = (line, step, program, guess, result) =>
    ({line, step, program, guess, result});

// A record on storage at a fixed time, with every event it emits.
function recordOn(storage) {
  const rec = openRecord(storage, {key: 'class-7', now: () => 1000});
  const events = [];
  onRecord(rec, (e) => events.push(e));
  return {rec, events};
}
const said = (events) =>
    events.map((e) => `${e.type}${e.remote ? ' (remote)' : ''}`);

describe('Predict/Record', () => {
  test(
      'rows go to the storage given, numbered by attempt and named by set',
      () => {
        const storage = memoryStorage();
        const {rec, events} = recordOn(storage);
        startAttempt(rec, {link: '#in=MyA0ICsK&predict'});
        addRows(rec, row(1, 1, 'push  sp:0  val:3', '3', 'right'));
        startAttempt(rec, {set: '2-7', link: '#set=2-7'});
        addRows(
            rec, row(1, 1, 'push  sp:0  val:4', '5', 'wrong'),
            row(1, 2, 'pop   sp:1  val:4', '', 'shown'));
        // A row may name an earlier attempt: a tab still at it.
        addRows(
            rec, {...row(1, 2, 'push  sp:1  val:4', '', 'shown'), attempt: 1});
        assert.deepEqual(
            allRows(rec).map(
                (r) => [r.attempt, r.set, r.line, r.step, r.result, r.time]),
            [
              [1, '', 1, 1, 'right', 1000], [2, '2-7', 1, 1, 'wrong', 1000],
              [2, '2-7', 1, 2, 'shown', 1000], [1, '', 1, 2, 'shown', 1000]
            ]);
        assert.deepEqual(
            said(events), ['attempt', 'row', 'attempt', 'row', 'row', 'row']);
        assert.deepEqual(events[1].row, allRows(rec)[0]);
        // Another record on the same storage reads it all, and none other does.
        const again = openRecord(storage, {key: 'class-7'});
        assert.deepEqual(allRows(again), allRows(rec));
        assert.equal(currentAttempt(again).set, '2-7');
        assert.deepEqual(attemptRows(again, 1).map((r) => r.step), [1, 2]);
        assert.deepEqual(allRows(openRecord(storage, {key: 'other'})), []);
        clearRecord(again);
        assert.deepEqual(allRows(openRecord(storage, {key: 'class-7'})), []);
      });

  test(
      'a second record on the storage, as a second tab, is kept in step',
      () => {
        const storage = memoryStorage();
        const one = recordOn(storage);
        const two = recordOn(storage);
        startAttempt(one.rec, {link: '#set=1-5'});
        // The second tab goes on with the first's attempt, of the same link.
        assert.equal(resumeAttempt(two.rec, '#set=1-5').attempt, 1);
        assert.equal(resumeAttempt(two.rec, '#set=1-6'), null);
        addRows(two.rec, row(1, 1, 'push  sp:0  val:3', '', 'shown'));
        syncRecord(one.rec);
        assert.deepEqual(allRows(one.rec), allRows(two.rec));
        assert.deepEqual(said(one.events), ['attempt', 'row (remote)']);
        // Rows written by both are all kept: each reads before it writes.
        addRows(one.rec, row(1, 2, 'a', '1', 'right'));
        addRows(two.rec, row(1, 3, 'b', '2', 'wrong'));
        assert.deepEqual(
            allRows(openRecord(storage, {key: 'class-7'})).map((r) => r.step),
            [1, 2, 3]);
        clearRecord(two.rec);
        syncRecord(one.rec);
        assert.deepEqual(allRows(one.rec), []);
        assert.equal(one.events.at(-1).type, 'cleared');
      });

  test(
      'the record as text and back; text that is no record reads as empty',
      () => {
        const {rec} = recordOn(memoryStorage());
        startAttempt(rec, {set: '3-9'});
        addRows(rec, row(2, 1, 'answer : 7', '7', 'right'));
        const text = recordText(rec);
        const other = recordOn(memoryStorage()).rec;
        restoreRecord(other, text);
        assert.deepEqual(allRows(other), allRows(rec));
        assert.equal(recordText(other), text);
        for (const held of ['{', '[1,2]', '{"rows":3}', 'null']) {
          const storage = memoryStorage();
          storage.setItem('class-7', held);
          assert.deepEqual(allRows(recordOn(storage).rec), [], held);
        }
      });

  test(
      'a tab goes on with its own attempt when another began a newer one',
      () => {
        const storage = memoryStorage();
        const one = recordOn(storage);
        const two = recordOn(storage);
        startAttempt(one.rec, {set: '2-111', link: '#set=2-111&predict'});
        addRows(one.rec, {...row(1, 1, 'a', '1', 'right'), attempt: 1});
        startAttempt(two.rec, {set: '3-5', link: '#set=3-5&predict'});
        // The first tab, reloaded, finds its attempt, not the newer one.
        const {rec: again, events} = recordOn(storage);
        assert.equal(resumeAttempt(again, '#set=2-111&predict').attempt, 1);
        assert.equal(resumeAttempt(again, '#set=3-5&predict').attempt, 2);
        // Its address and its set done are its own attempt's.
        linkAttempt(again, '#set=2-111&predict&x', 1);
        assert.deepEqual(
            again.attempts.map((a) => a.link),
            ['#set=2-111&predict&x', '#set=3-5&predict']);
        setDone(again, 1);
        assert.deepEqual(
            [
              events.at(-1).type, events.at(-1).attempt.set, events.at(-1).right
            ],
            ['set done', '2-111', 1]);
      });

  test(
      'rows added a few at a time are stored as if added at once, with the rows of another tab between them',
      () => {
        // Texts that repeat in runs and apart, numbers in runs and not, a
        // row without its k.
        const rows = Array.from(
            {length: 700},
            (_, i) => ({
              ...row(
                  1 + Math.floor(i / 7), 1 + i % 7,
                  `v${i % 5 < 3 ? 1 : i % 11}`, i % 3 ? '' : String(i % 4),
                  ['right', 'wrong', 'shown'][i % 3]),
              ...(i % 50 === 49 ? {} : {k: i})
            }));
        const storage = memoryStorage();
        const one = recordOn(storage).rec;
        const two = recordOn(storage).rec;
        const once = recordOn(memoryStorage()).rec;
        startAttempt(one, {set: '2-1'});
        startAttempt(once, {set: '2-1'});
        for (let at = 0, n = 1; at < rows.length; at += n, n = n % 9 + 1) {
          addRowList(one, rows.slice(at, at + n));
          addRowList(once, rows.slice(at, at + n));
          assert.equal(storage.getItem('class-7'), recordText(one), `${at}`);
          if (at % 5 === 0) {  // the other tab adds one; both have it
            const theirs = row(0, at, 'theirs', '', 'shown');
            addRows(two, theirs);
            addRows(once, theirs);
          }
        }
        syncRecord(one);
        assert.equal(recordText(one), recordText(once));
        assert.equal(storage.getItem('class-7'), recordText(once));
        assert.deepEqual(allRows(recordOn(storage).rec), allRows(once));
        assert.deepEqual(allRows(one), allRows(once));
        // Other rows taken in, more of them: stored as they are.
        const other = recordOn(memoryStorage()).rec;
        addRowList(other, rows.map((r) => ({...r, program: 'other'})));
        addRowList(other, rows);
        restoreRecord(one, recordText(other));
        assert.equal(storage.getItem('class-7'), recordText(other));
      });

  test(
      'the score counts asked, right, wrong and shown; a set done says them',
      () => {
        const {rec, events} = recordOn(memoryStorage());
        startAttempt(rec, {set: '1-5'});
        const results = ['right', 'shown', 'wrong', 'right', 'shown', 'shown'];
        addRows(rec, ...results.map((r, i) => row(1, i + 1, 'x', '', r)));
        assert.deepEqual(
            tally(allRows(rec)), {asked: 6, right: 2, wrong: 1, shown: 3});
        assert.deepEqual(tally([]), {asked: 0, right: 0, wrong: 0, shown: 0});
        setDone(rec);
        const done = events.at(-1);
        assert.deepEqual(
            [done.type, done.attempt.set, done.right, done.wrong, done.shown],
            ['set done', '1-5', 2, 1, 3]);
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
