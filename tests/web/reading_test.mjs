// The page's reading view in chromium: on a 390 x 844 phone the bar offers
// it for the article of the address, and taken it opens at that place; its
// text is at least 14 CSS pixels high and its prose needs no sideways
// scrolling; the place is kept both ways, from the reader to the view and
// from the view back to the reader.  On a desktop nothing offers it; the
// Text control opens it.
//   node reading_test.mjs PAGE_DIR DRIVER_DIR
import assert from 'node:assert/strict';
import path from 'node:path';

import * as browser from './browser.mjs';

if (process.argv.length !== 4) {
  console.error('usage: node reading_test.mjs PAGE_DIR DRIVER_DIR');
  process.exit(2);
}
const [pageDir, driverDir] = process.argv.slice(2).map((arg) => path.resolve(arg));
const chromium = browser.findChromium();
if (!chromium) browser.skip('no chromium on PATH');
const playwright = browser.loadPlaywright(driverDir);
if (!playwright) {
  console.error(`playwright-core is not installed in ${driverDir} (scripts/setup test installs it)`);
  process.exit(1);
}

const {check, done} = browser.checks();

// The first line of the reading window, as the text layer has it (row 3,
// the columns inside the frame).
const firstWindowLine = (page) => page.$$eval('#text > div', (rows) =>
  rows.length > 3 ? rows[3].textContent.slice(2, 79).trimEnd() : null);
// The line at the top of the view, and facts of its layout.
const viewFacts = (page) => page.evaluate(() => {
  const view = document.getElementById('reading');
  const top = view.getBoundingClientRect().top;
  const lines = [...view.querySelectorAll('[data-line]')];
  const first = lines.find((line) => line.getBoundingClientRect().bottom > top + 1);
  const prose = [...view.querySelectorAll('p [data-line]')];
  const width = document.documentElement.clientWidth;
  return {
    hidden: view.hidden,
    top: first ? Number(first.dataset.line) : 0,
    topOffset: first ? first.getBoundingClientRect().top - top : 0,
    sizes: [...new Set(lines.map((line) => parseFloat(getComputedStyle(line).fontSize)))],
    proseBeyond: prose.filter((line) => [...line.getClientRects()].some((r) => r.right > width + 0.5))
                      .map((line) => line.dataset.line),
    viewScrolls: view.scrollWidth > view.clientWidth,
    pageScrolls: document.documentElement.scrollWidth > width,
    family: getComputedStyle(view).fontFamily,
  };
});
const lineText = (page, line) =>
  page.$eval(`#reading [data-line="${line}"]`, (element) => element.textContent.trimEnd());

const server = await browser.serve(pageDir);

const phone = await browser.launch(playwright, chromium, [], {
  viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true, deviceScaleFactor: 3,
});
try {
  const page = await phone.context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`${server.url}#F32:120`);

  await check('on a phone the bar offers the view, which opens at the place', async () => {
    await browser.until('the offer', () => page.isVisible('#offer-text'), 20000);
    assert.match(await page.textContent('#offer-text'), /FREQUENZE SFIZIOSE/);
    assert.ok((await viewFacts(page)).hidden, 'the view opened by itself');
    // Taken while the reader may still be on its way to line 120: the view
    // follows it there.
    await page.tap('#offer-text');
    await browser.until('the view at line 120', async () => (await viewFacts(page)).top === 120);
    const facts = await viewFacts(page);
    assert.equal(facts.top, 120);
    assert.ok(Math.abs(facts.topOffset) < 12, `line 120 is ${facts.topOffset}px from the top`);
  });

  await check('the text is 14 CSS pixels high or more, and prose needs no sideways scroll',
              async () => {
    const facts = await viewFacts(page);
    for (const size of facts.sizes) assert.ok(size >= 14, `a line of ${size}px`);
    assert.deepEqual(facts.proseBeyond, [], 'prose lines beyond the screen');
    assert.ok(!facts.viewScrolls, 'the view scrolls sideways');
    assert.ok(!facts.pageScrolls, 'the page scrolls sideways');
    assert.match(facts.family, /LunaCiecaVGA/);
  });

  await check('the place follows the view, and the reader takes it back', async () => {
    await page.evaluate(() => {
      const view = document.getElementById('reading');
      const line = view.querySelector('[data-line="150"]');
      view.scrollTop += line.getBoundingClientRect().top - view.getBoundingClientRect().top;
    });
    await browser.until('the address of line 150',
                        () => page.evaluate(() => location.hash === '#F32:150'));
    const expected = await lineText(page, 150);
    await page.tap('#text-view');
    await browser.until('the view closed', async () => (await viewFacts(page)).hidden);
    await browser.until('line 150 first in the reading window',
                        async () => (await firstWindowLine(page)) === expected, 20000);
    assert.equal(await page.evaluate(() => location.hash), '#F32:150');
  });

  await check('the page ran without an error', async () => assert.deepEqual(problems, []));
} finally {
  await phone.close();
}

const desktop = await browser.launch(playwright, chromium);
try {
  const page = await desktop.context.newPage();
  await page.goto(`${server.url}#F32:120`);
  await check('on a desktop the view waits for the Text control, then shows the place',
              async () => {
    await browser.until('the article', async () => (await firstWindowLine(page)) !== null &&
        page.evaluate(() => !document.getElementById('text-view').disabled), 20000);
    assert.ok((await viewFacts(page)).hidden, 'the view opened by itself');
    assert.ok(await page.isHidden('#offer-text'), 'a desktop offers the view');
    await page.click('#text-view');
    assert.ok(!(await viewFacts(page)).hidden);
    // The reader may still be on its way to line 120; the view follows it.
    await browser.until('the view at line 120', async () => (await viewFacts(page)).top === 120);
    const expected = await lineText(page, 120);
    await browser.until('the reader at line 120',
                        async () => (await firstWindowLine(page)) === expected, 20000);
    await page.keyboard.press('Escape');
    assert.ok((await viewFacts(page)).hidden);
    assert.equal(await page.evaluate(() => location.hash), '#F32:120');
  });
} finally {
  await desktop.close();
  await server.close();
}
done();
