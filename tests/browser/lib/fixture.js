// The per-file fixture: a fresh board server and a headless Chromium, started in `before` and
// stopped in `after` of the suite that calls UseBoard(); and a fresh browser context per test.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const {before, after} = require('node:test');
const {StartServer, kRepoDir} = require('./vorel_server');
const {LaunchChromium} = require('./chromium');

const kArtifactsDir = path.join(kRepoDir, 'test-artifacts');
// How long one browser step (a click, a navigation, a wait for a page) may take before the
// test fails: pages come from 127.0.0.1, so this is generous even on a slow machine.
const kStepLimitMs = 15000;

// Returns { server, browser }, filled in once the suite's `before` has run; `options` go to
// StartServer (vorel_server.js): `console`, `serveArgs`.
function UseBoard(options = {}) {
  const board = {server: null, browser: null};
  before(async () => {
    board.server = await StartServer(options);
    board.browser = await LaunchChromium();
  });
  after(async () => {
    if (board.browser) await board.browser.close();
    if (board.server) await board.server.Stop();
  });
  return board;
}

// A page in a context of its own (its own cookies), closed when the test `t` ends. Script
// errors on the page are collected in page.scriptErrors.
async function NewPage(board, t) {
  const context = await board.browser.newContext();
  t.after(() => context.close());
  context.setDefaultTimeout(kStepLimitMs);
  const page = await context.newPage();
  page.scriptErrors = [];
  page.on('pageerror', (error) => page.scriptErrors.push(error.message));
  return page;
}

// Saves a full-page screenshot as test-artifacts/NAME.png.
async function SaveScreenshot(page, name) {
  fs.mkdirSync(kArtifactsDir, {recursive: true});
  await page.screenshot({path: path.join(kArtifactsDir, `${name}.png`), fullPage: true});
}

module.exports = {
  UseBoard,
  NewPage,
  SaveScreenshot
};
