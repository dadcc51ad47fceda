// Figures of the web page in headless chromium:
//   node bench/web_page.mjs [PAGE_DIR [DRIVER_DIR]]   (build/web, build/web-driver)
// the size of the page's files, as stored and gzip-compressed, and the bytes
// a first visit moved, measured; the time from the start of loading the page
// to its first intro frame on the canvas, online and, after one visit,
// offline; the intro's frames per second; the time from a keydown to the
// frame the user sees change, with the picture scaled sharply (the default)
// and in whole steps; on a phone (390 x 844 at three device pixels, touch)
// the picture's width and the time from a finger on an on-screen key to
// that frame.  The frame is the first animation frame after the reader's
// picture was put on the canvas, when its pixels are read back; the time to
// the put itself is given beside it.  Times come from the page's own clock
// (performance.now(), which starts when the page starts loading).
import {readdirSync, readFileSync} from 'node:fs';
import path from 'node:path';
import {gzipSync} from 'node:zlib';

import * as browser from '../tests/web/browser.mjs';

const pageDir = path.resolve(process.argv[2] || 'build/web');
const driverDir = path.resolve(process.argv[3] || 'build/web-driver');
const chromium = browser.findChromium();
if (!chromium) browser.skip('no chromium on PATH');
const playwright = browser.loadPlaywright(driverDir);
if (!playwright) throw new Error(`playwright-core is not installed in ${driverDir}`);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(1)} ms`;
const bytes = (value) => value.toLocaleString('en');

// Sizes, as stored and as a server would send them compressed.
let allPacked = 0;
function sizes(names) {
  let stored = 0, packed = 0;
  for (const name of names) {
    const data = readFileSync(path.join(pageDir, name));
    stored += data.length;
    packed += gzipSync(data, {level: 9}).length;
  }
  allPacked += packed;
  return `${bytes(stored)} bytes (${bytes(packed)} gzipped)`;
}
const issueFiles = readdirSync(pageDir).filter((name) => /^F\d\d\.lc$/i.test(name));
// The fonts the page loads, not whatever an older build left in fonts/.
const fontFiles = browser.fontsOfPage(pageDir).map((font) => path.relative(pageDir, font));
console.log(`script lunacieca.js: ${sizes(['lunacieca.js'])}`);
console.log(`page script page.js: ${sizes(['page.js'])}`);
console.log(`page index.html: ${sizes(['index.html'])}`);
console.log(`module lunacieca.wasm: ${sizes(['lunacieca.wasm'])}`);
console.log(`issue, ${issueFiles.length} article files: ${sizes(issueFiles)}`);
console.log(`fonts, ${fontFiles.length} files: ${sizes(fontFiles)}`);
console.log(`offline and home screen: service worker, manifest, small icon: ` +
            sizes(['service-worker.js', 'manifest.webmanifest', 'icon-192.png']));
console.log(`the fonts' notice and licence, kept offline: ${sizes(['fonts.txt', 'GPL-2.txt'])}`);
console.log(`all a visit loads, gzipped: ${bytes(allPacked)} bytes ` +
            `(the large icon, ${sizes(['icon-512.png'])}, only for a home screen)`);

const server = await browser.serve(pageDir);

const firstIntroFrame = (page) => page.evaluate(() => {
  const run = window.lunacieca.run;
  const mode = run && run.modes.find(([width]) => width === 320);
  return mode ? mode[2] : null;
});
const run = (page, what) =>
  page.evaluate(`window.lunacieca.run && window.lunacieca.run.${what}`);
const untilTitle = (page) => browser.until('the title screen', async () =>
  (await page.evaluate(() => document.getElementById('screen').width)) === 720);

// Keys or taps on the title screen, Right and Left in turn, each held until
// the frame that shows the changed canvas and then `pauseMs` apart; the
// milliseconds from each to that frame, and to the picture's put before it.
async function keysToPicture(page, press, release, pauseMs = 0) {
  await page.evaluate(() => {
    window.lunacieca.run.keyToPicture.length = 0;
    window.lunacieca.run.keyToDraw.length = 0;
  });
  const presses = 40;
  for (let i = 0; i < presses; ++i) {
    const key = i % 2 ? 'Left' : 'Right';
    await press(key);
    await browser.until('the frame that shows the change', async () =>
      (await run(page, 'keyToPicture.length')) > i);
    await release(key);
    await new Promise((resolve) => setTimeout(resolve, pauseMs));
  }
  const delays = await run(page, 'keyToPicture');
  const drawn = await run(page, 'keyToDraw');
  return `median ${ms(median(delays))}, largest ${ms(Math.max(...delays))} over ` +
         `${delays.length} (to the picture's put: median ${ms(median(drawn))})`;
}

