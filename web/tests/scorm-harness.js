// The LMS's side of the harness. The address says what the LMS holds for
// this learner before the visit and which page to launch:
//   scorm-harness.html?launch=PATH#CMI
// CMI is the JSON of cmi (as window.harness.committed gives it, or
// {core: {student_name}, student_data: {mastery_score}, launch_data} for a
// first visit). window.harness keeps every call the page made, the cmi as
// of each LMSCommit, and whether LMSFinish came. With ?refuse=ELEMENT the
// LMS refuses the first LMSSetValue of that element (error 101), as an LMS
// that lost its connection for a moment does.
'use strict';

(function() {
const cmi = location.hash.length > 1 ?
    JSON.parse(decodeURIComponent(location.hash.slice(1))) :
    {};
const api = new window.Scorm12API({autocommit: false, logLevel: 5});
api.loadFromJSON(cmi, '');
const harness = {
  calls: [],
  commits: [],
  committed: null,
  finished: false,
  held: () => api.renderCommitCMI(true).cmi
};
let refuse = new URLSearchParams(location.search).get('refuse');
let forced = null;  // the error of a call refused here
const lastError = api.LMSGetLastError.bind(api);
api.LMSGetLastError = () => forced ?? lastError();
for (const name
         of ['LMSInitialize', 'LMSGetValue', 'LMSSetValue', 'LMSCommit',
             'LMSFinish']) {
  const call = api[name].bind(api);
  api[name] = (...args) => {
    forced = null;
    const refused = name === 'LMSSetValue' && args[0] === refuse;
    if (refused) refuse = null, forced = '101';
    const result = refused ? 'false' : call(...args);
    harness.calls.push([name, ...args, result, String(api.LMSGetLastError())]);
    if (name === 'LMSCommit' && result === 'true') {
      harness.committed = harness.held();
      harness.commits.push(harness.committed);
    }
    if (name === 'LMSFinish' && result === 'true') harness.finished = true;
    return result;
  };
}
window.API = api;
window.harness = harness;
const launch = new URLSearchParams(location.search).get('launch');
addEventListener('DOMContentLoaded', () => {
  if (launch) document.getElementById('sco').src = launch;
});
})();
