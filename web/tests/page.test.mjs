// The web page in a real browser (Debian's chromium, driven by Playwright),
// against the native program: for the same typed lines the transcript must
// be what a terminal shows (the program's output and the echo of each line),
// and the stack view what the trace lines say.
//
//   CALC_EXE=../build/ci/postfix_nortation_calc \
//   CALC_SCAN=../build/ci/tests/calc_scan node --test tests/
//
// CALC_SCAN prints where the program's own scanner cuts each line. The page
// is build/web/index.html (make web). CHROMIUM names the browser when it is
// not "chromium" on PATH; SCREENSHOT=file saves a picture of a session.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readdirSync, readFileSync} from 'node:fs';
import {createServer} from 'node:http';
import path from 'node:path';
import {describe, test} from 'node:test';

import {ADDRESS_BYTES} from '../links.js';

import {browser, download, guess, here, idle, judged, native, open as openPage, page, pageUrl, predictLine, root, type, useBrowser, usePage} from './helpers.mjs';

const scanner = path.resolve(
    process.env.CALC_SCAN ||
    path.join(root, 'build', 'ci', 'tests', 'calc_scan'));
const PROMPT = 'input > ';

// Where the native scanner cuts each read of these bytes: [[start, end]...]
// per read.
function scans(bytes) {
  const res = spawnSync(scanner, [], {input: Buffer.from(bytes, 'latin1')});
  assert.equal(res.status, 0, `scanner: ${res.stderr}`);
  return res.stdout.toString('latin1').trimEnd().split('\n').map(
      (l) => l.split(',').map((p) => p.split(' ').map(Number)));
}

// The program's limits as the bridge gives them to the page (the most
// values on the stack, the most bytes of a line one read takes), once a
// page has opened.
let limits = null;

// What a terminal shows when the lines are typed one by one and the input
// is then ended: after the prompt where a line is read, its echo. A line of
// m bytes is read by m / limits.line + 1 calls of the line reader, each
// followed by a prompt; the echo follows the first of them.
function terminalTranscript(lines) {
  const parts = native(lines.map((l) => l + '\n').join('')).split(PROMPT);
  let out = parts[0];
  let at = 1;
  const afterLine = [];  // the transcript's length after each typed line
  for (const line of lines) {
    const reads = Math.floor(line.length / limits.line) + 1;
    out += PROMPT + line + '\n' + parts[at++];
    for (let k = 1; k < reads; ++k) out += PROMPT + parts[at++];
    afterLine.push(out + PROMPT);  // the prompt for the next line
  }
  out += PROMPT + parts[at++];
  assert.equal(at, parts.length);
  return {transcript: out, afterLine};
}

// Every golden input, as bytes in a latin1 string.
function goldens() {
  const dir = path.join(root, 'tests', 'golden');
  return readdirSync(dir)
      .filter((f) => f.endsWith('.in'))
      .sort()
      .map((f) => ({
             name: f,
             file: path.join(dir, f),
             text: readFileSync(path.join(dir, f), 'latin1')
           }));
}

// Golden inputs a person can type: printable lines, each ended by Enter.
function typableGoldens() {
  return goldens()
      .filter(
          ({text}) => text.endsWith('\n') && /^[\x20-\x7e\t\n]*$/.test(text))
      .map(({name, text}) => ({name, lines: text.slice(0, -1).split('\n')}));
}

// Golden inputs a paste can carry: printable text, any line ends.
const pastableGoldens = () =>
    goldens().filter(({text}) => /^[\x20-\x7e\t\n]*$/.test(text));

useBrowser();

// Opens the page, free to paste, and clicks into the typing line; takes the
// program's limits from it.
async function open(url = pageUrl) {
  await openPage(url, {permissions: ['clipboard-read', 'clipboard-write']});
  limits = await page.evaluate(() => calcPage.state.limits);
  return page;
}

const transcriptText = () => page.locator('#transcript').textContent();

// The drawn stack, slot 0 first.
async function stackView() {
  const items =
      await page.locator('#stack [data-slot]')
          .evaluateAll(
              (els) => els.map((el) => [el.dataset.slot, el.textContent]));
  return items.sort((a, b) => a[0] - b[0]);
}

const slots = (stack) => stack.map((v, i) => [String(i), v]);

// Types lines of ones, each as long as one read of the line reader takes,
// until count values are left on the stack (each line's answer takes the
// top one).
async function fillStack(count) {
  for (let left = count; left > 0;) {
    const ones = Math.min(Math.floor(limits.line / 2), left + 1);
    await type('1 '.repeat(ones));
    left -= ones - 1;
  }
}

// Pastes text as a person does: it is put on the clipboard, and Ctrl-V
// pastes it where the focus is (the typing line, after open()). Waits until
// it has run unless told not to.
async function paste(text, {wait = true} = {}) {
  await page.evaluate((text) => navigator.clipboard.writeText(text), text);
  await page.keyboard.press('Control+V');
  if (wait) await idle();
}

