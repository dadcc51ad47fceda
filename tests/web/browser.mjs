// What the web page's tests and the measuring script share: a small static
// server for the page's folder on 127.0.0.1, and Debian's chromium, headless,
// driven by playwright-core (installed by scripts/setup into
// build/web-driver; it downloads no browser of its own).
import {spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, statSync} from 'node:fs';
import http from 'node:http';
import {createRequire} from 'node:module';
import os from 'node:os';
import path from 'node:path';
import {gzipSync} from 'node:zlib';

// Exit status that tells ctest the test was skipped.
export const kSkipped = 77;

export function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(kSkipped);
}

// The browser found on PATH, as the user would start it.
export function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
      const candidate = path.join(dir, name);
      if (dir && existsSync(candidate)) return candidate;
    }
  }
  return null;
}

export function loadPlaywright(driverDir) {
  const require = createRequire(path.join(path.resolve(driverDir), 'package.json'));
  try {
    return require('playwright-core');
  } catch {
    return null;
  }
}

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.woff': 'font/woff',
};

// Serves `root` on a free port of 127.0.0.1, gzip-compressed where the
// browser takes it, as a web server would.  Names in `hidden` (file names
// relative to root) answer 404, as if they were not there.  `answers`
// (a Map, which the test may change while the page runs) tells how a file
// is answered instead, as a failing server would:
//   {status: 500}        that status, with a short text;
//   {hang: true}         never: the request waits until the server closes;
//   {cutAfter: N}        the file's whole length announced, N bytes sent,
//                        then the connection closed;
//   {stallAfter: N}      the same, but the connection left open, silent;
//   {truncate: N}        the first N bytes, with their honest length;
// and with `times: K`, only the next K requests, after which the rule goes.
// Resolves to {url, requests, close()}: `requests` lists the names asked
// for, in order; close() also ends the connections the browser keeps.
export function serve(root, hidden = new Set(), answers = new Map()) {
  // Each file compressed once, until it changes.
  const packed = new Map();
  const gzipOf = (file, body) => {
    const key = `${file} ${statSync(file).mtimeMs} ${body.length}`;
    if (!packed.has(key)) packed.set(key, gzipSync(body));
    return packed.get(key);
  };
  const requests = [];
  // The rule for `name`, if any, counted as used.
  const ruleFor = (name) => {
    const rule = answers.get(name);
    if (!rule) return null;
    if (rule.times !== undefined && --rule.times <= 0) answers.delete(name);
    return rule;
  };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = path.join(root, name === '' ? 'index.html' : name);
    const inside = path.relative(root, file);
    requests.push(inside);
    const rule = ruleFor(inside);
    if (rule && rule.hang) return;
    if (rule && rule.status) {
      response.writeHead(rule.status, {'Content-Type': 'text/plain', 'Cache-Control': 'no-store'});
      response.end(`status ${rule.status}`);
      return;
    }
    if (inside.startsWith('..') || hidden.has(inside) || !existsSync(file) ||
        !statSync(file).isFile()) {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found');
      return;
    }
    const type = kTypes[path.extname(file)] || 'application/octet-stream';
    const headers = {'Content-Type': type, 'Cache-Control': 'no-store'};
    let body = readFileSync(file);
    if (rule) {
      // Plain bytes, so that the lengths are those of the file.
      if (rule.truncate !== undefined) body = body.subarray(0, rule.truncate);
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      const sent = rule.cutAfter ?? rule.stallAfter;
      if (sent === undefined) {
        response.end(body);
      } else {
        response.write(body.subarray(0, sent), () => {
          if (rule.cutAfter !== undefined) response.destroy();
        });
      }
      return;
    }
    if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = gzipOf(file, body);
      headers['Content-Encoding'] = 'gzip';
    }
    response.writeHead(200, headers);
    response.end(body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      const close = () => new Promise((r) => {
        server.close(r);
        server.closeAllConnections();
      });
      resolve({url: `http://127.0.0.1:${port}/`, requests, close});
    });
  });
}

// Starts chromium headless with a fresh profile; `options` are more of the
// context's (a phone's viewport, touch, a locale).  Resolves to
// {context, close()}.
export async function launch(playwright, executablePath, extraArgs = [], options = {}) {
  const profile = mkdtempSync(path.join(os.tmpdir(), 'lunacieca-chromium-'));
  const context = await playwright.chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    viewport: {width: 1000, height: 700},
    ...options,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', ...extraArgs],
  });
  return {
    context,
    close: async () => {
      await context.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// Polls `probe` (an async function) until it returns a true value, or
// fails after `timeoutMs` with `what` in the message.
// A runner of named checks, for a test file of several: each prints "ok"
// or "not ok" with its error, and done() ends the process failed if any
// failed.
export function checks() {
  let failures = 0;
  return {
    check: async (what, body) => {
      try {
        await body();
        console.log(`ok - ${what}`);
      } catch (error) {
        failures += 1;
        console.log(`not ok - ${what}\n${error.stack}`);
      }
    },
    done: () => process.exit(failures === 0 ? 0 : 1),
  };
}

export async function until(what, probe, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// The fonts a built page carries, best first, as paths.
export function fontsOfPage(pageDir) {
  const html = readFileSync(path.join(pageDir, 'index.html'), 'utf8');
  const fonts = /data-fonts="([^"]*)"/.exec(html);
  return fonts ? fonts[1].split(/\s+/).filter(Boolean).map((name) => path.join(pageDir, name)) : [];
}

// A PNG as RGB bytes with its width and height, through ImageMagick.
export function decodePng(png) {
  const size = spawnSync('identify', ['-format', '%w %h', 'png:-'], {input: png, encoding: 'utf8'});
  if (size.status !== 0) throw new Error(`identify failed: ${size.stderr}`);
  const [width, height] = size.stdout.trim().split(' ').map(Number);
  const raw = spawnSync('convert', ['png:-', '-depth', '8', 'rgb:-'],
                        {input: png, maxBuffer: 1 << 26});
  if (raw.status !== 0) throw new Error(`convert failed: ${raw.stderr}`);
  return {width, height, rgb: raw.stdout};
}

// The lunacieca program's picture of a key script, as RGB bytes with its
// width and height, its glyphs taken from `fonts` first (the page's, so
// that both draw the same letters): `lunacieca --picture` writes a PNG.
export function pictureOf(lunacieca, issueDir, keys, fonts = []) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'lunacieca-picture-'));
  try {
    const png = path.join(dir, 'picture.png');
    const fontArguments = fonts.flatMap((font) => ['--font', font]);
    const made = spawnSync(lunacieca, ['--picture', png, '--keys', keys, ...fontArguments],
                           {cwd: issueDir});
    if (made.status !== 0) throw new Error(`lunacieca --picture failed: ${made.stderr}`);
    return decodePng(readFileSync(png));
  } finally {
    rmSync(dir, {recursive: true, force: true});
  }
}
