// The web page's search in chromium: the hits are the lines the issue
// tool's grep finds, each a link that opens the reader at its place; the
// number of hits is said; `/` reaches the field only while the reader does
// not have the keyboard.
//   node search_test.mjs PAGE_DIR DRIVER_DIR LUNACIECA_ISSUE
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import path from 'node:path';

import * as browser from './browser.mjs';

if (process.argv.length !== 5) {
  console.error('usage: node search_test.mjs PAGE_DIR DRIVER_DIR LUNACIECA_ISSUE');
  process.exit(2);
}
const [pageDir, driverDir, tool] = process.argv.slice(2).map((arg) => path.resolve(arg));
const chromium = browser.findChromium();
if (!chromium) browser.skip('no chromium on PATH');
const playwright = browser.loadPlaywright(driverDir);
if (!playwright) {
  console.error(`playwright-core is not installed in ${driverDir} (scripts/setup test installs it)`);
  process.exit(1);
}

// What the tool's grep finds in the page's own article files: place, text.
function grep(pattern) {
  const found = spawnSync(tool, ['grep', '--color=never', pattern, pageDir], {encoding: 'utf8'});
  assert.ok(found.status === 0 || found.status === 1, found.stderr);
  return found.stdout.split('\n').filter(Boolean).map((line) => {
    const [place, title, ...text] = line.split(': ');
    return {place, title, text: text.join(': ')};
  });
}

const server = await browser.serve(pageDir);
const {context, close} = await browser.launch(playwright, chromium);
const {check, done} = browser.checks();

const page = await context.newPage();
const problems = [];
page.on('pageerror', (error) => problems.push(error.message));
await page.goto(server.url);
await browser.until('the reader running', () => page.evaluate(() => Boolean(window.lunacieca.run)));

const hitsShown = () => page.$$eval('#hit-list a', (links) => links.map((link) => ({
  place: decodeURIComponent(link.getAttribute('href').slice(1)),
  where: link.querySelector('.where').textContent,
  text: link.querySelector('.line').textContent,
  marked: [...link.querySelectorAll('mark')].map((mark) => mark.textContent),
})));

for (const [typed, pattern] of [['perche', 'perche'], ['CITTÀ', 'CITTÀ'], ['unix', 'unix'],
                                ['zzqqzz', 'zzqqzz']]) {
  await check(`typing ${typed} lists the lines grep finds, the matches marked`, async () => {
    await page.fill('#search', typed);
    const expected = grep(pattern);
    const shown = await hitsShown();
    assert.deepEqual(shown.map((hit) => [hit.place, hit.text]),
                     expected.map((hit) => [hit.place, hit.text]));
    for (const hit of shown) {
      assert.ok(hit.marked.length > 0, `${hit.place} has a mark`);
      for (const mark of hit.marked) {
        assert.equal(mark.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase(),
                     typed.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase());
      }
    }
    const count = await page.textContent('#hit-count');
    assert.match(count, expected.length === 0 ? /^(No line found|Nessuna riga trovata)$/ :
                 new RegExp(`^${expected.length} `));
    assert.equal(await page.getAttribute('#hit-count', 'role'), 'status', 'the count is said');
  });
}

await check('choosing a hit opens the reader at its place', async () => {
  await page.fill('#search', 'frequenze');
  const target = (await hitsShown()).find((hit) => hit.place.startsWith('F32:'));
  assert.ok(target, 'a hit in F32');
  await page.click(`#hit-list a[href="#${target.place}"]`);
  await browser.until(`the address ${target.place}`,
                      () => page.evaluate((place) => location.hash === '#' + place, target.place));
  // The line is the first of the reading window (row 2 of the text layer),
  // unless the article ends before a page's worth below it.
  await browser.until('the line in the reading window', async () => {
    const rows = await page.$$eval('#text > div', (all) => all.map((row) => row.textContent));
    return rows.some((row) => row.includes(target.text.trim()));
  }, 20000);
  await browser.until('the reader has the keyboard',
                      () => page.evaluate(() => document.activeElement.id === 'reader'));
});

await check('/ reaches the field only while the reader does not have the keyboard', async () => {
  await page.focus('#reader');
  await page.keyboard.press('/');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'reader');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('/');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'search');
  await page.keyboard.press('Escape');
  assert.equal(await page.inputValue('#search'), '');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'reader');
  assert.ok(await page.isHidden('#results'));
});

await check('the page ran without an error', async () => {
  assert.deepEqual(problems, []);
});

await close();
await server.close();
done();
