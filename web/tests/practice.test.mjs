// The page as a place to practise, in a real browser against the native
// program: the chosen line as its expression (#infix, #tree), and exercise
// sets made by level (#level, #new-exercise), whose files and transcripts
// must be what the native program makes of them.
//
//   CALC_EXE=../build/ci/postfix_nortation_calc node --test tests/
//
// SHOTS=dir saves pictures of the expression on a desktop and a phone.
import assert from 'node:assert/strict';
import path from 'node:path';
import {describe, test} from 'node:test';

import {backTo, close, download as saved, idle, native, open as openPage, openOnPhone, page, pageUrl, type, useBrowser} from './helpers.mjs';

useBrowser();

// Opens the page on a desktop and clicks into the typing line, as a person
// starts.
const open = (url = pageUrl, viewport = {
  width: 1280,
  height: 800
}) => openPage(url, {viewport});

// The infix of each value on the stack, top first, with the blanks
// taken out, and the tree's nodes, root first.
const infix = () =>
    page.locator('#infix [data-infix]')
        .evaluateAll(
            (els) => els.map((el) => el.textContent.replace(/\s+/g, '')));
const nodes = () => page.locator('#tree [data-node]')
                        .evaluateAll((els) => els.map((el) => el.dataset.node));
const depth = () => page.locator('#stack [data-slot]').count();
const caption = () => page.locator('#caption').textContent();

