// What the page draws, measured in a real browser: the chosen line's bar
// beside its letters, a tree and a list of expressions that fit and read in
// the stack's order, the typing line in view on a phone with its keyboard
// open, and the parts of a cut line named as such.
//
//   CALC_EXE=../build/ci/postfix_nortation_calc node --test tests/
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {backTo, close, native, open as openPage, openOnPhone, page, pageUrl, type, useBrowser} from './helpers.mjs';

useBrowser();

const desktop = {
  width: 1280,
  height: 800
};
const phone = {
  width: 390,
  height: 844
};
const open = (viewport = desktop) => openPage(pageUrl, {viewport});

// A box a is inside box b (to half a pixel).
const inside = (a, b) => a.x >= b.x - 0.5 && a.y >= b.y - 0.5 &&
    a.x + a.width <= b.x + b.width + 0.5 &&
    a.y + a.height <= b.y + b.height + 0.5;

describe('Drawing', () => {
  for (const [name, viewport] of [['desktop', desktop], ['phone', phone]]) {
    test(
        `the chosen line's bar leaves every letter whole, ${name}`,
        async () => {
          // Fault 14: the 4 px bar was drawn over the first letter of every
          // line: push read ush. The bar is what the chosen block draws at its
          // left edge: its left border and an inset shadow's width.
          await open(viewport);
          await type('3 4 +');
          await type('1 2');
          await page.locator('#transcript [data-line="1"]').click();
          const {bar, lefts} = await page.evaluate(() => {
            const entry = document.querySelector('#transcript .entry.chosen');
            const cs = getComputedStyle(entry);
            let inset = 0;
            for (const s of cs.boxShadow.split(/,(?![^(]*\))/))
              if (/\binset\b/.test(s)) {
                const x = parseFloat(s.replace(/rgba?\([^)]*\)/, '').trim());
                inset = Math.max(inset, x);
              }
            const box = entry.getBoundingClientRect();
            const bar = box.left + parseFloat(cs.borderLeftWidth) + inset;
            // The left edge of the first letter of each line of the block.
            const lefts = [];
            const walker =
                document.createTreeWalker(entry, NodeFilter.SHOW_TEXT);
            for (let n = walker.nextNode(); n; n = walker.nextNode()) {
              for (let i = 0; i < n.data.length; ++i) {
                if ((i > 0 && n.data[i - 1] !== '\n') || /\s/.test(n.data[i]))
                  continue;
                const r = document.createRange();
                r.setStart(n, i);
                r.setEnd(n, i + 1);
                const rect = r.getBoundingClientRect();
                if (rect.width > 0)
                  lefts.push([n.data.slice(i, i + 4), rect.left]);
              }
            }
            return {bar, lefts};
          });
          assert.ok(lefts.length >= 4, JSON.stringify(lefts));
          for (const [text, left] of lefts)
            assert.ok(
                left >= bar - 0.5, `"${text}" at ${left}, the bar to ${bar}`);
          await close();
        });
  }

  test('a tree of 15 nodes of decimals fits its box on a desktop', async () => {
    // Fault 15: it filled 406 px of a 250 px box. A tree that scrolls as a
    // whole passes where its scrollbar takes room; the headless browser of
    // these tests hides scrollbars, so here the tree must fit (shrink or
    // wrap its labels).
    const line = '1.25 2.5 + 3.75 4.5 + * 5.25 6.5 + 7.75 8.5 + * +';
    const pushes = native(`${line}\n`).match(/push {2}sp:\d+ {2}val:\S+/g);
    const top = pushes[pushes.length - 1].split('val:')[1];
    await open();
    await type(line);
    await backTo(`push ${top}`);
    const tree = page.locator('#tree');
    const nodes = page.locator('#tree [data-node]');
    assert.equal(await nodes.count(), 15);
    const box = await tree.boundingBox();
    const scrollbar = await tree.evaluate(
        (el) => el.offsetHeight - el.clientHeight -
            parseFloat(getComputedStyle(el).borderTopWidth) -
            parseFloat(getComputedStyle(el).borderBottomWidth));
    const scrolls =
        await tree.evaluate((el) => el.scrollWidth > el.clientWidth);
    if (!(scrolls && scrollbar > 0)) {
      const out = [];
      for (const node of await nodes.all()) {
        const b = await node.boundingBox();
        if (!inside(b, box))
          out.push(`${await node.textContent()} at ${b.x}..${b.x + b.width}`);
      }
      assert.deepEqual(out, [], `the box is ${box.x}..${box.x + box.width}`);
    }
    await close();
  });

  test('the expressions show six rows at once', async () => {
    // Fault 15: 3.5 rows in view. After the answer of 1 to 8, the stack
    // holds 1 to 7.
    await open();
    await type('1 2 3 4 5 6 7 8');
    const list = page.locator('#infix');
    const box = await list.boundingBox();
    const items = await list.locator('[data-infix]').all();
    assert.equal(items.length, 7);
    let inView = 0;
    for (const item of items)
      if (inside(await item.boundingBox(), box)) ++inView;
    assert.ok(inView >= 6, `${inView} rows in view`);
    await close();
  });

  test(
      'the stack and the expressions are listed in the same order',
      async () => {
        // Fault 15: the stack top first, the expressions bottom first.
        await open();
        await type('1 2 3 4 5 6 7 8');
        // Read from the top of the screen down, both list the same values.
        const downwards = (selector) => page.locator(selector).evaluateAll(
            (els) => els.map(
                            (el) =>
                                [el.getBoundingClientRect().top,
                                 el.textContent.trim()])
                         .sort((a, b) => a[0] - b[0])
                         .map(([, text]) => text));
        const stack = await downwards('#stack [data-slot]');
        const infix = await downwards('#infix [data-infix]');
        assert.deepEqual(infix, stack);
        await close();
      });

  test(
      'on a phone with its keyboard open, Enter keeps the typing line in view',
      async () => {
        // Fault 16: at 390x508, after Enter on a 117-byte line the typing
        // line stood at y=799.
        const viewport = {width: 390, height: 508};
        await openOnPhone(viewport);
        const line = Array(59).fill('1').join(' ');
        assert.equal(line.length, 117);
        await type(line);
        const box = await page.locator('#line').boundingBox();
        assert.ok(
            box.y >= 0 && box.y + box.height <= viewport.height,
            `the typing line at y=${box.y}`);
        await close();
      });

  test('the parts of a cut line are named as parts of that line', async () => {
    // Fault 17: the first part's values were "(from an earlier line)" in
    // the second. The line reader takes 99 bytes: fifty 1s, then the rest,
    // whose + adds two of them.
    const line = Array(50).fill('1').join(' ') + ' + +';
    await open();
    await type(line);
    await backTo('push 2');
    const said = [
      await page.locator('#tree').getAttribute('aria-label'),
      ...await page.locator('#tree [title]')
          .evaluateAll((els) => els.map((el) => el.title)),
    ].join(' | ');
    assert.ok(!/earlier line/.test(said), said);
    assert.match(
        said, /part/, 'the values are named by the part they are from');
    await close();
  });
});
