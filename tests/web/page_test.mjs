// The web page in a real browser: Debian's chromium, headless, with real key
// events (playwright's keyboard goes through the browser's input pipeline).
//   node page_test.mjs PAGE_DIR DRIVER_DIR LUNACIECA
// PAGE_DIR is the built page (build/web), DRIVER_DIR the folder playwright-core
// is installed in, LUNACIECA the host program, whose --picture of the same
// keys is what the canvas must show.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {copyFileSync, cpSync, mkdtempSync, readdirSync, readFileSync, rmSync,
        writeFileSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import * as browser from './browser.mjs';

if (process.argv.length !== 5) {
  console.error('usage: node page_test.mjs PAGE_DIR DRIVER_DIR LUNACIECA');
  process.exit(2);
}
const [pageDir, driverDir, lunacieca] = process.argv.slice(2).map((arg) => path.resolve(arg));
// The sample issue's sources, whose lines the articles show.
const kIssueSources = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..',
                                'issue');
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

// The host program draws with the fonts the page carries.
const pageFonts = browser.fontsOfPage(pageDir);
const pictures = new Map();
function pictureOf(keys, issueDir = pageDir) {
  const key = `${issueDir}\n${keys}`;
  if (!pictures.has(key)) {
    pictures.set(key, browser.pictureOf(lunacieca, issueDir, keys, pageFonts));
  }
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
  // The checks of the picture's place below are those of whole steps.
  await shared.page.selectOption('#scale', 'whole');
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

test('the wheel over the picture is Up and Down, a key a notch, and scrolls nothing else',
     async () => {
  const {page} = shared;
  const keys = 'Enter Right Enter Down Enter PgDn PgDn Down End Space PgUp Down Down Down';
  const box = await page.locator('#picture').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.wheel(0, 300);
  await untilCanvasIs(page, pictureOf(`${keys} Down Down Down`), 'three notches down');
  await page.mouse.wheel(0, -100);
  await untilCanvasIs(page, pictureOf(`${keys} Down Down Down Up`), 'a notch up');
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
// Phones, slow networks, offline, the rows as text, the page's language and
// the picture's scale.  Each of these starts a browser of its own where it
// needs a fresh profile (a phone, a locale, no service worker yet).

async function withContext(options, body) {
  const session = await browser.launch(playwright, chromium, [], options);
  try {
    return await body(session.context);
  } finally {
    await session.close();
  }
}

// A phone upright: 390 x 844 CSS pixels of three device pixels each, touch.
const kPhone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true,
                hasTouch: true};

async function centreOf(locator) {
  const box = await locator.boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

// A finger on the page, through the browser's own touch input.
async function fingerOn(page) {
  const session = await page.context().newCDPSession(page);
  const touch = (type, points) =>
    session.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const finger = {
    down: (x, y) => touch('touchStart', [{x, y}]),
    move: (x, y) => touch('touchMove', [{x, y}]),
    up: () => touch('touchEnd', []),
    // An on-screen key, by its accessible name.
    key: (name) => page.getByRole('button', {name, exact: true}),
    press: async (name) => finger.down(...(await centreOf(finger.key(name)))),
    tap: async (name) => {
      await finger.press(name);
      await finger.up();
    },
    swipe: async ([x0, y0], [x1, y1], steps = 12) => {
      await finger.down(x0, y0);
      for (let i = 1; i <= steps; ++i) {
        await finger.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
      }
      await finger.up();
    },
  };
  return finger;
}

// Ends the intro with the on-screen Enter held until the title screen.
async function holdEnterOnScreen(page, finger) {
  await finger.press('Enter');
  await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
  await finger.up();
}

const kKeyNames = ['Left', 'Right', 'Up', 'Down', 'PgUp', 'PgDn', 'Enter', 'Esc'];

test('on a phone, a held on-screen Enter ends the intro, the keys open an article and a ' +
     'swipe scrolls it', async ({server}) => {
  await withContext(kPhone, async (context) => {
    const {page, problems} = await openPage(context, server.url);
    await untilIntro(page);
    const finger = await fingerOn(page);
    for (const name of kKeyNames) assert.ok(await finger.key(name).isVisible(), `the ${name} key`);
    // The hint names the buttons, not keys a phone has not.
    assert.ok(await page.isVisible('#touch'));
    assert.ok(!(await page.isVisible('#hint')) && !(await page.isVisible('#keys')));
    // Taps on the picture leave the intro running.
    const [x, y] = await centreOf(page.locator('#picture'));
    await finger.down(x, y);
    await finger.up();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'reader',
                 'a tap gives the page the focus');
    await holdEnterOnScreen(page, finger);
    const {width} = await page.locator('#picture').boundingBox();
    assert.ok(width >= 0.9 * 390, `the picture is ${width} of the phone's 390 pixels wide`);

    for (const name of ['Right', 'Enter', 'Down', 'Enter']) await finger.tap(name);
    const article = 'Enter Right Enter Down Enter';
    await untilCanvasIs(page, pictureOf(article), 'the article');
    // Up by three and a half rows: three lines on.
    const box = await page.locator('#picture').boundingBox();
    const row = box.height / 25;
    await finger.swipe([x, box.y + box.height * 0.8], [x, box.y + box.height * 0.8 - 3.5 * row]);
    await untilCanvasIs(page, pictureOf(`${article} Down Down Down`), 'three lines on');
    // And down by one and a half: one line back.
    await finger.swipe([x, box.y + box.height * 0.3], [x, box.y + box.height * 0.3 + 1.5 * row]);
    await untilCanvasIs(page, pictureOf(`${article} Down Down Down Up`), 'one line back');
    // A held Down repeats: more lines than one press gives.
    const further = [];
    for (let lines = 4; lines <= 16; ++lines) {
      further.push(pictureOf(`${article} Down Down Down Up ${'Down '.repeat(lines)}`));
    }
    await finger.press('Down');
    await browser.until('lines scrolled by a held Down', async () => {
      const now = await canvasPicture(page);
      return further.some((picture) => differingPixels(now, picture) === 0);
    });
    await finger.up();
    assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1],
                     'the page neither scrolled nor zoomed');
    assert.deepEqual(problems, []);
  });
});