describe('Page/Expression', () => {
  test(
      'the push of 14 is ((5 + ((1 + 2) * 4)) - 3), a tree of 9 nodes',
      async () => {
        await open();
        await type('5 1 2 + 4 * + 3 -');
        await backTo('push 14');
        const values = await infix();
        assert.equal(
            values[0].replace(/×/g, '*').replace(/−/g, '-'),
            '((5+((1+2)*4))-3)');
        const tree = await nodes();
        assert.equal(tree.length, 9);
        assert.equal(tree[0], '-');
        assert.match(
            await page.locator('#tree').getAttribute('aria-label'),
            /\(\(5 \+ \(\(1 \+ 2\) \* 4\)\) - 3\)/);
        await close();
      });

  test(
      'at every step there is an expression per value on the stack',
      async () => {
        await open();
        await type('5 1 2 + 4 * + 3 -');
        await type('2 3 4 5 * 6 - / 7 8');
        await page.locator('#reset').click();
        for (;;) {
          assert.equal((await infix()).length, await depth(), await caption());
          if (await page.locator('#next').isDisabled()) break;
          await page.keyboard.press('ArrowRight');
        }
        await close();
      });

  // Each case: lines typed, the caption of the step looked at, and the
  // expressions then, top first, with how the tree's leaves are marked.
  const cases = [
    {
      lines: ['7 8', '2 +'],
      at: 'push 9',
      infix: ['(7(fromanearlierline)+2)'],
      marks: {earlier: ['7'], empty: []},
    },
    {
      lines: ['5 -'],
      at: 'push -5',
      infix: ['(0(fromtheemptystack)-5)'],
      marks: {earlier: [], empty: ['0']},
    },
    {lines: ['4 0 /'], at: 'zero divisor', infix: ['4'], marks: null},
    {lines: ['6 2 2 - /'], at: 'zero divisor', infix: ['6'], marks: null},
    {lines: ['3 x 4'], at: 'unknown command', infix: ['3'], marks: null},
    {
      // lines of ones, each as long as a read of the line reader takes, that
      // leave all but four of the stack's values; 2 to 5 fill it
      lines: ({stack, line}) => {
        const ones = Math.floor(line / 2);
        const full = Math.floor((stack - 4) / (ones - 1));
        const rest = stack - 4 - full * (ones - 1);
        return [
          ...Array(full).fill('1 '.repeat(ones)),
          ...(rest > 0 ? ['1 '.repeat(rest + 1)] : []), '2 3 4 5 6'
        ];
      },
      at: 'stack full',
      infix: [],  // the 100 values: only their number is checked
      marks: null,
    },
  ];
  test(
      'earlier values, empty pops, zero divisors, unknown commands',
      async () => {
        for (const c of cases) {
          await open();
          const lines = typeof c.lines === 'function' ?
              c.lines(await page.evaluate(() => calcPage.state.limits)) :
              c.lines;
          for (const line of lines) await type(line);
          await backTo(c.at);
          const values = await infix();
          if (c.infix.length > 0)
            assert.deepEqual(values, c.infix, lines.join(' | '));
          else
            assert.equal(values.length, await depth());
          if (c.marks) {
            for (const mark of ['earlier', 'empty']) {
              assert.deepEqual(
                  await page.locator(`#tree [data-node][data-${mark}]`)
                      .evaluateAll((els) => els.map((el) => el.dataset.node)),
                  c.marks[mark], `${lines.join(' | ')}: ${mark}`);
            }
          }
          await close();
        }
      });

  test('in predict mode nothing of the step asked shows', async () => {
    await open();
    await page.locator('#predict').click();
    await page.locator('#line').click();
    await type('2 3 +');
    // Asked in turn: push 2, push 3, pop 3, pop 2, push 5, pop 5, answer.
    const before =
        [[], ['2'], ['3', '2'], ['2'], [], ['(2+3)'], []];  // top first
    const treeNodes = [0, 1, 1, 1, 0, 3, 0];
    const guesses = ['2', '3', '3', '2', '5', '5', '5'];
    for (let i = 0; i < guesses.length; ++i) {
      assert.deepEqual(await infix(), before[i], `asked ${i + 1}`);
      assert.equal((await nodes()).length, treeNodes[i], `asked ${i + 1}`);
      await page.keyboard.type(guesses[i]);
      await page.keyboard.press('Enter');
      await page.evaluate(() => calcPage.judged());
    }
    await close();
  });

  test(
      'on a phone, stepping with the expressions open keeps the line in view',
      async () => {
        const viewport = {width: 390, height: 844};
        await openOnPhone(viewport);
        await type(`${'1 '.repeat(30)}${'+ '.repeat(29)}`.trimEnd());
        await page.locator('#expression summary').tap();
        await page.locator('#transcript [data-line="1"]').tap();
        await page.locator('#next').tap();
        // Every step of the line's first part, as the stack grows and
        // folds: the redrawn expressions must not move the page.
        while (!(await page.locator('#next').isDisabled())) {
          const next = await page.locator('#next').boundingBox();
          await page.touchscreen.tap(
              next.x + next.width / 2, next.y + next.height / 2);
          for (const id of ['#chosen', '#caption']) {
            const box = await page.locator(id).boundingBox();
            assert.ok(
                box.y >= 0 && box.y + box.height <= viewport.height,
                `${await caption()}: ${id} at ${box.y}`);
          }
          if ((await page.locator('#chosen-no').textContent()) !== '1') break;
        }
        await close();
      });

  test('pictures of the expression, desktop and phone', async () => {
    for (const [name, viewport] of [
             ['desktop', {width: 1280, height: 800}],
             ['phone', {width: 390, height: 844}]]) {
      await open(pageUrl, viewport);
      await type('5 1 2 + 4 * + 3 -');
      await backTo('push 14');
      // On a phone the expressions start folded away: one tap opens them.
      if (!(await page.locator('#expression').evaluate((el) => el.open)))
        await page.locator('#expression summary').click();
      const box = await page.locator('#tree').boundingBox();
      assert.ok(
          box && box.width > 0 && box.x + box.width <= viewport.width,
          `${name}: ${JSON.stringify(box)}`);
      const wide = await page.evaluate(
          () => document.documentElement.scrollWidth > innerWidth);
      assert.ok(!wide, `${name}: the page scrolls sideways`);
      if (process.env.SHOTS) {
        await page.locator('#expression').scrollIntoViewIfNeeded();
        await page.screenshot(
            {path: path.join(process.env.SHOTS, `expression-${name}.png`)});
      }
      await close();
    }
  });
});

