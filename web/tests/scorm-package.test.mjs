// The SCORM 1.2 package as make scorm writes it (cmake/scorm_package.sh),
// made from a small page of files: its manifest read back with xmllint and
// its zip listed with unzip.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, utimesSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {test} from 'node:test';

const SCRIPT =
    new URL('../../cmake/scorm_package.sh', import.meta.url).pathname;
const PAGE = {
  'index.html': '<!doctype html>',
  'calc_web.js': '//',
  'style.css': '',
  'modules/x.js': '',
  'fonts/f.woff2': '\0'
};

function page() {
  const dir = mkdtempSync(join(tmpdir(), 'scorm-'));
  for (const [name, text] of Object.entries(PAGE)) {
    mkdirSync(join(dir, 'web', name, '..'), {recursive: true});
    writeFileSync(join(dir, 'web', name), text);
  }
  return dir;
}

function make(dir, set, level, pass) {
  const zip = join(dir, 'out', 'p.zip');
  const r = spawnSync('sh', [SCRIPT, join(dir, 'web'), zip, set, level, pass], {
    encoding: 'utf8',
    env: {...process.env, SOURCE_DATE_EPOCH: '1700000000'}
  });
  return {...r, zip, manifest: join(dir, 'out', 'package', 'imsmanifest.xml')};
}

// The text (or attribute) values at an XPath over local names.
const xpath = (file, path) =>
    execFileSync('xmllint', ['--xpath', path, file], {encoding: 'utf8'}).trim();
const named = (...steps) => '/' +
    steps
        .map(
            (s) => s.startsWith('@') ? `@*[local-name()="${s.slice(1)}"]` :
                                       `*[local-name()="${s}"]`)
        .join('/');

test('ScormPackage/ManifestNamesOneScoAndTheTeachersChoice', () => {
  const cases = [
    // SET, LEVEL, PASS, datafromlms (none: no element)
    ['3-42', '', '80', 'SET=3-42'],
    ['', '4', '65', 'LEVEL=4'],
    ['', '', '100', null],
    ['1-4294967295', '', '0', 'SET=1-4294967295'],
  ];
  for (const [set, level, pass, data] of cases) {
    const dir = page();
    const r = make(dir, set, level, pass);
    assert.equal(r.status, 0, r.stderr);
    execFileSync('xmllint', ['--noout', r.manifest]);
    const item = ['manifest', 'organizations', 'organization', 'item'];
    const resource = ['manifest', 'resources', 'resource'];
    const got = (...s) => xpath(r.manifest, `string(${named(...s)})`);
    assert.equal(got('manifest', 'metadata', 'schema'), 'ADL SCORM');
    assert.equal(got('manifest', 'metadata', 'schemaversion'), '1.2');
    assert.equal(
        xpath(
            r.manifest,
            `count(${named('manifest', 'organizations', 'organization')})`),
        '1');
    assert.equal(
        xpath(
            r.manifest,
            `count(${
                named('manifest', 'organizations', 'organization', 'item')})`),
        '1');
    assert.equal(xpath(r.manifest, `count(${named(...resource)})`), '1');
    assert.equal(got(...resource, '@scormtype'), 'sco');
    assert.equal(got(...resource, '@href'), 'index.html');
    assert.equal(
        got(...item, '@identifierref'), got(...resource, '@identifier'));
    assert.equal(got(...item, 'masteryscore'), pass);
    assert.equal(
        xpath(r.manifest, `count(${named(...item, 'datafromlms')})`),
        data ? '1' : '0');
    if (data) assert.equal(got(...item, 'datafromlms'), data);

    // Every file of the zip listed, and every file listed in the zip.
    const listed = xpath(r.manifest, `${named(...resource, 'file', '@href')}`)
                       .split(/\s+/)
                       .map((a) => a.replace(/^href="(.*)"$/, '$1'));
    const zipped = execFileSync('unzip', ['-Z1', r.zip], {encoding: 'utf8'})
                       .split('\n')
                       .filter(Boolean);
    assert.deepEqual([...listed].sort(), Object.keys(PAGE).sort());
    assert.deepEqual(
        zipped.filter((f) => f !== 'imsmanifest.xml').sort(),
        [...listed].sort());
    assert.ok(zipped.includes('imsmanifest.xml'), 'the manifest at the root');
  }
});

test('ScormPackage/SameFilesSameBytes', () => {
  const dir = page();
  const first = readFileSync(make(dir, '2-7', '', '80').zip);
  for (const name of Object.keys(PAGE))  // files copied an hour later
    utimesSync(join(dir, 'web', name), 1700003600, 1700003600);
  const again = readFileSync(make(dir, '2-7', '', '80').zip);
  assert.ok(first.equals(again));
  const times = execFileSync(
                    'unzip', ['-Z', '-T', make(dir, '2-7', '', '80').zip],
                    {encoding: 'utf8', env: {...process.env, TZ: 'UTC'}})
                    .split('\n')
                    .filter((l) => /^-/.test(l))
                    .map((l) => l.split(/\s+/)[6]);
  assert.deepEqual(
      new Set(times), new Set(['20231114.221320']), 'SOURCE_DATE_EPOCH');
});

test('ScormPackage/RefusesWhatItCannotMake', () => {
  const cases = [
    // SET, LEVEL, PASS, what the error says
    ['3', '', '80', /SET=3 is not LEVEL-SEED/],
    ['3-42-1', '', '80', /SET=3-42-1 is not LEVEL-SEED/],
    ['-3-42', '', '80', /not LEVEL-SEED/],
    ['', 'x', '80', /LEVEL=x is not a level number/],
    ['3-42', '3', '80', /give one/],
    ['', '', '101', /PASS=101 is not a whole number from 0 to 100/],
    ['', '', '', /PASS= is not/],
    ['', '', '8.5', /PASS=8.5 is not/],
  ];
  const spaced = page();
  writeFileSync(join(spaced, 'web', 'a b.js'), '');
  const r = make(spaced, '', '', '80');
  assert.equal(r.status, 2);
  assert.match(r.stderr, /a file whose name needs escaping: a b\.js/);
  for (const [set, level, pass, says] of cases) {
    const r = make(page(), set, level, pass);
    assert.equal(r.status, 2, `${set} ${level} ${pass}`);
    assert.match(r.stderr, says);
  }
});

// The package make scorm wrote (make web-test makes it first): the page's
// launch file, every file listed, and no file of the summary's.
const BUILT =
    new URL('../../build/scorm/postfix-calc-scorm12.zip', import.meta.url)
        .pathname;
test(
    'ScormPackage/TheBuiltPackageListsItsFiles',
    {skip: !existsSync(BUILT) && 'no build/scorm: make scorm'}, () => {
      const dir = mkdtempSync(join(tmpdir(), 'scorm-built-'));
      execFileSync('unzip', ['-q', BUILT, '-d', dir]);
      const manifest = join(dir, 'imsmanifest.xml');
      execFileSync('xmllint', ['--noout', manifest]);
      const listed =
          xpath(
              manifest,
              named('manifest', 'resources', 'resource', 'file', '@href'))
              .split(/\s+/)
              .map((a) => a.replace(/^href="(.*)"$/, '$1'));
      const zipped = execFileSync('unzip', ['-Z1', BUILT], {encoding: 'utf8'})
                         .split('\n')
                         .filter((f) => f && f !== 'imsmanifest.xml');
      assert.deepEqual(listed.sort(), zipped.sort());
      assert.ok(listed.includes('index.html') && listed.includes('page.js'));
      assert.ok(
          !listed.some((f) => f.startsWith('summary.')),
          'the teacher\'s page left out');
    });
