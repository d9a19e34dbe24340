// The embedded view (?embed), as a course page's iframe of 640x480 shows
// it: it fits in every state and never scrolls itself, says only what it
// shows, makes exercise sets, gives links to the full page, and passes axe.
//
//   CALC_EXE=../build/ci/postfix_nortation_calc node --test tests/
import assert from 'node:assert/strict';
import {mkdtempSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {close, idle, open as openPage, page, pageUrl, type, useBrowser, violations} from './helpers.mjs';

useBrowser();

const frame = {
  width: 640,
  height: 480
};
const embedUrl = pageUrl + '?embed';

// Opens the embed in a frame's size; records the furthest it scrolled.
async function open() {
  await openPage(embedUrl, {viewport: frame});
  await page.evaluate(() => {
    window.scrolledTo = 0;
    addEventListener('scroll', () => {
      window.scrolledTo = Math.max(window.scrolledTo, scrollY);
    });
  });
}

// How tall the document is, and the furthest it scrolled so far.
const measure = () => page.evaluate(
    () => ({
      height: Math.max(
          document.documentElement.scrollHeight, document.body.scrollHeight),
      scrolled: Math.max(window.scrolledTo, scrollY),
    }));

// Makes a set of the level as a person does: a click on the level list,
// the arrow keys to the level, a click on New exercise set.
async function makeSet(level) {
  await page.locator('label[for=level]').click();
  await page.keyboard.press('Home');
  for (let i = 1; i < level; ++i) await page.keyboard.press('ArrowDown');
  await page.locator('#new-exercise').click();
  await idle();
}

// Each state of the embed a learner meets, in turn, on one page: its name
// and how to come to it from the one before.
const states = [
  ['the first screen', async () => {}],
  [
    'stepping',
    async () => {
      await type('1 2 3 * + 4 /');
      await page.locator('#prev').click();
    }
  ],
  [
    'predict mode',
    async () => {
      await page.locator('#predict').click();
      await page.locator('#line').click();
      await type('5 1 2 + 4 * + 3 -');
    }
  ],
  [
    'a level-5 set',
    async () => {
      assert.ok(await page.locator('#level').isVisible(), 'the level chooser');
      await makeSet(5);
    }
  ],
];

describe('Embed', () => {
  test(
      'at 640x480 it is at most 480 px tall in every state and never scrolls',
      async () => {
        // Fault 13: 504 to 558 px tall, and 11 px scrolled by itself when a
        // line was typed in predict mode.
        await open();
        const problems = [];
        for (const [name, reach] of states) {
          try {
            await reach();
          } catch (e) {
            problems.push(`${name}: ${e.message.split('\n')[0]}`);
            break;
          }
          const {height, scrolled} = await measure();
          if (height > frame.height)
            problems.push(`${name}: ${height} px tall`);
          if (scrolled > 0) problems.push(`${name}: scrolled ${scrolled} px`);
        }
        assert.deepEqual(problems, []);
        await close();
      });

  test(
      'in a course page\'s frame it leaves the focus where it was',
      async () => {
        // The course page's own field has the keys; the frame loads behind it.
        const dir = mkdtempSync(path.join(tmpdir(), 'calc-course-'));
        const course = path.join(dir, 'course.html');
        writeFileSync(
            course,
            `<input id="course" autofocus><iframe src="${embedUrl}" ` +
                `width="${frame.width}" height="${frame.height}"></iframe>`);
        await openPage(
            pathToFileURL(course).href, {viewport: {width: 800, height: 600}});
        const inner = page.frames()[1];
        await inner.waitForSelector('body[data-state=ready]');
        await inner.waitForFunction(
            () => !document.querySelector('#line').disabled);
        await page.waitForTimeout(200);  // any focus it would take, taken
        assert.equal(
            await page.evaluate(() => document.activeElement.id), 'course');
        assert.equal(
            await inner.evaluate(() => document.activeElement.tagName), 'BODY');
        // One click in the frame, and the keys are its own.
        await inner.locator('#line').click();
        await page.keyboard.type('3 4 +');
        assert.equal(await inner.locator('#line').inputValue(), '3 4 +');
        await close();
      });

  test('its first caption says only what it shows', async () => {
    // Fault 13: "or pick an example", though the examples are hidden.
    await open();
    const caption = await page.locator('#caption').textContent();
    assert.ok(caption.length > 0);
    if (/example/i.test(caption))
      assert.ok(
          await page.locator('[data-example]').first().isVisible(),
          `"${caption}" and no example in view`);
    await close();
  });

  test(
      'it makes sets, and the links it copies open the full page', async () => {
        // Fault 13: no level chooser; a copied exercise link kept ?embed.
        await open();
        for (const id of ['#level', '#new-exercise'])
          assert.ok(await page.locator(id).isVisible(), `${id} in view`);
        await makeSet(2);
        assert.match(
            await page.locator('#run-said').textContent(),
            /^Exercise set 2-\d+/);
        await type('3 4 +');
        const links = [];
        for (const id of ['#copy-link', '#copy-exercise']) {
          await page.locator(id).click();
          links.push([id, await page.locator('a#link').getAttribute('href')]);
        }
        await close();
        for (const [id, href] of links) {
          await openPage(href, {viewport: {width: 1280, height: 800}});
          assert.ok(await page.locator('header').isVisible(), `${id}: ${href}`);
          await close();
        }
      });

  for (const scheme of ['light', 'dark']) {
    test(`no axe violations in any state, ${scheme}`, async () => {
      await open();
      await page.emulateMedia({colorScheme: scheme});
      const found = [];
      for (const [name, reach] of states) {
        try {
          await reach();
        } catch (e) {
          found.push(`${name}: ${e.message.split('\n')[0]}`);
          break;
        }
        for (const v of await violations()) found.push(`${name}: ${v}`);
      }
      assert.deepEqual(found, []);
      await close();
    });
  }
});