test('on a phone, a fling across the keys or the picture either way leaves the page where ' +
     'it is', async ({server}) => {
  await withContext(kPhone, async (context) => {
    // A page before this one, for the browser to go back to.
    const page = await context.newPage();
    await page.goto(`${server.url}manifest.webmanifest`);
    await page.goto(server.url);
    await untilIntro(page);
    await page.evaluate(() => {
      window.flung = true;
    });
    const finger = await fingerOn(page);
    for (const [from, to] of [['Left', 'Right'], ['Right', 'Left'], ['Esc', 'Enter'],
                              ['Enter', 'Esc']]) {
      await finger.swipe(await centreOf(finger.key(from)), await centreOf(finger.key(to)), 6);
      // A navigation back would have begun by now.
      await new Promise((resolve) => setTimeout(resolve, 700));
      assert.equal(page.url(), server.url, `a fling from ${from} to ${to}`);
      assert.equal(await page.evaluate(() => window.flung), true, `a fling from ${from} to ${to}`);
    }
    // Nor across the picture.
    const box = await page.locator('#picture').boundingBox();
    const middle = box.y + box.height / 2;
    const [left, right] = [box.x + 5, box.x + box.width - 5];
    for (const [from, to] of [[left, right], [right, left]]) {
      await finger.swipe([from, middle], [to, middle], 6);
      await new Promise((resolve) => setTimeout(resolve, 700));
      assert.equal(page.url(), server.url, 'a fling across the picture');
      assert.equal(await page.evaluate(() => window.flung), true, 'a fling across the picture');
    }
  });
});

test("on a phone, the hidden category's code is typed through the phone's own keyboard",
     async ({server}) => {
  await withContext(kPhone, async (context) => {
    const {page} = await openPage(context, server.url);
    await untilIntro(page);
    const finger = await fingerOn(page);
    await holdEnterOnScreen(page, finger);
    // A swipe left is a Right.
    const box = await page.locator('#picture').boundingBox();
    const y = box.y + box.height / 2;
    await finger.swipe([box.x + box.width * 0.7, y], [box.x + box.width * 0.3, y]);
    await untilCanvasIs(page, pictureOf('Enter Right'), 'the next category');
    for (let i = 0; i < 4; ++i) await finger.tap('Right');
    const title = pictureOf('Enter Right Right Right Right Right');
    await untilCanvasIs(page, title, 'the hidden category chosen');
    await finger.tap('Enter');
    await finger.tap('Keyboard');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
    // As a phone's keyboard types: text, no key events.
    await page.keyboard.insertText('QUARZO');
    await browser.until('the memory game', async () =>
      differingPixels(await canvasPicture(page), title) > 1000);
    await page.keyboard.insertText('0');
    const after = `Enter ${'Right '.repeat(5)}Enter Q U A R Z O 0 wait:10000`;
    await untilCanvasIs(page, pictureOf(after), 'the title screen after the game');
  });
});

test('on a slow network the page counts the files in and says how to start only when the ' +
     'reader can', async ({context}) => {
  // A server of its own, so that no service worker has kept the page.
  const server = await browser.serve(pageDir);
  const page = await context.newPage();
  try {
    const network = await context.newCDPSession(page);
    await network.send('Network.enable');
    await network.send('Network.emulateNetworkConditions', {
      offline: false, latency: 300, downloadThroughput: 50 * 1024, uploadThroughput: 50 * 1024,
    });
    await page.goto(server.url, {waitUntil: 'commit'});
    const seen = [];
    await browser.until('the first intro frame', async () => {
      const now = await page.evaluate(() => {
        const shown = (id) => document.getElementById(id).checkVisibility();
        const run = window.lunacieca && window.lunacieca.run;
        return {message: document.getElementById('message').textContent,
                hint: shown('hint') || shown('keys') || shown('touch'),
                frames: run ? run.frames : 0};
      }).catch(() => null);  // the page not there yet
      if (now) seen.push(now);
      return now && now.frames > 0;
    }, 60000);
    const counts = seen.map((now) => /^Loading the reader: (\d+) of (\d+) files$/.exec(now.message))
                       .filter(Boolean).map((match) => Number(match[1]));
    assert.ok(new Set(counts).size >= 3, `the count goes up: ${[...new Set(counts)]}`);
    assert.ok(seen.every((now) => now.frames > 0 || !now.hint),
              'no hint on how to start before the reader can start');
    assert.ok(await page.isVisible('#keys'), 'the keys, once it can');
  } finally {
    await page.close();
    await server.close();
  }
});

