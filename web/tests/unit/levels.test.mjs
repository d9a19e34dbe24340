// Exercise sets, without a browser: a level and a seed always make the same
// lines, and what the native program makes of each level's lines, over many
// seeds, is what the level promises.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {isLevel, levelName, LEVELS, seedFrom, setLines, setName} from '../../levels.js';

const root =
    path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const exe = path.resolve(
    process.env.CALC_EXE ||
    path.join(root, 'build', 'ci', 'postfix_nortation_calc'));

// The program's limits as the bridge gives them: the stack's values, and
// the bytes of a line one read takes (the line buffer less its NUL).
const header = readFileSync(path.join(root, 'src', 'calc.h'), 'latin1');
const constant = (name) =>
    Number(new RegExp(`constexpr int ${name} = (\\d+);`).exec(header)[1]);
const limits = {
  stack: constant('MAX_STACK'),
  line: constant('MAX_LINE') - 1
};

const native = (lines) => {
  const res = spawnSync(exe, [], {input: lines.join('\n') + '\n'});
  assert.equal(res.status, 0, `native program: ${res.stderr}`);
  return res.stdout.toString('latin1');
};
const errorsOf = (out) => out.match(/error: [a-z ]+/g) ?? [];

const SEEDS = Array.from({length: 60}, (_, i) => 10000 + i * 1499);

describe('Levels/Sets', () => {
  test('a level and a seed make the same lines; another seed, others', () => {
    for (let level = 1; level <= LEVELS.length; ++level) {
      const sets = new Set();
      for (const seed of SEEDS) {
        const lines = setLines(level, seed, limits);
        assert.deepEqual(setLines(level, seed, limits), lines);
        sets.add(lines.join('\n'));
      }
      assert.ok(sets.size > SEEDS.length * 0.9, `level ${level}: ${sets.size}`);
    }
  });

  test('each level\'s lines do what it promises, run by the program', () => {
    const promises = {
      1: (lines, errors) => {
        for (const line of lines) assert.match(line, /^\d+ \d+ [-+*/]$/);
        assert.deepEqual(errors, []);
      },
      2: (lines, errors) => {
        for (const line of lines) assert.match(line, /^[\d +*-]+$/);
        assert.deepEqual(errors, []);
      },
      3: (lines, errors) => assert.deepEqual(errors, []),
      4:
          (lines, errors) => {
            for (const e of ['stack empty', 'zero divisor', 'unknown command'])
              assert.ok(
                  errors.some((x) => x.startsWith(`error: ${e}`)),
                  `${e} in ${errors}`);
          },
      5: (lines, errors) => {
        assert.ok(
            errors.some((x) => x.startsWith('error: stack full')), `${errors}`);
        assert.ok(lines.some((l) => l.length > limits.line), 'a cut line');
        // The reader's edge: the first line is exactly what one read
        // takes, and the native program reads its newline as a line of its
        // own (three prompts: the line, the empty line, the end).
        assert.equal(lines[0].length, limits.line, 'the first at the edge');
        assert.equal(
            spawnSync(exe, [], {input: lines[0] + '\n'})
                .stdout.toString()
                .split('input > ')
                .length,
            4, 'read whole, then its newline');
      },
    };
    assert.equal(Object.keys(promises).length, LEVELS.length);
    for (let level = 1; level <= LEVELS.length; ++level) {
      for (const seed of SEEDS) {
        const lines = setLines(level, seed, limits);
        assert.ok(lines.length >= 5, `level ${level}: ${lines.length} lines`);
        const out = native(lines);
        promises[level](lines, errorsOf(out), `${setName(level, seed)}`);
      }
    }
  });

  test('names, seeds and levels', () => {
    assert.equal(setName(3, 12345), '3-12345');
    assert.equal(levelName(1, limits), '1. two numbers, one operator');
    assert.equal(
        levelName(5, limits),
        `5. long lines: the ${limits.stack}-value stack, the ${
            limits.line}-byte line`);
    for (const [level, is] of [
             [0, false], [1, true], [5, true], [6, false], [1.5, false],
             ['2', true]])
      assert.equal(isLevel(level), is, String(level));
    // Five digits from any 32-bit word, and never the last seed.
    for (const word of [0, 1, 89999, 90000, 2 ** 32 - 1]) {
      const seed = seedFrom(word, 0);
      assert.ok(seed >= 10000 && seed <= 99999, `${word}: ${seed}`);
      assert.equal(seedFrom(word, seed), null);
    }
  });
});
