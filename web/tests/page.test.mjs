// The web page in a real browser (Debian's chromium, driven by Playwright),
// against the native program: for the same typed lines the transcript must
// be what a terminal shows (the program's output and the echo of each line),
// and the stack view what the trace lines say.
//
//   CALC_EXE=../build/release/postfix_nortation_calc node --test tests/
//
// The page is build/web/index.html (make web). CHROMIUM names the browser
// when it is not "chromium" on PATH; SCREENSHOT=file saves a picture of a
// session.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {existsSync, readdirSync, readFileSync} from 'node:fs';
import {createServer} from 'node:http';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const webDir = path.join(root, 'build', 'web');
const exe = path.resolve(
    process.env.CALC_EXE ||
    path.join(root, 'build', 'release', 'postfix_nortation_calc'));
const PROMPT = 'input > ';

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (existsSync(file)) return file;
    }
  }
  throw new Error('chromium not found on PATH (or set CHROMIUM)');
}

// What the native program writes for these bytes.
function native(bytes) {
  const res = spawnSync(exe, [], {input: Buffer.from(bytes, 'latin1')});
  assert.equal(res.status, 0, `native program: ${res.stderr}`);
  return res.stdout.toString('latin1');
}

// What a terminal shows when the lines are typed one by one and the input
// is then ended: after the prompt where a line is read, its echo. A line of
// m bytes is read by m / 99 + 1 calls of the line reader, each followed by a
// prompt; the echo follows the first of them.
function terminalTranscript(lines) {
  const parts = native(lines.map((l) => l + '\n').join('')).split(PROMPT);
  let out = parts[0];
  let at = 1;
  const afterLine = [];  // the transcript's length after each typed line
  for (const line of lines) {
    const reads = Math.floor(line.length / 99) + 1;
    out += PROMPT + line + '\n' + parts[at++];
    for (let k = 1; k < reads; ++k) out += PROMPT + parts[at++];
    afterLine.push(out + PROMPT);  // the prompt for the next line
  }
  out += PROMPT + parts[at++];
  assert.equal(at, parts.length);
  return {transcript: out, afterLine};
}

// The stack after these output lines: slot N holds the value text of the
// last "push  sp:N" not popped since.
function stackFrom(text) {
  const stack = [];
  for (const raw of text.split('\n')) {
    let line = raw;
    while (line.startsWith(PROMPT)) line = line.slice(PROMPT.length);
    const m = /^(push  |pop   )sp:(\d+)  val:(.*)$/.exec(line);
    if (!m) continue;
    if (m[1] === 'push  ') {
      stack[Number(m[2])] = m[3];
      stack.length = Number(m[2]) + 1;
    } else {
      stack.length = Number(m[2]);
    }
  }
  return stack;
}

// Golden inputs a person can type: printable lines, each ended by Enter.
function typableGoldens() {
  const dir = path.join(root, 'tests', 'golden');
  return readdirSync(dir)
      .filter((f) => f.endsWith('.in'))
      .sort()
      .map((f) => ({name: f, text: readFileSync(path.join(dir, f), 'latin1')}))
      .filter(
          ({text}) => text.endsWith('\n') && /^[\x20-\x7e\t\n]*$/.test(text))
      .map(({name, text}) => ({name, lines: text.slice(0, -1).split('\n')}));
}

let browser;
let page;

before(async () => {
  assert.ok(existsSync(path.join(webDir, 'index.html')), 'run make web first');
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update',
      '--disable-sync'
    ],
  });
});

after(async () => {
  await browser?.close();
});

async function open(url = pathToFileURL(path.join(webDir, 'index.html')).href) {
  page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('line').disabled);
  page.errors = errors;
  return page;
}

const transcriptText = () => page.locator('#transcript').textContent();

async function stackView() {
  return page.locator('#stack [data-slot]')
      .evaluateAll((els) => els.map((el) => [el.dataset.slot, el.textContent]));
}

const slots = (stack) => stack.map((v, i) => [String(i), v]);

async function type(line) {
  await page.locator('#line').fill(line);
  await page.locator('#line').press('Enter');
}

