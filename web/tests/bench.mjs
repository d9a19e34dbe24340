// The page's speed in headless Chromium (make web-bench), beside the native
// program on the same input. Prints, asserts nothing:
//   - a 2 MiB file of ordinary lines: the time from opening it to the frame
//     that shows its last line, the native program's time on the same file
//     (the best of 3) and the ratio; the longest main-thread task during the
//     page's run (PerformanceObserver, longtask);
//   - the ms a typed line costs at line 1,000 and at line 100,000, to the
//     end of its run and the frame that shows it (the median of 20 lines;
//     the lines before them are pasted at once), and the ratio;
//   - while a 2 MiB file runs: the latency of a key pressed in the typing
//     line (from the key's event to the frame after it, the worst of 10)
//     and of a click on Stop (from the click's event to the page's state no
//     longer running);
//   - a 10,000-line paste: its time and what the page keeps after it.
// BENCH_PAGE names another build of the page (its index.html) to measure.
import {spawnSync} from 'node:child_process';
import {mkdtempSync, openSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {launch} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..', '..');
const page_url =
    pathToFileURL(
        process.env.BENCH_PAGE || path.join(root, 'build', 'web', 'index.html'))
        .href;
const native = process.env.CALC_EXE ||
    path.join(root, 'build', 'release', 'postfix_nortation_calc');
const LINE = '12 7 * 3 -';
const FILE_BYTES = 2 * 2 ** 20;
const fileLines = Math.floor(FILE_BYTES / (LINE.length + 1));
const fileText = (LINE + '\n').repeat(fileLines);

const browser = await launch(['--enable-precise-memory-info']);

async function fresh() {
  const page = await browser.newPage({viewport: {width: 1280, height: 800}});
  await page.goto(page_url);
  await page.waitForSelector('body[data-state=ready]');
  // The longest task on the main thread from here on, in ms.
  await page.evaluate(() => {
    window.longest = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries())
        window.longest = Math.max(window.longest, e.duration);
    }).observe({type: 'longtask'});
  });
  return page;
}

// Elements on the page and the JS heap that it keeps (after a collection),
// in MiB.
async function footprint(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.detach();
  return page.evaluate(
      () => `${document.getElementsByTagName('*').length} elements, ${
          (performance.memory.usedJSHeapSize / 2 ** 20).toFixed(1)} MiB heap`);
}

// Resolves once the page has evaluated all it was given and drawn it.
const finished = (page) => page.evaluate(() => new Promise((done) => {
                                           const check = () =>
                                               calcPage.state.session.running ?
                                               setTimeout(check, 5) :
                                               done();
                                           check();
                                         }));

// The time from starting an input to the frame after its last line.
async function timed(page, startInput, arg) {
  const t0 = await page.evaluate(() => performance.now());
  await page.evaluate(startInput, arg);
  await finished(page);
  return page.evaluate(
      (t0) =>
          new Promise(requestAnimationFrame).then(() => performance.now() - t0),
      t0);
}

// Opens the file of n such lines, made in the page: its 2 MiB passed to the
// page as an argument would be a long task of the driver's on the page's
// thread, not of the page.
const openText = ([line, n, name]) =>
    calcPage.openFile(new File([(line + '\n').repeat(n)], name));

// The native program on the same file, from a file on its stdin.
function nativeMs() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'calc-bench-'));
  const file = path.join(dir, 'exercises.txt');
  writeFileSync(file, fileText);
  let best = Infinity;
  for (let i = 0; i < 3; ++i) {
    const t0 = process.hrtime.bigint();
    const run = spawnSync(native, [], {
      stdio: [openSync(file, 'r'), 'ignore', 'ignore'],
    });
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    if (run.status !== 0) throw new Error(`${native} failed: ${run.status}`);
    best = Math.min(best, ms);
  }
  return best;
}

const nativeFileMs = nativeMs();
const opened = await fresh();
const fileMs =
    await timed(opened, openText, [LINE, fileLines, 'exercises.txt']);
