// One `vorel serve` process for a test file: started on 127.0.0.1 with port 0, a fresh data
// folder and its own registry file (and, when asked, the moderators' console on a port of its
// own); stopped with SIGTERM (by its pid) when the file is done.
// Called from a test file's before/after hooks; one server per call, nothing shared.
'use strict';

const {spawn, spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const kRepoDir = path.resolve(__dirname, '..', '..', '..');
const kListeningPrefix = 'listening on http://127.0.0.1:';
const kConsolePrefix = 'console on http://127.0.0.1:';
const kStartLimitMs = 30000;
const kStopLimitMs = 10000;

function VorelExecutable() {
  const buildDir = process.env.VOREL_BUILD_DIR || path.join(kRepoDir, 'build');
  const executable = path.join(buildDir, 'vorel');
  try {
    fs.accessSync(executable, fs.constants.X_OK);
  } catch {
    throw new Error(
        `no vorel executable at ${executable}: build it first, or set VOREL_BUILD_DIR ` +
        'to the build folder that holds it');
  }
  return executable;
}

// Servers still running when the test process ends, normally or by a signal, are stopped here.
const running = new Set();
for (const signal of ['SIGINT', 'SIGTERM']) process.once(signal, () => process.exit(1));
process.on('exit', () => {
  for (const child of running) {
    try {
      process.kill(child.pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
});

class VorelServer {
  constructor(child, folder, baseUrl) {
    this.child_ = child;
    this.folder_ = folder;
    this.baseUrl = baseUrl;  // "http://127.0.0.1:PORT/"
    this.consoleUrl = '';    // "http://127.0.0.1:PORT/" of the console, when started with one
  }

  // An address of the moderators' console, e.g. ConsoleUrl('posts').
  ConsoleUrl(relative) {
    return new URL(relative, this.consoleUrl).href;
  }

  // Runs `vorel ARGS... --data DATA` on this server's board; its standard output. `input`
  // goes to its standard input.
  RunVorel(args, input = '') {
    const registry = path.join(this.folder_, 'registry.ini');
    const result = spawnSync(
        VorelExecutable(), ['--registry', registry, ...args, '--data', path.join(this.folder_, 'data')],
        {input, encoding: 'utf8'});
    if (result.status !== 0) throw new Error(`vorel ${args.join(' ')}: ${result.stderr}`);
    return result.stdout;
  }

  // The absolute address of a page or file of the site, e.g. Url('sort.asp?nextrecord=60').
  Url(relative) {
    return new URL(relative, this.baseUrl).href;
  }

  ErrorLog() {
    try {
      return fs.readFileSync(path.join(this.folder_, 'server.err'), 'utf8');
    } catch {
      return '';
    }
  }

  async Stop() {
    const child = this.child_;
    if (child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      process.kill(child.pid, 'SIGTERM');
      let timer;
      const late = new Promise((resolve) => {
        timer = setTimeout(() => resolve('late'), kStopLimitMs);
      });
      if ((await Promise.race([exited, late])) === 'late') {
        process.kill(child.pid, 'SIGKILL');
        await exited;
      }
      clearTimeout(timer);
    }
    running.delete(child);
    fs.rmSync(this.folder_, {recursive: true, force: true});
  }
}

// `options.console`: also serve the moderators' console (on 127.0.0.1, a port of its own);
// `options.serveArgs` go to `serve` after the test's own.
async function StartServer(options = {}) {
  const executable = VorelExecutable();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vorel-browser-'));
  const registry = path.join(folder, 'registry.ini');
  const site = process.env.VOREL_SITE_DIR || path.join(kRepoDir, 'site');
  const errorFile = fs.openSync(path.join(folder, 'server.err'), 'w');
  const child = spawn(
      executable,
      [
        '--registry', registry, 'serve', '--port', '0', '--data', path.join(folder, 'data'),
        '--site', site,
        // The tests post from one address faster than any visitor: no rate limit.
        '--save-limit', '0',
        ...(options.console ? ['--admin-address', '127.0.0.1:0'] : []),
        ...(options.serveArgs || [])
      ],
      {env: {...process.env, VOREL_REGISTRY: registry}, stdio: ['ignore', 'pipe', errorFile]});
  fs.closeSync(errorFile);
  running.add(child);

  // The first line, or with a console the first two.
  const linesWanted = options.console ? 2 : 1;
  const firstLine = new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('no "listening" line in time')), kStartLimitMs);
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const lines = text.split('\n');
      if (lines.length > linesWanted) {
        clearTimeout(timer);
        resolve(lines.slice(0, linesWanted).join('\n'));
      }
    });
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`vorel serve ended (code ${code}, signal ${signal}) before listening`));
    });
    child.once('error', (error) => {
      clearTimeout(timer);
      reject(error);
    });
  });

  const server = new VorelServer(child, folder, '');
  let line;
  try {
    line = await firstLine;
  } catch (error) {
    const log = server.ErrorLog();
    await server.Stop();
    throw new Error(`${error.message}\n${log}`);
  }
  child.stdout.resume();  // keep draining so the server never blocks on a full pipe
  const [boardLine, consoleLine] = line.split('\n');
  line = boardLine;
  if (options.console) {
    const consoleMatch = /^console on http:\/\/127\.0\.0\.1:(\d+)\/$/.exec(consoleLine.trimEnd());
    if (!consoleMatch) {
      await server.Stop();
      throw new Error(`vorel serve said "${consoleLine}" instead of "${kConsolePrefix}PORT/"`);
    }
    server.consoleUrl = `http://127.0.0.1:${consoleMatch[1]}/`;
  }
  const match = /^listening on http:\/\/127\.0\.0\.1:(\d+)\/$/.exec(line.trimEnd());
  if (!line.startsWith(kListeningPrefix) || !match) {
    await server.Stop();
    throw new Error(`vorel serve said "${line}" instead of "${kListeningPrefix}PORT/"`);
  }
  server.baseUrl = `http://127.0.0.1:${match[1]}/`;
  return server;
}

module.exports = {
  StartServer,
  kRepoDir
};