try {
  // Online, the service worker kept out: every load from the server.
  const online = await browser.launch(playwright, chromium, [], {serviceWorkers: 'block'});
  try {
    const page = await online.context.newPage();
    let moved = 0;
    const loads = [];
    for (let i = 0; i < 5; ++i) {
      await page.goto(server.url);
      loads.push(await browser.until('the first intro frame', () => firstIntroFrame(page)));
      if (i === 0) {
        moved = await page.evaluate(() => performance.getEntriesByType('navigation')
            .concat(performance.getEntriesByType('resource'))
            .reduce((sum, entry) => sum + entry.encodedBodySize, 0));
      }
    }
    console.log(`bytes a first visit moved (gzip), measured: ${bytes(moved)}`);
    console.log(`page load to first intro frame, online: median ${ms(median(loads))} of ` +
                `${loads.map((t) => t.toFixed(0)).join(', ')} ms`);

    // The intro: frames drawn over three seconds.
    const count = async () => ({frames: await run(page, 'frames'),
                                at: await page.evaluate(() => performance.now())});
    const start = await count();
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const end = await count();
    const seconds = (end.at - start.at) / 1000;
    console.log(`intro: ${((end.frames - start.frames) / seconds).toFixed(1)} frames per ` +
                `second over ${seconds.toFixed(1)} s`);

    await page.keyboard.down('Enter');
    await untilTitle(page);
    await page.keyboard.up('Enter');
    const arrow = (key) => `Arrow${key}`;
    for (const rule of ['fill', 'whole']) {
      await page.selectOption('#scale', rule);
      const place = await page.evaluate(() => {
        const box = document.getElementById('picture').getBoundingClientRect();
        return `${box.width} x ${box.height}`;
      });
      const delays = await keysToPicture(page, (key) => page.keyboard.down(arrow(key)),
                                         (key) => page.keyboard.up(arrow(key)));
      console.log(`keydown to the frame that shows it, ${rule} (${place}): ${delays} keys`);
    }
  } finally {
    await online.close();
  }

  // Offline after one visit.
  const kept = await browser.launch(playwright, chromium);
  try {
    const page = await kept.context.newPage();
    await page.goto(server.url);
    await browser.until('the first intro frame', () => firstIntroFrame(page));
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await kept.context.setOffline(true);
    const loads = [];
    for (let i = 0; i < 5; ++i) {
      await page.reload();
      loads.push(await browser.until('the first intro frame', () => firstIntroFrame(page)));
    }
    console.log(`page load to first intro frame, offline: median ${ms(median(loads))} of ` +
                `${loads.map((t) => t.toFixed(0)).join(', ')} ms`);
  } finally {
    await kept.close();
  }

  // A phone.
  const phone = await browser.launch(playwright, chromium, [], {
    viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
    serviceWorkers: 'block',
  });
  try {
    const page = await phone.context.newPage();
    await page.goto(server.url);
    await browser.until('the first intro frame', () => firstIntroFrame(page));
    const session = await phone.context.newCDPSession(page);
    const touch = (type, points) =>
      session.send('Input.dispatchTouchEvent', {type, touchPoints: points});
    const keyAt = async (name) => {
      const box = await page.getByRole('button', {name, exact: true}).boundingBox();
      return {x: box.x + box.width / 2, y: box.y + box.height / 2};
    };
    await touch('touchStart', [await keyAt('Enter')]);
    await untilTitle(page);
    await touch('touchEnd', []);
    const width = await page.evaluate(() =>
      document.getElementById('picture').getBoundingClientRect().width);
    console.log(`phone: the picture ${width} of the viewport's 390 pixels wide`);
    // Taps a tenth of a second apart, as a thumb gives them: chromium holds
    // a touch that comes right after a lift for a frame of its own.
    const delays = await keysToPicture(page, async (key) => touch('touchStart', [await keyAt(key)]),
                                       () => touch('touchEnd', []), 100);
    console.log(`phone: finger on an on-screen key to the frame that shows it: ${delays} taps`);
  } finally {
    await phone.close();
  }
} finally {
  await server.close();
}
