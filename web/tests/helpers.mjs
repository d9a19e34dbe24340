// What the page's test files share: where the page and the native program
// are, one browser per file, and the page under test with the few steps a
// person takes on it (open it, type a line, save a file). The page is a
// live binding: usePage() sets it for tests that make their own.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {existsSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {after, before} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {launch} from './browser.mjs';

export const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..');
export const webDir = path.join(root, 'build', 'web');
export const pageUrl = pathToFileURL(path.join(webDir, 'index.html')).href;
const exe = path.resolve(
    process.env.CALC_EXE ||
    path.join(root, 'build', 'ci', 'postfix_nortation_calc'));

// What the native program writes for these bytes (a latin1 string).
export function native(bytes) {
  const res = spawnSync(
      exe, [], {input: Buffer.from(bytes, 'latin1'), maxBuffer: 1 << 30});
  assert.equal(res.status, 0, `native program: ${res.stderr}`);
  return res.stdout.toString('latin1');
}

export let browser;
export let page;

export function usePage(p) {
  page = p;
  return p;
}

// Starts the browser before the file's tests and closes it after them.
export function useBrowser() {
  before(async () => {
    assert.ok(
        existsSync(path.join(webDir, 'index.html')), 'run make web first');
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
  });
}

// Waits until the page has evaluated all it was given.
export const idle = () =>
    page.waitForSelector('body:not([data-state=running])');

// Opens the page in a new tab with these options and clicks into the typing
// line, as a person starts; page.errors collects the page's errors.
export async function open(url = pageUrl, options = {}) {
  page = await browser.newPage(options);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  page.errors = errors;
  await page.goto(url);
  await idle();
  const line = page.locator('#line');
  if (await line.isVisible() && await line.isEnabled()) await line.click();
  return page;
}

// Opens the page in a new tab of a phone with this viewport (touch, mobile)
// and taps into the typing line, as a person starts there; page.errors
// collects the page's errors.
export async function openOnPhone(viewport) {
  page = await browser.newPage({viewport, hasTouch: true, isMobile: true});
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e));
  await page.goto(pageUrl);
  await idle();
  await page.locator('#line').tap();
  return page;
}

// Closes the page, which must have raised no error.
export async function close() {
  assert.deepEqual(page.errors, []);
  await page.close();
}

// Types a line and Enter as a person does: the keys go where the focus is,
// which open() put in the typing line with one click, and nothing moves it.
export async function type(line) {
  await page.keyboard.type(line);
  await page.keyboard.press('Enter');
  await idle();
}

// What a save button downloads, as a latin1 string, and the file's name.
export async function download(button) {
  const [file] = await Promise.all(
      [page.waitForEvent('download'), page.locator(button).click()]);
  return {
    text: readFileSync(await file.path()).toString('latin1'),
    name: file.suggestedFilename()
  };
}

// Turns predict mode on with one click and types the line into the typing
// line, which a second click focuses.
export async function predictLine(line) {
  await page.locator('#predict').click();
  await page.locator('#line').click();
  await type(line);
}

// Answers with the keyboard, in the guess box where the focus is, and waits
// until the guess is judged (a number is, once the program has written it).
export async function guess(text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
  await judged();
}

// Resolves once every guess given is judged.
export const judged = () => page.evaluate(() => calcPage.judged());

// Steps back from the end of the chosen line to the step whose caption
// begins so: one click on Previous, then Enter on it.
export async function backTo(start) {
  const caption = () => page.locator('#caption').textContent();
  if ((await caption()).startsWith(start)) return;
  await page.locator('#prev').click();
  while (!(await caption()).startsWith(start)) {
    assert.ok(!(await page.locator('#prev').isDisabled()), start);
    await page.keyboard.press('Enter');
  }
}

// The answer to each step of these lines, as the native program prints it:
// a value pushed, popped or answered, or "error".
export function answersOf(lines) {
  const steps = native(lines).split('\n').slice(1, -2);  // no banners
  return steps.map((l) => {
    const m = /val:(\S+)$/.exec(l) ?? /^(?:input > )?answer : (.*)$/.exec(l);
    return m ? m[1] : 'error';
  });
}

let axeSource;

// What axe-core finds wrong in the page as it stands, one line for each
// rule broken, with the elements that break it.
export async function violations() {
  axeSource ??= readFileSync(
      path.join(here, '..', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
  if (!(await page.evaluate(() => typeof axe !== 'undefined')))
    await page.addScriptTag({content: axeSource});
  const result = await page.evaluate(() => axe.run(document));
  return result.violations.map(
      (v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
}
