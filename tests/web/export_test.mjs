// The exported web pages of an issue in a real browser: every page checked
// by axe-core (no violation of serious or critical impact), and read on a
// phone: the text at a reading size, no prose line wider than the screen.
//   node export_test.mjs HTML_DIR DRIVER_DIR
// HTML_DIR is the folder `lunacieca-issue export --html` wrote, DRIVER_DIR
// the folder playwright-core and axe-core are installed in.
import assert from 'node:assert/strict';
import {readdirSync} from 'node:fs';
import {createRequire} from 'node:module';
import path from 'node:path';

import * as browser from './browser.mjs';

if (process.argv.length !== 4) {
  console.error('usage: node export_test.mjs HTML_DIR DRIVER_DIR');
  process.exit(2);
}
const [htmlDir, driverDir] = process.argv.slice(2).map((arg) => path.resolve(arg));
const chromium = browser.findChromium();
if (!chromium) browser.skip('no chromium on PATH');
const playwright = browser.loadPlaywright(driverDir);
let axePath = null;
try {
  axePath = createRequire(path.join(driverDir, 'package.json')).resolve('axe-core/axe.min.js');
} catch {
}
if (!playwright || !axePath) {
  console.error(`playwright-core or axe-core is not installed in ${driverDir} ` +
                '(scripts/setup test installs them)');
  process.exit(1);
}

const pages = readdirSync(htmlDir).filter((name) => name.endsWith('.html')).sort();
assert.ok(pages.includes('index.html'), 'the folder has an index');
const server = await browser.serve(htmlDir);
const {check, done} = browser.checks();

const desktop = await browser.launch(playwright, chromium);
try {
  const page = await desktop.context.newPage();
  for (const name of pages) {
    await check(`${name}: no serious or critical accessibility violation`, async () => {
      await page.goto(server.url + name);
      await page.addScriptTag({path: axePath});
      const violations = await page.evaluate(async () => {
        const result = await window.axe.run(document);
        return result.violations.map((v) => ({id: v.id, impact: v.impact, help: v.help,
                                              nodes: v.nodes.length}));
      });
      const grave = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
      assert.deepEqual(grave, [], JSON.stringify(grave));
    });
  }
  if (pages.includes('font-licence.html')) {
    await check('the VGA font loads, and the pages link to its notice', async () => {
      await page.goto(server.url + 'F32.html');
      const loaded = await page.evaluate(async () => {
        await document.fonts.load('16px LunaCiecaVGA');
        return document.fonts.check('16px LunaCiecaVGA') &&
            [...document.fonts].some((f) => f.family === 'LunaCiecaVGA' && f.status === 'loaded');
      });
      assert.ok(loaded, 'LunaCiecaVGA did not load');
      assert.ok(await page.locator('footer a[href="font-licence.html"]').count() === 1);
    });
  }
  await check('a place opens its line: F32.html#L120 shows line 120 at the top', async () => {
    await page.goto(server.url + 'F32.html#L120');
    const top = await page.evaluate(() => document.getElementById('L120').getBoundingClientRect().top);
    assert.ok(Math.abs(top) < 2, `line 120 is at ${top}`);
  });
} finally {
  await desktop.close();
}

const phone = await browser.launch(playwright, chromium, [], {
  viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true, deviceScaleFactor: 3,
});
try {
  const page = await phone.context.newPage();
  for (const name of pages.filter((n) => /^F\d\d\.html$/.test(n))) {
    await check(`${name} on a phone: text 14 CSS pixels or more, prose within the screen`,
                async () => {
      await page.goto(server.url + name);
      const facts = await page.evaluate(() => {
        const lines = [...document.querySelectorAll('.text .line')];
        const width = document.documentElement.clientWidth;
        return {
          sizes: [...new Set(lines.map((l) => parseFloat(getComputedStyle(l).fontSize)))],
          wide: lines.filter((l) => l.getBoundingClientRect().right > width + 0.5).map((l) => l.id),
          scrollWidth: document.documentElement.scrollWidth,
          width,
        };
      });
      for (const size of facts.sizes) assert.ok(size >= 14, `a line of ${size}px`);
      assert.deepEqual(facts.wide, [], 'prose lines wider than the screen');
      assert.ok(facts.scrollWidth <= facts.width, 'the page scrolls sideways');
    });
  }
} finally {
  await phone.close();
  await server.close();
}
done();
