// A SCORM 1.2 LMS for the page's tests in Chromium: the harness page
// (scorm-harness.html) with scorm-again's API at window.API, framing the
// unzipped package's launch page. Everything is served from one made-up
// origin, as an LMS serves a course and its package, so that the framed page
// may reach its parent's API; nothing goes to the network.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const LMS = 'http://lms.test';
export const ZIP = path.resolve(
    here, '..', '..', 'build', 'scorm', 'postfix-calc-scorm12.zip');

// The package's files, unzipped into a folder of their own.
export function unzipPackage(zip = ZIP) {
  const dir = mkdtempSync(path.join(tmpdir(), 'scorm-package-'));
  execFileSync('unzip', ['-q', zip, '-d', dir]);
  return dir;
}

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.xml': 'application/xml',
  '.wasm': 'application/wasm'
};
// Where each path of the LMS's origin comes from.
const SERVED = (packageDir) => [
    [
      '/harness/scorm12.js',
      path.join(here, '..', 'node_modules', 'scorm-again', 'dist', 'scorm12.js')
    ],
    ['/harness/', here],
    [
      '/lms/', path.join(here, '..')
    ],  // the page's own modules, for tests that use them alone
    ['/package/', packageDir],
];

// A browser context that serves the LMS and the package; any other address
// is refused, and listed in context.outside.
export async function lmsContext(browser, packageDir) {
  const context = await browser.newContext();
  context.outside = [];
  await context.route('**/*', async (route) => {
    const url = new URL(route.request().url());
    if (url.origin !== LMS) {
      context.outside.push(url.href);
      return route.abort();
    }
    for (const [prefix, where] of SERVED(packageDir)) {
      if (!url.pathname.startsWith(prefix)) continue;
      const file = prefix.endsWith('/') ?
          path.join(
              where, decodeURIComponent(url.pathname.slice(prefix.length))) :
          where;
      try {
        return route.fulfill({
          body: readFileSync(file),
          contentType: TYPES[path.extname(file)] || 'application/octet-stream'
        });
      } catch {
        return route.fulfill({status: 404, body: 'not found'});
      }
    }
    return route.fulfill({status: 404, body: 'not found'});
  });
  return context;
}

// The harness holding cmi for this learner, launching the package's page;
// resolves once the framed page has loaded. page.sco is its frame. refuse
// names an element whose first LMSSetValue the LMS refuses.
export async function openHarness(
    context, cmi, launch = 'index.html', refuse = '') {
  const page = await context.newPage();
  const url = `${LMS}/harness/scorm-harness.html?launch=../package/${launch}` +
      (refuse ? `&refuse=${encodeURIComponent(refuse)}` : '') +
      `#${encodeURIComponent(JSON.stringify(cmi))}`;
  await page.goto(url);
  const frame = await (await page.waitForSelector('#sco')).contentFrame();
  await frame.waitForLoadState('load');
  page.sco = frame;
  return page;
}

// What the LMS holds now, and as of its last commit (cmi as JSON).
export const lmsHolds = (page) => page.evaluate(() => window.harness.held());
export const lastCommitted = (page) =>
    page.evaluate(() => window.harness.committed);
export const harnessLog = (page) =>
    page.evaluate(() => ({
                    calls: window.harness.calls,
                    commits: window.harness.commits.length,
                    finished: window.harness.finished
                  }));

// What the LMS gives the page on the learner's next visit: what it
// committed, entered as a resume.
export const nextVisit = (committed) =>
    ({...committed, core: {...committed.core, entry: 'resume'}});