const shown = await opened.evaluate(
    () => document.querySelectorAll('[data-line]').length);
console.log(`2 MiB file (${fileLines} lines, ${shown} shown): page ${
    (fileMs / 1000).toFixed(2)} s, native ${
    (nativeFileMs / 1000).toFixed(3)} s, ${
    (fileMs / nativeFileMs).toFixed(1)}x native; longest task ${
    (await opened.evaluate(() => window.longest)).toFixed(0)} ms; ${
    await footprint(opened)}`);
await opened.close();

// The median cost of a typed line once `before` lines have run.
async function typedAt(before) {
  const page = await fresh();
  await page.evaluate(
      (text) => calcPage.paste(text), (LINE + '\n').repeat(before));
  await finished(page);
  await page.evaluate(() => new Promise(requestAnimationFrame));
  const ms = await page.evaluate(async (line) => {
    // Yields to the page's tasks (a worker's message) without a timer's
    // clamp.
    const channel = new MessageChannel();
    const yieldTask = () => new Promise((done) => {
      channel.port1.onmessage = () => done();
      channel.port2.postMessage(0);
    });
    const each = [];
    for (let i = 0; i < 20; ++i) {
      const t0 = performance.now();
      calcPage.typed(line);
      await Promise.resolve();  // its render, which update() scheduled
      while (calcPage.state.session.running) await yieldTask();
      // The frame that shows it, laid out and painted: the task after it.
      await new Promise(requestAnimationFrame);
      await yieldTask();
      each.push(performance.now() - t0);
    }
    return each.sort((a, b) => a - b)[10];
  }, LINE);
  await page.close();
  return ms;
}

const at1k = await typedAt(1000 - 20);
const at100k = await typedAt(100000 - 20);
console.log(`typed line: at line 1,000 ${at1k.toFixed(2)} ms, at line 100,000 ${
    at100k.toFixed(2)} ms, ${(at100k / at1k).toFixed(2)}x`);

// Key and Stop latency while a 2 MiB file runs.
const busy = await fresh();
await busy.evaluate(() => {
  window.keyLatency = [];
  document.getElementById('line').addEventListener('keydown', (e) => {
    const t = e.timeStamp;
    requestAnimationFrame(() => keyLatency.push(performance.now() - t));
  });
  document.getElementById('stop').addEventListener('click', (e) => {
    const t = e.timeStamp;
    const check = () => {
      if (document.body.dataset.state === 'running')
        return requestAnimationFrame(check);
      window.stopLatency = performance.now() - t;
    };
    check();
  });
});
await busy.click('#line');
await busy.evaluate(openText, [LINE, fileLines, 'exercises.txt']);
await busy.waitForSelector('#stop', {state: 'visible'});
for (let i = 0; i < 10; ++i) {
  await busy.keyboard.press('a');
  await busy.waitForTimeout(30);
}
const running = await busy.evaluate(() => calcPage.state.session.running);
// (a page too busy to lay out may end its run before the click lands)
const clicked =
    await busy.click('#stop', {timeout: 10000}).then(() => true, () => false);
if (clicked) await busy.waitForFunction(() => window.stopLatency !== undefined);
const keys = await busy.evaluate(() => keyLatency);
const stopped =
    await busy.evaluate(() => document.querySelectorAll('[data-line]').length);
console.log(`while a 2 MiB file runs: key ${
    Math.max(...keys).toFixed(0)} ms (worst of ${keys.length}), Stop ${
    clicked ? (await busy.evaluate(() => stopLatency)).toFixed(0) + ' ms' :
              'not clicked in 10 s'}${
    running ? '' : ' (the run had ended before the click)'}, ${stopped} of ${
    fileLines} lines kept`);
await busy.close();

const pasted = await fresh();
const pasteMs = await timed(
    pasted, (line) => calcPage.paste((line + '\n').repeat(10000)), LINE);
console.log(`10,000-line paste: ${(pasteMs / 1000).toFixed(2)} s; ${
    await footprint(pasted)}`);
await pasted.close();
await browser.close();
