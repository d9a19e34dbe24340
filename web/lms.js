// The exercise inside a course's learning management system (LMS), through
// the SCORM 1.2 run-time API that the LMS puts in a parent frame. Nothing
// here touches the page: the window to search from, the clock and the place
// for notices are given, so that the module runs in Node as in a browser.
// Without an API the page calls nothing of this and works as it does alone.

// How far up the frames the API is looked for: the run-time environment's
// own search gives up after this many parents.
const MAX_PARENTS = 7;
// The longest cmi.suspend_data that SCORM 1.2 lets an LMS refuse beyond,
// and the longest interaction response (a CMIString255).
export const SUSPEND_LIMIT = 4096;
const RESPONSE_LIMIT = 255;

// The API in win or its parents, nearest first. A frame of another origin
// throws when asked, and is passed over on the way up.
function apiUp(win) {
  for (let w = win, n = 0; w && n <= MAX_PARENTS; n++) {
    try {
      if (w.API) return w.API;
    } catch {
      // another origin's frame: its parent may still be ours
    }
    if (!w.parent || w.parent === w) break;
    w = w.parent;
  }
  return null;
}

// The SCORM 1.2 API for the page in win: window.API in the window or a
// parent frame, walking up, then in the opener of the window or of its top
// window (an LMS that opens the course in a window of its own) and their
// parents; else null.
export function findAPI(win) {
  const up = apiUp(win);
  if (up) return up;
  for (const opener of [() => win.opener, () => win.top && win.top.opener]) {
    let w = null;
    try {
      w = opener();
    } catch {
      continue;
    }
    const api = w ? apiUp(w) : null;
    if (api) return api;
  }
  return null;
}

// What the teacher chose when making the package, from cmi.launch_data:
// "SET=L-SEED" (one set for the class) or "LEVEL=L" (a set of that level for
// each learner). Gives {set: "L-SEED"}, {level: L}, {} when there is no
// choice, or {error} naming what cannot be read. Whether the level and seed
// are in range is the levels' to say.
export function parseLaunchData(text) {
  const t = String(text ?? '').trim();
  if (t === '') return {};
  let m = /^SET=([0-9]+-[0-9]+)$/.exec(t);
  if (m) return {set: m[1]};
  m = /^LEVEL=([0-9]+)$/.exec(t);
  if (m) return {level: Number(m[1])};
  return {
    error: `the course's launch data "${t.slice(0, 40)}" is neither ` +
        'SET=LEVEL-SEED nor LEVEL=L'
  };
}

// A duration in milliseconds as SCORM 1.2's CMITimespan, HHHH:MM:SS.SS,
// held at its largest value beyond 9999 hours.
export function sessionTime(ms) {
  const cs = Math.min(Math.max(0, Math.round(ms / 10)), 9999 * 360000 + 359999);
  const two = (n) => String(n).padStart(2, '0');
  const h = Math.floor(cs / 360000), m = Math.floor(cs / 6000) % 60;
  const s = Math.floor(cs / 100) % 60;
  return `${String(h).padStart(4, '0')}:${two(m)}:${two(s)}.${two(cs % 100)}`;
}

// The share of steps right among those asked or shown, 0 to 100 with at
// most two decimals; "" when none has been (no score is not a score of 0).
export function scoreRaw({right, wrong, shown}) {
  const asked = right + wrong + shown;
  if (asked === 0) return '';
  return String(Math.round((right * 10000) / asked) / 100);
}

const LMS_RESULT = {
  right: 'correct',
  wrong: 'wrong',
  shown: 'neutral'
};

// What the page needs to come back to, kept in cmi.suspend_data: the set, the
// question the learner was at, the counts so far and the interactions
// written. "v1;set=3-42;at=2.5;r=5;w=2;s=1;n=8", the set and the question
// left out while there is none.
export function encodeSuspend(r) {
  const parts = ['v1'];
  if (r.set) parts.push(`set=${r.set}`);
  if (r.at) parts.push(`at=${r.at.line}.${r.at.step}`);
  parts.push(`r=${r.right}`, `w=${r.wrong}`, `s=${r.shown}`, `n=${r.written}`);
  return parts.join(';');
}

// The record encodeSuspend wrote, or null for anything else (another
// package's data, a truncated text).
export function decodeSuspend(text) {
  const fields = String(text ?? '').split(';');
  if (fields[0] !== 'v1') return null;
  const r = {set: null, at: null, right: 0, wrong: 0, shown: 0, written: 0};
  const counts = {r: 'right', w: 'wrong', s: 'shown', n: 'written'};
  for (const f of fields.slice(1)) {
    const [key, value] =
        [f.slice(0, f.indexOf('=')), f.slice(f.indexOf('=') + 1)];
    if (key === 'set' && /^[0-9]+-[0-9]+$/.test(value))
      r.set = value;
    else if (key === 'at' && /^[0-9]+\.[0-9]+$/.test(value)) {
      const [line, step] = value.split('.').map(Number);
      r.at = {line, step};
    } else if (counts[key] && /^[0-9]+$/.test(value))
      r[counts[key]] = Number(value);
    else
      return null;
  }
  return r;
}

// The question where the learner is, in the learner's words.
export function locationOf(at) {
  return `line ${at.line}, step ${at.step}`;
}

