// The package inside a SCORM 1.2 run-time in Chromium: the harness holds
// scorm-again's API and frames the package's launch page, as an LMS does.
import assert from 'node:assert/strict';
import {existsSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {launch} from './browser.mjs';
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

let browser, context;
before(async () => {
  assert.ok(existsSync(ZIP), 'run make scorm first');
  browser = await launch();
  context = await lmsContext(browser, unzipPackage());
});
after(() => browser?.close());

// Runs fn(lms, ...args) in the framed page with lms.js loaded there, as the
// page will load it: the reporter finds the API up the frames by itself.
const inFrame = (page, fn, ...args) =>
    page.sco.evaluate(async ([source, args]) => {
      const lms = await import(`${location.origin}/lms/lms.js`);
      return new Function('lms', 'args', `return (${source})(lms, ...args)`)(
          lms, args);
    }, [fn.toString(), args]);

test('ScormRuntime/TheReporterInTheFramedPageReachesTheLms', async () => {
  const page = await openHarness(context, ADA);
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
  const again = await openHarness(context, nextVisit(cmi));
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

// Once the page reports to the LMS, through its own controls: open the
// harness with Lovelace, Ada's first visit (SET=3-42, mastery score 80);
// the page shows her name and opens set 3-42 in predict mode at its first
// question; she answers 5 steps right and 2 wrong and reveals 1 of its 8
// steps with the keyboard alone. The LMS then holds score.raw 62.5 (min 0,
// max 100), 8 interactions with results correct/wrong/neutral, lesson_status
// failed, suspend data and lesson_location naming the question she is at,
// and each step was committed. Reloading a fresh harness from what it
// committed resumes at the same question with the same score; axe finds
// nothing in the page at each point.
test(
    'ScormRuntime/LovelaceAdaDoesASetThroughThePage',
    {todo: 'once the page reports to the LMS'}, () => {});
