// Headless Chromium for the browser tests: the executable named by VOREL_CHROMIUM, or
// `chromium` found on PATH. One browser per test file; each test takes a fresh context.
// Never downloads a browser.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {chromium} = require('playwright-core');

const kArgs = [
  '--headless',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function IsExecutable(file) {
  try {
    fs.accessSync(file, fs.constants.X_OK);
    return fs.statSync(file).isFile();
  } catch {
    return false;
  }
}

function ChromiumExecutable() {
  const chosen = process.env.VOREL_CHROMIUM;
  if (chosen) {
    if (!IsExecutable(chosen)) {
      throw new Error(`VOREL_CHROMIUM names ${chosen}, which is not an executable file`);
    }
    return chosen;
  }
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (dir && IsExecutable(path.join(dir, 'chromium'))) return path.join(dir, 'chromium');
  }
  throw new Error(
      'no Chromium: set VOREL_CHROMIUM to a Chromium executable, or install Debian\'s ' +
      '"chromium" package so that `chromium` is on PATH');
}

async function LaunchChromium() {
  return chromium.launch({executablePath: ChromiumExecutable(), args: kArgs});
}

module.exports = {LaunchChromium};
