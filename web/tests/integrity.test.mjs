// The exercise's integrity, in a real browser against the native program:
// nothing of a step is told before it is answered (not by the question's
// words, the chosen line's marks or any attribute), one record of the
// exercise per browser that no reload, button or second tab wipes, and links
// that open or say why not.
//
//   CALC_EXE=../build/ci/postfix_nortation_calc node --test tests/
//
// Each browser context is one browser's storage: open() gives a fresh one,
// tabs() two tabs of one.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {browser, close, download, guess, idle, native, open as openPage, page, pageUrl, predictLine, type, useBrowser, usePage, violations} from './helpers.mjs';

useBrowser();

const PROMPT = 'input > ';
const desktop = {
  width: 1280,
  height: 800
};
const open = (url = pageUrl, viewport = desktop) => openPage(url, {viewport});

// The steps of these bytes as the native program prints them, one a line,
// the banners left out: what predict mode asks, in order.
const nativeSteps = (bytes) =>
    native(bytes)
        .split('\n')
        .map((l) => l.replaceAll(PROMPT, ''))
        .filter((l) => l !== '' && !l.startsWith('*'));

const prompt = () => page.locator('#guess-prompt').textContent();
const asking = async () => (await page.locator('#quiz').isVisible()) &&
    /^Line \d+, step \d+: /.test(await prompt());
const score = async () => {
  const s = page.locator('#score');
  return {
    right: Number(await s.getAttribute('data-right')),
    asked: Number(await s.getAttribute('data-asked')),
    shown: Number(await s.getAttribute('data-shown')),
  };
};

const reveal = () => page.locator('#reveal').click();

// Shows every answer as a person does: the button, then the question's yes.
async function showAll() {
  assert.equal(
      await page.locator('button#show-all').count(), 1,
      'a button#show-all apart from #predict');
  await page.locator('button#show-all').click();
  await page.getByRole('dialog').locator('#show-all-yes').click();
}

// Save results, read by its header: {header, rows: [{column: value}]}.
async function results() {
  assert.ok(
      await page.locator('#save-results').isEnabled(), 'Save results is on');
  const {text} = await download('#save-results');
  const [head, ...lines] = text.trimEnd().split('\n');
  const header = head.split('\t');
  const rows = lines.map(
      (l) => Object.fromEntries(l.split('\t').map((v, i) => [header[i], v])));
  return {header, rows};
}

// The exercise link of these typed lines, made in a scratch tab with Copy
// exercise link.
async function exerciseLink(lines) {
  const mine = page;
  await open();
  for (const line of lines) await type(line);
  await page.locator('#copy-exercise').click();
  const href = await page.locator('a#link').getAttribute('href');
  await close();
  usePage(mine);
  return href;
}

// Two tabs of one browser, each opened on url; the first is the page.
async function tabs(url) {
  const context = await browser.newContext({viewport: desktop});
  const made = [];
  for (let i = 0; i < 2; ++i) {
    const tab = await context.newPage();
    tab.errors = [];
    tab.on('pageerror', (e) => tab.errors.push(e));
    await tab.goto(url);
    await tab.waitForSelector('body:not([data-state=running])');
    made.push(tab);
  }
  usePage(made[0]);
  return {context, tabs: made};
}

// What a cut would be told by: a mark, a class or the words for it.
const CUT_WORDS = /\bcut\b|line buffer|skipped/i;

// The texts and attributes in the stepper and the question that name a cut
// or skipped bytes, as "where: what".
const cutMarks = () => page.evaluate((source) => {
  const words = new RegExp(source, 'i');
  const found = [];
  for (const id of ['chosen', 'caption', 'quiz', 'step-pos', 'step-said']) {
    const root = document.getElementById(id);
    if (!root) continue;
    for (const el of [root, ...root.querySelectorAll('*')]) {
      for (const a of el.attributes)
        if (words.test(a.value) || (a.name === 'class' && /cut/.test(a.value)))
          found.push(`#${id} ${el.tagName} ${a.name}="${a.value}"`);
      for (const n of el.childNodes)
        if (n.nodeType === 3 && words.test(n.data))
          found.push(`#${id} ${el.tagName} text "${n.data}"`);
    }
  }
  return found;
}, CUT_WORDS.source);