describe('Page/Transcript', () => {
  for (const {name, lines} of typableGoldens()) {
    test(`${name} typed line by line equals the terminal`, async () => {
      await open();
      const want = terminalTranscript(lines);
      for (let i = 0; i < lines.length; ++i) {
        await type(lines[i]);
        assert.equal(
            await transcriptText(), want.afterLine[i], `after line ${i + 1}`);
        assert.deepEqual(
            await stackView(), slots(stackFrom(want.afterLine[i])),
            `stack after line ${i + 1}`);
      }
      await page.locator('#eof').click();
      assert.equal(await transcriptText(), want.transcript);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  test(
      'a line over 99 bytes is cut and read on, as on a terminal', async () => {
        await open();
        const lines = [
          '1 '.repeat(75),
          '+ + + ' +
              '2 '.repeat(60) + '*',
          ''
        ];
        const want = terminalTranscript(lines);
        for (const line of lines) await type(line);
        assert.equal(await transcriptText(), want.afterLine[2]);
        assert.deepEqual(
            await stackView(), slots(stackFrom(want.afterLine[2])));
        await page.close();
      });

  test('works from a static server as from a file', async () => {
    const types = {
      '.html': 'text/html',
      '.js': 'text/javascript',
      '.css': 'text/css'
    };
    const server = createServer((req, res) => {
      const file = path.join(
          webDir, path.normalize(req.url === '/' ? '/index.html' : req.url));
      if (!file.startsWith(webDir) || !existsSync(file)) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream'
      });
      res.end(readFileSync(file));
    });
    await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
    try {
      await open(`http://127.0.0.1:${server.address().port}/`);
      await type('3 4 +');
      assert.equal(
          await transcriptText(), terminalTranscript(['3 4 +']).afterLine[0]);
      await page.close();
    } finally {
      server.close();
    }
  });
});

describe('Page/Stepping', () => {
  test('back and forward through the last line redraw the stack', async () => {
    await open();
    await type('5');
    await type('1 2 3 * + 4 / 10 0 /');
    const lastOut = native('5\n1 2 3 * + 4 / 10 0 /\n').split(PROMPT)[2];
    const outLines = lastOut.split('\n').slice(0, -1);
    const items = page.locator('#steps li');
    assert.deepEqual(await items.allTextContents(), outLines);
    const before = native('5\n').split(PROMPT)[1];
    const stackAt = (k) => stackFrom(before + outLines.slice(0, k).join('\n'));
    // At the end, then one step back at a time to the start, then forward.
    for (let k = outLines.length; k >= 0; --k) {
      assert.deepEqual(await stackView(), slots(stackAt(k)), `step ${k}`);
      const current = await page.locator('#steps li.current').allTextContents();
      assert.deepEqual(current, k === 0 ? [] : [outLines[k - 1]]);
      if (k > 0) await page.locator('#back').click();
    }
    assert.ok(await page.locator('#back').isDisabled());
    await page.locator('#steps').focus();
    for (let k = 1; k <= outLines.length; ++k) {
      await page.keyboard.press('ArrowRight');
      assert.deepEqual(await stackView(), slots(stackAt(k)), `step ${k}`);
    }
    assert.ok(await page.locator('#forward').isDisabled());
    await page.close();
  });

  test('the stack errors are shown where they happen', async () => {
    await open();
    await type('+');  // two empty pops, the push of 0, its pop, the answer
    const notes = [];
    for (let k = 5; k >= 1; --k) {
      notes.unshift(await page.locator('#stack-note').textContent());
      await page.locator('#back').click();
    }
    assert.match(notes[0], /empty/i);
    assert.match(notes[1], /empty/i);
    assert.deepEqual(notes.slice(2), ['', '', '']);
    assert.deepEqual(
        await page.locator('#steps li.error').allTextContents(),
        ['error: stack empty', 'error: stack empty']);
    await page.close();
  });

  test('a full stack is shown at the push it drops', async () => {
    await open();
    await type('1 '.repeat(49));  // each line leaves 48 behind
    await type('1 '.repeat(49));
    await type('2 3 4 5 6');  // 96 held: 2 to 5 fill it, 6 is dropped
    assert.equal((await stackView()).length, 99);
    await page.locator('#back').click();  // the pop of the answer: slot 99
    await page.locator('#back').click();  // the dropped push
    assert.match(await page.locator('#stack-note').textContent(), /full/i);
    await page.close();
  });
});

describe('Page/Controls', () => {
  test('end of input closes the run with the banner', async () => {
    await open();
    await type('2 3 *');
    await page.locator('#eof').click();
    const text = await transcriptText();
    assert.ok(
        text.endsWith('answer : 6\ninput > *********  Quit  **********\n'),
        text);
    assert.ok(await page.locator('#line').isDisabled());
    assert.ok(await page.locator('#eof').isDisabled());
    await page.close();
  });

  test('Ctrl-D on an empty line ends the input', async () => {
    await open();
    await page.locator('#line').press('Control+d');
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
    await page.waitForFunction(() => !document.getElementById('line').disabled);
    assert.equal(
        await transcriptText(), '**** Postfix Nortation ****\ninput > ');
    assert.deepEqual(await stackView(), []);
    await type('9');
    assert.equal(
        await transcriptText(), terminalTranscript(['9']).afterLine[0]);
    await page.close();
  });

  test('Up and Down recall earlier lines', async () => {
    await open();
    await type('1 2 +');
    await type('3 4 *');
    const line = page.locator('#line');
    await line.fill('draft');
    const keys = ['ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowDown'];
    const seen = [];
    for (const key of keys) {
      await line.press(key);
      seen.push(await line.inputValue());
    }
    assert.deepEqual(seen, ['3 4 *', '1 2 +', '1 2 +', '3 4 *', 'draft']);
    await page.close();
  });

  test('an example button types its line', async () => {
    await open();
    await page.locator('button[data-line="-3"]').click();
    assert.equal(
        await transcriptText(), terminalTranscript(['-3']).afterLine[0]);
    assert.deepEqual(await stackView(), [['0', '0']]);
    if (process.env.SCREENSHOT) {
      await page.setViewportSize({width: 1100, height: 800});
      await page.locator('button[data-line="1 2 3 * + 4 /"]').click();
      await page.locator('#back').click();
      await page.locator('#back').click();
      await page.screenshot({path: process.env.SCREENSHOT, fullPage: true});
    }
    await page.close();
  });
});
