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

import {rowsOf} from '../bytes.js';

import {close, here, idle, native, open, page, pageUrl, type, useBrowser} from './helpers.mjs';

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

// Chooses line n and its last push: the whole expression of the line.
async function lastPush(n) {
  await page.locator(`#transcript [data-line="${n}"]`).click();
  await page.locator('#steps li', {hasText: /^push/}).last().click();
}

describe('Drawing/Expression', () => {
  // Trees of 15 nodes, eight numbers and seven operators: the widest kind
  // of tree of that size.
  for (const [name, line] of [
           ['two-digit numbers', '10 11 + 12 13 + * 14 15 + 16 17 + * /'],
           [
             'decimals', '1.25 2.75 + 3.25 4.75 + * 5.25 6.75 + 7.25 8.75 + * /'
           ],
           [
             'long decimals',
             '0.125 2.375 + 3.625 4.875 + * 5.125 6.375 + 7.625 8.875 + * /'
           ]]) {
    test(
        `a tree of 15 nodes of ${name} fits its box on a desktop`, async () => {
          await open(pageUrl, DESKTOP);
          await type(line);
          await lastPush(1);
          const fit = await page.locator('#tree').evaluate((tree) => {
            const box = tree.getBoundingClientRect();
            const nodes = [...tree.querySelectorAll('[data-node]')].map(
                (el) => el.getBoundingClientRect());
            const overlaps = nodes.filter(
                (a, i) => nodes.slice(i + 1).some(
                    (b) => a.left < b.right && b.left < a.right &&
                        a.top < b.bottom && b.top < a.bottom));
            return {
              nodes: nodes.length,
              over: tree.scrollWidth - tree.clientWidth,
              under: tree.scrollHeight - tree.clientHeight,
              outside:
                  nodes
                      .filter(
                          (r) => r.left < box.left || r.right > box.right ||
                              r.top < box.top || r.bottom > box.bottom)
                      .length,
              overlaps: overlaps.length,
            };
          });
          assert.deepEqual(
              fit, {nodes: 15, over: 0, under: 0, outside: 0, overlaps: 0});
          await close();
        });
  }

  for (const [name, options] of [['desktop', DESKTOP], ['phone', PHONE]]) {
    test(`the infix list shows six rows at once, ${name}`, async () => {
      await open(pageUrl, options);
      await type('1 2 3 4 5 6 7 8');
      const details = page.locator('#expression');
      if (!(await details.evaluate((el) => el.open)))
        await page.locator('#expression summary').click();
      await lastPush(1);
      const rows = await page.locator('#infix').evaluate((list) => {
        const box = list.getBoundingClientRect();
        const bottom = box.top + list.clientTop + list.clientHeight;
        return [...list.children]
            .filter((li) => li.getBoundingClientRect().bottom <= bottom + 0.5)
            .length;
      });
      assert.ok(rows >= 6, `${rows} rows`);
      await close();
    });
  }
});

