// The web page in a real browser: Debian's chromium, headless, with real key
// events (playwright's keyboard goes through the browser's input pipeline).
//   node page_test.mjs PAGE_DIR DRIVER_DIR LUNACIECA
// PAGE_DIR is the built page (build/web), DRIVER_DIR the folder playwright-core
// is installed in, LUNACIECA the host program, whose --picture of the same
// keys is what the canvas must show.
import assert from 'node:assert/strict';
import {copyFileSync, mkdtempSync, readdirSync, rmSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import * as browser from './browser.mjs';

if (process.argv.length !== 5) {
  console.error('usage: node page_test.mjs PAGE_DIR DRIVER_DIR LUNACIECA');
  process.exit(2);
}
const [pageDir, driverDir, lunacieca] = process.argv.slice(2).map((arg) => path.resolve(arg));
const chromium = browser.findChromium();
if (!chromium) browser.skip('no chromium on PATH');
const playwright = browser.loadPlaywright(driverDir);
if (!playwright) {
  console.error(`playwright-core is not installed in ${driverDir} ` +
                '(scripts/setup test installs it)');
  process.exit(1);
}

// ---------------------------------------------------------------------------
// Pictures.

// The canvas as RGB bytes, with its size.
async function canvasPicture(page) {
  const {width, height, base64} = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const {data} = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let binary = '';
    const rgb = new Uint8Array(canvas.width * canvas.height * 3);
    for (let i = 0, j = 0; i < data.length; i += 4, j += 3) {
      rgb[j] = data[i];
      rgb[j + 1] = data[i + 1];
      rgb[j + 2] = data[i + 2];
    }
    for (let i = 0; i < rgb.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    }
    return {width: canvas.width, height: canvas.height, base64: btoa(binary)};
  });
  return {width, height, rgb: Buffer.from(base64, 'base64')};
}

function differingPixels(a, b) {
  if (a.width !== b.width || a.height !== b.height) return Infinity;
  let count = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
      ++count;
    }
  }
  return count;
}

// Waits until the canvas shows exactly `expected`.
async function untilCanvasIs(page, expected, what) {
  let last = null;
  try {
    await browser.until(what, async () => {
      last = await canvasPicture(page);
      return differingPixels(last, expected) === 0;
    });
  } catch (error) {
    const size = `${last.width} x ${last.height}`;
    throw new Error(`${error.message}: the canvas (${size}) differs in ` +
                    `${differingPixels(last, expected)} pixels from ${expected.width} x ` +
                    `${expected.height} expected`);
  }
}

const pictures = new Map();
function pictureOf(keys, issueDir = pageDir) {
  const key = `${issueDir}\n${keys}`;
  if (!pictures.has(key)) pictures.set(key, browser.pictureOf(lunacieca, issueDir, keys));
  return pictures.get(key);
}

const isWhite = (picture, i) =>
  picture.rgb[i] === 255 && picture.rgb[i + 1] === 255 && picture.rgb[i + 2] === 255;

// ---------------------------------------------------------------------------
// The page.

async function openPage(context, url) {
  const page = await context.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.goto(url);
  return {page, problems};
}

// Where the canvas is shown, and the room the screen gives it, in CSS
// pixels (the tests run at a device pixel ratio of 1).
const layout = (page) => page.evaluate(() => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return {x: r.x, y: r.y, width: r.width, height: r.height};
  };
  const canvas = document.getElementById('screen');
  return {canvas: box(canvas), room: box(document.getElementById('reader')),
          rendering: getComputedStyle(canvas).imageRendering, ratio: devicePixelRatio};
});

// The 4:3 rule, written out again: whole multiples of 720 x 540 (text) or
// 320 x 240 (mode 13h) where one fits, else the largest 4:3 rectangle.
function expectedPlace(nativeWidth, width, height) {
  const [baseWidth, baseHeight] = nativeWidth === 720 ? [720, 540] : [320, 240];
  const steps = Math.min(Math.floor(width / baseWidth), Math.floor(height / baseHeight));
  if (steps >= 1) return [baseWidth * steps, baseHeight * steps];
  return width * 3 <= height * 4 ? [width, Math.floor(width * 3 / 4)]
                                 : [Math.floor(height * 4 / 3), height];
}

async function checkPlace(page, nativeWidth) {
  const {canvas, room, rendering, ratio} = await layout(page);
  assert.equal(ratio, 1);
  assert.equal(rendering, 'pixelated', 'the picture is scaled without smoothing');
  const [width, height] = expectedPlace(nativeWidth, Math.floor(room.width),
                                        Math.floor(room.height));
  const where = `in a room of ${room.width} x ${room.height}`;
  assert.deepEqual([canvas.width, canvas.height], [width, height], `the picture's size ${where}`);
  assert.ok(Math.abs(canvas.x + canvas.width / 2 - (room.x + room.width / 2)) <= 0.5 &&
            Math.abs(canvas.y + canvas.height / 2 - (room.y + room.height / 2)) <= 0.5,
            `the picture is centred ${where}`);
}