test('a file that does not arrive is named, and Try again loads it', async ({context}) => {
  const server = await browser.serve(pageDir);
  const page = await context.newPage();
  try {
    await page.route('**/F12.lc', (route) => route.abort('connectionreset'));
    await page.goto(server.url);
    await browser.until('the offer to try again', () => page.isVisible('#retry'));
    assert.match(await page.textContent('#message'), /^Could not load F12\.lc\.$/);
    assert.equal(await page.evaluate(() => window.lunacieca.run), null, 'the reader waits');
    await page.unroute('**/F12.lc');
    await page.click('#retry');
    await untilIntro(page);
    assert.ok(await page.isVisible('#keys'), 'how to work the reader, once it runs');
    await page.keyboard.down('Enter');
    await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
    await page.keyboard.up('Enter');
    for (const key of ['Enter', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
    await untilCanvasIs(page, pictureOf('Enter Enter Down Enter'), 'the article of F12.lc');
  } finally {
    await page.close();
    await server.close();
  }
});

// A server that fails one file as `rule` says (browser.serve): the page
// names the file and offers to try again, and once the server is mended,
// Try again starts the reader.
const kFailingFiles = [
  ['never answers', 'F13.lc', {hang: true}],
  ['never answers', 'lunacieca.js', {hang: true}],
  ['stops half way, its connection open', 'lunacieca.wasm', {stallAfter: 60000}],
  ['is cut off half way', 'lunacieca.wasm', {cutAfter: 60000}],
  ['is cut short behind an honest length', 'lunacieca.wasm', {truncate: 60000}],
  ['is cut short behind an honest length', 'lunacieca.js', {truncate: 20000}],
];
for (const [what, name, rule] of kFailingFiles) {
  test(`a file that ${what} (${name}) is named, and Try again loads it once mended`,
       async ({context}) => {
    const answers = new Map([[name, rule]]);
    const server = await browser.serve(pageDir, new Set(), answers);
    const page = await context.newPage();
    try {
      // The page's load event may wait for the file too.
      await page.goto(server.url, {waitUntil: 'commit'});
      await browser.until('the offer to try again', () => page.isVisible('#retry'), 40000);
      assert.equal(await page.textContent('#message'), `Could not load ${name}.`);
      assert.equal(await page.evaluate(() => window.lunacieca.run), null, 'the reader waits');
      answers.delete(name);
      await page.click('#retry');
      await untilIntro(page);
    } finally {
      await page.close();
      await server.close();
    }
  });
}

// A copy of the page's folder, to be changed under a running page: served,
// and visited in a fresh browser until the service worker keeps it;
// `body({page, copy})` goes on from there.
// `answers` are the server's (browser.serve), to make it fail.
async function withKeptCopy(body) {
  const copy = mkdtempSync(path.join(os.tmpdir(), 'lunacieca-page-'));
  cpSync(pageDir, copy, {recursive: true});
  const answers = new Map();
  const server = await browser.serve(copy, new Set(), answers);
  try {
    await withContext({}, async (context) => {
      const {page} = await openPage(context, server.url);
      await untilIntro(page);
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await body({page, copy, server, answers});
    });
  } finally {
    await server.close();
    rmSync(copy, {recursive: true, force: true});
  }
}

const cacheNames = (page) => page.evaluate(() => caches.keys());

// The next visit of the page as a person makes it, at its address without
// the place the last visit read (which would open that place).
const revisit = (page) => page.goto(page.url().replace(/#.*$/, ''));

async function openArticleF11(page) {
  await page.keyboard.down('Enter');
  await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
  await page.keyboard.up('Enter');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
}

test('after one visit the page works offline', async () => {
  await withContext({}, async (context) => {
    const server = await browser.serve(pageDir);
    let visit;
    try {
      visit = await openPage(context, server.url);
      await untilIntro(visit.page);
      await visit.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    } finally {
      await server.close();
    }
    await context.setOffline(true);
    await revisit(visit.page);
    await untilIntro(visit.page);
    await openArticleF11(visit.page);
    await untilCanvasIs(visit.page, pictureOf('Enter Enter Enter'), 'an article, offline');
    assert.deepEqual(visit.problems, []);
  });
});

test('a new version of the page is taken whole or not at all', async () => {
  await withKeptCopy(async ({page, copy}) => {
    await revisit(page);
    await untilIntro(page);
    const [before] = await cacheNames(page);
    const update = () => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update().catch(() => {});
      const worker = registration.installing;
      if (worker) {
        await new Promise((resolve) => worker.addEventListener('statechange', () => {
          if (worker.state === 'installed' || worker.state === 'redundant') resolve();
        }));
      }
      return registration.waiting !== null;
    });
    // A server half way through an update: the service worker of
    // another build, an article file that is not the one it lists.  The
    // old version stays.
    const worker = path.join(copy, 'service-worker.js');
    const article = path.join(copy, 'F11.lc');
    const original = readFileSync(article);
    const another = readFileSync(worker, 'utf8').replace(/^const kVersion = '\w+';$/m,
                                                         "const kVersion = 'another';");
    assert.ok(another.includes("'another'"));
    writeFileSync(worker, another);
    writeFileSync(article, Buffer.concat([original, Buffer.from('\r\nmore\r\n')]));
    assert.equal(await update(), false, 'the new version is not installed');
    assert.deepEqual(await cacheNames(page), [before]);
    await revisit(page);
    await untilIntro(page);
    await openArticleF11(page);
    await untilCanvasIs(page, pictureOf('Enter Enter Enter'), 'the old version\'s article');
    // The update complete: the new version installs, the page offers it,
    // and takes it whole.
    writeFileSync(article, original);
    assert.equal(await update(), true, 'the new version waits');
    await browser.until('the offer of the new version', () => page.isVisible('#update'));
    await Promise.all([page.waitForEvent('load'), page.click('#update')]);
    await untilIntro(page);
    const after = await cacheNames(page);
    assert.equal(after.length, 1);
    assert.notEqual(after[0], before);
  });
});

test('a folder changed by hand after the build is served as it is from the next visit on',
     async () => {
  await withKeptCopy(async ({page, copy}) => {
    // Another article under the name of the first, the worker unchanged.
    copyFileSync(path.join(copy, 'F12.lc'), path.join(copy, 'F11.lc'));
    const changed = pictureOf('Enter Enter Enter', copy);
    assert.notEqual(differingPixels(changed, pictureOf('Enter Enter Enter')), 0);
    // This visit is the kept one, and shows the kept article; it finds the
    // folder changed and stops keeping the page.
    await revisit(page);
    await untilIntro(page);
    await browser.until('the page no longer kept', () => page.evaluate(async () =>
      (await caches.match(new URL('index.html', location.href).href)) === undefined));
    await openArticleF11(page);
    await untilCanvasIs(page, pictureOf('Enter Enter Enter'), 'the kept article');
    await revisit(page);
    await untilIntro(page);
    await openArticleF11(page);
    await untilCanvasIs(page, changed, 'the article now in the folder');
  });
});

// The files the kept copy holds, by cache.
const keptFiles = (page) => page.evaluate(async () => {
  const held = {};
  for (const name of await caches.keys()) {
    held[name] = (await (await caches.open(name)).keys()).length;
  }
  return held;
});

// Waits until the service worker's check of the server after a visit has
// asked for every article file since `asked` requests.
async function untilChecked(server, asked) {
  const names = readdirSync(pageDir).filter((name) => /\.(lc|LC)$/.test(name));
  await browser.until('the check of the server', () => {
    const since = server.requests.slice(asked);
    return names.every((name) => since.includes(name));
  }, 20000);
  // The last answers taken in.
  await new Promise((resolve) => setTimeout(resolve, 1000));
}

test('a server error for one kept file keeps the copy, and the visit goes on', async () => {
  await withKeptCopy(async ({page, server, answers}) => {
    const kept = await keptFiles(page);
    answers.set('F11.lc', {status: 500});
    const asked = server.requests.length;
    await revisit(page);
    await untilIntro(page);
    await untilChecked(server, asked);
    assert.deepEqual(await keptFiles(page), kept, 'the copy is kept whole');
    await openArticleF11(page);
    await untilCanvasIs(page, pictureOf('Enter Enter Enter'), 'the kept article');
    // And the next visit, the error still there, is the kept copy's.
    await revisit(page);
    await untilIntro(page);
    await openArticleF11(page);
    await untilCanvasIs(page, pictureOf('Enter Enter Enter'), 'the kept article again');
    assert.deepEqual(await keptFiles(page), kept, 'the copy is still kept whole');
  });
});

test('a kept file the server no longer has ends the keeping after three visits, each whole',
     async () => {
  await withKeptCopy(async ({page, server, answers}) => {
    answers.set('F11.lc', {status: 404});
    const whole = () => page.evaluate(async () =>
      (await caches.match(new URL('index.html', location.href).href)) !== undefined);
    for (let visit = 1; visit <= 3; ++visit) {
      const asked = server.requests.length;
      await revisit(page);
      await untilIntro(page);
      await untilChecked(server, asked);
      if (visit < 3) {
        assert.ok(await whole(), `the copy kept after visit ${visit}`);
      } else {
        await browser.until('the copy given up', async () => !(await whole()));
      }
      await openArticleF11(page);
      await untilCanvasIs(page, pictureOf('Enter Enter Enter'), `the kept article, visit ${visit}`);
    }
    await browser.until('the copy gone', async () =>
      (await page.evaluate(() => caches.keys())).length === 0);
    const asked = server.requests.length;
    await revisit(page);
    await untilIntro(page);
    assert.ok(server.requests.slice(asked).includes('page.js'), "the next visit is the server's");
  });
});

test('a kept copy cleared while the page is open is filled again on the next visit',
     async () => {
  await withKeptCopy(async ({page}) => {
    const kept = await keptFiles(page);
    await page.evaluate(async () => {
      for (const name of await caches.keys()) await caches.delete(name);
    });
    await revisit(page);
    await untilIntro(page);
    await browser.until('the copy whole again', async () =>
      JSON.stringify(await keptFiles(page)) === JSON.stringify(kept), 20000);
    await page.context().setOffline(true);
    try {
      await revisit(page);
      await untilIntro(page);
      await openArticleF11(page);
      await untilCanvasIs(page, pictureOf('Enter Enter Enter'), 'an article, offline');
    } finally {
      await page.context().setOffline(false);
    }
  });
});

test("the article's lines are the page's text, read by screen readers and copied as text",
     async ({server}) => {
  const source = readFileSync(path.join(kIssueSources, 'F22.txt'), 'utf8').split(/\r?\n/);
  await withContext({permissions: ['clipboard-read', 'clipboard-write']}, async (context) => {
    const {page} = await openPage(context, server.url);
    await untilIntro(page);
    const said = (id) => page.textContent(`#said-${id}`);
    // The intro, a picture, has no text and tells nothing.
    const frames = await run(page, 'frames');
    await browser.until('more intro frames', async () => (await run(page, 'frames')) > frames + 30);
    assert.deepEqual([await said('title'), await said('reading'), await page.innerText('#text')],
                     ['', '', '']);
    await page.keyboard.down('Enter');
    await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
    await page.keyboard.up('Enter');
    for (const key of ['ArrowRight', 'Enter', 'ArrowDown']) await page.keyboard.press(key);
    await browser.until('the chosen title told', async () =>
      (await said('title')) === "GUIDA ALL'IRCWAR");
    await page.keyboard.press('Enter');
    await untilCanvasIs(page, pictureOf('Enter Right Enter Down Enter'), 'the article');
    const rows = await page.$$eval('#text > div', (all) => all.map((row) => row.textContent));
    assert.equal(rows.length, 25);
    assert.ok(rows.every((row) => [...row].length === 80));
    // The reading window's rows hold the article's lines from column 2.
    for (let i = 0; i < 20; ++i) {
      assert.equal(rows[3 + i].slice(2, 79).trimEnd(), source[i].trimEnd(), `row ${3 + i}`);
    }
    assert.ok((await page.innerText('#text')).includes(source[0]), 'in the page\'s text');
    // Assistive technology gets a prose line as it stands, and the heading
    // box's words without its frame.
    const prose = source.find((line) => line.startsWith('Premessa'));
    const tree = await (await context.newCDPSession(page)).send('Accessibility.getFullAXTree');
    const named = (words) => tree.nodes.some((node) => !node.ignored && node.name &&
                                                       String(node.name.value).includes(words));
    assert.ok(named(prose), 'a prose line in the accessibility tree');
    assert.ok(named("G U I D A A L L ' I R C W A R"), 'the heading\'s words in it');
    await browser.until('the window told', async () =>
      (await said('reading')).includes("G U I D A A L L ' I R C W A R"));
    // Lines that scroll in are told, only they.
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await browser.until('the new line told', async () => (await said('reading')) === source[21]);

    // Two lines of a paragraph selected with the mouse, from the first
    // letter of one to the last of the next, and copied.
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowUp');
    await untilCanvasIs(page, pictureOf('Enter Right Enter Down Enter'), 'the article again');
    const first = source.findIndex((line) => line.startsWith('Premessa'));
    const box = await page.locator('#picture').boundingBox();
    const cell = (row, column, part) =>
      [box.x + (column + part) * box.width / 80, box.y + (row + 0.5) * box.height / 25];
    await page.mouse.move(...cell(3 + first, 2, 0.2));
    await page.mouse.down();
    await page.mouse.move(...cell(4 + first, 2 + [...source[first + 1]].length - 1, 0.8),
                          {steps: 8});
    await page.mouse.up();
    await page.keyboard.press('Control+C');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()),
                 `${source[first]}\n${source[first + 1]}`);
  });
});

