// The SCORM 1.2 reporter against scorm-again's SCORM 1.2 run-time, the one
// an LMS-side page would hold, in Node.
import assert from 'node:assert/strict';
import {test} from 'node:test';
import {Scorm12API} from 'scorm-again/scorm12';

import {createReporter, decodeSuspend, encodeSuspend, findAPI, parseLaunchData, sessionTime, SUSPEND_LIMIT} from '../lms.js';

import {ADA_RESUME} from './learners.mjs';

// A run-time as an LMS would launch the page in, holding what it has in
// cmi (a previous visit's committed data, say); every call is logged.
function lms(cmi = {}) {
  const api = new Scorm12API({autocommit: false, logLevel: 5});
  api.loadFromJSON(cmi, '');
  const calls = [];
  for (const name
           of ['LMSInitialize', 'LMSSetValue', 'LMSCommit', 'LMSFinish']) {
    const call = api[name].bind(api);
    api[name] = (...args) => (calls.push([name, ...args]), call(...args));
  }
  return {api, calls, held: () => api.renderCommitCMI(true).cmi};
}

function reporter(api, clock = {
  t: 0
}) {
  const notices = [];
  const r =
      createReporter(api, {notice: (t) => notices.push(t), now: () => clock.t});
  return {r, notices, clock};
}

// The set of 8 steps: 5 right, 2 wrong, 1 shown, in this order.
const ADA_STEPS = [
  {line: 1, step: 1, guess: '10', result: 'right'},
  {line: 1, step: 2, guess: '2', result: 'right'},
  {line: 1, step: 3, guess: '10', result: 'wrong'},
  {line: 1, step: 4, guess: '', result: 'shown'},
  {line: 2, step: 1, guess: '7', result: 'right'},
  {line: 2, step: 2, guess: 'error', result: 'right'},
  {line: 3, step: 1, guess: '1e5', result: 'wrong'},
  {line: 3, step: 2, guess: '-3', result: 'right'},
];

test('Lms/FindsTheApiInParentsThenTheOpener', () => {
  const API = {name: 'api'};
  const chain = (n, top = {}) => {  // a window n frames below top
    let w = top;
    for (let i = 0; i < n; i++) w = {parent: w};
    return w;
  };
  const foreign = {
    get API() {
      throw new Error('another origin');
    }
  };
  const cases = [
    ['in the window', {API}],
    ['in the parent', chain(1, {API})],
    ['three frames up', chain(3, {API})],
    ['seven frames up', chain(7, {API})],
    [
      'past a frame of another origin', (() => {
        foreign.parent = {API};
        return {parent: foreign};
      })()
    ],
    ['in the opener\'s parent', {opener: chain(1, {API})}],
    [
      'in the opener of the top window', (() => {
        const top = {opener: chain(1, {API})};
        top.top = top;
        return {parent: {parent: top}, top};
      })()
    ],
  ];
  for (const [what, win] of cases) assert.equal(findAPI(win), API, what);
  for (const [what, win] of [
           ['none', chain(3)], ['too far up', chain(9, {API})],
           ['an opener without one', {opener: chain(2)}]])
    assert.equal(findAPI(win), null, what);
});

test('Lms/ReadsTheTeachersChoice', () => {
  const cases = [
    ['', {}],
    ['  ', {}],
    [undefined, {}],
    ['SET=3-42', {set: '3-42'}],
    [' SET=1-5 ', {set: '1-5'}],
    ['LEVEL=4', {level: 4}],
  ];
  for (const [text, want] of cases)
    assert.deepEqual(parseLaunchData(text), want, text);
  for (const text
           of ['SET=3', 'SET=-1-5', 'LEVEL=', 'level=3', 'SET=3-42&x',
               'PASS=80'])
    assert.match(
        parseLaunchData(text).error, /neither SET=LEVEL-SEED nor LEVEL=L/,
        text);
});

test('Lms/SessionTimeIsACmiTimespan', () => {
  const cases = [
    [0, '0000:00:00.00'],
    [4, '0000:00:00.00'],
    [5, '0000:00:00.01'],
    [61_500, '0000:01:01.50'],
    [3_599_994, '0000:59:59.99'],
    [3_599_995, '0001:00:00.00'],
    [(123 * 3600 + 4 * 60 + 5) * 1000 + 60, '0123:04:05.06'],
    [10_000 * 3_600_000, '9999:59:59.99'],
    [-5, '0000:00:00.00'],
  ];
  const {api} = lms();
  api.LMSInitialize('');
  for (const [ms, want] of cases) {
    assert.equal(sessionTime(ms), want, String(ms));
    assert.equal(api.LMSSetValue('cmi.core.session_time', want), 'true', want);
  }
});

test('Lms/SuspendDataRoundTrips', () => {
  const rec = {
    set: '5-4294967295',
    at: {line: 123456, step: 99},
    right: 99999,
    wrong: 88888,
    shown: 77777,
    written: 266664
  };
  assert.deepEqual(decodeSuspend(encodeSuspend(rec)), rec);
  assert.ok(encodeSuspend(rec).length <= SUSPEND_LIMIT);
  const fresh = {set: null, at: null, right: 0, wrong: 0, shown: 0, written: 0};
  assert.deepEqual(decodeSuspend(encodeSuspend(fresh)), fresh);
  for (const junk
           of ['', 'abc', 'v2;r=1', 'v1;r=x', 'v1;at=1', 'v1;q=1', 'v1;set=3'])
    assert.equal(decodeSuspend(junk), null, junk);
});