// The marks of the current step in the chosen line, longer than one
// character, that end inside a word: the text after them, up to the line's
// end, goes on with neither blank nor tab.
const inWord = () => page.evaluate(() => {
  const chosen = document.getElementById('chosen');
  const found = [];
  for (const el of chosen.querySelectorAll('[aria-current]')) {
    if (el.textContent.length <= 1) continue;
    const after = document.createRange();
    after.setStartAfter(el);
    after.setEnd(chosen, chosen.childNodes.length);
    const next = after.toString()[0];
    if (next !== undefined && !/[ \t⏎]/.test(next))
      found.push(el.textContent);
  }
  return found;
});

// The page's markup with each character of chars written as '#': two lines
// that differ only in those characters give the same skeleton unless the page
// tells their difference (a kind, a value, a count of steps, a token's end)
// somewhere in a text or an attribute, hidden or not. A link's address,
// which holds the input itself, is left out.
const skeleton = (chars) => page.evaluate((chars) => {
  const mask = (s) => [...s].map((c) => chars.includes(c) ? '#' : c).join('');
  const body = document.body.cloneNode(true);
  for (const s of body.querySelectorAll('script')) s.remove();
  const walk = (node) => {
    if (node.nodeType === 3) node.data = mask(node.data);
    if (node.nodeType !== 1) return;
    for (const a of node.attributes)
      a.value = a.name === 'href' ? '' : mask(a.value);
    for (const c of node.childNodes) walk(c);
  };
  walk(body);
  return body.outerHTML;
}, chars);

// Where two skeletons first differ, with some text either side.
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && a[i] === b[i]) ++i;
  return `at ${i}:\n  ${a.slice(i - 120, i + 80)}\n  ${
      b.slice(i - 120, i + 80)}`;
}

// The skeleton of the page at each of the first `steps` questions of a line
// in predict mode, each step revealed after it is looked at.
async function skeletonsOf(line, chars, steps) {
  await open();
  await predictLine(line);
  const seen = [];
  for (let k = 0; k < steps; ++k) {
    assert.ok(await asking(), `${line}: step ${k + 1} is asked`);
    seen.push(await skeleton(chars));
    await reveal();
  }
  await close();
  return seen;
}

// Twin lines: the same length, the same steps up to the one compared, which
// differs in kind, value or where its token ends. The characters masked are
// those in which the two lines differ, so that the values of the steps
// answered before are alike.
const twins = [
  // step 4 is the zero divisor's error, or the pop of 2
  {fault: 2, line: '10 0 /', twin: '10 2 /', steps: 4},
  // step 2 is an unknown command, or the pop of 7
  {fault: 2, line: '7 q', twin: '7 +', steps: 2},
  // step 1's token is 1 or 125
  {fault: 3, line: '1e5', twin: '125', steps: 1},
  // step 1 is the minus (a pop of the empty stack), or the push of 23
  {fault: 3, line: '-3', twin: '23', steps: 1},
  // step 1's token is 2.5 or 2.555
  {fault: 3, line: '2.5.5 1 +', twin: '2.555 1 +', steps: 1},
  // The same behind four pushes, so that the token's end is a one-digit
  // offset in one twin and a two-digit offset in the other.
  {fault: 3, line: '1 1 1 1 1e5', twin: '1 1 1 1 125', steps: 5},
  {fault: 3, line: '1 1 1 1 -3', twin: '1 1 1 1 23', steps: 5},
  {fault: 3, line: '1 1 1 2.5.5 1 +', twin: '1 1 1 2.555 1 +', steps: 4},
];
const differing =
    (a,
     b) => [...new Set([...a].flatMap((c, i) => c === b[i] ? [] : [c, b[i]]))]
               .join('');

// A line of sixty 1s: 119 bytes, which the line reader cuts after the 50th.
const SIXTY = Array(60).fill('1').join(' ');