// Makes a set of the level (from 1) as a person does: a click on the level
// list, the arrow keys to the level, a click on New exercise set.
async function makeSet(level) {
  await page.locator('label[for=level]').click();
  await page.keyboard.press('Home');
  for (let i = 1; i < level; ++i) await page.keyboard.press('ArrowDown');
  assert.equal(await page.locator('#level').inputValue(), String(level));
  await page.locator('#new-exercise').click();
  await page.waitForFunction(
      () => /^Exercise set/.test(
          document.getElementById('run-said').textContent));
  await idle();
}

const levels = async () => (await page.locator('#level option').count());

describe('Page/Levels', () => {
  test(
      'every level: the program\'s transcript of its set, and its promise',
      async () => {
        await open();
        const count = await levels();
        assert.ok(count >= 5, `${count} levels`);
        for (let level = 1; level <= count; ++level) {
          await makeSet(level);
          assert.equal(
              await page.locator('#predict').getAttribute('aria-pressed'),
              'true');
          const said = await page.locator('#run-said').textContent();
          assert.match(said, new RegExp(`^Exercise set ${level}-\\d+: `));
          assert.match(said, /predict their steps/);
          const file = await saved('#save-input');
          assert.match(
              file.name, new RegExp(`^exercises-${level}-\\d+\\.txt$`));
          const lines = file.text.slice(0, -1).split('\n');
          assert.ok(lines.length >= 5, `level ${level}: ${lines.length} lines`);
          await page.locator('#eof').click();
          await page.waitForSelector('body[data-state=ended]');
          // The output is saved once nothing of it is asked: predict mode off
          // shows every step, and on again for the next set.
          await page.locator('#predict').click();
          const transcript = (await saved('#save')).text;
          await page.locator('#predict').click();
          assert.equal(transcript, native(file.text), `level ${level}`);
          // An error may stand on the prompt's line, when a line's first token
          // errs.
          const errors = transcript.match(/error: .*/g) ?? [];
          if (level === 1) {
            for (const line of lines) assert.match(line, /^\d+ \d+ [-+*/]$/);
          }
          if (level === count) assert.ok(errors.length > 0, 'the hardest errs');
          if (level === 4) {
            for (const error
                     of ['stack empty', 'zero divisor', 'unknown command'])
              assert.ok(
                  errors.some((e) => e.startsWith(`error: ${error}`)), error);
          }
          if (level < 4) assert.deepEqual(errors, [], `level ${level}`);
          // The next press makes another set of the level.
          await makeSet(level);
          assert.notEqual((await saved('#save-input')).text, file.text);
        }
        await close();
      });

  test(
      'the exercise link of a set opens its lines, and so does its name',
      async () => {
        await open();
        await makeSet(3);
        const file = await saved('#save-input');
        await page.locator('#copy-exercise').click();
        const href = await page.locator('a#link').getAttribute('href');
        const mark = /&predict&set=(3-\d+)$/.exec(href);
        assert.ok(mark, href);
        await close();
        for (const url of [href, `${pageUrl}#set=${mark[1]}&predict`]) {
          await open(url);
          assert.equal((await saved('#save-input')).text, file.text, url);
          assert.equal(await page.locator('#level').inputValue(), '3');
          assert.equal(
              await page.locator('#predict').getAttribute('aria-pressed'),
              'true');
          assert.equal(
              (await saved('#save-input')).name, `exercises-${mark[1]}.txt`);
          await close();
        }
      });

  test('a learner who turned predict mode off keeps it off', async () => {
    await open();
    await page.locator('#predict').click();
    await page.locator('#predict').click();
    await makeSet(2);
    assert.equal(
        await page.locator('#predict').getAttribute('aria-pressed'), 'false');
    assert.match(
        await page.locator('#run-said').textContent(),
        /^Exercise set 2-\d+: 6 lines of level 2, .*6 lines ran/);
    await close();
  });
});
