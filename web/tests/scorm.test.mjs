// The package inside a SCORM 1.2 run-time in Chromium: the harness holds
// scorm-again's API and frames the package's launch page, as an LMS does.
// SHOTS=dir saves a picture of the set done and what the LMS then holds.
import assert from 'node:assert/strict';
import {existsSync, readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {launch} from './browser.mjs';
import {answersOf} from './helpers.mjs';
import {ADA_RESUME} from './learners.mjs';
import {harnessLog, lastCommitted, lmsContext, lmsHolds, nextVisit, openHarness, unzipPackage, ZIP} from './scorm-lms.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const ADA = {
  core: {student_name: 'Lovelace, Ada'},
  student_data: {mastery_score: '80'},
  launch_data: 'SET=3-42'
};
// 5 right, 2 wrong and 1 shown, of a set of 8 steps.
const STEPS = [
  [1, 1, '10', 'right'],
  [1, 2, '2', 'right'],
  [1, 3, '9', 'wrong'],
  [1, 4, '', 'shown'],
  [2, 1, '7', 'right'],
  [2, 2, 'error', 'right'],
  [3, 1, '4', 'wrong'],
  [3, 2, '5', 'right'],
];

let browser, context, unzipped;
// Another browser: a context of its own, with nothing kept from the others.
async function anotherBrowser() {
  const other = await lmsContext(browser, unzipped);
  others.push(other);
  return other;
}
const others = [];
before(async () => {
  assert.ok(existsSync(ZIP), 'run make scorm first');
  browser = await launch();
  unzipped = unzipPackage();
  context = await lmsContext(browser, unzipped);
});
after(() => browser?.close());

// The reporter alone, in a framed page of the course that reports nothing
// of itself (the exercise's page reports as it opens).
const BLANK = '../harness/scorm-blank.html';

// Runs fn(lms, ...args) in the framed page with lms.js loaded there: the
// reporter finds the API up the frames by itself.
const inFrame = (page, fn, ...args) =>
    page.sco.evaluate(async ([source, args]) => {
      const lms = await import(`${location.origin}/lms/lms.js`);
      return new Function('lms', 'args', `return (${source})(lms, ...args)`)(
          lms, args);
    }, [fn.toString(), args]);

test('ScormRuntime/TheReporterInTheFramedPageReachesTheLms', async () => {
  const page = await openHarness(context, ADA, BLANK);
  const start = await inFrame(page, (lms, steps) => {
    const api = lms.findAPI(window);
    if (api !== window.parent.API) return 'not the parent\'s API';
    window.notices = [];
    window.reporter =
        lms.createReporter(api, {notice: (t) => window.notices.push(t)});
    addEventListener('pagehide', () => window.reporter.leave());
    const got = window.reporter.start();
    window.reporter.chose(got.launch.set);
    for (const [line, step, guess, result] of steps) {
      window.reporter.at(line, step);
      window.reporter.step({line, step, guess, result});
    }
    window.reporter.at(3, 3);
    window.reporter.done();
    return {...got, notices: window.notices};
  }, STEPS);
  assert.deepEqual(start, {
    learner: 'Lovelace, Ada',
    launch: {set: '3-42'},
    resume: null,
    notices: []
  });
  // The learner leaves: the frame's page goes away.
  await page.evaluate(() => {
    document.getElementById('sco').src = 'about:blank';
  });
  await page.waitForFunction(() => window.harness.finished);

  const cmi = await lmsHolds(page);
  assert.equal(cmi.core.score.raw, '62.5');
  assert.equal(cmi.core.lesson_status, 'failed');
  assert.equal(cmi.core.lesson_location, 'line 3, step 3');
  assert.match(cmi.core.session_time, /^\d{4}:\d\d:\d\d\.\d\d$/);
  assert.deepEqual(Object.values(cmi.interactions).map((i) => i.result), [
    'correct', 'correct', 'wrong', 'neutral', 'correct', 'correct', 'wrong',
    'correct'
  ]);
  const log = await harnessLog(page);
  assert.deepEqual(
      log.calls.filter((c) => c.at(-1) !== '0'), [], 'no call refused');
  assert.equal(
      log.calls.filter(([name]) => name === 'LMSCommit').length, log.commits);
  assert.ok(
      log.commits >= STEPS.length + 2, 'a commit per step, and at the end');
  assert.deepEqual(await lastCommitted(page), cmi, 'all of it committed');

  // A fresh harness from what the first one committed resumes there.
  const again = await openHarness(context, nextVisit(cmi), BLANK);
  const resume = await inFrame(
      again, (lms) => lms.createReporter(lms.findAPI(window)).start());
  assert.deepEqual(resume.resume, ADA_RESUME);
  assert.deepEqual(context.outside, [], 'nothing fetched from outside the LMS');
  await page.close();
  await again.close();
});