// A reporter for one visit of the page to the LMS behind api. The page calls
//   start()            once, on opening: gives {learner, launch, resume}
//   chose(set)         when a set ("L-SEED") is opened
//   at(line, step)     when a question is asked (told the LMS at the next
//                      commit: the next step's, or leaving's)
//   step({line, step, guess, result})   a step answered or shown, result
//                      "right", "wrong" or "shown"; steps([...]) for several
//                      at once, with one commit
//   done()             when the set's last step has been answered or shown
//   leave()            on pagehide
// and the reporter makes the LMS's calls. options.notice(text) is told of
// every call the LMS refuses (its code and the LMS's words for it); what it
// refused is kept and written again at the next commit. options.now() gives
// the time in milliseconds (Date.now by default).
export function createReporter(api, options = {}) {
  const notice = options.notice || (() => {});
  const now = options.now || Date.now;
  const rec = {set: null, at: null, right: 0, wrong: 0, shown: 0, written: 0};
  let began = 0, open = false, finished = false, mastery = '';
  const unsent = new Map();  // element to value, for what the LMS refused

  function check(call, what) {
    let code = '0';
    try {
      code = String(api.LMSGetLastError());
    } catch {
      code = '101';
    }
    if (code === '0' || code === '') return true;
    let words = '';
    try {
      words = String(api.LMSGetErrorString(code));
    } catch {
      words = '';
    }
    notice(
        `The course's system refused ${call}(${what}): error ${code}` +
        (words ? `, ${words}` : ''));
    return false;
  }
  function get(element) {
    const value = String(api.LMSGetValue(element) ?? '');
    check('LMSGetValue', element);
    return value;
  }
  function set(element, value) {
    unsent.delete(element);
    const ok = String(api.LMSSetValue(element, String(value))) === 'true';
    if (check('LMSSetValue', `${element}, "${String(value).slice(0, 40)}"`) &&
        ok)
      return true;
    unsent.set(element, String(value));
    return false;
  }
  function commit() {
    for (const [element, value] of [...unsent]) set(element, value);
    String(api.LMSCommit(''));
    check('LMSCommit', '""');
  }
  function writeProgress() {
    const raw = scoreRaw(rec);
    if (raw !== '') {
      set('cmi.core.score.min', '0');
      set('cmi.core.score.max', '100');
      set('cmi.core.score.raw', raw);
    }
    if (rec.at) set('cmi.core.lesson_location', locationOf(rec.at));
    set('cmi.suspend_data', encodeSuspend(rec).slice(0, SUSPEND_LIMIT));
  }

  return {
    start() {
      began = now();
      open = String(api.LMSInitialize('')) === 'true';
      if (!check('LMSInitialize', '""') || !open) {
        open = false;
        return {learner: '', launch: {}, resume: null};
      }
      const learner = get('cmi.core.student_name');
      const launch = parseLaunchData(get('cmi.launch_data'));
      if (launch.error) notice(launch.error);
      mastery = get('cmi.student_data.mastery_score');
      const resume = decodeSuspend(get('cmi.suspend_data'));
      if (resume) Object.assign(rec, resume);
      const count = Number(get('cmi.interactions._count'));
      if (Number.isInteger(count) && count > rec.written) rec.written = count;
      const status = get('cmi.core.lesson_status');
      if (status === '' || status === 'not attempted') {
        set('cmi.core.lesson_status', 'incomplete');
        commit();
      }
      return {learner, launch, resume};
    },
    chose(mark) {
      if (!open || finished) return;
      rec.set = mark;
      writeProgress();
      commit();
    },
    at(line, step) {
      if (!open || finished) return;
      rec.at = {line, step};
      writeProgress();
    },
    step(row) {
      this.steps([row]);
    },
    // Steps answered or shown together (show all, say): each an
    // interaction, then the score and one commit for them all.
    steps(rows) {
      if (!open || finished) return;
      const known = rows.filter((r) => LMS_RESULT[r.result]);
      if (known.length === 0) return;
      for (const {line, step, guess, result} of known) {
        rec[result]++;
        const n = `cmi.interactions.${rec.written++}`;
        set(`${n}.id`, `line${line}_step${step}`);
        set(`${n}.type`, 'fill-in');
        set(`${n}.student_response`,
            String(guess ?? '').slice(0, RESPONSE_LIMIT));
        set(`${n}.result`, LMS_RESULT[result]);
      }
      writeProgress();
      set('cmi.core.lesson_status', 'incomplete');
      commit();
    },
    done() {
      if (!open || finished) return;
      const raw = scoreRaw(rec);
      let status = 'completed';
      if (mastery !== '' && raw !== '')
        status = Number(raw) >= Number(mastery) ? 'passed' : 'failed';
      writeProgress();
      set('cmi.core.lesson_status', status);
      commit();
    },
    leave() {
      if (!open || finished) return;
      finished = true;
      set('cmi.core.session_time', sessionTime(now() - began));
      set('cmi.core.exit', 'suspend');
      commit();
      String(api.LMSFinish(''));
      check('LMSFinish', '""');
    },
    // Whether the LMS took LMSInitialize and the page has not left it.
    get open() {
      return open && !finished;
    },
    // The counts and the question as the LMS was last told them.
    get record() {
      return {
        ...rec,
        at: rec.at &&
            {
              ...rec.at
            }
      };
    },
  };
}
