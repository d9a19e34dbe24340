// summary.html in Chromium, opened from disk: three learners' results files
// chosen and dropped as a teacher does, what the tables then show, and axe.
import assert from 'node:assert/strict';
import {existsSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {resultsText} from '../results.js';

import {launch} from './browser.mjs';
import {answersOf, pageUrl} from './helpers.mjs';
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
  await page.screenshot({path: path.join(webDir, '..', 'summary-phone.png')});
  assert.deepEqual(
      await page.evaluate(
          () => [document.documentElement.scrollWidth, innerWidth]),
      [390, 390], 'the tables scroll, not the page');
  // A table cut by the screen shows that it scrolls: a shadow drawn on its
  // box (which stays put as the table scrolls), where the phone hides the
  // scrollbar.
  const cut = await page.$$eval(
      '.wide',
      (boxes) => boxes.filter((b) => b.scrollWidth > b.clientWidth)
                     .map((b) => getComputedStyle(b))
                     .map((c) => [c.backgroundImage, c.backgroundAttachment]));
  assert.ok(cut.length > 0, 'a table is wider than a phone');
  for (const [image, attachment] of cut)
    assert.ok(
        /gradient/.test(image) && /\bscroll\b/.test(attachment),
        `no cue that it scrolls: ${image} ${attachment}`);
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

// What a button of the page downloads: its text and the file's name.
async function download(tab, button) {
  const [file] = await Promise.all(
      [tab.waitForEvent('download'), tab.locator(button).click()]);
  return {
    text: readFileSync(await file.path(), 'latin1'),
    name: file.suggestedFilename()
  };
}

// A learner at the page in a browser of their own: they open the exercise
// link of set 1-10000, give their name (one click into #learner, then the
// keyboard alone), answer its first steps as planned (right, wrong, or
// Reveal), and save their results.
async function learnerAtThePage(name, plan) {
  const context = await browser.newContext();
  const tab = await context.newPage();
  const errors = [];
  tab.on('pageerror', (e) => errors.push(e));
  await tab.goto(`${pageUrl}#set=1-10000&predict`);
  await tab.waitForSelector('#guess:not([disabled])');
  const right = answersOf((await download(tab, '#save-input')).text);
  await tab.locator('#learner').click();
  await tab.keyboard.type(name);
  await tab.keyboard.press('Enter');  // the keys go on to the guess
  for (const [k, result] of plan.entries()) {
    if (result === 'shown') {
      await tab.keyboard.press('Tab');
      await tab.keyboard.press('Enter');
    } else {
      await tab.keyboard.type(
          result === 'right'   ? right[k] :
              right[k] === '0' ? '1' :
                                 '0');
      await tab.keyboard.press('Enter');
    }
    await tab.waitForSelector(`#score[data-asked="${k + 1}"]`);
  }
  const saved = await download(tab, '#save-results');
  // The name is asked once: the browser keeps it.
  await tab.reload();
  await tab.waitForSelector('#guess:not([disabled])');
  assert.equal(await tab.inputValue('#learner'), name);
  assert.deepEqual(errors, []);
  await context.close();
  return saved;
}

test('SummaryPage/TheClassOfThePagesOwnResultsFiles', async () => {
  // Set 1-10000 begins with 16 8 -: push 16, push 8, pop 8, pop 16, push 8.
  const plans = {
    'Lovelace, Ada': ['right', 'right', 'wrong', 'shown', 'right'],
    'Turing, Alan': ['right', 'wrong', 'wrong', 'right'],
    'Hopper, Grace': ['right', 'right', 'right', 'right'],
  };
  const files = [];
  for (const [name, plan] of Object.entries(plans))
    files.push(await learnerAtThePage(name, plan));
  assert.deepEqual(files.map((f) => f.name), [
    'results-1-10000-Lovelace_Ada.tsv', 'results-1-10000-Turing_Alan.tsv',
    'results-1-10000-Hopper_Grace.tsv'
  ]);
  const [head, ...ada] = files[0].text.trimEnd().split('\n');
  assert.equal(
      head, 'attempt\tset\tlearner\ttime\tline\tstep\tprogram\tguess\tresult');
  assert.deepEqual(ada.map((r) => r.split('\t').filter((_, i) => i !== 3)), [
    [
      '1', '1-10000', 'Lovelace, Ada', '1', '1', 'push  sp:0  val:16', '16',
      'right'
    ],
    [
      '1', '1-10000', 'Lovelace, Ada', '1', '2', 'push  sp:1  val:8', '8',
      'right'
    ],
    [
      '1', '1-10000', 'Lovelace, Ada', '1', '3', 'pop   sp:1  val:8', '0',
      'wrong'
    ],
    [
      '1', '1-10000', 'Lovelace, Ada', '1', '4', 'pop   sp:0  val:16', '',
      'shown'
    ],
    [
      '1', '1-10000', 'Lovelace, Ada', '1', '5', 'push  sp:0  val:8', '8',
      'right'
    ],
  ]);
  for (const r of ada)
    assert.match(r.split('\t')[3], /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

  page = await browser.newPage();
  await page.goto(url);
  await page.setInputFiles(
      '#results-files', files.map((f) => ({
                                    name: f.name,
                                    mimeType: 'text/tab-separated-values',
                                    buffer: Buffer.from(f.text, 'latin1')
                                  })));
  await page.waitForSelector('#class tbody tr:nth-child(3)');
  const rows = await classRows();
  for (const r of rows) assert.match(r.time, /^\d+:\d\d$/, r.learner);
  assert.deepEqual(rows.map(({time, ...r}) => r), [
    {learner: 'Hopper, Grace', right: '4', wrong: '0', shown: '0', asked: '4'},
    {learner: 'Lovelace, Ada', right: '3', wrong: '1', shown: '1', asked: '5'},
    {learner: 'Turing, Alan', right: '2', wrong: '2', shown: '0', asked: '4'},
  ]);
  assert.deepEqual(
      await page.$$eval(
          '#hardest tbody tr',
          (trs) =>
              trs.map((tr) => [...tr.children].map((td) => td.textContent))),
      [
        ['1-10000', '1', '3', 'pop   sp:1  val:8', '2 of 3'],
        ['1-10000', '1', '2', 'push  sp:1  val:8', '1 of 3'],
      ]);
  await page.screenshot({
    path: path.join(webDir, '..', 'summary-of-the-page.png'),
    fullPage: true
  });
  await page.close();
});