const run = (page, what) => page.evaluate(`window.lunacieca.run && window.lunacieca.run.${what}`);
const untilIntro = (page) => browser.until('the first intro frame', async () =>
  (await pictureMode(page)) === '320x200');
const pictureMode = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  return `${canvas.width}x${canvas.height}`;
});

// ---------------------------------------------------------------------------
// The tests, in the order a user meets things.

const tests = [];
const test = (name, body) => tests.push({name, body});

let shared = null;  // the page most tests walk through

test('the page loads and the intro is drawn', async ({server, context}) => {
  shared = await openPage(context, server.url);
  await untilIntro(shared.page);
  assert.equal(await shared.page.evaluate(() => document.activeElement.id), 'reader',
               'the screen has the keyboard from the start');
  await checkPlace(shared.page, 320);
});

test("the intro shows the banner's white pixels at their place", async () => {
  // The banner is what stays white in two pictures of the intro a while
  // apart; the outline around it changes colour every frame.
  const early = pictureOf('wait:300'), late = pictureOf('wait:900');
  assert.equal(`${early.width}x${early.height}`, '320x200');
  const banner = [];
  for (let i = 0; i < early.rgb.length; i += 3) {
    if (isWhite(early, i) && isWhite(late, i)) banner.push(i);
  }
  assert.ok(banner.length > 200, `the banner has ${banner.length} white pixels`);
  await browser.until('the banner on the canvas', async () => {
    const canvas = await canvasPicture(shared.page);
    return canvas.width === 320 && banner.every((i) => isWhite(canvas, i));
  });
});

test('a held Enter ends the intro, and the title screen is the renderer\'s picture', async () => {
  const {page} = shared;
  const framesBefore = await run(page, 'frames');
  await page.keyboard.down('Enter');
  // The intro ends while Enter is still held.
  await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
  await page.keyboard.up('Enter');
  assert.ok((await run(page, 'frames')) > framesBefore);
  await untilCanvasIs(page, pictureOf('Enter'), 'the title screen');
});

test('the picture is 4:3 in whole steps where there is room, centred on black', async () => {
  const {page} = shared;
  for (const [width, height] of [[1000, 700], [1600, 1200], [600, 420], [1000, 700]]) {
    await page.setViewportSize({width, height});
    await browser.until('the resized picture', async () => {
      try {
        await checkPlace(page, 720);
        return true;
      } catch {
        return false;
      }
    });
    await checkPlace(page, 720);
  }
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).backgroundColor),
               'rgb(0, 0, 0)');
  // The Fullscreen button, there and back; the screen keeps the keyboard.
  const fullscreen = () => page.evaluate(() => document.fullscreenElement !== null);
  await page.click('#fullscreen');
  await browser.until('fullscreen', fullscreen);
  await checkPlace(page, 720);
  await page.click('#fullscreen');
  await browser.until('the window again', async () => !(await fullscreen()));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'reader');
});

test('Right, Enter, Down, Enter opens an article and PgDn scrolls it; the page stays put',
     async () => {
  const {page} = shared;
  // Make the page taller than the window, so that a key the browser kept
  // would scroll it.
  await page.evaluate(() => {
    document.documentElement.style.overflow = 'auto';
    document.body.style.overflow = 'visible';
    const spacer = document.createElement('div');
    spacer.style.cssText = 'position: absolute; top: 0; width: 1px; height: 5000px';
    document.body.appendChild(spacer);
  });
  assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight + 1000));
  for (const key of ['ArrowRight', 'Enter', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
  await untilCanvasIs(page, pictureOf('Enter Right Enter Down Enter'), 'the article');
  await page.keyboard.press('PageDown');
  await untilCanvasIs(page, pictureOf('Enter Right Enter Down Enter PgDn'), 'the article scrolled');
  for (const key of ['PageDown', 'ArrowDown', 'End', 'Space', 'PageUp']) {
    await page.keyboard.press(key);
  }
  await untilCanvasIs(page, pictureOf('Enter Right Enter Down Enter PgDn PgDn Down End Space PgUp'),
                      'the article after more keys');
  // A held key repeats as the keyboard's typematic does: each repeat is a
  // keystroke of its own.
  for (let i = 0; i < 3; ++i) await page.keyboard.down('ArrowDown');
  await page.keyboard.up('ArrowDown');
  await untilCanvasIs(
      page, pictureOf('Enter Right Enter Down Enter PgDn PgDn Down End Space PgUp Down Down Down'),
      'the article after a held Down');
  assert.equal(await page.evaluate(() => scrollY), 0, 'the page did not scroll');
});