// What assistive technology gets of the page: every node's name and text.
async function accessibleText(context, page) {
  const tree = await (await context.newCDPSession(page)).send('Accessibility.getFullAXTree');
  return tree.nodes.filter((node) => !node.ignored)
      .map((node) => `${node.role ? node.role.value : ''}:${node.name ? node.name.value : ''}`);
}

// axe-core's violations of impact serious or critical on the page as it is.
async function seriousViolations(page) {
  await page.addScriptTag({path: path.join(driverDir, 'node_modules', 'axe-core', 'axe.min.js')});
  const result = await page.evaluate(() => window.axe.run(document, {resultTypes: ['violations']}));
  return result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).join(', ')})`);
}

test('assistive technology gets the words and not the decoration, in Italian, and axe finds ' +
     'nothing serious', async ({server}) => {
  await withContext({}, async (context) => {
    const {page} = await openPage(context, server.url);
    await untilIntro(page);
    assert.deepEqual(await seriousViolations(page), [], 'the intro');
    await page.keyboard.down('Enter');
    await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
    await page.keyboard.up('Enter');
    await browser.until('the title screen\'s text', async () =>
      (await page.innerText('#text')).includes('GENERALI'));
    const title = await accessibleText(context, page);
    const decoration = title.filter((text) => /[\u2500-\u259F]/.test(text));
    assert.deepEqual(decoration, [], 'no shade, block or frame character on the title screen');
    assert.ok(title.some((text) => /^(img|image):LUNA CIECA III$/.test(text)),
              `the title picture is one image: ${title.join(' | ')}`);
    assert.ok(title.some((text) => text.includes('GENERALI')), 'the menu bar is read');
    assert.deepEqual(await page.$$eval('#text, #read, #said-title, #said-reading',
                                       (all) => all.map((element) => element.lang)),
                     ['it', 'it', 'it', 'it']);
    assert.deepEqual(await seriousViolations(page), [], 'the title screen');
    await page.keyboard.press('Enter');
    await browser.until('the list told', async () =>
      (await page.textContent('#said-title')) === 'INTR0');
    assert.deepEqual(await seriousViolations(page), [], 'a list');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    // The live region starts with the article's first words, and holds no
    // decoration.
    const source = readFileSync(path.join(kIssueSources, 'F12.txt'), 'utf8').split(/\r?\n/);
    const first = source.map((line) => line.replace(/[\u2500-\u259F]+/g, ' ')
        .replace(/ {2,}/g, ' ').trim()).find((words) => /[\p{L}\p{N}]/u.test(words));
    await browser.until('the article told', async () =>
      (await page.textContent('#said-reading')).startsWith(first));
    assert.ok(!/[\u2500-\u259F]/.test(await page.textContent('#said-reading')));
    assert.deepEqual(await seriousViolations(page), [], 'an article');
  });
});

test('the Language control puts the page in Italian or English, kept over the browser\'s ' +
     'preference', async ({server}) => {
  await withContext({locale: 'en-US'}, async (context) => {
    const {page} = await openPage(context, server.url);
    await browser.until('the page in English', async () =>
      (await page.evaluate(() => document.documentElement.lang)) === 'en');
    assert.equal(await page.textContent('[data-word="size"]'), 'Size');
    await page.selectOption('#language', 'it');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'it');
    assert.equal(await page.textContent('[data-word="size"]'), 'Dimensione');
    await revisit(page);
    await browser.until('the page in Italian again', async () =>
      (await page.textContent('[data-word="size"]')) === 'Dimensione');
    assert.equal(await page.inputValue('#language'), 'it');
    // The issue's text stays Italian in either.
    await page.selectOption('#language', 'en');
    assert.equal(await page.evaluate(() => document.getElementById('text').lang), 'it');
  });
});

test('the page speaks Italian to a browser that prefers it, English to others',
     async ({server}) => {
  const english = {hint: 'Click the screen or press a key to give the reader the keyboard.',
                   fullscreen: 'Fullscreen', fill: 'Fill', ended: 'The reader has ended.',
                   enter: 'Enter'};
  const italian = {hint: 'Fai clic sullo schermo o premi un tasto per dare la tastiera al lettore.',
                   fullscreen: 'Schermo intero', fill: 'Riempi', ended: 'Il lettore si è chiuso.',
                   enter: 'Invio'};
  for (const [locale, lang, words] of [['it-IT', 'it', italian], ['en-GB', 'en', english],
                                       ['fr-FR', 'en', english]]) {
    await withContext({locale}, async (context) => {
      const {page} = await openPage(context, server.url);
      await untilIntro(page);
      const seen = await page.evaluate(() => {
        document.getElementById('reader').blur();
        return {lang: document.documentElement.lang,
                hint: document.getElementById('hint').textContent,
                fullscreen: document.getElementById('fullscreen').textContent,
                fill: document.querySelector('#scale [value="fill"]').textContent,
                keys: document.getElementById('keys').textContent,
                buttons: document.getElementById('touch').textContent,
                pad: document.querySelector('#pad [data-code="Enter"]').textContent};
      });
      // One word for the Enter key, whether the hint names a key or a button.
      const enter = `${words.enter}: `;
      assert.ok(seen.keys.includes(enter) && seen.buttons.includes(enter), seen.buttons);
      assert.equal(seen.pad, words.enter, locale);
      delete seen.keys, delete seen.buttons, delete seen.pad;
      assert.deepEqual(seen, {lang, hint: words.hint, fullscreen: words.fullscreen,
                              fill: words.fill}, locale);
      await page.keyboard.down('Enter');
      await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
      await page.keyboard.up('Enter');
      await page.keyboard.press('Escape');
      await browser.until('the notice', () => page.isVisible('#notice'));
      assert.equal(await page.textContent('#message'), words.ended, locale);
    });
  }
});

// ---------------------------------------------------------------------------
// Places in the address.

// The keys that reach `place`, as the host program prints them.
function keysFor(place) {
  const printed = spawnSync(lunacieca, ['--keys-for', place], {cwd: pageDir, encoding: 'utf8'});
  if (printed.status !== 0) throw new Error(`lunacieca --keys-for failed: ${printed.stderr}`);
  return printed.stdout.trim();
}
const textRows = (page) => page.$$eval('#text > div', (all) => all.map((row) => row.textContent));
const hashOf = (page) => page.evaluate(() => location.hash);
const said = (page) => page.textContent('#said-place');
// Playwright's names of the keys of a key script.
const kBrowserKeys = {Enter: 'Enter', Right: 'ArrowRight', Left: 'ArrowLeft', Down: 'ArrowDown',
                      Up: 'ArrowUp', PgDn: 'PageDown', PgUp: 'PageUp'};

test('a place in the address opens the issue there, the text layer that of its keys',
     async ({server, context}) => {
  const keys = keysFor('F32:120');
  const {page, problems} = await openPage(context, `${server.url}#f32:120`);
  await untilCanvasIs(page, pictureOf(keys), 'the place');
  assert.equal(await hashOf(page), '#F32:120', 'the address writes the place as the reader does');
  const {page: typed} = await openPage(context, server.url);
  await untilIntro(typed);
  const names = keys.split(' ');
  await typed.keyboard.down('Enter');
  await browser.until('the title screen', async () => (await pictureMode(typed)) === '720x400');
  await typed.keyboard.up('Enter');
  for (const name of names.slice(1)) await typed.keyboard.press(kBrowserKeys[name]);
  await untilCanvasIs(typed, pictureOf(keys), 'the place by hand');
  assert.deepEqual(await textRows(page), await textRows(typed));
  assert.equal(await hashOf(typed), '#F32:120', 'the address follows the keys typed');
  await typed.close();

  // The address follows the reader, with no new history entry a key.
  const entries = await page.evaluate(() => history.length);
  await page.keyboard.press('PageDown');
  await browser.until('the address after PgDn', async () => (await hashOf(page)) === '#F32:128');
  await page.keyboard.press('ArrowDown');
  await browser.until('the address after Down', async () => (await hashOf(page)) === '#F32:129');
  await untilCanvasIs(page, pictureOf(`${keys} PgDn Down`), 'the article scrolled');
  // A new article: category 3's first title, from its first line.
  for (const key of ['Enter', 'Enter']) await page.keyboard.press(key);
  await browser.until('the address of a new article', async () => (await hashOf(page)) === '#F31');
  assert.equal(await page.evaluate(() => history.length), entries);
  // A place typed into the address bar opens there.
  await page.evaluate(() => { location.hash = '#F41:10'; });
  await untilCanvasIs(page, pictureOf(keysFor('F41:10')), 'the place typed into the address');
  assert.equal(await hashOf(page), '#F41:10');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a place that does not exist opens the title screen and says so', async ({server, context}) => {
  for (const [place, words] of [['F99', /no place F99/], ['F35', /no place F35/],
                                ['F32:0', /no place F32:0/], ['nowhere', /no place nowhere/]]) {
    const {page, problems} = await openPage(context, `${server.url}#${place}`);
    await untilCanvasIs(page, pictureOf('Enter'), `the title screen for ${place}`);
    await browser.until(`the notice for ${place}`, async () => words.test(await said(page)));
    assert.equal(await hashOf(page), '', 'the address names no place');
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('the Link control copies the address of the place read, and says so', async ({server}) => {
  await withContext({permissions: ['clipboard-read', 'clipboard-write']}, async (context) => {
    const {page, problems} = await openPage(context, `${server.url}#F22:30`);
    await untilCanvasIs(page, pictureOf(keysFor('F22:30')), 'the place');
    await page.keyboard.press('ArrowDown');
    await browser.until('the address after Down', async () => (await hashOf(page)) === '#F22:31');
    assert.equal(await page.textContent('#link'), 'Link');
    await page.click('#link');
    await browser.until('the link copied', async () => /copied/.test(await said(page)));
    const url = `${server.url}#F22:31`;
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), url);
    assert.match(await said(page), new RegExp(url.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'reader');
    assert.deepEqual(problems, []);
  });
  await withContext({locale: 'it-IT'}, async (context) => {
    const {page} = await openPage(context, server.url);
    await untilIntro(page);
    assert.equal(await page.textContent('#link'), 'Collegamento');
  });
});