describe('Drawing/Embedded', () => {
  const axeSource = readFileSync(
      path.join(here, '..', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

  // How the embedded view stands in its frame: the document's height, how
  // far it scrolled (and how often), the boxes the exercise's own controls
  // need, what is squeezed out of its box, and what axe finds.
  async function frame() {
    const fig = await page.evaluate(() => {
      const inView = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return r.height > 0 && r.top >= 0 && r.bottom <= innerHeight;
      };
      // What stands out of its own box, over the next one.
      const spilt = [
        'chosen', 'caption', 'guess-prompt', 'verdict', 'score', 'held'
      ].filter((id) => {
        const el = document.getElementById(id);
        return el.scrollHeight > el.clientHeight + 1;
      });
      return {
        height: document.documentElement.scrollHeight,
        scrolled: scrollY + window.scrolls,
        level: inView('level'),
        newSet: inView('new-exercise'),
        spilt,
      };
    });
    await page.addScriptTag({content: axeSource});
    fig.violations = (await page.evaluate(() => axe.run(document)))
                         .violations.map((v) => v.id);
    return fig;
  }

  const fits = {
    height: 480,
    scrolled: 0,
    level: true,
    newSet: true,
    spilt: [],
    violations: []
  };

  // Opens the embedded view at 640x480, counting every scroll of it.
  async function openEmbed(url) {
    await open('about:blank', EMBED);
    await page.addInitScript(() => {
      window.scrolls = 0;
      addEventListener('scroll', () => ++window.scrolls);
    });
    await page.goto(url);
    await idle();
  }

  const capped = (fig) => ({...fig, height: Math.max(fig.height, 480)});

  test('the embedded view fits 640x480 in every state', async () => {
    await openEmbed(`${pageUrl}?embed`);
    assert.deepEqual(capped(await frame()), fits, 'first screen');
    await page.locator('#line').click();
    await type('1 2 3 4 5 6 + - * / +');
    await page.locator('#transcript [data-line="1"]').click();
    await page.locator('#next').click();
    assert.deepEqual(capped(await frame()), fits, 'stepping');
    await page.locator('#predict').click();
    await page.locator('#line').click();
    await type(LONG);
    assert.deepEqual(capped(await frame()), fits, 'predict mode');
    // Wrong answers, each longer than a row of the verdict, until the stack
    // holds more values than its box shows.
    for (let k = 0; k < 33; ++k) {
      await page.keyboard.type('12345678901234567890');
      await page.keyboard.press('Enter');
    }
    await page.evaluate(() => calcPage.judged());
    assert.equal(await page.locator('#stack li').count(), 7);
    assert.equal(await page.locator('#held li').count(), 1);
    assert.deepEqual(capped(await frame()), fits, 'answered');
    await close();
  });

  test('a level-5 set by link fits the embedded view', async () => {
    await openEmbed(`${pageUrl}?embed#set=5-1&predict`);
    assert.ok(await page.locator('#guess').isEnabled());
    assert.deepEqual(capped(await frame()), fits, 'its first question');
    await page.locator('#reveal').click();
    await page.locator('#reveal').click();
    assert.deepEqual(capped(await frame()), fits, 'two steps shown');
    await close();
  });
});

describe('Drawing/Phone', () => {
  // The keyboard takes the lower part of the screen: 508 of 844 pixels.
  const KEYBOARD = {...PHONE, viewport: {width: 390, height: 508}};

  test(
      'with the keyboard open, the typing line stays in view after Enter',
      async () => {
        await open(pageUrl, KEYBOARD);
        for (const line of [LONG, '3 4 +', LONG]) {
          await type(line);
          const at = await page.locator('#line').evaluate((el) => {
            const r = el.getBoundingClientRect();
            const view = visualViewport;
            return {
              top: r.top - view.offsetTop,
              bottom: view.height - (r.bottom - view.offsetTop)
            };
          });
          assert.ok(
              at.top >= 0 && at.bottom >= 0,
              `after ${line.length} bytes: ${JSON.stringify(at)}`);
        }
        await close();
      });
});

// A long session, pasted: line i multiplies i by a digit, so that each
// line's block says something of its own.
const LONG_LINES = 20000;
const longLines = (n) =>
    Array.from({length: n}, (_, i) => `${i + 1} ${i % 9 + 1} *`);
const PROMPT = 'input > ';

// What the native program writes for these lines, as a terminal shows it
// (each line's echo behind its prompt), cut into blocks: blocks[0] what
// comes before the first prompt, blocks[n] line n's.
function nativeBlocks(lines) {
  const parts = native(lines.map((l) => l + '\n').join('')).split(PROMPT);
  return [
    parts[0], ...lines.map((line, i) => PROMPT + line + '\n' + parts[i + 1])
  ];
}

async function pasteLong(n) {
  const lines = longLines(n);
  await page.evaluate((text) => calcPage.paste(text), lines.join('\n') + '\n');
  await idle();
  await frames(3);
  return lines;
}

const frames = (n) => page.evaluate(async (n) => {
  for (let i = 0; i < n; ++i) await new Promise(requestAnimationFrame);
}, n);

// The transcript's scroll moved by `by` px (or to `to`), and a few frames
// for the shelves to be placed.
async function scrollBy(by, to) {
  await page.evaluate(([by, to]) => {
    const t = document.getElementById('transcript');
    t.scrollTop = to ?? t.scrollTop + by;
  }, [by, to]);
  await frames(3);
}

// Where line n's block stands below the top of the transcript's view (px),
// and its text; null if it is not built.
const blockAt = (n) => page.evaluate((n) => {
  const block = document.querySelector(`#transcript [data-line="${n}"]`);
  if (!block) return null;
  const view = document.getElementById('transcript').getBoundingClientRect();
  const box = block.getBoundingClientRect();
  return {
    top: box.top - view.top,
    bottom: box.bottom - view.top,
    text: block.textContent
  };
}, n);

// The first line of the first shelf built, and how many placeholders
// there are.
const firstBuilt = () => page.evaluate(() => {
  const shelf = document.querySelector('#transcript > .shelf:not(.far)');
  return {
    line: Number(shelf.querySelector('[data-line]').dataset.line),
    far: document.querySelectorAll('#transcript > .shelf.far').length
  };
});

describe('Drawing/Long transcript', () => {
  test(
      'a long session scrolled to its top shows its first lines as the native program wrote them',
      async () => {
        await open(pageUrl, DESKTOP);
        const blocks = nativeBlocks(await pasteLong(LONG_LINES));
        assert.ok((await firstBuilt()).far > 0, 'no placeholder: all built');
        await scrollBy(0, 0);
        // the text of the shelves built from the top, up to the first
        // placeholder
        const {shown, lines} = await page.evaluate(() => {
          const parts = [];
          let lines = 0;
          for (const shelf of document.querySelectorAll(
                   '#transcript > .shelf')) {
            if (shelf.classList.contains('far')) break;
            parts.push(shelf.textContent);
            lines += shelf.querySelectorAll('[data-line]').length;
          }
          return {shown: parts.join(''), lines};
        });
        assert.ok(lines >= 200, `${lines} lines built at the top`);
        assert.equal(shown, blocks.slice(0, lines + 1).join(''));
        await close();
      });

  test(
      'scrolled up through the middle, the line at the top stays put as the lines above it are built',
      async () => {
        await open(pageUrl, DESKTOP);
        const blocks = nativeBlocks(await pasteLong(LONG_LINES));
        await scrollBy(0, 2e6);  // into the middle
        let {line} = await firstBuilt();
        for (let i = 0; i < 3; ++i) {
          // the first line built to the top of the view: the placeholder
          // above it is near the view, and built in the next frame
          const at = await blockAt(line);
          await scrollBy(at.top);
          const top = await blockAt(line);
          assert.ok(Math.abs(top.top) < 1, `line ${line} at ${top.top}`);
          await frames(3);
          const now = await blockAt(line), above = await blockAt(line - 1);
          assert.ok(
              Math.abs(now.top - top.top) < 1,
              `line ${line} moved from ${top.top} to ${now.top}`);
          assert.ok(above, `line ${line - 1} above it is not built`);
          assert.ok(Math.abs(above.bottom - now.top) < 1);
          assert.equal(now.text, blocks[line]);
          assert.equal(above.text, blocks[line - 1]);
          const next = (await firstBuilt()).line;
          assert.ok(next < line, `nothing built above line ${line}`);
          line = next;
        }
        await close();
      });

  test(
      'a line chosen with the keyboard in a shelf far from the view is built',
      async () => {
        await open(pageUrl, DESKTOP);
        const blocks = nativeBlocks(await pasteLong(LONG_LINES));
        // the last line of the first shelf, and the first of the next
        await scrollBy(0, 0);
        await page.locator('#transcript [data-line="249"]').click();
        await scrollBy(0, 1e9);
        assert.equal(await blockAt(250), null, 'line 250 is built at the end');
        await page.locator('#transcript').focus();
        await page.keyboard.press('ArrowDown');
        assert.equal(await page.locator('#chosen-no').textContent(), '250');
        const chosen = page.locator('#transcript .entry.chosen');
        assert.equal(await chosen.getAttribute('data-line'), '250');
        assert.equal(await chosen.textContent(), blocks[250]);
        await chosen.scrollIntoViewIfNeeded();
        await frames(3);
        const at = await blockAt(250);
        assert.ok(at.top >= 0 && at.top < 416, `line 250 at ${at.top}`);
        assert.equal(at.text, blocks[250]);
        await close();
      });

  // Waits until the transcript's scroll has not moved for a few frames.
  const settled = () => page.evaluate(async () => {
    const t = document.getElementById('transcript');
    for (let still = 0, at = -1; still < 10;) {
      await new Promise(requestAnimationFrame);
      still = t.scrollTop === at ? still + 1 : 0;
      at = t.scrollTop;
    }
  });

  test(
      'Home and End, with and without Ctrl, reach the first and the last line, the browser animating the scroll',
      async () => {
        await open(pageUrl, DESKTOP);
        // opened as a file, which leaves the focus in the transcript; the
        // wheel turned up a little, and a line clicked
        await page.locator('#open').setInputFiles({
          name: 'long.txt',
          mimeType: 'text/plain',
          buffer: Buffer.from(longLines(LONG_LINES).join('\n') + '\n')
        });
        await page.waitForSelector('body[data-state=ended]');
        await page.locator('#transcript').hover();
        for (let i = 0; i < 5; ++i) await page.mouse.wheel(0, -3000);
        await settled();
        await page.locator('#transcript').click({position: {x: 600, y: 50}});
        for (const [key, line] of [
                 ['Home', 1], ['End', LONG_LINES], ['Control+Home', 1],
                 ['Control+End', LONG_LINES], ['Home', 1]]) {
          await page.keyboard.press(key);
          await settled();
          const at = await blockAt(line);
          assert.ok(at, `${key}: line ${line} is not built`);
          assert.ok(
              at.top > -1 && at.bottom < 416,
              `${key}: line ${line} at ${at.top} to ${at.bottom}`);
        }
        await close();
      });

  test(
      'narrowed to a phone\'s width, each placeholder is as high as its shelf once built, and a scroll through moves no line',
      async () => {
        await open(pageUrl, DESKTOP);
        // lines that wrap on a phone and not on a desktop, every other one
        const lines =
            Array.from({length: 5000}, (_, i) => i % 2 ? 'x' : 'x'.repeat(30));
        await page.evaluate(
            (text) => calcPage.paste(text), lines.join('\n') + '\n');
        await idle();
        await frames(3);
        await page.setViewportSize({width: 390, height: 844});
        await page.waitForTimeout(300);
        await frames(3);
        const shelves = () => page.$$eval(
            '#transcript > .shelf',
            (all) => all.map((el) => ({
                               far: el.classList.contains('far'),
                               el: el.offsetTop,
                               height: el.getBoundingClientRect().height
                             })));
        const count = (await shelves()).length;
        for (let k = 0; k < count - 1; ++k) {
          const before = (await shelves())[k];
          if (k < count - 2) assert.ok(before.far, `shelf ${k} is built`);
          await scrollBy(0, before.el);
          const top = await page.evaluate(() => {
            const t = document.getElementById('transcript');
            const r = t.getBoundingClientRect();
            const el = document.elementFromPoint(r.left + 40, r.top + 60)
                           ?.closest('[data-line]');
            return el &&
                {line: el.dataset.line, at: el.getBoundingClientRect().top};
          });
          await frames(3);
          const after = (await shelves())[k];
          assert.ok(!after.far, `shelf ${k} is not built`);
          assert.ok(
              Math.abs(after.height - before.height) < 1,
              `shelf ${k}: ${before.height} px as a placeholder, ${
                  after.height} px built`);
          if (!top) continue;
          const now = await page.$eval(
              `#transcript [data-line="${top.line}"]`,
              (el) => el.getBoundingClientRect().top);
          assert.ok(
              Math.abs(now - top.at) < 1,
              `line ${top.line} moved from ${top.at} to ${now}`);
        }
        await close();
      });

  test(
      'during a long file\'s run the console shows its lines as they come, each line once',
      async () => {
        await open(pageUrl, DESKTOP);
        // each frame of the run, once laid out and before it is painted (a
        // ResizeObserver's time, its probe resized at each frame): whether
        // a line in view is drawn, and the blocks in view that end in a
        // prompt which the next block has too
        await page.evaluate(() => {
          const t = document.getElementById('transcript');
          const probe = document.body.appendChild(document.createElement('i'));
          window.frames = [];
          const look = () => {
            const view = t.getBoundingClientRect();
            const all = [...t.querySelectorAll('[data-line]')];
            const inView = all.filter(
                (b) => b.getBoundingClientRect().bottom > view.top &&
                    b.getBoundingClientRect().top < view.bottom);
            window.frames.push({
              shown: inView.some(
                  (b) => b.checkVisibility({contentVisibilityAuto: true})),
              twice: inView
                         .filter(
                             (b) => b !== all[all.length - 1] &&
                                 b.textContent.endsWith('input > '))
                         .map((b) => b.dataset.line)
            });
          };
          new ResizeObserver(() => {
            if (document.body.dataset.state === 'running') look();
          }).observe(probe);
          let tick = 0;
          const resize = () => {
            probe.style.display = 'block';
            probe.style.width = `${++tick % 2 + 1}px`;
            if (document.body.dataset.state !== 'ended')
              requestAnimationFrame(resize);
          };
          requestAnimationFrame(resize);
        });
        await page.locator('#open').setInputFiles({
          name: 'long.txt',
          mimeType: 'text/plain',
          buffer: Buffer.from('12 7 * 3 -\n'.repeat(150000))
        });
        await page.waitForSelector('body[data-state=ended]');
        const seen = await page.evaluate(() => window.frames);
        const running = seen.slice(2, -1);  // past the run's first frames
        assert.ok(running.length > 3, `${seen.length} frames`);
        const blank = running.filter((f) => !f.shown).length;
        assert.ok(
            blank <= running.length / 4,
            `${blank} of ${running.length} frames show no line`);
        assert.deepEqual(running.flatMap((f) => f.twice), []);
        await close();
      });

  test('100,000 lines leave the page a few elements', async () => {
    await open(pageUrl, DESKTOP);
    await pasteLong(100000);
    const count = await page.evaluate(
        () => ({
          all: document.getElementsByTagName('*').length,
          lines: document.querySelectorAll('#transcript [data-line]').length
        }));
    assert.ok(count.all < 2500, `${count.all} elements`);
    assert.ok(count.lines <= 1000, `${count.lines} lines built`);
    await close();
  });
});

// The rows line n's block takes as the page laid it out, and as the model
// (bytes.js's rowsOf) counts them for its text at the console's columns.
// The columns and the line's height are measured here in ways of the
// test's own, not by the page's probe: the block's font's advance on a
// canvas, and the height of line 1's block over its lines, each short.
async function rowsLaidAndCounted(n) {
  const at = await page.evaluate((n) => {
    const t = document.getElementById('transcript');
    const block = t.querySelector(`[data-line="${n}"]`);
    const style = getComputedStyle(block);
    const pen = document.createElement('canvas').getContext('2d');
    pen.font = style.font;
    const advance = pen.measureText('x'.repeat(1000)).width / 1000;
    const width = block.clientWidth - parseFloat(style.paddingLeft) -
        parseFloat(style.paddingRight);
    const first = t.querySelector('[data-line="1"]');
    const line = first.getBoundingClientRect().height /
        (first.textContent.split('\n').length - 1);
    return {
      cols: Math.floor(width / advance + 0.01),
      laid: block.getBoundingClientRect().height / line,
      text: block.textContent
    };
  }, n);
  const counted = rowsOf([new TextEncoder().encode(at.text)], at.cols);
  return {cols: at.cols, laid: at.laid, counted};
}

describe('Drawing/Rows', () => {
  // Lines of the console's width c, less the prompt's 8 columns: a long
  // word after a short one, a row exactly, one column over, tabs at the
  // start of a row, UTF-8.
  const lines = (c) =>
      [`7 ${'x'.repeat(150)}`,
       '1 ' +
           'y'.repeat(c - 8),
       'z'.repeat(c - 8), 'z'.repeat(c - 7), `1 ${' '.repeat(c)}2 +`,
       `\t1\t2\t+\t${'w'.repeat(c)}`, `${'é'.repeat(c - 9)} 1`,
       `${'€'.repeat(c + 3)} 2 3 +`, `${'1 '.repeat(c / 2 - 4)}+`, '3 4 +'];
  for (const [name, options] of [['desktop', DESKTOP], ['phone', PHONE]]) {
    test(
        `each line's block is as high as the rows counted for it, ${name}`,
        async () => {
          await open(pageUrl, options);
          await type('1');
          const {cols} = await rowsLaidAndCounted(1);
          const table = lines(cols);
          await page.evaluate(
              (text) => calcPage.paste(text), table.join('\n') + '\n');
          await idle();
          for (let i = 0; i < table.length - 1; ++i) {
            const {laid, counted} = await rowsLaidAndCounted(i + 2);
            assert.ok(
                Math.abs(laid - counted) < 0.05,
                `${JSON.stringify(table[i])} at ${cols} columns: ${
                    laid} rows laid out, ${counted} counted`);
          }
          await close();
        });
  }
});