test('Lms/ReportsASetAndResumesFromWhatWasCommitted', () => {
  const first = lms({
    core: {student_name: 'Lovelace, Ada'},
    student_data: {mastery_score: '80'},
    launch_data: 'SET=3-42'
  });
  const {r, notices, clock} = reporter(first.api);
  assert.deepEqual(
      r.start(),
      {learner: 'Lovelace, Ada', launch: {set: '3-42'}, resume: null});
  r.chose('3-42');
  assert.equal(first.held().core.lesson_status, 'incomplete');
  assert.equal(first.held().core.score.raw, '', 'no score before an answer');
  for (const s of ADA_STEPS) {
    r.at(s.line, s.step);
    r.step(s);
  }
  r.at(3, 3);
  const commits = () =>
      first.calls.filter(([name]) => name === 'LMSCommit').length;
  const before = commits();
  r.done();
  assert.equal(commits(), before + 1);
  clock.t = 61_500;
  r.leave();
  r.leave();
  assert.deepEqual(notices, []);
  const cmi = first.held();
  assert.deepEqual(
      {
        raw: cmi.core.score.raw,
        min: cmi.core.score.min,
        max: cmi.core.score.max
      },
      {raw: '62.5', min: '0', max: '100'});
  assert.equal(cmi.core.lesson_status, 'failed');
  assert.equal(cmi.core.session_time, '0000:01:01.50');
  assert.equal(cmi.core.lesson_location, 'line 3, step 3');
  assert.equal(cmi.suspend_data, 'v1;set=3-42;at=3.3;r=5;w=2;s=1;n=8');
  const results = {right: 'correct', wrong: 'wrong', shown: 'neutral'};
  assert.deepEqual(
      Object.values(cmi.interactions)
          .map((i) => [i.id, i.type, i.student_response, i.result]),
      ADA_STEPS.map(
          (s) =>
              [`line${s.line}_step${s.step}`, 'fill-in', s.guess,
               results[s.result]]));
  const last = first.calls.slice(-2).map(([name]) => name);
  assert.deepEqual(
      last, ['LMSCommit', 'LMSFinish'], 'one finish, after a commit');

  // The LMS launches the next visit with what it holds.
  const second = lms({...cmi, core: {...cmi.core, entry: 'resume'}});
  const again = reporter(second.api);
  const {resume} = again.r.start();
  assert.deepEqual(resume, ADA_RESUME);
  again.r.step({line: 3, step: 3, guess: '4', result: 'right'});
  assert.equal(
      second.held().core.score.raw, String(Math.round(6 / 9 * 10000) / 100));
  assert.equal(second.held().interactions['8'].id, 'line3_step3');
  assert.deepEqual(again.notices, []);
});

test('Lms/StatusAtTheEnd', () => {
  const cases = [
    // mastery score, results, status when the set is done
    ['80', ['right', 'right', 'right', 'right', 'wrong'], 'passed'],
    ['80', ['right', 'right', 'right', 'shown', 'wrong'], 'failed'],
    ['', ['right', 'wrong'], 'completed'],
    ['80', [], 'completed'],
  ];
  for (const [mastery, results, want] of cases) {
    const {api, held} = lms({student_data: {mastery_score: mastery}});
    const {r} = reporter(api);
    r.start();
    results.forEach(
        (result, i) => r.step({line: 1, step: i + 1, guess: '1', result}));
    r.done();
    assert.equal(held().core.lesson_status, want, `${mastery}: ${results}`);
  }
});

test('Lms/LeavingWithNothingAnsweredIsIncompleteWithNoScore', () => {
  const {api, held} = lms();
  const {r} = reporter(api);
  r.start();
  r.chose('2-7');
  r.at(1, 1);
  r.leave();
  const cmi = held();
  assert.equal(cmi.core.lesson_status, 'incomplete');
  assert.equal(cmi.core.score.raw, '');
  assert.deepEqual(cmi.interactions, {});
  assert.equal(decodeSuspend(cmi.suspend_data).set, '2-7', 'the seed kept');
});

test('Lms/EveryRefusedCallIsToldAndWrittenAgain', () => {
  const {api, held} = lms();
  const set = api.LMSSetValue;
  let refuse = 2;  // the first two writes of the score
  let lastError = null;
  api.LMSSetValue = (element, value) => {
    if (element === 'cmi.core.score.raw' && refuse > 0) {
      refuse--;
      lastError = '405';
      return 'false';
    }
    lastError = null;
    return set(element, value);
  };
  const getError = api.LMSGetLastError.bind(api);
  api.LMSGetLastError =
      () => {  // this call's error, as the next call clears it
        const code = lastError ?? getError();
        lastError = null;
        return code;
      };
  const {r, notices} = reporter(api);
  r.start();
  r.step({line: 1, step: 1, guess: '3', result: 'right'});
  assert.equal(held().core.score.raw, '', 'refused');
  assert.deepEqual(notices, [
    'The course\'s system refused LMSSetValue(cmi.core.score.raw, "100"): error 405, ' +
        api.LMSGetErrorString('405'),
    'The course\'s system refused LMSSetValue(cmi.core.score.raw, "100"): error 405, ' +
        api.LMSGetErrorString('405'),
  ]);
  assert.match(notices[0], /error 405, \S/);
  r.step({line: 1, step: 2, guess: '3', result: 'wrong'});
  assert.equal(held().core.score.raw, '50');
  assert.equal(notices.length, 2);

  const closed = new Scorm12API({autocommit: false, logLevel: 5});
  closed.LMSInitialize('');
  closed.LMSFinish('');
  const late = reporter(closed);
  assert.deepEqual(late.r.start(), {learner: '', launch: {}, resume: null});
  assert.match(late.notices[0], /refused LMSInitialize\(""\): error [1-9]/);
  late.r.step({line: 1, step: 1, guess: '1', result: 'right'});
  assert.equal(late.notices.length, 1, 'no calls once the LMS said no');
});