test('a later visit offers to continue where one read, beside the intro; none at first',
     async ({server}) => {
  await withContext({}, async (context) => {
    const {page, problems} = await openPage(context, server.url);
    await untilIntro(page);
    assert.ok(!(await page.isVisible('#continue')), 'no offer on a first visit');
    await page.keyboard.down('Enter');
    await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
    await page.keyboard.up('Enter');
    for (const key of ['Enter', 'ArrowDown', 'Enter', 'ArrowDown', 'ArrowDown']) {
      await page.keyboard.press(key);
    }
    await browser.until('the address', async () => (await hashOf(page)) === '#F12:3');

    // Reloaded without the place: the intro, and the offer beside it.
    await page.goto(server.url);
    await untilIntro(page);
    await browser.until('the offer', () => page.isVisible('#continue'));
    assert.equal(await page.textContent('#continue'),
                 'Continue reading LA ZONA SEGRETA at line 3');
    assert.equal(await hashOf(page), '');
    await page.click('#continue');
    await untilCanvasIs(page, pictureOf(keysFor('F12:3')), 'the place continued');
    assert.ok(!(await page.isVisible('#continue')));
    assert.equal(await hashOf(page), '#F12:3');

    // Ignored, the offer leaves the intro as it is, and goes with it.
    await page.goto(server.url);
    await untilIntro(page);
    await browser.until('the offer', () => page.isVisible('#continue'));
    const frames = await run(page, 'frames');
    await browser.until('more intro frames', async () => (await run(page, 'frames')) > frames + 10);
    assert.equal(await pictureMode(page), '320x200', 'the intro goes on');
    await page.keyboard.down('Enter');
    await untilCanvasIs(page, pictureOf('Enter'), 'the title screen');
    await page.keyboard.up('Enter');
    await browser.until('the offer gone', async () => !(await page.isVisible('#continue')));
    assert.deepEqual(problems, []);
  });
});