test('Esc ends the program, the page says so and starts it again', async () => {
  const {page} = shared;
  await page.keyboard.press('Escape');
  await browser.until('the notice', () => page.isVisible('#notice'));
  assert.match(await page.textContent('#message'), /The reader has ended/);
  assert.equal(await run(page, 'exitCode'), 0);
  // Under the notice, the screen the program left: cleared.
  await untilCanvasIs(page, pictureOf('Enter Esc'), 'the cleared screen');
  assert.ok(await page.isVisible('#again'));
  // Start again with Enter, held so long that it repeats: the Enter was
  // the button's, and neither its repeats nor its release reach the reader.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
  await page.keyboard.down('Enter');
  await browser.until('a new intro', async () =>
    (await run(page, 'frames')) > 0 && (await pictureMode(page)) === '320x200' &&
    !(await page.isVisible('#notice')));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'reader');
  for (let i = 0; i < 3; ++i) await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  const frames = await run(page, 'frames');
  await browser.until('more intro frames', async () =>
    (await run(page, 'frames')) > frames + 10 || (await pictureMode(page)) !== '320x200');
  assert.equal(await pictureMode(page), '320x200', 'the intro goes on');
});

test('the page says how to give the reader the keyboard, and a key gives it', async () => {
  const {page} = shared;
  await page.evaluate(() => document.getElementById('reader').blur());
  assert.ok(await page.isVisible('#hint'));
  assert.match(await page.textContent('#hint'), /Click the screen or press a key/);
  // The key goes to the reader as well: a held Enter ends the intro.
  await page.keyboard.down('Enter');
  await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
  await page.keyboard.up('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'reader');
  assert.ok(!(await page.isVisible('#hint')));
  await untilCanvasIs(page, pictureOf('Enter'), 'the title screen');
});

test('the hidden category: the code typed, a round of lamps lost, the title screen back',
     async () => {
  // The deepest waits of the program: pauses inside the memory game inside
  // the code entry inside a pull-down.
  const {page} = shared;
  for (let i = 0; i < 5; ++i) await page.keyboard.press('ArrowRight');
  const title = pictureOf('Enter Right Right Right Right Right');
  await untilCanvasIs(page, title, 'the hidden category chosen');
  await page.keyboard.press('Enter');
  for (const key of 'QUARZO') await page.keyboard.press(key);
  // The lamps are shown.
  await browser.until('the memory game', async () =>
    differingPixels(await canvasPicture(page), title) > 1000);
  // A wrong answer loses the round.
  await page.keyboard.press('0');
  await untilCanvasIs(page, pictureOf(`Enter ${'Right '.repeat(5)}Enter Q U A R Z O 0 wait:10000`),
                      'the title screen after the game');
  assert.equal(await run(page, 'ended'), false);
});

test('the page ran without a console error', async () => {
  assert.deepEqual(shared.problems, []);
  await shared.page.close();
});

test('a missing article file shows an empty reading window', async ({page_dir, context}) => {
  // The same issue without F11.lc, served and given to --picture.
  const server = await browser.serve(page_dir, new Set(['F11.lc']));
  const issue = mkdtempSync(path.join(os.tmpdir(), 'lunacieca-issue-'));
  try {
    for (const name of readdirSync(page_dir)) {
      if (/^F\d\d\.lc$/i.test(name) && name !== 'F11.lc') {
        copyFileSync(path.join(page_dir, name), path.join(issue, name));
      }
    }
    const {page} = await openPage(context, server.url);
    await untilIntro(page);
    await page.keyboard.down('Enter');
    await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
    await page.keyboard.up('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    const expected = pictureOf('Enter Enter Enter', issue);
    assert.notEqual(differingPixels(expected, pictureOf('Enter Enter Enter')), 0,
                    'the article differs from the empty window');
    await untilCanvasIs(page, expected, 'the empty reading window');
    await page.close();
  } finally {
    await server.close();
    rmSync(issue, {recursive: true, force: true});
  }
});

test('opened as a file, the page runs where the browser allows it and says why not elsewhere',
     async ({page_dir, context}) => {
  const url = `file://${path.join(page_dir, 'index.html')}`;
  const strict = await openPage(context, url);
  await browser.until('the notice', () => strict.page.isVisible('#notice'));
  assert.match(await strict.page.textContent('#message'), /python3 -m http\.server/);
  await strict.page.close();
  const allowing = await browser.launch(playwright, chromium, ['--allow-file-access-from-files']);
  try {
    const {page, problems} = await openPage(allowing.context, url);
    await untilIntro(page);
    assert.deepEqual(problems, []);
  } finally {
    await allowing.close();
  }
});

// ---------------------------------------------------------------------------

const server = await browser.serve(pageDir);
const session = await browser.launch(playwright, chromium);
let failed = 0;
try {
  for (const {name, body} of tests) {
    try {
      await body({server, context: session.context, page_dir: pageDir});
      console.log(`ok: ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAILED: ${name}\n  ${error.stack || error}`);
    }
  }
} finally {
  await session.close();
  await server.close();
}
console.log(failed ? `${failed} of ${tests.length} failed` : `all ${tests.length} passed`);
process.exit(failed ? 1 : 0);