test('ScormRuntime/ThePageInTheHarnessHasNoAxeViolations', async () => {
  const page = await openHarness(context, ADA);
  const axe = readFileSync(
      path.join(here, '..', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
  await page.sco.addScriptTag({content: axe});
  const result = await page.sco.evaluate(() => axe.run(document));
  assert.deepEqual(result.violations.map((v) => v.id), []);
  assert.deepEqual(context.outside, []);
  await page.close();
});

// What a button in the framed page downloads, as text.
async function savedIn(page, button) {
  const [file] = await Promise.all(
      [page.waitForEvent('download'), page.sco.locator(button).click()]);
  return readFileSync(await file.path(), 'latin1');
}

// Answers the question asked with the keyboard, where the focus is (the
// guess): the answer, a wrong one, or Reveal (Tab, then Enter); then waits
// until the score has counted it.
async function answer(page, right, result) {
  const done = Number(await page.sco.getAttribute('#score', 'data-asked'));
  if (result === 'shown') {
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
  } else {
    await page.keyboard.type(
        result === 'right' ? right :
            right === '0'  ? '1' :
                             '0');
    await page.keyboard.press('Enter');
  }
  await page.sco.waitForSelector(`#score[data-asked="${done + 1}"]`);
}

// The learner leaves: the frame's page goes away, and the LMS is told.
async function leave(page) {
  await page.evaluate(() => {
    document.getElementById('sco').src = 'about:blank';
  });
  await page.waitForFunction(() => window.harness.finished);
}

const prompt = (page) => page.sco.textContent('#guess-prompt');
const interactions = (cmi) => Object.values(cmi.interactions);

// Lovelace, Ada's visits, through the page's own controls: one click into
// the guess, then the keyboard alone. Set 3-42 has 54 steps; she answers 5
// of its first 8 right and 2 wrong and reveals 1, and leaves; back in a
// fresh harness loaded from what the LMS committed, she is at step 9 with
// her score, reveals two more and then shows all the rest, and fails at the
// mastery score of 80. Each
// visit is in another browser, which keeps nothing of hers: what she
// resumes comes from the LMS alone.
test('ScormRuntime/LovelaceAdaDoesASetThroughThePage', async () => {
  const PLAN =
      ['right', 'right', 'wrong', 'shown', 'right', 'right', 'wrong', 'right'];
  const first = await openHarness(await anotherBrowser(), ADA);
  const errors = [];
  first.sco.page().on('pageerror', (e) => errors.push(e));
  await first.sco.waitForSelector('#guess:not([disabled])');
  assert.equal(await first.sco.inputValue('#learner'), 'Lovelace, Ada');
  assert.equal(await first.sco.getAttribute('#learner', 'readonly'), '');
  assert.equal(
      await first.sco.getAttribute('#predict', 'aria-pressed'), 'true');
  assert.match(await prompt(first), /^Line 1, step 1\b/);
  assert.equal(
      await first.sco.textContent('#link-note'),
      'Exercise set 3-42, given by your course.');
  const lines = await savedIn(first, '#save-input');
  const right = answersOf(lines);
  assert.equal(right.length, 54, 'the steps of set 3-42');

  await first.sco.click('#guess');
  for (const [k, result] of PLAN.entries())
    await answer(first, right[k], result);
  assert.match(await prompt(first), /^Line 1, step 9\b/);
  assert.equal(await first.sco.textContent('#score'), '5 of 8 right');
  const during = await lmsHolds(first);
  assert.deepEqual(
      [during.core.score.raw, during.core.score.min, during.core.score.max],
      ['62.5', '0', '100']);
  assert.equal(during.core.lesson_status, 'incomplete');
  assert.deepEqual(
      interactions(during).map(
          (i) => [i.id, i.type, i.student_response, i.result]),
      PLAN.map(
          (r, k) =>
              [`line1_step${k + 1}`, 'fill-in',
               r === 'right'        ? right[k] :
                   r === 'shown'    ? '' :
                   right[k] === '0' ? '1' :
                                      '0',
               {right: 'correct', wrong: 'wrong', shown: 'neutral'}[r]]));
  // Each step was committed as it was answered.
  const log = await harnessLog(first);
  assert.deepEqual(log.calls.filter((c) => c.at(-1) !== '0'), [], 'refused');
  const counts = (await first.evaluate(() => window.harness.commits))
                     .map((c) => Object.keys(c.interactions).length);
  assert.deepEqual([...new Set(counts)], [0, 1, 2, 3, 4, 5, 6, 7, 8]);

  // Her results file carries her name from the LMS.
  const [file] = await Promise.all([
    first.waitForEvent('download'), first.sco.locator('#save-results').click()
  ]);
  assert.equal(file.suggestedFilename(), 'results-3-42-Lovelace_Ada.tsv');
  const rows = readFileSync(await file.path(), 'utf8').trimEnd().split('\n');
  assert.equal(rows.length, 1 + 8);
  for (const r of rows.slice(1))
    assert.deepEqual(r.split('\t').slice(1, 3), ['3-42', 'Lovelace, Ada']);

  await leave(first);
  const left = await lastCommitted(first);
  assert.equal(left.core.lesson_location, 'line 1, step 9');
  assert.equal(left.suspend_data, 'v1;set=3-42;at=1.9;r=5;w=2;s=1;n=8');
  assert.equal(left.core.exit, 'suspend');
  assert.match(left.core.session_time, /^\d{2,4}:\d\d:\d\d(\.\d{1,2})?$/);
  assert.equal(left.core.score.raw, '62.5');

  // Back, in a fresh harness: at the question she was at, with her score.
  const second = await openHarness(await anotherBrowser(), nextVisit(left));
  second.sco.page().on('pageerror', (e) => errors.push(e));
  await second.sco.waitForSelector('#guess:not([disabled])');
  assert.match(await prompt(second), /^Line 1, step 9\b/);
  assert.equal(await second.sco.textContent('#score'), '5 of 8 right');
  await second.sco.click('#guess');
  for (let k = 8; k < 10; ++k) await answer(second, right[k], 'shown');
  // The rest at once, with Show all answers and its question's yes: one
  // commit for the 44 steps, and one for the set done.
  const commits = (await harnessLog(second)).commits;
  await second.sco.click('#show-all');
  await second.sco.click('#show-all-yes');
  await second.sco.waitForSelector('#score[data-asked="54"]');
  assert.ok(await second.sco.isDisabled('#guess'), 'nothing more is asked');
  assert.equal((await harnessLog(second)).commits - commits, 2);
  const end = await lmsHolds(second);
  assert.equal(end.core.lesson_status, 'failed');
  assert.equal(end.core.score.raw, String(Math.round(5 / 54 * 10000) / 100));
  assert.equal(interactions(end).length, 54);
  assert.deepEqual(
      interactions(end).slice(8).map((i) => i.result),
      Array(46).fill('neutral'));
  assert.equal(interactions(end)[53].id, 'line6_step11');
  if (process.env.SHOTS) {
    await second.screenshot(
        {path: path.join(process.env.SHOTS, 'lms-done.png')});
    writeFileSync(
        path.join(process.env.SHOTS, 'lms-cmi.json'),
        JSON.stringify(await lmsHolds(second), null, 2));
  }
  await leave(second);
  assert.deepEqual(await lastCommitted(second), await lmsHolds(second));

  // Once more: the set done, nothing asked, the score and the status kept.
  const third = await openHarness(await anotherBrowser(), nextVisit(end));
  await third.sco.waitForSelector('#score[data-asked="54"]');
  assert.equal(await third.sco.textContent('#score'), '5 of 54 right');
  assert.ok(await third.sco.isDisabled('#guess'));
  assert.equal((await lmsHolds(third)).core.lesson_status, 'failed');
  const axe = readFileSync(
      path.join(here, '..', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
  await third.sco.addScriptTag({content: axe});
  const result = await third.sco.evaluate(() => axe.run(document));
  assert.deepEqual(result.violations.map((v) => v.id), []);
  assert.deepEqual(errors, []);
  for (const other of others)
    assert.deepEqual(other.outside, [], 'nothing fetched from outside the LMS');
  for (const p of [first, second, third]) await p.close();
});

// An LMS that refuses a call for a moment: the page says so in #notice,
// with the LMS's code and words, and the value is sent again before the
// commit, so that nothing of the exercise is lost.
test('ScormRuntime/ARefusedCallIsNotedAndSentAgain', async () => {
  const page = await openHarness(
      await anotherBrowser(), ADA, 'index.html', 'cmi.core.score.raw');
  await page.sco.waitForSelector('#guess:not([disabled])');
  assert.ok(await page.sco.isHidden('#notice'));
  await page.sco.click('#guess');
  await answer(page, '4', 'right');  // line 1, step 1 of set 3-42 pushes 4
  const words = await page.evaluate(() => window.API.LMSGetErrorString('101'));
  assert.ok(words.length > 0, 'the LMS has words for error 101');
  assert.equal(
      await page.sco.textContent('#notice'),
      'The course\'s system refused LMSSetValue(cmi.core.score.raw, "100"): ' +
          `error 101, ${words}`);
  const log = await harnessLog(page);
  assert.deepEqual(
      log.calls.filter((c) => c.at(-1) !== '0'),
      [['LMSSetValue', 'cmi.core.score.raw', '100', 'false', '101']]);
  const cmi = await lastCommitted(page);
  assert.equal(cmi.core.score.raw, '100', 'sent again before the commit');
  assert.equal(Object.keys(cmi.interactions).length, 1);
  await page.close();
});

// A package made with LEVEL=: each learner a set of that level of their own,
// kept for them by the LMS, so that they come back to the same set in
// another browser; a level the page does not have is said in #notice.
test('ScormRuntime/ALevelsPackageKeepsEachLearnersSet', async () => {
  const grace = {
    core: {student_name: 'Hopper, Grace'},
    student_data: {mastery_score: '80'},
    launch_data: 'LEVEL=2'
  };
  const first = await openHarness(await anotherBrowser(), grace);
  await first.sco.waitForSelector('#guess:not([disabled])');
  const lines = await savedIn(first, '#save-input');
  const held = await lmsHolds(first);
  const set = /^v1;set=(2-\d+);/.exec(held.suspend_data)?.[1];
  assert.ok(set, held.suspend_data);
  await leave(first);
  const left = await lastCommitted(first);
  assert.deepEqual(
      [left.core.lesson_status, left.core.score.raw], ['incomplete', ''],
      'nothing answered: no score, not 0');
  const again = await openHarness(await anotherBrowser(), nextVisit(left));
  await again.sco.waitForSelector('#guess:not([disabled])');
  assert.equal(await savedIn(again, '#save-input'), lines, 'the same set');
  assert.match(await prompt(again), /^Line 1, step 1\b/);
  await again.close();

  const none = await openHarness(
      await anotherBrowser(), {...grace, launch_data: 'LEVEL=9'});
  await none.sco.waitForSelector('#notice:not([hidden])');
  assert.match(
      await none.sco.textContent('#notice'),
      /^The course asks for exercise level 9, which this page cannot make: its levels are 1 to \d\./);
  await first.close();
  await none.close();
});
