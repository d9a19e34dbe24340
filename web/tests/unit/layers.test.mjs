// The page's modules as layers: each module's imports, read from its
// source, run one way, with no cycle, and the pure modules import no module
// that touches the page, so that they run in Node as they do here.
import assert from 'node:assert/strict';
import {readdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';
import {fileURLToPath} from 'node:url';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const PURE = [
  'bytes.js', 'kinds.js', 'session.js', 'captions.js', 'expression.js',
  'levels.js', 'links.js', 'predict.js'
];

// Each module of the page and the modules it imports.
function imports() {
  const graph = {};
  for (const file of readdirSync(web).filter((f) => f.endsWith('.js'))) {
    const text = readFileSync(path.join(web, file), 'utf8');
    graph[file] = [...text.matchAll(/^import\s[^;]*?from\s+'([^']+)'/gms)].map(
        (m) => m[1]);
  }
  return graph;
}

// The page's layers, from the bottom up: pure modules of data; what
// touches the browser and not the state (the program and its worker,
// saving, the LMS, the elements, the tab's storage); the renderer's
// transcript; the renderer; the state; the entries.
const LAYERS = [
  [
    'bytes.js', 'kinds.js', 'session.js', 'captions.js', 'expression.js',
    'levels.js', 'links.js', 'predict.js', 'results.js', 'class-summary.js'
  ],
  ['program.js', 'worker.js', 'saving.js', 'lms.js', 'dom.js', 'tab-input.js'],
  ['transcript.js'],
  ['draw.js'],
  ['state.js'],
  ['page.js', 'summary.js'],
];
const layerOf = (file) => LAYERS.findIndex((layer) => layer.includes(file));

describe('Layers/Imports', () => {
  test(
      'each import goes down a layer, and the worker is started, not imported',
      () => {
        const graph = imports();
        for (const [file, deps] of Object.entries(graph)) {
          const at = layerOf(file);
          assert.ok(at >= 0, `${file} is in no layer`);
          for (const dep of deps) {
            if (!dep.startsWith('./')) continue;
            const to = layerOf(dep.slice(2));
            assert.ok(
                to < at || (to === 0 && at === 0),
                `${file} (layer ${at}) imports ${dep} (layer ${to})`);
            assert.notEqual(dep, './worker.js', `${file} imports the worker`);
          }
          if (deps.includes('calc_worker'))
            assert.equal(file, 'program.js', `${file} starts a worker`);
        }
      });

  test('no module imports one that imports it back, however far round', () => {
    const graph = imports();
    const done = new Set();
    const visit = (file, path) => {
      assert.ok(
          !path.includes(file), `a cycle: ${[...path, file].join(' -> ')}`);
      if (done.has(file)) return;
      for (const dep of graph[file] ?? [])
        if (dep.startsWith('./')) visit(dep.slice(2), [...path, file]);
      done.add(file);
    };
    for (const file of Object.keys(graph)) visit(file, []);
    assert.ok(done.size >= 12, `${done.size} modules`);
  });

  test('the pure modules import only pure modules, and no global', () => {
    const graph = imports();
    for (const file of PURE) {
      assert.ok(graph[file], file);
      for (const dep of graph[file])
        assert.ok(PURE.includes(dep.slice(2)), `${file} imports ${dep}`);
      const text = readFileSync(path.join(web, file), 'utf8');
      assert.doesNotMatch(text, /\b(document|window|state)\./, file);
    }
  });

  // Two pages, two entries: page.js for index.html, whose one renderer is
  // draw.js's, called by the state alone; summary.js for summary.html, the
  // class summary, which draws its own tables.
  test('only the state renders, and nothing imports a page\'s entry', () => {
    const graph = imports();
    const ENTRIES = ['page.js', 'summary.js'];
    for (const [file, deps] of Object.entries(graph)) {
      const text = readFileSync(path.join(web, file), 'utf8')
                       .replace(/\/\/.*$/gm, '');  // its code, not its words
      const renders = (text.match(/\brender\(/g) ?? []).length;
      if (file === 'state.js')
        assert.equal(renders, 1, 'state.js renders in one place');
      else if (file !== 'draw.js' && file !== 'summary.js')
        assert.equal(renders, 0, `${file} renders`);
      for (const entry of ENTRIES)
        assert.ok(!deps.includes(`./${entry}`), `${file} imports ${entry}`);
    }
    const summary = graph['summary.js'];
    assert.ok(summary, 'summary.js');
    for (const dep of summary)
      assert.ok(
          !['./state.js', './draw.js'].includes(dep),
          `summary.js imports ${dep}, a module of the exercise page`);
  });
});
