// How the page is drawn, measured in a real browser: the chosen line's bar
// beside its letters, the tree and the infix list within their boxes, the
// embedded view within its frame, and the typing line on a phone with its
// keyboard open. Each figure is a box the browser laid out.
//
//   CALC_EXE=../build/ci/postfix_nortation_calc node --test tests/
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';

import {close, here, idle, open, page, pageUrl, type, useBrowser} from './helpers.mjs';

useBrowser();

const DESKTOP = {
  viewport: {width: 1280, height: 800}
};
const PHONE = {
  viewport: {width: 390, height: 844},
  isMobile: true,
  hasTouch: true
};
const EMBED = {
  viewport: {width: 640, height: 480}
};

// A line of 117 bytes: the line reader takes it in two parts, and on a
// narrow console it wraps.
const LONG = `${'1 2 + '.repeat(18)}1 2 + 3 *`;

// The left edge of the chosen block's bar's inner side (its left border and
// its inset shadow), and the leftmost edge of a letter drawn in the block.
const barAndLetters = () => page.evaluate(() => {
  const block = document.querySelector('#transcript .entry.chosen');
  const style = getComputedStyle(block);
  const inset = / inset/.test(style.boxShadow) ?
      parseFloat(/(-?[\d.]+)px/.exec(style.boxShadow)[1]) :
      0;
  const bar = block.getBoundingClientRect().left +
      parseFloat(style.borderLeftWidth) + inset;
  let letters = Infinity;
  const range = document.createRange();
  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    for (let i = 0; i < n.length; ++i) {
      if (/\s/.test(n.data[i])) continue;
      range.setStart(n, i);
      range.setEnd(n, i + 1);
      for (const r of range.getClientRects())
        letters = Math.min(letters, r.left);
    }
  }
  return {bar, letters};
});

describe('Drawing/Console', () => {
  for (const [name, url, options] of [
           ['desktop', pageUrl, DESKTOP], ['phone', pageUrl, PHONE],
           ['embedded', `${pageUrl}?embed`, EMBED]]) {
    test(
        `the chosen line's bar leaves every letter whole, ${name}`,
        async () => {
          await open(url, options);
          await type('3 4 +');
          await type(LONG);
          for (const n of ['1', '2']) {
            await page.locator(`#transcript [data-line="${n}"]`).click();
            const {bar, letters} = await barAndLetters();
            assert.ok(letters < Infinity);
            assert.ok(
                letters >= bar,
                `line ${n}: letters at ${letters}, bar to ${bar}`);
          }
          await close();
        });
  }
});
