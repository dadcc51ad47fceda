// How long the web page's search takes to answer a keystroke on a large
// issue: 19 articles of 48 KB (nearly the 50,000 bytes the reader loads),
// written with lunacieca-issue web, in chromium.  Each figure is the time
// from the field's input event to the list of hits in the page, for a
// pattern typed letter by letter, after the field took the focus (which
// reads the articles for searching); one frame at 60 Hz is 16.7 ms.
//   node bench/page_search.mjs PAGE_DIR DRIVER_DIR LUNACIECA_ISSUE
import {spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import * as browser from '../tests/web/browser.mjs';

const [pageDir, driverDir, tool] = process.argv.slice(2).map((arg) => path.resolve(arg));
const playwright = browser.loadPlaywright(driverDir);
const chromium = browser.findChromium();
if (!playwright || !chromium) browser.skip('playwright-core or chromium missing');

const root = mkdtempSync(path.join(os.tmpdir(), 'lunacieca-search-bench-'));
const stems = ['F11', 'F12', 'F13', 'F14', 'F21', 'F22', 'F23', 'F24', 'F31', 'F32', 'F41', 'F42',
               'F43', 'F44', 'F51', 'F52', 'F53', 'F54', 'F99'];
const words = 'Perché la città non dorme: il modem chiama la BBS di notte, quando la linea ' +
              'è libera e nessuno alza la cornetta; ';
mkdirSync(path.join(root, 'texts'));
for (const stem of stems) {
  let text = '';
  for (let line = 0; text.length < 48000; ++line) {
    const start = (line * 7) % 60;
    text += (words + words).slice(start, start + 55 + (line % 17)) + ` ${line}\n`;
  }
  writeFileSync(path.join(root, 'texts', `${stem}.txt`), text);
}
const run = (args) => {
  const result = spawnSync(tool, args, {cwd: root, encoding: 'utf8'});
  if (result.status !== 0) throw new Error(`${args.join(' ')}: ${result.stderr}`);
};
run(['build', 'texts', 'issue']);
run(['web', '--page-from', pageDir, 'site', 'issue']);

const server = await browser.serve(path.join(root, 'site'));
const {context, close} = await browser.launch(playwright, chromium);
try {
  const page = await context.newPage();
  await page.goto(server.url);
  await browser.until('the reader running', () => page.evaluate(() => Boolean(window.lunacieca.run)),
                      30000);
  const times = await page.evaluate(() => {
    const field = document.getElementById('search');
    const type = (text) => {
      field.value = text;
      const start = performance.now();
      field.dispatchEvent(new Event('input'));
      return {text, ms: performance.now() - start,
              hits: document.getElementById('hit-count').textContent};
    };
    const start = performance.now();
    field.focus();  // as '/' or a click does: the articles are read for searching
    const out = [{text: '(focus)', ms: performance.now() - start, hits: ''}];
    for (const pattern of ['perche', 'cornetta', 'zzz']) {
      for (let i = 1; i <= pattern.length; ++i) out.push(type(pattern.slice(0, i)));
    }
    return out;
  });
  for (const {text, ms, hits} of times) {
    console.log(`${text.padEnd(10)} ${ms.toFixed(2).padStart(8)} ms  ${hits}`);
  }
  const later = times.slice(1).map((t) => t.ms).sort((a, b) => a - b);
  console.log(`reading the articles at focus ${times[0].ms.toFixed(1)} ms; a keystroke: median ` +
              `${later[Math.floor(later.length / 2)].toFixed(1)} ms, worst ` +
              `${later[later.length - 1].toFixed(1)} ms (a frame: 16.7 ms)`);
} finally {
  await close();
  await server.close();
  rmSync(root, {recursive: true, force: true});
}