test('the manifest names the page and its icons, of the sizes it says',
     async ({server, context}) => {
  const {page} = await openPage(context, server.url);
  const found = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const manifest = await (await fetch(link.href)).json();
    const icons = await Promise.all(manifest.icons.map((icon) => new Promise((resolve) => {
      const image = new Image();
      image.onload = () => resolve([icon.sizes, `${image.naturalWidth}x${image.naturalHeight}`]);
      image.onerror = () => resolve([icon.sizes, 'missing']);
      image.src = new URL(icon.src, link.href).href;
    })));
    return {name: manifest.name, start: manifest.start_url, icons};
  });
  await page.close();
  assert.deepEqual(found, {name: 'LUNA CIECA III', start: './',
                           icons: [['192x192', '192x192'], ['512x512', '512x512']]});
});

// The picture as the browser shows it, in CSS pixels (one device pixel
// each here), and the sharp scale and the nearest-neighbour one of the
// native picture to that size, worked out here.
function scaled(native, width, height, sharp) {
  const kx = Math.ceil(width / native.width), ky = Math.ceil(height / native.height);
  // One axis: for each output index, two native indices and a weight.
  const axis = (size, nativeSize, k) => Array.from({length: size}, (unused, i) => {
    if (!sharp) return [Math.floor((i + 0.5) * nativeSize / size), 0, 0];
    const u = Math.max(0, (i + 0.5) * nativeSize * k / size - 0.5);
    const at = Math.floor(u);
    return [Math.floor(at / k), Math.floor(Math.min(at + 1, nativeSize * k - 1) / k), u - at];
  });
  const xs = axis(width, native.width, kx), ys = axis(height, native.height, ky);
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const [y0, y1, wy] = ys[y];
    for (let x = 0; x < width; ++x) {
      const [x0, x1, wx] = xs[x];
      for (let c = 0; c < 3; ++c) {
        const at = (sx, sy) => native.rgb[(sy * native.width + sx) * 3 + c];
        const top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
        const bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
        rgb[(y * width + x) * 3 + c] = Math.round(top * (1 - wy) + bottom * wy);
      }
    }
  }
  return {width, height, rgb};
}

