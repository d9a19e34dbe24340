// Debian's chromium for the page's tests and benchmark, started as the
// machine allows: found on PATH (or CHROMIUM), with no background traffic.
import {existsSync} from 'node:fs';
import path from 'node:path';
import {chromium} from 'playwright-core';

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

export function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: findChromium(),
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update',
      '--disable-sync', ...extraArgs
    ],
  });
}