describe('Integrity/Asked', () => {
  // Faults 2 and 3: the question's words, the highlight or any attribute
  // told the step's kind or where its token ends.
  for (const {fault, line, twin, steps} of twins) {
    test(`${line} and ${twin} look alike up to step ${steps}`, async () => {
      const chars = differing(line, twin);
      const a = await skeletonsOf(line, chars, steps);
      const b = await skeletonsOf(twin, chars, steps);
      for (let k = 0; k < steps; ++k)
        assert.ok(
            a[k] === b[k],
            `fault ${fault}, step ${k + 1}: ${firstDifference(a[k], b[k])}`);
    });
  }

  test('every step of every line is asked in the same words', async () => {
    // Fault 2: only the line and step numbers differ. Which words is the
    // page's; the kinds it must not tell apart are all here.
    const tails = new Map();
    for (const line of ['10 0 /', '10 2 /', '7 q', '3 4 +', '+']) {
      await open();
      await predictLine(line);
      while (await asking()) {
        const [, where, tail] =
            /^(Line \d+, step \d+: )(.*)$/.exec(await prompt());
        if (!tails.has(tail)) tails.set(tail, `${line}, ${where}`);
        await reveal();
      }
      await close();
    }
    assert.equal(tails.size, 1, JSON.stringify([...tails]));
  });

  test(
      'the Step slider tells nothing of a line while its step is asked',
      async () => {
        // It showed the line before: max 19, "step 19 of 19", as 3 4 + was
        // asked.
        await open();
        await type('1 2 3 4 5 + + + +');
        await predictLine('3 4 +');
        const slider = async () => page.locator('#scrub').evaluate(
            (e) => ({
              max: e.max,
              value: e.value,
              off: e.disabled,
              said: e.getAttribute('aria-valuetext'),
            }));
        for (const step of [1, 2]) {
          assert.match(await prompt(), new RegExp(`^Line 2, step ${step}: `));
          const at = String(step);
          assert.deepEqual(await slider(), {
            max: at,
            value: at,
            off: true,
            said: `step ${at} is asked: the slider waits for the answer`
          });
          await reveal();
        }
        await close();
      });

  test('the cut of sixty 1s is not shown while its step is asked', async () => {
    // Fault 1: at step 51 the chosen line marked the buffer's end.
    await open();
    await predictLine(SIXTY);
    for (let k = 1; k <= 50; ++k) await reveal();
    assert.match(await prompt(), /^Line 1, step 51: /);
    assert.deepEqual(await cutMarks(), [], 'while step 51 is asked');
    assert.equal(
        await page.locator('#chosen').textContent(), `${SIXTY}⏎`,
        'the line stands whole');
    await reveal();  // the cut, answered: now it may show
    await close();
  });

  test(
      'with predict on, seven lines tell nothing of a step before it is answered',
      async () => {
        // Every question the same but for its numbers; no cut or skipped
        // mark; the twins' skeletons (above) show kind, value and token end.
        const tails = new Set();
        const leaks = [];
        for (const line
                 of ['10 0 /', '10 2 /', '7 q', '1e5', '-3', '2.5.5 1 +',
                     SIXTY]) {
          const steps = nativeSteps(`${line}\n`);
          await open();
          await predictLine(line);
          let told = false;  // a cut or an unknown command answered
          for (let k = 0; k < steps.length; ++k) {
            const where = `${line}: step ${k + 1} (${steps[k]})`;
            assert.ok(await asking(), where);
            tails.add((await prompt()).replace(/^Line \d+, step \d+: /, ''));
            // Before a cut or an unknown command is answered, nothing marks
            // it or what follows it.
            if (!told)
              for (const mark of await cutMarks())
                leaks.push(`${where}: ${mark}`);
            // The step's start may be marked, by one character or by a word
            // as the blanks part it: a longer mark that ends inside a word
            // is where the token ends.
            for (const text of await inWord())
              leaks.push(`${where}: "${text}" marked`);
            if (/^error: unknown command/.test(steps[k])) told = true;
            await reveal();
          }
          assert.ok(!(await asking()), `${line}: ${steps.length} steps`);
          await close();
        }
        if (tails.size > 1) leaks.push(`asked as: ${[...tails].join(' | ')}`);
        assert.deepEqual(leaks, []);
      });
});