function meanDifference(a, b) {
  let sum = 0;
  for (let i = 0; i < a.rgb.length; ++i) sum += Math.abs(a.rgb[i] - b.rgb[i]);
  return sum / a.rgb.length;
}

test('at 1280 x 800 the picture fills the room by a sharp scale, or takes whole steps',
     async ({server}) => {
  await withContext({viewport: {width: 1280, height: 800}}, async (context) => {
    const {page} = await openPage(context, server.url);
    await untilIntro(page);
    await page.keyboard.down('Enter');
    await browser.until('the title screen', async () => (await pictureMode(page)) === '720x400');
    await page.keyboard.up('Enter');
    const title = pictureOf('Enter');
    await untilCanvasIs(page, title, 'the title screen');
    assert.equal(await page.inputValue('#scale'), 'fill', 'fill is the default');
    const look = () => page.evaluate(() => {
      const box = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return [r.x, r.y, r.width, r.height];
      };
      const sharp = document.getElementById('sharp');
      return {room: box('reader'), picture: box('picture'), sharp: !sharp.hidden,
              sharpSize: [sharp.width, sharp.height],
              rendering: getComputedStyle(sharp).imageRendering};
    });
    const fill = await look();
    const [roomWidth, roomHeight] = fill.room.slice(2).map(Math.floor);
    const [width, height] = roomWidth * 3 <= roomHeight * 4
                                ? [roomWidth, Math.floor(roomWidth * 3 / 4)]
                                : [Math.floor(roomHeight * 4 / 3), roomHeight];
    assert.deepEqual(fill.picture.slice(2), [width, height], 'the largest 4:3 picture that fits');
    assert.ok(fill.sharp && fill.rendering === 'auto', 'scaled sharply, smoothed by the browser');
    assert.deepEqual(fill.sharpSize, [720 * Math.ceil(width / 720), 400 * Math.ceil(height / 400)]);
    // The sharp scale's first step: each native pixel repeated, exactly.
    assert.equal(await page.evaluate(() => {
      const screen = document.getElementById('screen'), sharp = document.getElementById('sharp');
      const native = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
      const big = sharp.getContext('2d').getImageData(0, 0, sharp.width, sharp.height).data;
      const kx = sharp.width / screen.width, ky = sharp.height / screen.height;
      let differing = 0;
      for (let y = 0; y < sharp.height; ++y) {
        for (let x = 0; x < sharp.width; ++x) {
          const i = (y * sharp.width + x) * 4;
          const j = (Math.floor(y / ky) * screen.width + Math.floor(x / kx)) * 4;
          if (big[i] !== native[j] || big[i + 1] !== native[j + 1] ||
              big[i + 2] !== native[j + 2]) {
            ++differing;
          }
        }
      }
      return differing;
    }), 0);
    // What the screen shows is the sharp scale, far closer to it than to a
    // nearest-neighbour scale, which doubles some rows and not others.
    const [x, y] = fill.picture;
    const shown = browser.decodePng(await page.screenshot({clip: {x, y, width, height}}));
    const sharpError = meanDifference(shown, scaled(title, width, height, true));
    const nearestError = meanDifference(shown, scaled(title, width, height, false));
    assert.ok(sharpError * 3 < nearestError,
              `off the sharp scale by ${sharpError}, off nearest neighbour by ${nearestError}`);

    await page.selectOption('#scale', 'whole');
    const whole = await look();
    assert.deepEqual(whole.picture.slice(2), [720, 540], 'one whole step');
    assert.ok(!whole.sharp);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'reader');
    // Where whole steps come close to filling, fill takes them too.
    await page.selectOption('#scale', 'fill');
    await page.setViewportSize({width: 1600, height: 1200});
    await browser.until('two whole steps', async () => {
      const now = await look();
      return now.picture[2] === 1440 && now.picture[3] === 1080 && !now.sharp;
    });
  });
});

// ---------------------------------------------------------------------------

const server = await browser.serve(pageDir);
const session = await browser.launch(playwright, chromium);
let failed = 0;
try {
  // PAGE_TESTS=PATTERN runs only the tests whose names it matches, those
  // that need no page opened before them.
  const only = process.env.PAGE_TESTS ? new RegExp(process.env.PAGE_TESTS) : null;
  for (const {name, body} of tests.filter((t) => !only || only.test(t.name))) {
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
