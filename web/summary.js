// The class summary page: the files chosen or dropped are read, and the
// tables drawn from what class-summary.js makes of them. Files chosen later
// join those read before.
import {duration, summarize} from './class-summary.js';

const state = {
  files: []
};  // [{name, text}], in the order they came
const $ = (id) => document.getElementById(id);

async function add(fileList) {
  const read = await Promise.all(
      [...fileList].map(async (f) => ({name: f.name, text: await f.text()})));
  update({files: [...state.files, ...read]});
}

function update(change) {
  Object.assign(state, change);
  render();
}

function cell(text, attrs = {}) {
  const td = document.createElement('td');
  td.textContent = String(text);
  for (const [k, v] of Object.entries(attrs)) td.setAttribute(k, v);
  return td;
}

function row(cells, head, cls = '') {
  const tr = document.createElement('tr');
  const th = document.createElement('th');
  th.scope = 'row';
  th.textContent = head;
  th.className = cls;
  tr.append(th, ...cells);
  return tr;
}

function render() {
  const s = summarize(state.files);
  $('notes').replaceChildren(...s.notes.map(({name, note}) => {
    const li = document.createElement('li');
    li.textContent = `${name} is not a results file: ${note}.`;
    return li;
  }));
  $('class').tBodies[0].replaceChildren(...s.learners.map((l) => {
    const counts = ['right', 'wrong', 'shown', 'asked'].map(
        (k) => cell(l[k], {[`data-${k}`]: String(l[k]), class: 'n'}));
    const tr = row(
        [
          cell(l.set, {class: 'set'}), ...counts,
          cell(
              duration(l.seconds),
              {'data-seconds': String(l.seconds), class: 'n'})
        ],
        l.learner);
    tr.dataset.learner = l.learner;
    tr.dataset.set = l.set;
    return tr;
  }));
  $('hardest').tBodies[0].replaceChildren(...s.hardest.map((h) => {
    const program = cell('');
    program.append(Object.assign(
        document.createElement('code'), {textContent: h.program}));
    const tr = row(
        [
          cell(h.line, {class: 'n'}), cell(h.step, {class: 'n'}), program,
          cell(`${h.wrong} of ${h.learners}`, {'data-wrong': String(h.wrong)})
        ],
        h.set, 'set');
    return tr;
  }));
  const read = state.files.length - s.notes.length;
  const learners = new Set(s.learners.map((l) => l.learner)).size;
  $('status').textContent = state.files.length === 0 ?
      '' :
      `${read} of ${state.files.length} files read: ${learners} ` +
          `${learners === 1 ? 'learner' : 'learners'}.`;
}

$('results-files').addEventListener('change', (e) => {
  add(e.target.files);
  e.target.value = '';
});
// A drop anywhere on the page reads the files, rather than opening one.
document.addEventListener('dragover', (e) => {
  e.preventDefault();
  $('drop').classList.add('over');
});
document.addEventListener(
    'dragleave', () => $('drop').classList.remove('over'));
document.addEventListener('drop', (e) => {
  e.preventDefault();
  $('drop').classList.remove('over');
  add(e.dataTransfer.files);
});
