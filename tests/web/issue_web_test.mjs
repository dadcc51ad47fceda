// `lunacieca-issue web` in chromium: the page written with an issue of its
// own, served on 127.0.0.1, reads that article; the service
// worker's list names its files with their SHA-256; the sample issue's
// files are gone from the folder.
//   node issue_web_test.mjs PAGE_DIR DRIVER_DIR LUNACIECA_ISSUE
// A PAGE_DIR of '-' takes the page installed with the tool, as a user of
// the package does (the Debian package's test).
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync,
        writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import * as browser from './browser.mjs';

const installed = process.argv[2] === '-';
const [pageDir, driverDir, tool] = [installed ? '/usr/share/lunacieca/web' : process.argv[2],
                                    ...process.argv.slice(3)].map((arg) => path.resolve(arg));
const chromium = browser.findChromium();
if (!chromium) browser.skip('no chromium on PATH');
const playwright = browser.loadPlaywright(driverDir);
if (!playwright) {
  console.error(`playwright-core is not installed in ${driverDir} (scripts/setup test installs it)`);
  process.exit(1);
}

const root = mkdtempSync(path.join(os.tmpdir(), 'lunacieca-issue-web-'));
const {check, done} = browser.checks();
const run = (args) => {
  const result = spawnSync(tool, args, {cwd: root, encoding: 'utf8'});
  assert.equal(result.status, 0, `${args.join(' ')}: ${result.stderr}`);
  return result.stdout;
};

try {
  // An issue of its own: two articles, with words the sample issue lacks.
  mkdirSync(path.join(root, 'texts'));
  writeFileSync(path.join(root, 'texts', 'F32.txt'),
                'Una prova di pubblicazione.\nSeconda riga, con la città.\n');
  writeFileSync(path.join(root, 'texts', 'F11.txt'), 'Indice di prova.\n');
  run(['build', 'texts', 'mine']);
  // The folder had a page with the sample issue before.
  mkdirSync(path.join(root, 'site'));
  writeFileSync(path.join(root, 'site', 'F54.lc'), 'old');
  run(installed ? ['web', 'site', 'mine'] : ['web', '--page-from', pageDir, 'site', 'mine']);

  await check('the folder holds the page and the issue, and nothing of the one before', () => {
    const names = readdirSync(path.join(root, 'site')).sort();
    for (const name of ['index.html', 'page.js', 'lunacieca.js', 'lunacieca.wasm',
                        'service-worker.js', 'F11.lc', 'F32.lc']) {
      assert.ok(names.includes(name), name);
    }
    assert.ok(!names.includes('F54.lc'), 'the earlier issue\'s F54.lc');
    const index = readFileSync(path.join(root, 'site', 'index.html'), 'utf8');
    assert.match(index, /data-issue="F11\.lc F32\.lc"/);
  });

  await check('the service worker keeps each file by its SHA-256', () => {
    const worker = readFileSync(path.join(root, 'site', 'service-worker.js'), 'utf8');
    const kept = [...worker.matchAll(/\['([^']+)', '([0-9a-f]{64})'\]/g)];
    assert.ok(kept.length > 5);
    const names = kept.map(([, name]) => name);
    assert.ok(names.includes('F32.lc') && names.includes('F11.lc') && !names.includes('F54.lc'));
    for (const [, name, hash] of kept) {
      const bytes = readFileSync(path.join(root, 'site', name));
      assert.equal(createHash('sha256').update(bytes).digest('hex'), hash, name);
    }
    const sample = readFileSync(path.join(pageDir, 'service-worker.js'), 'utf8');
    assert.notEqual(/kVersion = '(\w+)'/.exec(worker)[1], /kVersion = '(\w+)'/.exec(sample)[1]);
  });

  await check('served on 127.0.0.1, the page reads the issue\'s article', async () => {
    const server = await browser.serve(path.join(root, 'site'));
    const {context, close} = await browser.launch(playwright, chromium);
    try {
      const page = await context.newPage();
      await page.goto(`${server.url}#F32`);
      await browser.until('the article in the reading window', async () => {
        const rows = await page.$$eval('#text > div', (all) => all.map((row) => row.textContent));
        return rows.some((row) => row.includes('Una prova di pubblicazione.')) &&
               rows.some((row) => row.includes('Seconda riga, con la città.'));
      }, 20000);
    } finally {
      await close();
      await server.close();
    }
  });
} finally {
  rmSync(root, {recursive: true, force: true});
}
done();
