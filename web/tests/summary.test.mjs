// summary.html in Chromium, opened from disk: three learners' results files
// chosen and dropped as a teacher does, what the tables then show, and axe.
import assert from 'node:assert/strict';
import {existsSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {resultsText} from '../results.js';

import {launch} from './browser.mjs';
import {rowsOf} from './learners.mjs';


const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(here, '..', '..', 'build', 'web');
const url = pathToFileURL(path.join(webDir, 'summary.html')).href;

const file = (learner, steps) => ({
  name: `results-3-42-${learner.split(',')[0]}.tsv`,
  mimeType: 'text/tab-separated-values',
  buffer: Buffer.from(resultsText(rowsOf(learner, steps))),
});
const FILES = [
  file(
      'Lovelace, Ada',
      [
        [1, 1, 'push 10', '10', 'right', 0], [1, 2, 'pop 10', '9', 'wrong', 30],
        [1, 3, 'push 4', '', 'shown', 95]
      ]),
  file(
      'Turing, Alan',
      [[1, 1, 'push 10', '10', 'right', 0], [1, 2, 'pop 10', '1', 'wrong', 4]]),
  file(
      'Hopper, Grace',
      [
        [1, 1, 'push 10', '10', 'right', 0],
        [1, 2, 'pop 10', '10', 'right', 3725]
      ]),
];

let browser, page;
before(async () => {
  assert.ok(
      existsSync(path.join(webDir, 'summary.html')), 'run make web first');
  browser = await launch();
});
after(() => browser?.close());

// What table#class shows, a row per learner and set.
const classRows = () => page.$$eval(
    '#class tbody tr',
    (trs) => trs.map(
        (tr) => ({
          learner: tr.dataset.learner,
          ...Object.fromEntries(['right', 'wrong', 'shown', 'asked'].map(
              (k) => [k, tr.querySelector(`[data-${k}]`).textContent])),
          time: tr.lastElementChild.textContent,
        })));

test('SummaryPage/ChosenAndDroppedFilesGiveTheClass', async () => {
  page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  const fetched = [];
  page.on('request', (r) => fetched.push(r.url()));
  await page.goto(url);
  await page.setInputFiles('#results-files', FILES.slice(0, 2));
  await page.waitForSelector('#class tbody tr:nth-child(2)');

  // The third file and one that is not a results file, dropped.
  const dropped = await page.evaluateHandle(
      (files) => {
        const dt = new DataTransfer();
        for (const f of files) dt.items.add(new File([f.text], f.name));
        return dt;
      },
      [
        {name: FILES[2].name, text: FILES[2].buffer.toString()},
        {name: 'shopping.txt', text: 'milk\teggs\n'}
      ]);
  await page.dispatchEvent('#drop', 'drop', {dataTransfer: dropped});
  await page.waitForSelector('#class tbody tr:nth-child(3)');

  assert.deepEqual(await classRows(), [
    {
      learner: 'Hopper, Grace',
      right: '2',
      wrong: '0',
      shown: '0',
      asked: '2',
      time: '1:02:05'
    },
    {
      learner: 'Lovelace, Ada',
      right: '1',
      wrong: '1',
      shown: '1',
      asked: '3',
      time: '1:35'
    },
    {
      learner: 'Turing, Alan',
      right: '1',
      wrong: '1',
      shown: '0',
      asked: '2',
      time: '0:04'
    },
  ]);
  assert.deepEqual(
      await page.$$eval(
          '#hardest tbody tr',
          (trs) => trs.map((tr) => tr.innerText.split('\t'))),
      [['3-42', '1', '2', 'pop 10', '2 of 3']]);
  assert.match(
      await page.textContent('#notes'),
      /^shopping\.txt is not a results file: its first line is not the header/);
  assert.equal(
      await page.textContent('#status'), '3 of 4 files read: 3 learners.');
  const own = pathToFileURL(webDir).href + '/';
  assert.deepEqual(
      fetched.filter((u) => !u.startsWith(own)), [], 'nothing from outside');
  assert.deepEqual(errors, []);

  await page.screenshot(
      {path: path.join(webDir, '..', 'summary.png'), fullPage: true});
  await page.setViewportSize({width: 390, height: 800});  // a phone
  assert.deepEqual(
      await page.evaluate(
          () => [document.documentElement.scrollWidth, innerWidth]),
      [390, 390], 'the tables scroll, not the page');
  await page.setViewportSize({width: 1280, height: 720});
  await page.emulateMedia({media: 'print'});
  assert.equal(
      await page.isVisible('#results-files'), false,
      'printed without the chooser');
  assert.equal(await page.isVisible('#class'), true);
  await page.emulateMedia({media: 'screen'});

  const axe = readFileSync(
      path.join(here, '..', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
  for (const scheme of ['light', 'dark']) {
    await page.emulateMedia({colorScheme: scheme});
    await page.addScriptTag({content: axe});
    const result = await page.evaluate(() => axe.run(document));
    assert.deepEqual(result.violations.map((v) => v.id), [], scheme);
  }
  await page.close();
});