// Drops on the console, as a drag from another program does, a file of
// these bytes (a latin1 string), or this text.
const drop = (what) =>
    page.locator('#transcript').evaluate((el, {bytes, text}) => {
      const data = new DataTransfer();
      if (bytes !== undefined)
        data.items.add(new File(
            [Uint8Array.from(bytes, (c) => c.charCodeAt(0))], 'exercises.txt'));
      else
        data.setData('text/plain', text);
      el.dispatchEvent(new DragEvent(
          'drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    }, what);

// Records what these elements come to say, each change, as a screen reader
// meets a live region; heard() gives it, by id.
const listen = (...ids) => page.evaluate((ids) => {
  window.heard = {};
  for (const id of ids) {
    const el = document.getElementById(id);
    window.heard[id] = [];
    new MutationObserver(() => window.heard[id].push(el.textContent))
        .observe(el, {childList: true, characterData: true, subtree: true});
  }
}, ids);
const heard = (id) => page.evaluate((id) => window.heard[id], id);

// Opens a file of these bytes (a latin1 string) with the file control.
async function openBytes(bytes, name = 'exercises.txt') {
  await page.locator('#open').setInputFiles(
      {name, mimeType: 'text/plain', buffer: Buffer.from(bytes, 'latin1')});
}

// Every caption of the session, stepping with Next from line 1.
async function allCaptions() {
  const captions = [];
  await page.locator('#transcript [data-line="1"]').click();
  for (;;) {
    captions.push(await page.locator('#caption').textContent());
    if (await page.locator('#next').isDisabled()) break;
    await page.locator('#next').click();
  }
  return captions;
}

// What a save button downloads, as a latin1 string.
const saved = async (button) => (await download(button)).text;

// The program's own stack, read through the bridge.
const programStack = () => page.evaluate(() => calcPage.ownStack());

async function endInput() {
  await page.locator('#eof').click();
  await page.waitForSelector('body[data-state=ended]');
}


// Every golden input goes through one input path, a file, which carries any
// byte; one goes through each other path. The bytes themselves are checked
// natively and on the WebAssembly port.
const ONE_GOLDEN = 'stack-carries-over-lines.in';

describe('Page/Transcript', () => {
  for (const {name, lines} of typableGoldens().filter(
           ({name}) => name === ONE_GOLDEN)) {
    test(`${name} typed line by line equals the terminal`, async () => {
      await open();
      const want = terminalTranscript(lines);
      for (let i = 0; i < lines.length; ++i) {
        await type(lines[i]);
        assert.equal(
            await transcriptText(), want.afterLine[i], `after line ${i + 1}`);
        assert.deepEqual(
            await stackView(), slots(await programStack()),
            `stack after line ${i + 1}`);
      }
      await endInput();
      assert.equal(await transcriptText(), want.transcript);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test(
      'a line over the reader\'s bytes is cut and read on, as on a terminal',
      async () => {
        await open();
        const lines = [
          '1 '.repeat(Math.ceil(limits.line * 0.75)),
          '+ + + ' +
              '2 '.repeat(Math.ceil(limits.line * 0.6)) + '*',
          ''
        ];
        const want = terminalTranscript(lines);
        for (const line of lines) await type(line);
        assert.equal(await transcriptText(), want.afterLine[2]);
        assert.deepEqual(await stackView(), slots(await programStack()));
        await page.close();
      });
});

describe('Page/Input', () => {
  for (const {name, text} of pastableGoldens().filter(
           ({name}) => name === ONE_GOLDEN)) {
    test(`${name} pasted gives the native stdout`, async () => {
      await open();
      await paste(text);
      await endInput();  // sends a last line without newline, as Ctrl-D
      assert.equal(await saved('#save'), native(text));
      await page.close();
    });
  }

  for (const {name, file, text} of goldens()) {
    test(`${name} opened as a file gives the native stdout`, async () => {
      await open();
      await page.locator('#open').setInputFiles(file);
      await page.waitForSelector('body[data-state=ended]');
      assert.equal(await saved('#save'), native(text));
      await page.close();
    });
  }

  test(
      'a long paste runs every line, in slices, to the same bytes',
      async () => {
        await open();
        const text = '12 7 * 3 -\n'.repeat(1000) + '1 2 +\n';
        await paste(text);
        assert.equal(
            await page.locator('#transcript [data-line]').count(), 1001);
        await endInput();
        assert.equal(await saved('#save'), native(text));
        await page.close();
      });

  test(
      'a file dropped on the console is opened, dropped text pasted',
      async () => {
        const text = '1 2 +\n3 4 *\n';
        const bytes = '5 6 -\r\n7 \xff 8\n\x1a 9';
        await open();
        await drop({text});
        await idle();
        await drop({bytes});
        await page.waitForSelector('body[data-state=ended]');
        assert.equal(await saved('#save'), native(text + bytes));
        await page.close();
      });

  test('lines given as typed text run as a paste does', async () => {
    await open();
    const text = '1 2 +\n3 4 *\n5';
    await page.locator('#line').focus();
    await page.keyboard.insertText(text);
    await idle();
    assert.equal(await page.locator('#line').inputValue(), '5');
    await endInput();
    assert.equal(await saved('#save'), native(text));
    await page.close();
  });

  test('lines typed one straight after another all run', async () => {
    await open();
    for (const line of ['3 4 +', '5 6 *']) {
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
    }
    await idle();
    assert.equal(
        await transcriptText(),
        terminalTranscript(['3 4 +', '5 6 *']).afterLine[1]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
    await page.close();
  });

  test(
      'a line typed during a long run runs after a Stop, and the input kept is what ran',
      async () => {
        await open();
        // Lines of three steps a byte (two pops, one of them of an empty
        // stack, and a push), so that the run far outlasts the typing.
        const heavy = '+'.repeat(limits.line - 1) + '\n';
        const lines = Math.floor(2 * 2 ** 20 / heavy.length);
        await paste(heavy.repeat(lines), {wait: false});
        await page.waitForSelector('body[data-state=running]');
        await page.keyboard.type('100 200 +');
        await page.keyboard.press('Enter');
        await page.locator('#stop').click();
        await idle();
        // (the last block built is the last line's: those far from the view
        // are placeholders)
        const blocks = page.locator('#transcript [data-line]');
        const count = await blocks.count();
        const ran =
            Number(await blocks.nth(count - 1).getAttribute('data-line'));
        assert.ok(ran < lines + 1, `the Stop stopped nothing: ${ran} lines`);
        const last = await blocks.nth(count - 1).textContent();
        assert.ok(
            last.startsWith('input > 100 200 +\n') &&
                last.includes('answer : 300\n'),
            `the last line: ${JSON.stringify(last)}`);
        // The exercise file holds what the link would (how much ran before
        // the Stop decides whether the link fits).
        const bytes = await saved('#save-input');
        assert.ok(bytes.endsWith(heavy + '100 200 +\n'));
        assert.equal(
            native(bytes),
            await saved('#save') + '*********  Quit  **********\n');
        await page.close();
      });

  test('Save with echoes gives the transcript a terminal shows', async () => {
    await open();
    for (const line of ['1 2', '3 +', '5 x 6']) await type(line);
    await endInput();
    assert.equal(
        await saved('#save-echo'),
        terminalTranscript(['1 2', '3 +', '5 x 6']).transcript);
    await page.close();
  });

  test('a link replays the session, bytes from 0x80 included', async () => {
    await open();
    await type('3 4 +');
    await type('1 \u00e9 2');  // UTF-8 bytes from 0x80: unknown commands
    await endInput();
    await page.locator('#copy-link').click();
    const href = await page.locator('a#link').getAttribute('href');
    const want = await transcriptText();
    const wantOut = await saved('#save');
    await page.close();
    await open(href);
    assert.match(await page.locator('#link-note').textContent(), /link/);
    assert.equal(await transcriptText(), want);
    assert.equal(await saved('#save'), wantOut);
    assert.equal(
        wantOut, native('3 4 +\n1 \u00c3\u00a9 2\n'));  // the UTF-8 bytes
    await page.close();
  });
});

describe('Page/Stepping', () => {
  // The steps of 3 4 + on an empty stack, as the road of one line has them.
  const roadOfOneLine = [
    ['push 3', '3', ['3']],
    ['push 4', '4', ['3', '4']],
    ['pop 4: the right operand', '+', ['3']],
    ['pop 3: the left operand', '+', []],
    ['push 7 = 3 + 4', '+', ['7']],
    ['pop 7: the answer', '⏎', []],
  ];

  test(
      'each step of 3 4 + shows its token, its words and the stack',
      async () => {
        await open();
        await type('3 4 +');
        await page.locator('#transcript [data-line="1"]').click();
        for (const [words, token, stack] of roadOfOneLine) {
          assert.equal(await page.locator('#caption').textContent(), words);
          assert.equal(
              await page.locator('#chosen [aria-current="step"]').textContent(),
              token);
          assert.deepEqual(await stackView(), slots(stack));
          await page.locator('#next').click();
        }
        await page.close();
      });

  test(
      'the highlighted token is where the program\'s scanner stood',
      async () => {
        await open();
        const lines = [
          '12.5 3 * 4 -', '1 0 /', '12.5.3 7', '5 x 6', '\t2\t3+', '+',
          '1 '.repeat(Math.floor(limits.line / 2) + 1) + '2 3 4'
        ];
        const want = scans(lines.map((l) => l + '\n').join(''));
        for (const line of lines) await type(line);
        const seen = [];  // each read: the spans, and the current one per step
        await page.locator('#transcript [data-line="1"]').click();
        for (;;) {
          const spans =
              await page.locator('#chosen [data-token]')
                  .evaluateAll(
                      (els) => els.map(
                          (el) => [+el.dataset.start, +el.dataset.end]));
          const at =
              await page.locator('#chosen [aria-current="step"]')
                  .evaluate((el) => [+el.dataset.start, +el.dataset.end]);
          const no = await page.locator('#step-pos').textContent();
          if (seen.length === 0 || /^Step 1 of/.test(no))
            seen.push({spans, at: []});
          const read = seen[seen.length - 1];
          assert.deepEqual(read.spans, spans);
          read.at.push(at);
          if (await page.locator('#next').isDisabled()) break;
          await page.locator('#next').click();
        }
        assert.deepEqual(seen.map((r) => r.spans), want.slice(0, seen.length));
        for (const read of seen) {  // every step at one of them, in order
          const order = read.at.map(
              (a) =>
                  read.spans.findIndex((s) => s[0] === a[0] && s[1] === a[1]));
          assert.ok(
              order.every((o, i) => o >= 0 && (i === 0 || o >= order[i - 1])),
              JSON.stringify(read));
        }
        await page.close();
      });

  test('a step is announced only when a step is shown', async () => {
    await open();
    await type('3 4 +');
    await type('5 6 *');
    await listen('step-said');
    await page.locator('#hist-prev').click();  // redraws the controls only
    await page.locator('#hist-next').click();
    await page.locator('#line').click();
    await page.keyboard.type('7');
    assert.deepEqual(await heard('step-said'), []);
    await page.locator('#prev').click();
    assert.deepEqual(
        await heard('step-said'), ['Step 6 of 7: pop 30: the answer']);
    await page.close();
  });

  test('a full stack says the value is not pushed', async () => {
    await open();
    await fillStack(limits.stack - 4);
    await type('2 3 4 5 6');  // 2 to 5 fill it, 6 is dropped
    assert.equal((await stackView()).length, limits.stack - 1);
    assert.deepEqual(await stackView(), slots(await programStack()));
    await page.locator('#prev').click();  // the pop of the answer
    await page.locator('#prev').click();  // the dropped push
    assert.equal(
        await page.locator('#caption').textContent(),
        'stack full: 6 is not pushed');
    assert.equal((await stackView()).length, limits.stack);
    await page.close();
  });

  test('the current step stays in view in a line of many steps', async () => {
    await open();
    await type('1 2 3 4 5 6 7 8 9 10 + + + + + + + + +');
    await page.locator('#transcript [data-line="1"]').click();
    await page.locator('#steps').focus();
    const inView = () => page.evaluate(() => {
      const list = document.getElementById('steps').getBoundingClientRect();
      const item = document.querySelector('#steps [aria-current]')
                       .getBoundingClientRect();
      return item.top >= list.top - 0.5 && item.bottom <= list.bottom + 0.5;
    });
    const seen = [];
    for (const key of ['End', 'Home', 'ArrowRight', 'ArrowRight']) {
      await page.keyboard.press(key);
      seen.push(await inView());
    }
    for (let k = 0; k < 20; ++k) await page.keyboard.press('ArrowRight');
    seen.push(await inView());
    assert.deepEqual(seen, [true, true, true, true, true]);
    await page.close();
  });

  test('the keyboard alone steps across lines', async () => {
    await open();
    await type('1 2');
    await type('3 +');
    await page.locator('#transcript [data-line="1"]').click();
    await page.locator('#steps').focus();
    const lines = [];
    for (let k = 0; k < 10; ++k) {
      lines.push(await page.locator('#chosen-no').textContent());
      await page.keyboard.press('ArrowRight');
    }
    assert.deepEqual(lines.slice(0, 4), ['1', '1', '1', '1']);
    assert.equal(lines[4], '2');
    await page.keyboard.press('Home');
    assert.equal(await page.locator('#caption').textContent(), 'push 3');
    await page.keyboard.press('End');
    assert.equal(
        await page.locator('#caption').textContent(), 'the answer is 4');
    await page.close();
  });

  test('the operands in hand, and the scrubber, follow each step', async () => {
    await open();
    await type('3 4 +');
    await page.locator('#transcript [data-line="1"]').click();
    const scrub = page.locator('input#scrub');
    assert.deepEqual(
        [await scrub.getAttribute('min'), await scrub.getAttribute('max')],
        ['1', '7']);
    const held = () => page.locator('#held [data-held]').allTextContents();
    const seen = [];
    for (let step = 1; step <= 7; ++step) {
      assert.equal(await scrub.inputValue(), String(step));
      seen.push(await held());
      if (step < 7) await page.locator('#next').click();
    }
    // pop 4, pop 3: in hand until the push of 7; the answer's pop holds 7.
    assert.deepEqual(seen, [[], [], ['4'], ['3', '4'], [], ['7'], []]);
    await scrub.focus();
    await page.keyboard.press('Home');
    assert.equal(await page.locator('#caption').textContent(), 'push 3');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    assert.equal(
        await page.locator('#caption').textContent(),
        'pop 4: the right operand');
    assert.deepEqual(await held(), ['4']);
    await page.close();
  });

  test(
      'Play plays the chosen line, each step said once, and stops at its end',
      async () => {
        await open();
        await type('1 1 1 1 + + +');  // steps whose words repeat
        await type('3 4 *');
        await page.locator('#speed').fill('10');
        for (const [on, wantLine, wantCaption] of [
                 [false, '1', 'the answer is 4'],
                 [true, '2', 'the answer is 12']]) {
          await page.locator('#transcript [data-line="1"]').click();
          await page.locator('#play-on').setChecked(on);
          await listen('step-said');
          await page.locator('#play').click();
          await page.waitForSelector(
              '#play[aria-pressed=false]', {timeout: 20000});
          assert.equal(
              await page.locator('#chosen-no').textContent(), wantLine);
          assert.equal(
              await page.locator('#caption').textContent(), wantCaption);
          if (on) continue;
          const said = await heard('step-said');
          assert.deepEqual(
              said.map((s) => s.split(':')[0]),
              Array.from({length: 14}, (_, i) => `Step ${i + 2} of 15`),
              said.join('\n'));
        }
        await page.close();
      });

  test('the chosen line is shown whole, what was skipped marked', async () => {
    await open();
    for (const line of ['5 x 6 +', '1e5', '2 \u00e9 3']) await type(line);
    const skipped = [];
    for (const n of ['1', '2', '3']) {
      await page.locator(`#transcript [data-line="${n}"]`).click();
      skipped.push(await page.locator('#chosen [data-skipped]').textContent());
    }
    assert.deepEqual(
        skipped, [' 6 +⏎ (skipped)', '5⏎ (skipped)', '\\xa9 3⏎ (skipped)']);
    await page.close();
  });

  test('errors, a NUL line and a cut line are explained', async () => {
    await open();
    await openBytes(
        '+\n10 0 /\n1e5\n' +
        '1 '.repeat(Math.floor(limits.line / 2) + 1) + '\n' +
        '\x00' +
        'a'.repeat(limits.line - 2) + '\n');
    await page.waitForSelector('body[data-state=ended]');
    const captions = await allCaptions();
    for (const words
             of ['stack empty: the pop gives 0',
                 'zero divisor: 10 stays on the stack',
                 'unknown command e: the rest of the line is skipped',
                 `line cut at ${limits.line} bytes: the rest is the next line`,
                 'unknown command NUL: the rest of the line is skipped'])
      assert.ok(captions.includes(words), `${words} in ${captions}`);
    // The NUL line is as long as a cut one, and is not cut.
    assert.equal(
        captions.filter((c) => c.startsWith('line cut')).join(),
        `line cut at ${limits.line} bytes: the rest is the next line`);
    await page.close();
  });

  test(
      'the end of input is no part of the last line: a line is a part only where the program cut it',
      async () => {
        await open();
        const long = '1 '.repeat(Math.floor(limits.line / 2) + 1);
        // each set of lines, with the words of each line's step position
        for (const [lines, words] of [
                 [['3 4 +', '1 2 +'], ['this line', 'this line']],
                 [['3 4 +', long], ['this line', 'this part of line 2']]]) {
          await page.locator('#restart').click();
          await idle();
          await page.locator('#line').click();
          for (const line of lines) await type(line);
          await page.keyboard.press('Control+d');
          await page.waitForSelector('body[data-state=ended]');
          for (const [i, want] of words.entries()) {
            await page.locator(`#transcript [data-line="${i + 1}"]`).click();
            assert.match(
                await page.locator('#step-pos').textContent(),
                new RegExp(`^Step 1 of \\d+ of ${want};`), `line ${i + 1}`);
          }
        }
        await page.close();
      });
});

describe('Page/AsAPerson', () => {
  // Whether the typing line is inside the transcript's visible box.
  const lineInView = () => page.evaluate(() => {
    const t = document.getElementById('transcript').getBoundingClientRect();
    const l = document.getElementById('line').getBoundingClientRect();
    return l.top >= t.top && l.bottom <= t.bottom + 1;
  });
  const nextFrames = () => page.evaluate(
      () => new Promise(
          (done) => requestAnimationFrame(() => requestAnimationFrame(done))));

  test(
      'the end stays in view after input, unless the reader scrolled up',
      async () => {
        await open();
        await paste('1 2 +\n'.repeat(50));
        await nextFrames();
        assert.ok(await lineInView(), 'after a 50-line paste');
        await type('3 4 +');
        await nextFrames();
        assert.ok(await lineInView(), 'after a typed line');
        await page.locator('#transcript').evaluate((t) => {
          t.scrollTop = 0;
        });
        await page.locator('[data-example="3 4 +"]').click();  // shown at first
        await idle();
        await nextFrames();
        assert.equal(
            await page.locator('#transcript').evaluate((t) => t.scrollTop), 0);
        assert.equal(
            await page.evaluate(() => document.activeElement.id), 'line');
        await page.close();
      });

  test(
      'text dropped during a file\'s run, which ends the input, is not run, and the page says so',
      async () => {
        await open();
        await openBytes('12 7 * 3 -\n'.repeat(150000) + '1 1 +\n');
        await page.waitForSelector('body[data-state=running]');
        await drop({text: '1 2 +\n3 4 +\n5 6 +\n'});
        await page.waitForSelector('body[data-state=ended]', {timeout: 60000});
        // The file's end ended the input: the drop, which came after it, is not
        // run, and the page says so; nothing is joined into the typing line.
        assert.equal(await page.locator('#line').inputValue(), '');
        assert.match(
            await page.locator('#notice').textContent(),
            /^The input had ended/);
        await page.close();
      });

  test(
      'lines dropped during a paste\'s run all run after it, in order',
      async () => {
        await open();
        await paste('12 7 * 3 -\n'.repeat(150000), {wait: false});
        await page.waitForSelector('body[data-state=running]');
        await drop({text: '1 2 +\n3 4 +\n5 6 +\n'});
        await idle();
        // (the last block built is the last line's: those far from the view
        // are placeholders)
        const blocks = page.locator('#transcript [data-line]');
        const count = await blocks.count();
        assert.equal(
            await blocks.nth(count - 1).getAttribute('data-line'), '150003');
        const last = [];
        for (let i = count - 3; i < count; ++i)
          last.push((await blocks.nth(i).textContent()).split('\n')[0]);
        assert.deepEqual(
            last, ['input > 1 2 +', 'input > 3 4 +', 'input > 5 6 +']);
        assert.equal(await page.locator('#line').inputValue(), '');
        await page.close();
      });

  test(
      'what a typed line, a paste and a file come to is said once',
      async () => {
        await open();
        assert.equal(
            await page.locator('#transcript[role=log], #transcript[aria-live]')
                .count(),
            0);
        await listen('run-said');
        await type('3 4 +');
        await type('3 4 +');
        await paste('1 2 +\n'.repeat(199) + '5 5 *\n');
        await openBytes('2 2 *\n7 0 /\n');
        await page.waitForSelector('body[data-state=ended]');
        assert.deepEqual(await heard('run-said'), [
          'Line 1: answer : 7', 'Line 2: answer : 7',
          '200 lines ran, to line 202; the last answer is 25',
          '2 lines ran, to line 204; the last answer is 7. The input has ended.'
        ]);
        await page.close();
      });

  for (const [name, options] of [
           ['desktop', {viewport: {width: 1280, height: 800}}], [
             'phone', {
               viewport: {width: 390, height: 844},
               isMobile: true,
               hasTouch: true
             }
           ]]) {
    test(
        `a long run's Stop shows where the file was opened, ${name}`,
        async () => {
          await openPage(pageUrl, options);
          const line = await page.evaluate(() => calcPage.state.limits.line);
          // lines of three steps a byte, so that the run outlasts the look
          const heavy = '+'.repeat(line - 1) + '\n';
          await page.locator('#open').setInputFiles({
            name: 'heavy.txt',
            mimeType: 'text/plain',
            buffer: Buffer.from(
                heavy.repeat(Math.floor(2 * 2 ** 20 / heavy.length)))
          });
          await page.waitForSelector('#stop', {state: 'visible'});
          const at = await page.evaluate(() => {
            const stop =
                document.getElementById('stop').getBoundingClientRect();
            return {top: stop.top, bottom: stop.bottom, height: innerHeight};
          });
          assert.ok(
              at.top >= 0 && at.bottom <= at.height,
              `Stop at ${at.top} to ${at.bottom} of ${at.height}`);
          await page.locator('#stop').click();
          await idle();
          await page.close();
        });
  }

  test(
      'a run stopped is said to be stopped, with where it stopped',
      async () => {
        await open();
        // lines of three steps a byte, so that the run outlasts a click
        const heavy = '+'.repeat(limits.line - 1) + '\n';
        const lines = Math.floor(2 * 2 ** 20 / heavy.length);
        await listen('run-said');
        await openBytes(heavy.repeat(lines));
        await page.waitForSelector('body[data-state=running]');
        await page.locator('#stop').click();
        await idle();
        const said = await heard('run-said');
        assert.equal(said.length, 1, JSON.stringify(said));
        const m = /^Stopped\. (\d+) lines ran, to line (\d+); /.exec(said[0]);
        assert.ok(m, said[0]);
        assert.ok(Number(m[2]) < lines, said[0]);
        assert.doesNotMatch(said[0], /input has ended/);
        await page.close();
      });

  test('at the first step, the focus stays in the stepper', async () => {
    await open();
    await type('3 4 +');
    await page.locator('#prev').click();
    for (let k = 0; k < 5; ++k) await page.keyboard.press('Enter');
    assert.equal(await page.locator('#caption').textContent(), 'push 3');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'next');
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.locator('#caption').textContent(), 'push 4');
    await page.close();
  });

  test(
      'a link too long to open is not offered; the exercise file is',
      async () => {
        await open();
        const text = '12 7 * 3 -\n'.repeat(145000);  // 1.6 MB, a 2.1 M link
        await paste(text);
        assert.ok(await page.locator('#copy-link').isDisabled());
        const notice = page.locator('[role=status]#notice');
        assert.match(await notice.textContent(), /2,097,152 characters/);
        assert.equal(await saved('#save-input'), text);
        await page.close();
      });

  test('a file too big is refused before it runs, saying why', async () => {
    await open();
    await page.locator('#open').setInputFiles({
      name: 'big.txt',
      mimeType: 'text/plain',
      buffer: Buffer.alloc(20 * 2 ** 20, '1 2 +\n')
    });
    const notice = page.locator('[role=status]#notice');
    await page.waitForFunction(
        () => document.getElementById('notice').textContent !== '');
    assert.match(
        await notice.textContent(),
        /^big\.txt is 20,971,520 bytes \(20 MiB\); this page runs at most 2,097,152 bytes \(2 MiB\) .*postfix_nortation_calc < FILE$/);
    assert.equal(await page.locator('#transcript [data-line]').count(), 0);
    assert.equal(
        await page.locator('body').getAttribute('data-state'), 'ready');
    await page.close();
  });

  test(
      'a file that fits alone but not after the lines already run is refused, saying what the session holds',
      async () => {
        await open();
        await type('3 4 +');  // 6 bytes of input
        await openBytes('1\n'.repeat(2 ** 20 - 1), 'big.txt');
        const notice = page.locator('#notice');
        await page.waitForFunction(
            () => document.getElementById('notice').textContent !== '');
        assert.match(
            await notice.textContent(),
            /^big\.txt is 2,097,150 bytes \(2\.000 MiB\); with the 6 bytes this session has run, that passes the most this page runs, 2,097,152 bytes \(2 MiB\), .*postfix_nortation_calc < FILE$/);
        assert.equal(await page.locator('#transcript [data-line]').count(), 1);
        await page.close();
      });

  test(
      'a file that is not text runs as the console runs it, with a note',
      async () => {
        await open();
        const bytes = '1 2 +\n\x89PNG\r\n\x1a\n\x00\x00 3 4 *\n';
        await openBytes(bytes, 'picture.png');
        await page.waitForSelector('body[data-state=ended]');
        assert.match(
            await page.locator('#notice').textContent(),
            /^picture\.png is not text/);
        assert.equal(await saved('#save'), native(bytes));
        await page.close();
      });

  test(
      'on a phone, a tap chooses a line and shows it, no keyboard raised',
      async () => {
        const context = await browser.newContext({
          viewport: {width: 390, height: 844},
          hasTouch: true,
          isMobile: true
        });
        usePage(await context.newPage());
        await page.goto(pageUrl);
        await idle();
        await page.locator('#line').tap();
        await page.keyboard.type('1 2 +');
        await page.keyboard.press('Enter');
        await idle();
        await page.keyboard.type('3 4 *');
        await page.keyboard.press('Enter');
        await idle();
        await page.locator('#line').evaluate((el) => el.blur());
        await page.locator('#transcript [data-line="1"]').tap();
        assert.notEqual(
            await page.evaluate(() => document.activeElement.id), 'line');
        assert.equal(await page.locator('#chosen-no').textContent(), '1');
        await page.waitForTimeout(100);
        for (const id of ['#chosen', '#caption']) {
          const box = await page.locator(id).boundingBox();
          assert.ok(
              box.y >= 0 && box.y + box.height <= 844, `${id} at ${box.y}`);
        }
        await context.close();
      });
});

// The steps of these bytes, as the native program prints them: each output
// line after the banner, behind the prompts in front of it.
const nativeSteps = (bytes) =>
    native(bytes).split('\n').slice(1, -1).map((l) => l.replaceAll(PROMPT, ''));

describe('Page/Predict', () => {
  test('nothing is shown until it is predicted, then checked', async () => {
    await open();
    await predictLine('3 4 +');
    assert.equal(
        await page.locator('#predict').getAttribute('aria-pressed'), 'true');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'guess');
    assert.equal(
        await transcriptText(), '**** Postfix Nortation ****\ninput > 3 4 +\n');
    assert.equal(await page.locator('#steps li').count(), 0);
    assert.deepEqual(await stackView(), []);
    assert.match(
        await page.locator('#guess-prompt').textContent(),
        /^Line 1, step 1: what happens at this step\?$/);
    await guess('3');
    const verdict = page.locator('#verdict');
    assert.equal(await verdict.getAttribute('data-right'), 'true');
    assert.match(await verdict.textContent(), /push {2}sp:0 {2}val:3$/);
    assert.deepEqual(await stackView(), [['0', '3']]);
    assert.equal(
        await transcriptText(),
        '**** Postfix Nortation ****\ninput > 3 4 +\npush  sp:0  val:3\n');
    await guess('5');
    assert.equal(await verdict.getAttribute('data-right'), 'false');
    assert.match(await verdict.textContent(), /val:4$/);
    await page.locator('#reveal').click();  // asked, and not right
    const score = page.locator('#score');
    assert.deepEqual(
        [
          await score.textContent(), await score.getAttribute('data-right'),
          await score.getAttribute('data-asked')
        ],
        ['1 of 3 right', '1', '3']);
    assert.deepEqual(
        await page.locator('#held [data-held]').allTextContents(), ['4']);
    await page.close();
  });

  test(
      'Reveal pressed from the keyboard leaves the keys in the guess box',
      async () => {
        await open();
        await predictLine('3 4 +');
        await page.keyboard.press('Tab');
        assert.equal(
            await page.evaluate(() => document.activeElement.id), 'reveal');
        await page.keyboard.press('Enter');  // shows the push of 3
        assert.equal(
            await page.evaluate(() => document.activeElement.id), 'guess');
        await guess('4');
        assert.equal(
            await page.locator('#verdict').getAttribute('data-right'), 'true');
        assert.equal(
            await page.locator('#score').textContent(), '1 of 2 right');
        await page.close();
      });

  // Each case: bytes, the step asked (its line as the native program prints
  // it), a guess, and whether it is right.
  const cases = [
    ['1 3 /\n', 'push  sp:0  val:0.333333', '0.3333333', true],
    ['1 3 /\n', 'push  sp:0  val:0.333333', '0.33333', false],
    ['1 3 /\n', 'answer : 0.33333333', '0.333333', false],
    ['1 3 /\n', 'answer : 0.33333333', '.333333333', true],
    ['1 2 -\n', 'push  sp:0  val:-1', '-1e0', true],
    ['1 2 -\n', 'push  sp:0  val:-1', '1', false],
    ['1 2 -\n', 'push  sp:0  val:-1', '0x1', false],
    ['+\n', 'error: stack empty', 'ERROR', true],
    ['+\n', 'error: stack empty', '0', false],
    ['1 0 /\n', 'error: zero divisor', 'Error', true],
  ];
  const nanFile = readFileSync(
      path.join(root, 'tests', 'golden', 'nan-spelled-minus-nan.in'), 'latin1');
  for (const g of ['inf', '1e309', '+Infinity'])
    cases.push([nanFile, 'push  sp:0  val:inf', g, true]);
  for (const g of ['nan', '-nan', 'NaN'])
    cases.push([nanFile, 'push  sp:0  val:-nan', g, true]);
  cases.push([nanFile, 'push  sp:0  val:-nan', '-inf', false]);

  test('a guess is right when the program prints it the same way', async () => {
    await open();
    await page.locator('#predict').click();
    for (const [bytes, line, text, right] of cases) {
      await page.locator('#restart').click();  // predict mode stays on
      await page.waitForSelector('body[data-state=ready]');
      await openBytes(bytes);
      await page.waitForSelector('body[data-state=ended]');
      const k = nativeSteps(bytes).indexOf(line);
      assert.ok(k >= 0, line);
      for (let i = 0; i < k; ++i) await page.locator('#reveal').click();
      await page.locator('#guess').fill(text);
      await page.locator('#guess').press('Enter');
      await judged();
      assert.equal(
          await page.locator('#verdict').getAttribute('data-right'),
          String(right), `${text} for ${line}`);
      assert.ok((await page.locator('#verdict').textContent()).endsWith(line));
    }
    await page.close();
  });

  test(
      'a guess the program is writing as the page restarts is not judged; ' +
          'one after the restart is',
      async () => {
        await open();
        await page.locator('#predict').click();
        await openBytes('1 3 /\n');
        await page.waitForSelector('body[data-state=ended]');
        // The restart comes once the guess is asked of the program, before
        // its answer.
        await page.evaluate(async () => {
          const worker = calcPage.state.session.engine;
          const post = worker.postMessage.bind(worker);
          worker.postMessage = (message) => {
            post(message);
            if (message.format) calcPage.start();
          };
          await calcPage.check('1');
        });
        assert.equal(
            await page.evaluate(() => calcPage.resultRows().length), 0);
        assert.equal(
            await page.locator('#verdict').getAttribute('data-right'), null);
        await page.waitForSelector('body[data-state=ready]');
        await openBytes('1 3 /\n');
        await page.waitForSelector('body[data-state=ended]');
        await page.evaluate(() => calcPage.check('1.0'));
        assert.equal(
            await page.locator('#verdict').getAttribute('data-right'), 'true');
        await page.evaluate(() => calcPage.check('3.5'));
        assert.equal(
            await page.locator('#verdict').getAttribute('data-right'), 'false');
        assert.deepEqual(
            await page.evaluate(
                () => calcPage.resultRows().map((r) => [r.program, r.result])),
            [['push  sp:0  val:1', 'right'], ['push  sp:1  val:3', 'wrong']]);
        await page.close();
      });

  test(
      'the results file has a row per step asked or shown, and whose it is',
      async () => {
        await open();
        await predictLine('2 3 *');
        for (const g of ['2', '3', 'x']) await guess(g);
        await page.locator('#reveal').click();
        await page.locator('#learner').click();
        await page.keyboard.type('Turing, Alan');
        await page.keyboard.press('Enter');
        const {text, name} = await download('#save-results');
        assert.equal(name, 'results-typed-Turing_Alan.tsv');
        const [head, ...rows] = text.trimEnd().split('\n');
        assert.equal(
            head,
            'attempt\tset\tlearner\ttime\tline\tstep\tprogram\tguess\tresult');
        const fields = rows.map((r) => r.split('\t'));
        for (const f of fields)
          assert.match(f[3], /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
        assert.deepEqual(fields.map((f) => f.filter((_, i) => i !== 3)), [
          [
            '1', 'typed', 'Turing, Alan', '1', '1', 'push  sp:0  val:2', '2',
            'right'
          ],
          [
            '1', 'typed', 'Turing, Alan', '1', '2', 'push  sp:1  val:3', '3',
            'right'
          ],
          [
            '1', 'typed', 'Turing, Alan', '1', '3', 'pop   sp:1  val:3', 'x',
            'wrong'
          ],
          [
            '1', 'typed', 'Turing, Alan', '1', '4', 'pop   sp:0  val:2', '',
            'shown'
          ],
        ]);
        await page.close();
      });

  test('an exercise link opens in predict mode, nothing shown', async () => {
    await open();
    await type('3 4 +');
    await type('1 2');
    await page.locator('#copy-exercise').click();
    const href = await page.locator('a#link').getAttribute('href');
    assert.match(href, /#in=[A-Za-z0-9_-]+&predict$/);
    await page.close();
    await open(href);
    assert.equal(
        await page.locator('#predict').getAttribute('aria-pressed'), 'true');
    assert.equal(
        await transcriptText(), '**** Postfix Nortation ****\ninput > 3 4 +\n');
    assert.match(
        await page.locator('#guess-prompt').textContent(), /^Line 1, step 1: /);
    await page.close();
  });

  test('the guess, the verdict and the score are each said once', async () => {
    await open();
    await predictLine('5 5 +');
    await listen('guess-prompt', 'verdict', 'score');
    await guess('5');
    await guess('5');  // the same question, at the next step
    const said = {};
    for (const id of ['guess-prompt', 'verdict', 'score'])
      said[id] = await heard(id);
    assert.equal(said['guess-prompt'].length, 2);
    assert.notEqual(said['guess-prompt'][0], said['guess-prompt'][1]);
    assert.equal(said.verdict.length, 2);
    assert.deepEqual(said.score, ['1 of 1 right', '2 of 2 right']);
    for (const [id, live] of [['guess-prompt', 'polite'], ['score', 'polite']])
      assert.equal(
          await page.locator(`#${id}`).getAttribute('aria-live'), live);
    assert.equal(await page.locator('#verdict').getAttribute('role'), 'status');
    await page.close();
  });

  test('the embedded view fits an iframe of 640x480', async () => {
    const url = pageUrl + '?embed';
    await open(url);
    await page.setViewportSize({width: 640, height: 480});
    await predictLine('1 2 3 * +');
    assert.ok(!(await page.locator('header').isVisible()));
    for (const id
             of ['#chosen', '#caption', '#prev', '#next', '#stack', '#guess',
                 '#reveal']) {
      const box = await page.locator(id).boundingBox();
      assert.ok(
          box && box.y >= 0 && box.y + box.height <= 480,
          `${id} at ${JSON.stringify(box)}`);
    }
    await page.close();
  });

  test('a printout has the whole transcript and no controls', async () => {
    await open();
    await paste('1 2 +\n'.repeat(60));
    await page.emulateMedia({media: 'print'});
    const t = page.locator('#transcript');
    assert.equal(
        await t.evaluate((el) => el.scrollHeight - el.clientHeight), 0);
    for (const id of ['#prev', '#copy-link', '#line', '#predict'])
      assert.ok(!(await page.locator(id).isVisible()), id);
    assert.equal(
        await page.locator('#transcript .entry')
            .first()
            .evaluate((el) => getComputedStyle(el).breakInside),
        'avoid');
    await page.close();
  });
});

describe('Page/Controls', () => {
  test('end of input closes the run and disables what cannot act', async () => {
    await open();
    await type('2 3 *');
    await endInput();
    const text = await transcriptText();
    assert.ok(
        text.endsWith('answer : 6\ninput > *********  Quit  **********\n'),
        text);
    for (const id of ['#line', '#eof', '#open'])
      assert.ok(await page.locator(id).isDisabled(), id);
    assert.ok(await page.locator('[data-example]').first().isDisabled());
    await page.close();
  });

  test('Ctrl-D on an empty line ends the input', async () => {
    await open();
    await page.locator('#line').press('Control+d');
    await page.waitForSelector('body[data-state=ended]');
    assert.equal(
        await transcriptText(),
        '**** Postfix Nortation ****\ninput > *********  Quit  **********\n');
    await page.close();
  });

  test('restart begins a fresh run with an empty stack', async () => {
    await open();
    await type('7 8');
    assert.deepEqual(await stackView(), [['0', '7']]);
    await page.locator('#restart').click();
    await page.waitForSelector('body[data-state=ready]');
    assert.equal(
        await transcriptText(), '**** Postfix Nortation ****\ninput > ');
    assert.deepEqual(await stackView(), []);
    // what the last run came to is of the run before: it stands no more
    assert.equal(await page.locator('#run-said').textContent(), '');
    await type('9');
    assert.equal(
        await transcriptText(), terminalTranscript(['9']).afterLine[0]);
    await page.close();
  });

  test('Up and Down, and their buttons, recall earlier lines', async () => {
    await open();
    await type('1 2 +');
    await type('3 4 *');
    const line = page.locator('#line');
    await page.keyboard.type('draft');
    const seen = [];
    for (const key
             of ['ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowDown']) {
      await line.press(key);
      seen.push(await line.inputValue());
    }
    assert.deepEqual(seen, ['3 4 *', '1 2 +', '1 2 +', '3 4 *', 'draft']);
    await page.locator('#hist-prev').click();
    assert.equal(await line.inputValue(), '3 4 *');
    await page.close();
  });

  test('play steps on by itself, and pauses', async () => {
    await open();
    await type('1 2 +');
    await page.locator('#transcript [data-line="1"]').click();
    await page.locator('#speed').fill('10');
    await page.locator('#play').click();
    await page.waitForFunction(
        () =>
            document.getElementById('caption').textContent.startsWith('pop 3'));
    await page.locator('#play').click();
    assert.equal(
        await page.locator('#play').getAttribute('aria-pressed'), 'false');
    await page.close();
  });
});

describe('Page/Accessibility', () => {
  const axeSource = readFileSync(
      path.join(here, '..', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

  async function violations() {
    await page.addScriptTag({content: axeSource});
    const result = await page.evaluate(() => axe.run(document));
    return result.violations.map(
        (v) => `${v.id}: ${v.nodes.map((n) => n.target).join(' ')}`);
  }

  // The contrast ratio of two CSS colours, as WCAG defines it.
  function contrast(fg, bg) {
    const luminance = (c) =>
        c.match(/[\d.]+/g).slice(0, 3).map(Number).reduce((sum, v, i) => {
          v /= 255;
          v = v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
          return sum + v * [0.2126, 0.7152, 0.0722][i];
        }, 0);
    const [a, b] = [luminance(fg), luminance(bg)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05);
  }

  // The current step's number, which axe does not look at, and the
  // background it stands on.
  const numberContrast = async () => contrast(...await page.evaluate(() => {
    const item = document.querySelector('#steps [aria-current]');
    let under = item.parentElement;
    while (getComputedStyle(under).backgroundColor === 'rgba(0, 0, 0, 0)')
      under = under.parentElement;
    return [
      getComputedStyle(item, '::marker').color,
      getComputedStyle(under).backgroundColor
    ];
  }));

  // The chosen block's bar, and the console behind it.
  const chosenContrast = async () => contrast(...await page.evaluate(
      () =>
          [getComputedStyle(document.querySelector('.entry.chosen'))
               .boxShadow.match(/rgba?\([^)]*\)/)[0],
           getComputedStyle(document.getElementById('transcript'))
               .backgroundColor]));

  for (const scheme of ['light', 'dark']) {
    for (const [name, size] of [
             ['desktop', {width: 1280, height: 800}],
             ['phone', {width: 390, height: 844}]]) {
      test(`no axe violations, ${scheme}, ${name}`, async () => {
        await open();
        await page.emulateMedia({colorScheme: scheme});
        await page.setViewportSize(size);
        assert.deepEqual(await violations(), [], 'at load');
        await fillStack(limits.stack - 4);
        await type('2 3 4 5 6');  // a full stack
        await page.locator('#prev').click();
        assert.deepEqual(await violations(), [], 'stepped, full stack');
        assert.ok(await numberContrast() >= 4.5, 'the step number');
        assert.ok(await chosenContrast() >= 3, 'the chosen line');
        await endInput();
        assert.deepEqual(await violations(), [], 'after end of input');
        await page.locator('#restart').click();
        await page.waitForSelector('body[data-state=ready]');
        await page.locator('#predict').click();
        await page.locator('#line').click();
        await type('3 4 +');
        await page.keyboard.type('3');
        await page.keyboard.press('Enter');
        assert.deepEqual(await violations(), [], 'predict mode');
        await page.close();
      });

      test(
          `stack, line, caption and controls in one screen, ${scheme}, ${name}`,
          async () => {
            await open();
            await page.setViewportSize(size);
            await type('1 2 3 * + 4 /');
            for (const id
                     of ['#stack', '#chosen', '#caption', '#prev', '#next']) {
              const box = await page.locator(id).boundingBox();
              assert.ok(
                  box && box.y >= 0 &&
                      box.y + Math.min(box.height, 40) <= size.height,
                  `${id} at ${JSON.stringify(box)}`);
            }
            await page.close();
          });
    }
  }

  test('tapping the console focuses the input line', async () => {
    await open();
    await page.locator('#line').evaluate((el) => el.blur());
    await page.locator('#transcript').click({position: {x: 5, y: 5}});
    assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
    if (process.env.SCREENSHOT) {
      await page.setViewportSize({width: 1280, height: 800});
      await type('5');
      await type('1 2 3 * + 4 /');
      await page.locator('#prev').click();
      await page.locator('#prev').click();
      await page.screenshot({path: process.env.SCREENSHOT});
    }
    await page.close();
  });
});

describe('Page/Trust', () => {
  // Everything the page holds in its DOM, text and attributes.
  const dom = () => page.evaluate(() => document.documentElement.outerHTML);
  const focused = () => page.evaluate(() => document.activeElement.id);
  const url = pageUrl;

  test(
      'the first screen says what to do; saving and sharing have one heading',
      async () => {
        await open();
        assert.equal(
            await page.locator('#caption').textContent(),
            'Type 3 4 + and press Enter, or pick an example');
        assert.ok(await page.locator('[data-example="3 4 +"]').isVisible());
        // Nothing but what to do: no empty panes of a line not yet given.
        for (const id of ['#stack', '#steps', '#expression'])
          assert.ok(await page.locator(id).isHidden(), id);
        const share = page.getByRole('group', {name: 'Save and share'});
        const ids = await share.locator('button').evaluateAll(
            (els) => els.filter((el) => el.title !== '').map((el) => el.id));
        assert.deepEqual(ids, [
          'copy-link', 'copy-exercise', 'save', 'save-echo', 'save-input',
          'save-results'
        ]);
        await type('3 4 +');
        assert.equal(
            await page.locator('#caption').textContent(), 'the answer is 7');
        assert.ok(await page.locator('#expression').isVisible());
        await page.close();
      });

  test(
      'an unknown command\'s step, while asked, does not mark the rest skipped',
      async () => {
        // The program skips what follows an unknown command: drawn before
        // the step is answered, the mark would tell that it errs.
        await open();
        await predictLine('4 x 5 +');
        await guess('4');
        assert.match(
            await page.locator('#guess-prompt').textContent(),
            /^Line 1, step 2:/);
        const chosen = page.locator('#chosen');
        assert.equal(await chosen.locator('[data-skipped]').count(), 0);
        assert.equal(await chosen.textContent(), '4 x 5 +⏎');
        await guess('error');
        assert.equal(
            await page.locator('#verdict').getAttribute('data-right'), 'true');
        assert.equal(
            await chosen.locator('[data-skipped]').textContent(),
            ' 5 +⏎ (skipped)');
        await page.close();
      });

  test(
      'a line the reader cuts stands whole until its cut is answered',
      async () => {
        // Drawn to the end of the read, the line would show where the
        // program cuts it before that step is asked.
        await open();
        const line = '1 '.repeat(Math.floor(limits.line / 2) + 10) + '+';
        await predictLine(line);
        const chosen = page.locator('#chosen');
        assert.equal(await chosen.textContent(), `${line}⏎`);
        // The read takes as many 1s as its bytes hold, then comes the cut:
        // every step up to it, the cut's own included, is asked of the
        // whole line.
        const cut = Math.ceil(limits.line / 2) + 1;
        for (let k = 1; k <= cut; ++k) {
          const prompt = await page.locator('#guess-prompt').textContent();
          assert.match(prompt, new RegExp(`^Line 1, step ${k}: `));
          assert.equal(await chosen.textContent(), `${line}⏎`, prompt);
          await page.locator('#reveal').click();
        }
        assert.ok(
            (await chosen.textContent()).length < line.length,
            'the rest is the next read');
        await page.close();
      });

  test(
      'while a step is asked, no path shows or saves what it prints',
      async () => {
        await open();
        await listen('step-said', 'run-said');
        await predictLine('31 47 +');
        for (const id of ['#save', '#save-echo']) {
          assert.ok(await page.locator(id).isDisabled(), id);
          assert.match(await page.locator(id).getAttribute('title'), /asked/);
        }
        // The step list and the transcript, from the keyboard and the mouse.
        await page.locator('#steps').focus();  // as Tab reaches it
        for (const key of ['End', 'Home', 'ArrowDown', 'ArrowRight'])
          await page.keyboard.press(key);
        await page.locator('#transcript [data-line="1"]').click();
        for (const key of ['ArrowUp', 'ArrowDown'])
          await page.keyboard.press(key);
        const html = await dom();
        for (const leak of ['78', 'val:', 'answer :'])
          assert.ok(!html.includes(leak), `${leak} in the page`);
        for (const id of ['step-said', 'run-said'])
          for (const said of await heard(id))
            assert.ok(!/78|47 |31 /.test(said), `${id}: ${said}`);
        // The rest of a line is not marked as cut or skipped before its turn.
        await page.locator('#restart').click();
        await page.waitForSelector('body[data-state=ready]');
        await page.locator('#line').click();
        await type('3 x 4');
        assert.equal(await page.locator('#chosen [data-skipped]').count(), 0);
        assert.equal(await page.locator('#chosen .token').count(), 1);
        await page.locator('#reveal').click();
        assert.match(
            await page.locator('#guess-prompt').textContent(), /what happens/);
        // An empty pop is asked as every step is, telling nothing.
        await page.locator('#restart').click();
        await page.waitForSelector('body[data-state=ready]');
        await page.locator('#line').click();
        await type('+');
        assert.match(
            await page.locator('#guess-prompt').textContent(),
            /what happens at this step\?$/);
        await page.close();
        // Once all is answered the files are whole again.
        await open();
        await predictLine('31 47 +');
        for (const g of ['31', '47', '47', '31', '78', '78', '78'])
          await guess(g);
        assert.equal(
            await page.locator('#score').textContent(), '7 of 7 right');
        assert.equal(
            await page.locator('#save').getAttribute('title').then(
                (t) => /asked/.test(t)),
            false);
        assert.equal(
            native('31 47 +\n'),
            await saved('#save') + '*********  Quit  **********\n');
        await page.close();
      });

  test(
      'the score keeps what was seen: revealed and left steps are shown',
      async () => {
        await open();
        await predictLine('31 47 +');
        await guess('31');
        await page.locator('#reveal').click();
        await page.locator('#predict').click();  // off: the rest is shown
        await page.locator('#predict').click();  // and on again
        const score = page.locator('#score');
        assert.equal(await score.textContent(), '1 of 7 right');
        assert.equal(await score.getAttribute('data-asked'), '7');
        assert.equal(await score.getAttribute('data-shown'), '6');
        const rows = (await saved('#save-results')).trimEnd().split('\n');
        assert.equal(rows.length, 8);
        assert.deepEqual(
            rows.slice(1).map((r) => r.split('\t').pop()),
            ['right', 'shown', 'shown', 'shown', 'shown', 'shown', 'shown']);
        // its last columns: line, step, program, guess, result
        assert.equal(
            rows[2].split('\t').slice(-5).join('\t'),
            '1\t2\tpush  sp:1  val:47\t\tshown');
        await page.close();
      });

  test(
      'an exercise link opens at its first question, and a reload goes on at the next',
      async () => {
        await open();
        await type('3 4 +');
        await page.locator('#copy-exercise').click();
        const href = await page.locator('a#link').getAttribute('href');
        await page.close();
        usePage(await browser.newPage());
        await page.goto(href);
        await idle();
        await page.waitForFunction(() => document.activeElement.id === 'guess');
        await guess('3');
        assert.equal(
            await page.locator('#verdict').getAttribute('data-right'), 'true');
        assert.equal(
            await transcriptText(),
            '**** Postfix Nortation ****\ninput > 3 4 +\npush  sp:0  val:3\n');
        // A reload replays it and goes on at the question it was at: the
        // step answered stays shown, and the score with it.
        await page.reload();
        await idle();
        assert.ok(page.url().includes('#in='), page.url());
        assert.equal(
            await transcriptText(),
            '**** Postfix Nortation ****\ninput > 3 4 +\npush  sp:0  val:3\n');
        assert.match(
            await page.locator('#guess-prompt').textContent(),
            /^Line 1, step 2: /);
        assert.equal(await focused(), 'guess');
        await page.close();
      });

  test(
      'a broken link says so and throws nothing; unknown marks are named',
      async () => {
        for (const [hash, where, words] of [
                 ['#in=a', '#notice', /broken/],
                 ['#in=%%', '#notice', /broken/],
                 ['#in=MSAyICsK&end&bogus', '#link-note', /bogus/]]) {
          await open(url + hash);
          assert.deepEqual(page.errors, [], hash);
          assert.match(await page.locator(where).textContent(), words, hash);
          if (where === '#notice')
            assert.equal(
                await page.locator('#notice').getAttribute('role'), 'status');
          await page.close();
        }
      });

  test(
      'a session too long for a link says so, naming the buttons it has',
      async () => {
        await open();
        // 1.6 MB: the page runs it, but its link would pass 2 MiB.
        await openBytes('1 2 +\n'.repeat(280000));
        await page.waitForSelector('body[data-state=ended]', {timeout: 60000});
        assert.ok(await page.locator('#copy-link').isDisabled());
        const note = await page.locator('#notice').textContent();
        for (const id of ['#copy-link', '#save-input', '#open-label']) {
          const label = (await page.locator(id).textContent()).trim();
          assert.ok(
              note.includes(label.replace(/…$/, '')),
              `${label} in "${note}"`);
        }
        await page.close();
      });

  test(
      'Copy link during a file\'s run gives the link of the whole run',
      async () => {
        await open();
        const heavy = '+'.repeat(limits.line - 1) + '\n';
        await openBytes(heavy.repeat(10000));  // a link of it fits
        await page.waitForSelector('body[data-state=running]');
        await page.locator('#copy-link').click();
        assert.equal(
            await page.locator('body').getAttribute('data-state'), 'running');
        await page.waitForSelector('body[data-state=ended]');
        await page.waitForFunction(
            () => document.getElementById('link').href.endsWith('&end'));
        assert.ok(await page.locator('a#link').isVisible());
        await page.close();
      });

  test(
      'Home and End on a step button that they turn off keep the focus',
      async () => {
        await open();
        await type('1 2 + 3 *');
        await page.locator('#prev').click();
        // Each key, pressed on a button, takes the line where that button is
        // off: the focus goes to its partner, not to the page's body.
        for (const [key, to] of [
                 ['Home', 'next'], ['End', 'prev'], ['Home', 'next']]) {
          await page.keyboard.press(key);
          assert.equal(await focused(), to, key);
        }
        await page.close();
      });

  test(
      'the focus stays on the page after Stop or End of input from the keyboard',
      async () => {
        await open();
        await paste(
            ('+'.repeat(limits.line - 1) + '\n').repeat(20000), {wait: false});
        await page.waitForSelector('body[data-state=running]');
        await page.locator('#stop').focus();
        await page.keyboard.press('Enter');
        await idle();
        assert.equal(await focused(), 'line');
        await page.locator('#eof').focus();
        await page.keyboard.press('Enter');
        await page.waitForSelector('body[data-state=ended]');
        assert.equal(await focused(), 'transcript');
        await page.close();
      });

  test('the end stays in view after a long paste of long lines', async () => {
    await open();
    await paste(('1' +
                 ' 1+'.repeat(32) + '\n')
                    .repeat(3000));
    await type('2 2 +');
    for (let i = 0; i < 12; ++i)
      await page.evaluate(
          () => new Promise((done) => requestAnimationFrame(done)));
    const off = await page.evaluate(() => {
      const t = document.getElementById('transcript').getBoundingClientRect();
      const l = document.getElementById('line').getBoundingClientRect();
      return l.bottom - t.bottom;
    });
    assert.ok(off <= 1, `the typing line is ${off} px below the view`);
    await page.close();
  });

  test('a one-line file is announced by its answer', async () => {
    await open();
    await listen('run-said');
    await openBytes('100 200 +\n');
    await page.waitForSelector('body[data-state=ended]');
    assert.deepEqual(
        await heard('run-said'),
        ['Line 1: answer : 300. The input has ended.']);
    assert.equal(
        await page.locator('#caption').textContent(), 'the answer is 300');
    await page.close();
  });

  test('the echo stands on its prompt\'s line', async () => {
    await open();
    await type('3 4 +');
    const first = await page.locator('#transcript [data-line="1"]')
                      .evaluate((el) => el.innerText.split('\n')[0]);
    assert.equal(first, 'input > 3 4 +');
    await page.close();
  });

  test('a NUL is drawn as a NUL, not as a cut', async () => {
    await open();
    await openBytes('3\x00 4 +\n');
    await page.waitForSelector('body[data-state=ended]');
    await page.locator('#transcript [data-line="1"]').click();
    assert.equal(await page.locator('#chosen .cut').count(), 0);
    assert.equal(
        await page.locator('#chosen .token[title="a NUL byte"]').textContent(),
        '␀');
    assert.equal(
        await page.locator('#chosen').textContent(), '3␀ 4 +⏎ (skipped)');
    await page.close();
  });

  test('Tab meets the panes in the order they are drawn', async () => {
    for (const [size, first] of [
             [{width: 390, height: 844}, 'predict'],
             [{width: 1280, height: 800}, 'transcript']]) {
      await open();
      await page.setViewportSize(size);
      // The first control Tab reaches, once the page has taken the new size.
      await page.waitForFunction(
          (first) => [...document.querySelectorAll('button, input, [tabindex]')]
                         .find((el) => el.offsetParent !== null && !el.disabled)
                         .id === first,
          first, {timeout: 5000});
      // The typing line keeps the focus as the panes change places.
      assert.equal(await focused(), 'line');
      await page.close();
    }
  });

  test('a long guess keeps the page its width', async () => {
    await open();
    await predictLine('1 2 +');
    await guess('9'.repeat(300));
    assert.equal(
        await page.evaluate(() => document.documentElement.scrollWidth), 1280);
    await page.close();
  });

  test(
      'a cut line\'s parts are named as parts; a note goes once its input runs',
      async () => {
        await open();
        await type('1 '.repeat(80));
        assert.match(
            await page.locator('#step-pos').textContent(),
            /of this part of line 1;/);
        await page.locator('#open').setInputFiles({
          name: 'big.txt',
          mimeType: 'text/plain',
          buffer: Buffer.alloc(2 * 2 ** 20 + 1, '1 2 +\n')
        });
        await page.waitForFunction(
            () => document.getElementById('notice').textContent !== '');
        assert.match(
            await page.locator('#notice').textContent(),
            /^big\.txt is 2,097,153 bytes \(2\.000 MiB\); this page runs at most 2,097,152 bytes \(2 MiB\)/);
        await page.locator('#line').click();
        await type('1');
        assert.ok(await page.locator('#notice').isHidden());
        assert.equal(
            await page.locator('link[rel=icon]').getAttribute('href'),
            'data:,');
        await page.close();
      });

  test(
      'a Stop inside a long line leaves none of it for the next line',
      async () => {
        await open();
        // Lines of seven reads each (601 bytes), so that a slice of the run
        // ends inside a line; of three steps a byte, so that the run outlasts
        // a click.
        const long = '+'.repeat(6 * limits.line + 6) + '\n';
        await openBytes(long.repeat(3400));
        await page.waitForSelector('body[data-state=running]');
        await page.locator('#stop').click();
        await idle();
        await type('100 200 +');
        const blocks = page.locator('#transcript [data-line]');
        const last = await blocks.nth(await blocks.count() - 1).textContent();
        assert.equal(
            last,
            'input > 100 200 +\n' +
                nativeSteps('100 200 +\n').slice(0, -1).join('\n') +
                '\ninput > ');
        await endInput();
        assert.equal(await saved('#save'), native(await saved('#save-input')));
        await page.close();
      });

  test(
      'a Stop after the program has read a file\'s last bytes leaves the input open',
      async () => {
        await open();
        // A file the program takes in one read (under 64 KiB), so that
        // none of it waits in the page when the Stop comes; of three steps
        // a byte, so that its run takes a few slices. Stop once the first
        // is drawn (a click could come after the last).
        const heavy = '+'.repeat(limits.line - 1) + '\n';
        await openBytes(heavy.repeat(Math.floor(60000 / heavy.length)));
        // (the page's session: not yet read, running, or run to its end)
        const stopWhenRead = () => new Promise((done) => {
          const tick = () => {
            const s = calcPage.state.session;
            if (s.readBytes === 0) return requestAnimationFrame(tick);
            if (!s.running) return done(false);
            calcPage.stop();
            done(true);
          };
          tick();
        });
        const stopped = await page.evaluate(stopWhenRead);
        assert.ok(stopped, 'the run ended before the Stop');
        await idle();
        await type('3 4 +');
        assert.equal(
            await page.evaluate(() => document.body.dataset.state), 'ready');
        const blocks = page.locator('#transcript [data-line]');
        const last = await blocks.nth(await blocks.count() - 1).textContent();
        assert.equal(
            last,
            'input > 3 4 +\n' + nativeSteps('3 4 +\n').slice(0, -1).join('\n') +
                '\ninput > ');
        await endInput();
        assert.equal(await saved('#save'), native(await saved('#save-input')));
        await page.close();
      });

  test(
      'a long run goes on to its end in a tab hidden before its slices are drawn',
      async () => {
        usePage(await browser.newPage());
        page.errors = [];
        page.on('pageerror', (e) => page.errors.push(e));
        // A tab as the browser keeps it: frames held (hold), then hidden,
        // which says so and draws no frame until it is shown again.
        await page.addInitScript(() => {
          let hidden = false, holding = false;
          const held = [];
          const frame = requestAnimationFrame.bind(window);
          Object.defineProperty(Document.prototype, 'visibilityState', {
            get: () => hidden ? 'hidden' : 'visible',
          });
          window.requestAnimationFrame = (f) =>
              frame((t) => hidden || holding ? held.push(f) : f(t));
          const told = () => document.dispatchEvent(
              new Event('visibilitychange', {bubbles: true}));
          window.tab = {
            hold: () => holding = true,
            hide: () => (hidden = true, told()),
            show: () => {
              hidden = holding = false;
              told();
              for (const f of held.splice(0)) frame(f);
            },
          };
        });
        await page.goto(pageUrl);
        await idle();
        const input = '12 7 * 3 -\n'.repeat(100000);
        await openBytes(input);
        await page.waitForSelector('body[data-state=running]');
        // The tab is hidden once the slices the worker sends ahead are in,
        // before the frame that would draw them.
        await page.evaluate(() => new Promise((done) => {
                              tab.hold();
                              const s = calcPage.state.session;
                              const wait = () => s.undrawn >= 2 || !s.running ?
                                  done(tab.hide()) :
                                  setTimeout(wait);
                              wait();
                            }));
        // (polled on a timer: a hidden tab runs no frames)
        await page.waitForFunction(
            () => !calcPage.state.session.running, null,
            {polling: 100, timeout: 20000});
        await page.evaluate(() => tab.show());
        await page.waitForSelector('body[data-state=ended]');
        assert.equal(await saved('#save'), native(input));
        assert.deepEqual(page.errors, []);
        await page.close();
      });

  test(
      'the embedded view at 640x480 holds the stepper and the question',
      async () => {
        await open(url + '?embed');
        await page.setViewportSize({width: 640, height: 480});
        await type('1 2 3 4 5 6 + - * / +');
        await page.locator('#transcript [data-line="1"]').click();
        await page.locator('#next').click();
        const inView = async (ids) => {
          for (const sel of ids) {
            const box = await page.locator(sel).first().boundingBox();
            assert.ok(
                box && box.y >= 0 && box.y + box.height <= 480,
                `${sel} at ${JSON.stringify(box)}`);
          }
        };
        await inView(['#chosen', '#caption', '#next', '#stack li']);
        await page.locator('#predict').click();
        await page.locator('#line').click();
        await type('1 2 3 4 5 6 + - * / +');
        for (const g of ['1', '2', '3', '4', '5', '6']) await guess(g);
        await inView([
          '#chosen', '#caption', '#next', '#stack li', '#guess-prompt',
          '#guess', '#reveal'
        ]);
        await page.addScriptTag({
          content: readFileSync(
              path.join(here, '..', 'node_modules', 'axe-core', 'axe.min.js'),
              'utf8')
        });
        const result = await page.evaluate(() => axe.run(document));
        assert.deepEqual(result.violations.map((v) => v.id), []);
        await page.close();
      });
});

describe('Page/Address', () => {
  const LINE = '12 7 * 3 -';
  // Lines of LINE and a last line that bring the input to exactly
  // ADDRESS_BYTES, the most the address holds as #in=.
  const lines = Math.floor((ADDRESS_BYTES - 2) / (LINE.length + 1));
  const upTo = (LINE + '\n').repeat(lines);
  const last = '1'.repeat(ADDRESS_BYTES - upTo.length - 1);
  const hashOf = () => new URL(page.url()).hash;
  // What the console has written for this input before its end: all but
  // the closing banner, as the page shows a session that goes on.
  const sofar = (input) => {
    const out = native(input);
    const end = out.lastIndexOf('*'.repeat(9) + '  Quit');
    assert.ok(end > 0, 'the closing banner');
    return out.slice(0, end);
  };
  const label = async (id) =>
      (await page.locator(id).textContent()).trim().replace(/…$/, '');

  // Opens the page and gives it a session just past what the address holds:
  // the input it was given.
  async function longSession() {
    await open();
    await paste(upTo);
    await type(last);
    assert.equal(upTo.length + last.length + 1, ADDRESS_BYTES);
    assert.match(hashOf(), /^#in=[A-Za-z0-9_-]+$/, 'as long as it holds');
    await type('3 4 +');
    return upTo + last + '\n3 4 +\n';
  }

  test(
      'past its size the address keeps a key, and a reload replays the session as the console runs it',
      async () => {
        let input = await longSession();
        assert.match(hashOf(), /^#tab=[0-9a-z]+$/);
        assert.ok(page.url().length < pageUrl.length + 40, page.url());
        assert.equal(await saved('#save'), sofar(input));
        const address = page.url();
        for (const more of ['5 6 *', '']) {
          await page.reload();
          await idle();
          assert.equal(page.url(), address);
          assert.equal(await saved('#save'), sofar(input));
          assert.match(
              await page.locator('#link-note').textContent(),
              new RegExp(`${input.length} bytes`));
          // The session goes on under the same key, and so does a reload.
          if (more === '') break;
          await page.locator('#line').click();
          await type(more);
          input += more + '\n';
          assert.equal(page.url(), address);
        }
        // Copy link still gives all of the input in the link.
        await page.locator('#copy-link').click();
        const href = await page.locator('a#link').getAttribute('href');
        assert.match(href, /#in=[A-Za-z0-9_-]+$/);
        // A line after it: the link no longer holds the session, and is gone.
        await page.locator('#line').click();
        await type('1');
        assert.ok(await page.locator('a#link').isHidden());
        await page.close();
        await open(href);
        assert.equal(await saved('#save'), sofar(input));
        await page.close();
      });

  test(
      'an address whose input another tab kept says so, and what keeps it',
      async () => {
        await longSession();
        const address = page.url();
        await page.close();
        // Another browser's tab, or a bookmark: nothing of it is held here.
        for (const url of [address, pageUrl + '#tab=0123456789&end']) {
          await open(url);
          assert.deepEqual(page.errors, []);
          const note = await page.locator('#notice').textContent();
          assert.match(note, /kept only in the browser tab that ran it/, url);
          for (const id of ['#save-input', '#copy-link'])
            assert.ok(note.includes(await label(id)), `${id} in "${note}"`);
          assert.equal(await saved('#save'), sofar(''));
          await page.close();
        }
      });

  test(
      'a tab whose storage refuses the input says so once, and the address then holds none of it',
      async () => {
        usePage(await browser.newPage(
            {permissions: ['clipboard-read', 'clipboard-write']}));
        page.errors = [];
        page.on('pageerror', (e) => page.errors.push(e));
        // sessionStorage full: every write refused; localStorage as ever.
        await page.addInitScript(() => {
          const setItem = Storage.prototype.setItem;
          Storage.prototype.setItem = function(key, value) {
            if (this === sessionStorage)
              throw new DOMException('full', 'QuotaExceededError');
            return setItem.call(this, key, value);
          };
        });
        await page.goto(pageUrl);
        await idle();
        await page.locator('#line').click();
        await paste(upTo);
        await type(last);
        assert.match(hashOf(), /^#in=/, 'a short session needs no storage');
        await type('3 4 +');
        assert.equal(hashOf(), '');
        const note = await page.locator('#notice').textContent();
        assert.match(note, /would not keep this session's input/);
        for (const id of ['#save-input', '#copy-link'])
          assert.ok(note.includes(await label(id)), `${id} in "${note}"`);
        await type('5 6 *');
        assert.equal(await page.locator('#notice').textContent(), '', 'once');
        assert.equal(hashOf(), '');
        assert.ok(await page.locator('#copy-link').isEnabled());
        assert.deepEqual(page.errors, []);
        await page.close();
      });

  test(
      'a long exercise\'s reload goes on with its attempt at the question it was at',
      async () => {
        await longSession();
        await predictLine('3 4 +');
        assert.match(hashOf(), /^#tab=[0-9a-z]+&predict$/);
        const at = lines + 3;  // the line typed in predict mode
        const prompt = () => page.locator('#guess-prompt').textContent();
        assert.match(await prompt(), new RegExp(`^Line ${at}, step 1: `));
        for (const [answer, next] of [['3', 2], ['4', 3]]) {
          await guess(answer);
          assert.equal(
              await page.locator('#verdict').getAttribute('data-right'),
              'true');
          await page.reload();
          await idle();
          assert.match(hashOf(), /^#tab=[0-9a-z]+&predict$/);
          assert.match(
              await prompt(), new RegExp(`^Line ${at}, step ${next}: `));
          await page.locator('#guess').click();
        }
        // Restart replays the exercise as the page opened it, from line 1.
        await page.locator('#restart').click();
        await idle();
        assert.equal(await page.locator('#notice').textContent(), '');
        assert.match(await prompt(), /^Line 1, step 1: /);
        assert.match(hashOf(), /^#tab=[0-9a-z]+&predict$/);
        await page.close();
      });
});
