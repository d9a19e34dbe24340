// The page's speed in headless Chromium (make web-bench). Prints, asserts
// nothing:
//   - the ms a typed line costs at lines 100, 1,000 and 10,000 (the page's
//     work for the line and one layout, as the next frame does it; the
//     median of 20 lines, after the lines before them are laid out);
//   - the time of a 10,000-line paste and of a 1 MB file, to the end of
//     their evaluation;
//   - the number of elements and the JS heap kept after each, and for the
//     file the longest main-thread task during its run;
//   - what a 20 MB file comes to: its run, or the page's refusal.
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {launch} from './browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const page_url =
    pathToFileURL(path.join(here, '..', '..', 'build', 'web', 'index.html'))
        .href;
const LINE = '12 7 * 3 -';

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

// Resolves once the page has evaluated all it was given.
const finished = (page) => page.evaluate(() => new Promise((done) => {
                                           const check = () =>
                                               calcPage.state.session.running ?
                                               setTimeout(check, 5) :
                                               done();
                                           check();
                                         }));

const typed = await fresh();
let at = 0;
for (const mark of (process.env.MARKS || '100,1000,10000')
         .split(',')
         .map(Number)) {
  // Up to 20 lines before the mark, quickly; then 20 lines, each timed.
  await typed.evaluate(([n, line]) => {
    for (let i = 0; i < n; ++i) calcPage.typed(line);
    void document.body.offsetHeight;
    return new Promise(requestAnimationFrame);
  }, [mark - 20 - at, LINE]);
  const ms = await typed.evaluate(async (line) => {
    const each = [];
    for (let i = 0; i < 20; ++i) {
      const t0 = performance.now();
      calcPage.typed(line);
      await Promise.resolve();          // its render, which update() scheduled
      void document.body.offsetHeight;  // the layout the next frame does
      each.push(performance.now() - t0);
    }
    return each.sort((a, b) => a - b)[10];
  }, LINE);
  at = mark;
  console.log(`typed line ${mark}: ${ms.toFixed(2)} ms per line; ${
      await footprint(typed)}`);
}
await typed.close();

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

const pasted = await fresh();
const pasteMs = await timed(
    pasted, (line) => calcPage.paste((line + '\n').repeat(10000)), LINE);
console.log(`10,000-line paste: ${(pasteMs / 1000).toFixed(2)} s; ${
    await footprint(pasted)}`);
await pasted.close();

const fileLines = Math.ceil(1e6 / (LINE.length + 1));
const opened = await fresh();
const fileMs = await timed(
    opened,
    ([line, n]) =>
        calcPage.openFile(new File([(line + '\n').repeat(n)], 'exercises.txt')),
    [LINE, fileLines]);
console.log(`1 MB file (${fileLines} lines): ${(fileMs / 1000).toFixed(2)} s; ${
    await footprint(opened)}; longest task ${
    (await opened.evaluate(() => window.longest)).toFixed(0)} ms`);
await opened.close();

const big = await fresh();
const bigLines = Math.ceil(20e6 / (LINE.length + 1));
const bigMs = await timed(
    big,
    ([line, n]) =>
        calcPage.openFile(new File([(line + '\n').repeat(n)], 'exercises.txt')),
    [LINE, bigLines]);
const outcome = await big.evaluate(
    () => document.getElementById('notice').textContent ||
        `${document.querySelectorAll('[data-line]').length} lines ran`);
console.log(`20 MB file: ${(bigMs / 1000).toFixed(2)} s; ${outcome}; ${
    await footprint(big)}; longest task ${
    (await big.evaluate(() => window.longest)).toFixed(0)} ms`);
await big.close();
await browser.close();
