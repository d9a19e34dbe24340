// What a session keeps of the input given: its lines and its bytes, as
// given in chunks, and what a Stop keeps of them; and the value and the
// stack at each step, worked out from the steps' depths and values as the
// page adds them a slice at a time, against the native program's trace.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import path from 'node:path';
import {describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {allBytes} from '../../bytes.js';
import {addLines, Chunks, Column, cutGiven, growAhead, keepStacks, lineBytes, lineCount, lineOfByte, lineStart, newSession, reserve, STACK_EVERY, stackAt, stackNow, stepAt, stepsWithin, valueOf} from '../../session.js';

import {KINDS, LINES, sessionOf} from './fixture.mjs';

const root =
    path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const exe = path.resolve(
    process.env.CALC_EXE ||
    path.join(root, 'build', 'ci', 'postfix_nortation_calc'));

const encoder = new TextEncoder();
const decoder = new TextDecoder();
const TEXT = '1 2 +\n\n3 4 *\n5 swap\nlast';

// A session given TEXT in chunks cut at these byte offsets.
function given(cuts) {
  const s = newSession();
  const bytes = encoder.encode(TEXT);
  let at = 0;
  for (const cut of [...cuts, bytes.length]) {
    addLines(s, bytes.subarray(at, cut));
    at = cut;
  }
  return s;
}

const linesOf = (s) => Array.from(
    {length: lineCount(s)}, (_, i) => decoder.decode(lineBytes(s, i)));

// Every way to cut TEXT in one, two or three chunks.
function chunkings() {
  const all = [[]];
  for (let a = 0; a <= TEXT.length; ++a) {
    all.push([a]);
    for (let b = a; b <= TEXT.length; ++b) all.push([a, b]);
  }
  for (let a = 0; a <= TEXT.length; a += 3)
    for (let b = a; b <= TEXT.length; b += 2)
      for (let c = b; c <= TEXT.length; ++c) all.push([a, b, c]);
  return all;
}

// The lines of TEXT cut in chunks at cuts, from first principles: a line
// ends at a newline or at a chunk's end.
function expectedLines(cuts, kept = TEXT.length) {
  const ends = new Set(cuts);
  const lines = [];
  let line = '';
  for (let i = 0; i < kept; ++i) {
    if (ends.has(i) && line !== '') lines.push(line), line = '';
    line += TEXT[i];
    if (TEXT[i] === '\n') lines.push(line), line = '';
  }
  if (line !== '') lines.push(line);
  return lines;
}

describe('Session/Given', () => {
  test('lines are cut at each newline, wherever the chunks end', () => {
    for (const cuts of chunkings()) {
      const s = given(cuts);
      const what = `cut at ${cuts}`;
      assert.equal(decoder.decode(allBytes(s.given)), TEXT, what);
      assert.equal(s.givenBytes, TEXT.length);
      // A chunk's end within a line splits it in two lines given.
      assert.deepEqual(linesOf(s), expectedLines(cuts), what);
      for (let i = 0; i < lineCount(s); ++i)
        assert.equal(
            decoder.decode(encoder.encode(TEXT).subarray(
                lineStart(s, i), lineStart(s, i) + lineBytes(s, i).length)),
            decoder.decode(lineBytes(s, i)), what);
    }
  });

  test('the line a byte is in is the last to start at it or before', () => {
    for (const cuts of chunkings()) {
      const s = given(cuts);
      for (let at = -1; at <= TEXT.length; ++at) {
        let line = -1;
        while (line + 1 < lineCount(s) && lineStart(s, line + 1) <= at) ++line;
        assert.equal(lineOfByte(s, at), line, `cut at ${cuts}, byte ${at}`);
      }
    }
  });

  test('a Stop keeps the bytes up to a line\'s end, in every chunking', () => {
    const ends = [0];
    for (let i = 0; i < TEXT.length; ++i)
      if (TEXT[i] === '\n') ends.push(i + 1);
    for (const cuts of chunkings()) {
      for (const kept of ends) {
        const s = given(cuts);
        cutGiven(s, kept);
        const what = `cut at ${cuts}, kept ${kept}`;
        assert.equal(s.givenBytes, kept, what);
        assert.equal(
            decoder.decode(allBytes(s.given)), TEXT.slice(0, kept), what);
        assert.deepEqual(linesOf(s), expectedLines(cuts, kept), what);
        // Bytes given after the cut start lines of their own.
        addLines(s, encoder.encode('7\n8'));
        assert.deepEqual(
            linesOf(s), [...expectedLines(cuts, kept), '7\n', '8'], what);
        assert.equal(lineStart(s, lineCount(s) - 1), kept + 2, what);
      }
    }
  });
});

// The native program's trace of these lines, as steps {kind, value, stack}:
// each output line's kind and value as the trace writes them, and the stack
// after it, bottom first, that the trace implies (a push's line says its
// slot and value, a pop's the slot it empties).
function nativeSteps(text) {
  const res = spawnSync(exe, [], {input: text});
  assert.equal(res.status, 0, `native program: ${res.stderr}`);
  const stack = [];
  const steps = [];
  const out = res.stdout.toString('latin1').split('\n').slice(1, -2);
  for (const written of out) {
    const line = written.replace(/^(input > )+/, '');
    let m, kind, value = '';
    if ((m = /^push {2}sp:(\d+) {2}val:(\S+)$/.exec(line))) {
      [kind, value] = ['push', m[2]];
      stack.length = Number(m[1]);
      stack.push(value);
    } else if ((m = /^pop {3}sp:(\d+) {2}val:(\S+)$/.exec(line))) {
      [kind, value] = ['pop', m[2]];
      assert.equal(stack[Number(m[1])], value, 'a pop gives what was pushed');
      stack.length = Number(m[1]);
    } else if ((m = /^error: stack full, can't push (\S+)$/.exec(line))) {
      [kind, value] = ['full', m[1]];
    } else if (line === 'error: stack empty') {
      [kind, value] = ['empty', '0'];
    } else if ((m = /^answer : (\S+)$/.exec(line))) {
      [kind, value] = ['answer', m[1]];
    } else if (line === 'error: zero divisor') {
      kind = 'zero divisor';
    } else {
      assert.match(line, /^error: unknown command /);
      kind = 'unknown';
    }
    steps.push({kind, value, stack: [...stack]});
  }
  return steps;
}

// Session s with these steps added, as the page adds a slice's: each
// step's kind, depth and where its value begins, the values' text, then
// the stacks kept.
function addSteps(s, steps) {
  const first = s.steps.depth.length;
  for (const step of steps) {
    s.steps.read.push(0);
    s.steps.token.push(0);
    s.steps.start.push(0);
    s.steps.end.push(0);
    s.steps.kind.push(KINDS.findIndex((k) => k.name === step.kind));
    s.steps.pops.push(0);
    s.steps.depth.push(step.stack.length);
    s.steps.at.push(s.text.length);
    s.text.pushAll(encoder.encode(step.value));
  }
  keepStacks(s, first);
}

const values = (node) => {
  const all = [];
  for (let n = node; n.depth > 0; n = n.below) all.unshift(n.value);
  return all;
};

// Lines of every kind of step: values of every length and sign, a stack
// filled to its 100 values and past them, then emptied and popped empty,
// zero divisors, unknown commands, a line longer than one read takes, and
// values left low on the stack while many steps go by above them.
const VARIED = [
  '12 7 * 3 -', '1e-300 3 /', '0.000123456789 -987654321 *', '5 -', '+ + +',
  '4 0 /', '0 0 /', '3 x 4', '7 8', '1e308 10 *', '2 3 4 + *',
  Array.from({length: 103}, (_, i) => String(i)).join(' '), '+ '.repeat(110),
  '9 '.repeat(60) + '1 2 +', '1 2\n'.repeat(40), '6 7 +\n'.repeat(200),
  '- - - -\n'.repeat(30), ''
].join('\n');

describe('Session/Steps', () => {
  const steps = nativeSteps(VARIED);

  test('the trace has every kind of step, a full stack and long runs', () => {
    const kinds = new Set(steps.map((st) => st.kind));
    for (const kind of KINDS.slice(0, 7).map((k) => k.name))
      assert.ok(kinds.has(kind), kind);
    assert.ok(steps.some((st) => st.stack.length === 100));
    assert.ok(steps.length > 4 * STACK_EVERY);
  });

  test('each step\'s value and stack, however the steps came in slices', () => {
    for (const size of [1, 7, STACK_EVERY - 1, STACK_EVERY, 1000, 1e6]) {
      const s = newSession();
      s.kinds = KINDS;
      assert.deepEqual(values(stackNow(s)), []);
      for (let at = 0; at < steps.length; at += size) {
        addSteps(s, steps.slice(at, at + size));
        const last = Math.min(at + size, steps.length) - 1;
        assert.equal(valueOf(s, last), steps[last].value, `${size}: ${last}`);
        assert.deepEqual(values(stackNow(s)), steps[last].stack);
      }
      assert.deepEqual(values(stackAt(s, -1)), []);
      steps.forEach((step, k) => {
        const what = `slices of ${size}, step ${k + 1}`;
        assert.equal(valueOf(s, k), step.value, what);
        assert.equal(stepAt(s, k).value, step.value, what);
        assert.equal(stepAt(s, k).kind, step.kind, what);
        assert.deepEqual(values(stackAt(s, k)), step.stack, what);
        assert.equal(stackAt(s, k).depth, step.stack.length, what);
      });
    }
  });

  test('the steps within a stretch of output are its lines\' ends', () => {
    const s = sessionOf([LINES.fourteen, LINES.zero, LINES.unknown]);
    const out = s.out.view();
    for (let from = 0; from <= out.length; ++from)
      for (let to = from; to <= out.length; ++to) {
        const ends = out.subarray(from, to).filter((c) => c === 10).length;
        assert.equal(stepsWithin(s, from, to), ends, `${from}..${to}`);
      }
  });
});

describe('Session/Columns', () => {
  // A column of n bytes' room holding `filled` of them, each its index.
  function column(n, filled) {
    const c = new Column(Uint8Array);
    c.data = new Uint8Array(n);
    for (let i = 0; i < filled; ++i) c.data[i] = i & 255;
    c.length = filled;
    return c;
  }
  const kept = (c, n) => c.data.subarray(0, n).every((v, i) => v === (i & 255));

  test('a run\'s columns are made as long as it will need, once', () => {
    const cases = [
      // room, length, times: the room after
      [1000, 100, 5, 1000], [1000, 300, 5, 2000], [1000, 300, 10, 3000],
      [1024, 0, 100, 1024], [4096, 4000, 1, 4096]
    ];
    for (const [n, filled, times, room] of cases) {
      const c = column(n, filled);
      reserve([c], times);
      assert.equal(c.data.length, room, `${n}, ${filled}, ${times}`);
      assert.ok(kept(c, filled) && c.length === filled);
    }
  });

  test('the fullest columns grow ahead, a few MiB of them at a time', () => {
    const MiB = 2 ** 20;
    const cases = [
      // each column's room and length, then which grow
      [[[1000, 100], [1000, 500]], [false, false]],
      [[[1000, 900], [1000, 700], [1000, 100]], [true, true, false]],
      [[[6 * MiB, 5 * MiB], [6 * MiB, 5.5 * MiB]], [false, true]],
      // the fullest first, the rest of the room left for the next time
      [[[20 * MiB, 19 * MiB], [1000, 999]], [false, true]],
      [[[20 * MiB, 19 * MiB], [1000, 700]], [true, false]],
      // only those the run will overflow: times their length it needs
      [[[1000, 900], [1000, 960]], [false, true], 1.05],
      [[[1000, 700], [1000, 960]], [false, false], 1],
    ];
    for (const [columns, grown, times] of cases) {
      const all = columns.map(([n, filled]) => column(n, filled));
      growAhead(all, times);
      all.forEach((c, i) => {
        const [n, filled] = columns[i];
        assert.equal(c.data.length, grown[i] ? 2 * n : n, `${columns}: ${i}`);
        assert.equal(c.length, filled);
        assert.ok(kept(c, filled), `${columns}: ${i} kept its values`);
      });
    }
  });
});

describe('Session/Chunks', () => {
  test(
      'every view is the bytes between its ends, wherever the parts end',
      () => {
        const bytes = Uint8Array.from({length: 23}, (_, i) => 65 + i);
        // part lengths, empty parts among them
        const splits =
            [[23], [1, 22], [5, 0, 5, 13], [1, 1, 1, 20], [10, 10, 3]];
        for (const split of splits) {
          const c = new Chunks();
          let at = 0;
          for (const n of split) {
            c.pushAll(bytes.subarray(at, at + n));
            at += n;
          }
          assert.equal(c.length, 23);
          for (let start = 0; start <= 23; ++start)
            for (let end = start; end <= 23; ++end)
              assert.deepEqual(
                  c.view(start, end), bytes.subarray(start, end),
                  `${split}: ${start}..${end}`);
          assert.deepEqual(c.view(), bytes);
        }
        assert.equal(new Chunks().view().length, 0);
      });
});