// The rows of Save results, each as "line step result", of one attempt.
const rowsOf = (rows, attempt) =>
    rows.filter((r) => r.attempt === String(attempt))
        .map((r) => `${r.line} ${r.step} ${r.result}`);

describe('Integrity/Record', () => {
  test(
      'Save results keeps its columns, adds attempt and set, ends in the result',
      async () => {
        // Fault 5, and the columns: Restart and New exercise set start a new
        // attempt and keep the rows of the last. Attempts count from 1.
        await open();
        await predictLine('2 3 *');
        await guess('2');
        await guess('4');
        await page.locator('#restart').click();
        await page.waitForSelector('body[data-state=ready]');
        let {header, rows} = await results();
        for (const c of ['line', 'step', 'program', 'guess', 'attempt', 'set'])
          assert.ok(header.includes(c), `${c} in ${header}`);
        assert.equal(header[header.length - 1], 'result');
        assert.deepEqual(
            header.filter(
                (c) => ['line', 'step', 'program', 'guess'].includes(c)),
            ['line', 'step', 'program', 'guess'], 'the old columns in order');
        assert.deepEqual(rowsOf(rows, 1), ['1 1 right', '1 2 wrong']);
        assert.equal(rows[1].program, 'push  sp:1  val:3');
        await page.locator('#line').click();
        await type('5 6');
        await guess('5');
        // A new set: the rows of both attempts stay.
        await page.locator('#new-exercise').click();
        await idle();
        ({rows} = await results());
        assert.deepEqual(rowsOf(rows, 1), ['1 1 right', '1 2 wrong']);
        assert.deepEqual(rowsOf(rows, 2), ['1 1 right']);
        // The set's rows name it, as its file does.
        const name = /^exercises-(\d+-\d+)\.txt$/.exec(
            (await download('#save-input')).name)[1];
        await page.locator('#guess').click();
        await guess('error');
        ({rows} = await results());
        assert.deepEqual(
            rows.filter((r) => r.attempt === '3').map((r) => r.set), [name]);
        for (const r of rows)
          assert.match(r.result, /^(right|wrong|shown)$/, JSON.stringify(r));
        await close();
      });

  test('peek with show all, then reload: the steps stay shown', async () => {
    // Fault 4: the reload gave "0 of 0 right", then 14 of 14.
    const href = await exerciseLink(['31 47 +', '31 47 +']);
    await open(href);
    await showAll();
    await page.reload();
    await idle();
    assert.deepEqual(await score(), {right: 0, asked: 14, shown: 14});
    assert.ok(!(await asking()), 'nothing left to ask');
    const {rows} = await results();
    assert.equal(rows.length, 14);
    assert.ok(rows.every((r) => r.result === 'shown'));
    await close();
  });

  test(
      'a dialog\'s yes gives the keys back, not to the page\'s body',
      async () => {
        // Its button, or the question or the typing line when the yes took that
        // button away.
        const href = await exerciseLink(['31 47 +']);
        const asks = {
          'show-all': {to: ['line'], first: () => {}},
          'clear-record': {to: ['clear-record', 'guess'], first: reveal},
        };
        for (const [button, {to, first}] of Object.entries(asks)) {
          await open(href);
          await first();
          await page.locator(`button#${button}`).click();
          await page.getByRole('dialog').locator(`#${button}-yes`).click();
          await page.waitForSelector('dialog[open]', {state: 'detached'})
              .catch(() => {});
          const at = await page.evaluate(() => document.activeElement.id);
          assert.ok(to.includes(at), `${button}: the keys went to "${at}"`);
          await close();
        }
      });

  test(
      'once a line\'s steps are all answered, #run-said says it is done',
      async () => {
        const href = await exerciseLink(['31 47 +']);
        await open(href);
        await guess('31');  // the program's first step pushes 31
        while (await asking()) await reveal();
        const {asked} = await score();
        assert.equal(
            await page.locator('#run-said').textContent(),
            `Line 1 done: 1 of ${asked} steps right`);
        await close();
      });

  test('a reload resumes at the question, with the score', async () => {
    const href = await exerciseLink(['31 47 +']);
    await open(href);
    await guess('31');
    await guess('40');
    const before = {q: await prompt(), score: await score()};
    await page.reload();
    await idle();
    assert.deepEqual({q: await prompt(), score: await score()}, before);
    assert.match(before.q, /^Line 1, step 3: /);
    await close();
  });

  // Every way to peek, then every way to start over: the peeked steps stay
  // shown in Save results and in #score (which counts the whole record).
  const peeks = {
    'Reveal': {shown: 1, act: reveal},
    'show all': {shown: 7, act: showAll},
    'predict off': {shown: 7, act: () => page.locator('#predict').click()},
  };
  const afters = {
    'reload': async () => {
      await page.reload();
      await idle();
    },
    'Restart': async () => {
      await page.locator('#restart').click();
      await page.waitForSelector('body[data-state=ready]');
    },
    'New exercise set': async () => {
      await page.locator('#new-exercise').click();
      await idle();
    },
  };
  for (const [peek, {shown, act}] of Object.entries(peeks)) {
    test(
        `${peek}, then reload, Restart or a new set: still shown`, async () => {
          const href = await exerciseLink(['31 47 +']);
          for (const [after, start] of Object.entries(afters)) {
            await open(href);
            await act();
            await start();
            const where = `${peek}, then ${after}`;
            const s = await score();
            assert.ok(
                s.shown >= shown && s.right === 0,
                `${where}: ${JSON.stringify(s)}`);
            const {rows} = await results();
            const peeked = rows.filter((r) => r.result === 'shown');
            assert.deepEqual(
                peeked.slice(0, shown).map((r) => `${r.line} ${r.step}`),
                Array.from({length: shown}, (_, i) => `1 ${i + 1}`), where);
            await close();
          }
        });
  }

  test(
      'a reload resumes its own set, though another tab began another',
      async () => {
        const {context, tabs: [a, b]} =
            await tabs(pageUrl + '#set=2-111&predict');
        await reveal();
        await reveal();
        await b.goto(pageUrl + '#set=3-5&predict');
        await b.waitForSelector('body:not([data-state=running])');
        await a.reload();
        await idle();
        assert.match(await prompt(), /^Line 1, step 3: /, 'A at its question');
        usePage(b);
        assert.match(await prompt(), /^Line 1, step 1: /, 'B at its first');
        await b.reload();
        await idle();
        assert.match(
            await prompt(), /^Line 1, step 1: /, 'B again at its first');
        // What each reached is its own; a result of A's goes to A's attempt.
        usePage(a);
        await reveal();
        const {rows} = await results();
        assert.deepEqual(
            rows.filter((r) => r.set === '2-111').map((r) => r.step),
            ['1', '2', '3']);
        assert.deepEqual([a.errors, b.errors], [[], []]);
        await context.close();
      });

  test('a step shown in a second tab is shown in the first', async () => {
    // Fault 6: predict off in tab 2, and tab 1 scored 7 of 7.
    const href = await exerciseLink(['31 47 +']);
    const {context, tabs: [one, two]} = await tabs(href);
    await two.locator('#predict').click();  // off: tab 2 shows all 7
    await one.waitForSelector(
        '#score[data-shown="7"]', {state: 'attached', timeout: 5000});
    for (const g of ['31', '47', '47', '31', '78', '78', '78']) {
      if (!(await asking())) break;
      await page.locator('#guess').click();
      await guess(g);
    }
    assert.equal((await score()).right, 0);
    const {rows} = await results();
    assert.ok(!rows.some((r) => r.result === 'right'), 'no step right');
    await one.reload();  // and a reload of tab 1 keeps them shown
    await idle();
    assert.deepEqual(await score(), {right: 0, asked: 7, shown: 7});
    assert.deepEqual([one.errors, two.errors], [[], []]);
    await context.close();
  });

  test(
      'the record is cleared only from outside the exercise, after a yes',
      async () => {
        // Nothing else erases it; this does, in every tab, once asked.
        const href = await exerciseLink(['31 47 +']);
        const {context, tabs: [one, two]} = await tabs(href);
        await reveal();
        const clear = page.locator('button#clear-record');
        assert.equal(await clear.count(), 1);
        for (const id of ['stepper', 'quiz'])  // not among its controls
          assert.equal(
              await page.locator(`.${id} #clear-record, #${id} #clear-record`)
                  .count(),
              0, id);
        await clear.click();
        const dialog = page.getByRole('dialog');
        assert.match(await dialog.textContent(), /Clear the record\?/);
        await page.keyboard.press('Escape');  // no: all stays
        assert.deepEqual(await score(), {right: 0, asked: 1, shown: 1});
        await clear.click();
        await dialog.locator('#clear-record-yes').click();
        assert.deepEqual(await score(), {right: 0, asked: 0, shown: 0});
        assert.ok(await page.locator('#save-results').isDisabled());
        await two.waitForSelector(
            '#score[data-asked="0"]', {state: 'attached', timeout: 5000});
        // What is asked next is asked of a fresh record, and a reload keeps
        // it so.
        await page.locator('#guess').click();
        await guess('47');
        await one.reload();
        await idle();
        assert.deepEqual(await score(), {right: 1, asked: 1, shown: 0});
        assert.deepEqual([one.errors, two.errors], [[], []]);
        await context.close();
      });

  test(
      'a browser whose storage is full keeps the record in the tab, and says so',
      async () => {
        await open();
        // Another page of the same origin has taken all the room there is.
        await page.evaluate(() => {
          let size = 1 << 24;
          for (let i = 0; size > 0; ++i, size >>= 1) {
            try {
              localStorage.setItem(`other-${i}`, 'x'.repeat(size));
            } catch (e) {
              // no room for this much: try half
            }
          }
        });
        await predictLine('3 4 +');
        await guess('3');
        assert.match(
            await page.locator('#notice').textContent(),
            /would not store the exercise's record/);
        await guess('4');
        const {rows} = await results();
        assert.deepEqual(
            rows.map((r) => `${r.line} ${r.step} ${r.result}`),
            ['1 1 right', '1 2 right']);
        assert.deepEqual(await score(), {right: 2, asked: 2, shown: 0});
        await close();
      });

  test('a Reveal in one tab is shown in the other at once', async () => {
    const href = await exerciseLink(['31 47 +']);
    const {context, tabs: [one, two]} = await tabs(href);
    await one.locator('#reveal').click();
    await two.waitForSelector(
        '#score[data-shown="1"]', {state: 'attached', timeout: 5000});
    usePage(two);
    assert.match(await prompt(), /^Line 1, step 2: /);
    const {rows} = await results();
    assert.deepEqual(
        rows.map((r) => `${r.line} ${r.step} ${r.result}`), ['1 1 shown']);
    await context.close();
  });

  test('predict off during a long run: every step is a shown row', async () => {
    // Fault 7: turned off while a 60,000-line file ran, the steps made after
    // that had no row. The toggle is pressed as the run begins, whatever
    // the machine's speed: a click dispatched the moment the page says it
    // runs.
    const bytes = '1 2 +\n'.repeat(60000);
    const steps = nativeSteps(bytes).length;
    await open();
    await page.locator('#predict').click();
    await page.evaluate(() => {
      const watch = new MutationObserver(() => {
        if (document.body.dataset.state !== 'running') return;
        watch.disconnect();
        document.getElementById('predict').click();
        window.pressedWhile = document.body.dataset.state;
      });
      watch.observe(
          document.body, {attributes: true, attributeFilter: ['data-state']});
    });
    await page.locator('#open').setInputFiles({
      name: 'exercises.txt',
      mimeType: 'text/plain',
      buffer: Buffer.from(bytes, 'latin1')
    });
    await page.waitForSelector('body[data-state=ended]', {timeout: 120000});
    assert.equal(
        await page.evaluate(() => window.pressedWhile), 'running',
        'turned off during the run');
    assert.equal(
        await page.locator('#predict').getAttribute('aria-pressed'), 'false');
    const {rows} = await results();
    assert.equal(rows.length, steps);
    assert.ok(rows.every((r) => r.result === 'shown'));
    await close();
  });

  test(
      'show all is its own button and asks first; the toggle keeps its name',
      async () => {
        // Fault 8: one click showed everything, and #predict renamed itself.
        await open();
        const name = await page.locator('#predict').textContent();
        await page.locator('#predict').click();
        assert.equal(
            await page.locator('#predict').getAttribute('aria-pressed'),
            'true');
        assert.equal(await page.locator('#predict').textContent(), name);
        await page.locator('#line').click();
        await type('31 47 +');
        assert.equal(await page.locator('button#show-all').count(), 1);
        await page.locator('#show-all').click();
        const dialog = page.getByRole('dialog');
        assert.ok(await dialog.isVisible(), 'a dialog asks');
        assert.match(
            await dialog.textContent(),
            /Show every answer\? Each counts as shown/);
        await page.keyboard.press('Escape');  // no: nothing is shown
        assert.ok(!(await dialog.isVisible()));
        assert.deepEqual(await score(), {right: 0, asked: 0, shown: 0});
        assert.match(await prompt(), /^Line 1, step 1: /);
        await showAll();
        assert.equal((await score()).shown, 7);
        assert.ok(!(await asking()));
        await close();
      });
});

describe('Integrity/Links', () => {
  // Fault 9: each gave a blank page, or was dropped, with no note. Each now
  // has a note that says what is wrong: in #notice, or in #link-note for a
  // mark the page does not know, beside what it opened.
  const SEEDS = /\b[01]\s*(to|–|-|\.\.|and)\s*[\d,]{3,}/;
  const bad = [
    // a level the page has not: the note says the level is wrong
    ['#set=0-5', /level/i],
    ['#set=6-5', /level/i],
    ['#set=99999999999999999999-1', /level/i],
    ['#set=-1-5', /level/i],
    ['#in=MSAyICsK&set=9-9', /level/i],
    // no seed, no set at all, a mark the page does not know: named
    ['#set=1-', /seed/i],
    ['#set=abc', /abc/],
    ['#set=3-5&foo', /foo/],
    ['#foo', /foo/],
    // a seed past the stated range is refused, not wrapped or rounded: the
    // note names the seed and says its range, from 0 or 1 up
    ['#set=1-4294967301', [/seed/i, SEEDS]],
    ['#set=1-99999999999999999999999', [/seed/i, SEEDS]],
  ];
  test('every link the page cannot open says what is wrong', async () => {
    const silent = [];
    for (const [hash, words] of bad) {
      await open(pageUrl + hash);
      assert.deepEqual(page.errors, [], hash);
      const note = [
        await page.locator('#notice').isVisible() &&
            await page.locator('#notice').textContent(),
        await page.locator('#link-note').isVisible() &&
            await page.locator('#link-note').textContent()
      ].filter(Boolean).join(' ');
      if (![words].flat().every((w) => w.test(note)))
        silent.push(`${hash}: "${note}"`);
      await close();
    }
    assert.deepEqual(silent, []);
  });

  test('a seed of 2^32 and above is no seed below it', async () => {
    // Fault 9: #set=1-4294967301 gave the lines of #set=1-5, and a huge seed
    // was copied as 1e+23.
    await open(pageUrl + '#set=1-5');
    const five = (await download('#save-input')).text;
    await close();
    for (const seed of ['4294967301', '99999999999999999999999']) {
      // Refused, the set may give no lines and no link at all.
      await open(`${pageUrl}#set=1-${seed}`);
      if (await page.locator('#save-input').isEnabled())
        assert.notEqual((await download('#save-input')).text, five, seed);
      if (await page.locator('#copy-exercise').isEnabled()) {
        await page.locator('#copy-exercise').click();
        const href = await page.locator('a#link').getAttribute('href');
        assert.ok(!/e\+/.test(href ?? ''), href);
      }
      await close();
    }
  });

  test(
      'a set\'s exercise link names its set, as its #set= link does',
      async () => {
        await open(pageUrl + '#set=1-57370&predict');
        const named = await page.locator('#link-note').textContent();
        await page.locator('#copy-exercise').click();
        const href = await page.locator('a#link').getAttribute('href');
        await close();
        assert.match(href, /#in=.*&set=1-57370/);
        await open(href);
        assert.equal(await page.locator('#link-note').textContent(), named);
        assert.match(named, /exercise set 1-57370/);
        await close();
      });

  test(
      'an exercise link pasted into a tab showing the page opens', async () => {
        // Fault 10: a same-page navigation did nothing.
        await open(pageUrl + '#set=2-7&predict');
        const lines = (await download('#save-input')).text;
        await close();
        await open();
        await type('3 4 +');
        await page.goto(pageUrl + '#set=2-7&predict');
        await idle();
        assert.equal(await page.locator('#level').inputValue(), '2');
        assert.equal(
            await page.locator('#predict').getAttribute('aria-pressed'),
            'true');
        assert.equal((await download('#save-input')).text, lines);
        assert.match(await prompt(), /^Line 1, step 1: /);
        // Restart keeps the exercise in the address: a reload opens it again.
        await page.locator('#restart').click();
        await page.waitForSelector('body[data-state=ready]');
        assert.ok(page.url().includes('set=2-7'), page.url());
        await close();
      });

  test('the note of 50,000 unknown marks is short', async () => {
    // Fault 11: 389,009 characters, 107,865 px tall.
    const marks = Array.from({length: 50000}, (_, i) => `&m${i}`).join('');
    await open(`${pageUrl}#in=MSAyICsK${marks}`);
    let text = '';
    let height = 0;
    for (const id of ['#notice', '#link-note']) {
      const el = page.locator(id);
      if (!(await el.isVisible())) continue;
      text += await el.textContent();
      height += (await el.boundingBox()).height;
    }
    assert.ok(text.length > 0, 'a note');
    assert.ok(text.length <= 400, `${text.length} characters`);
    assert.ok(height <= 120, `${height} px`);
    await close();
  });

  test(
      'a typed session is kept in the address and comes back on reload',
      async () => {
        // Fault 12: typed lines were gone after a reload.
        await open();
        await type('3 4 +');
        await type('1 2');
        const before = await page.locator('#transcript').textContent();
        assert.match(page.url(), /#in=/);
        await page.reload();
        await idle();
        assert.equal(await page.locator('#transcript').textContent(), before);
        await close();
      });
});

describe('Integrity/Levels', () => {
  test('every level-5 set has a line of exactly 99 bytes', async () => {
    // Fault 18: the longest uncut line was 98 bytes, always. 99 is what one
    // read of the line reader takes (a line of 99 bytes and its newline is
    // read as the line and then an empty line).
    assert.equal(
        native(`${'1'.repeat(99)}\n`).split(PROMPT).length, 4,
        'the native program reads 99 bytes, then the newline alone');
    await open();
    for (let k = 0; k < 4; ++k) {
      // The level list, as a person picks from it: a click on its label,
      // then the keys.
      await page.locator('label[for=level]').click();
      await page.keyboard.press('Home');
      for (let i = 1; i < 5; ++i) await page.keyboard.press('ArrowDown');
      await page.locator('#new-exercise').click();
      await idle();
      const {text, name} = await download('#save-input');
      const lengths = text.slice(0, -1).split('\n').map((l) => l.length);
      assert.ok(lengths.includes(99), `${name}: ${lengths}`);
    }
    await close();
  });
});

describe('Integrity/Accessibility', () => {
  for (const scheme of ['light', 'dark']) {
    test(`no axe violations in the exercise's states, ${scheme}`, async () => {
      const href = await exerciseLink(['31 47 +']);
      await open(href);
      await page.emulateMedia({colorScheme: scheme});
      assert.deepEqual(await violations(), [], 'asked');
      assert.equal(await page.locator('button#show-all').count(), 1);
      await page.locator('#show-all').click();
      assert.deepEqual(await violations(), [], 'show all asks');
      await page.keyboard.press('Escape');
      await reveal();
      await page.reload();
      await idle();
      await page.emulateMedia({colorScheme: scheme});
      assert.deepEqual(await violations(), [], 'resumed after a reload');
      await page.locator('#restart').click();
      await page.waitForSelector('body[data-state=ready]');
      assert.deepEqual(await violations(), [], 'a new attempt');
      await close();
      await open(pageUrl + '#set=0-5');
      await page.emulateMedia({colorScheme: scheme});
      assert.deepEqual(await violations(), [], 'a link it cannot open');
      await close();
    });
  }
});
