// Figures of the web page in headless chromium:
//   node bench/web_page.mjs [PAGE_DIR [DRIVER_DIR]]   (build/web, build/web-driver)
// the size of the page's files; the time from the start of loading the page
// to its first intro frame on the canvas; the intro's frames per second; the
// time from a keydown to the changed canvas.  Times come from the page's own
// clock (performance.now(), which starts when the page starts loading).
import {readdirSync, readFileSync, statSync} from 'node:fs';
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

// Sizes, as stored and as a server would send them compressed.
function sizes(names) {
  let bytes = 0, packed = 0;
  for (const name of names) {
    const data = readFileSync(path.join(pageDir, name));
    bytes += data.length;
    packed += gzipSync(data, {level: 9}).length;
  }
  return `${bytes.toLocaleString('en')} bytes (${packed.toLocaleString('en')} gzipped)`;
}
const issueFiles = readdirSync(pageDir).filter((name) => /^F\d\d\.lc$/i.test(name));
const fontFiles = readdirSync(path.join(pageDir, 'fonts')).map((name) => `fonts/${name}`);
console.log(`script lunacieca.js: ${sizes(['lunacieca.js'])}`);
console.log(`page script page.js: ${sizes(['page.js'])}`);
console.log(`page index.html: ${sizes(['index.html'])}`);
console.log(`module lunacieca.wasm: ${sizes(['lunacieca.wasm'])}`);
console.log(`issue, ${issueFiles.length} article files: ${sizes(issueFiles)}`);
console.log(`fonts, ${fontFiles.length} files: ${sizes(fontFiles)}`);

const server = await browser.serve(pageDir);
const session = await browser.launch(playwright, chromium);
try {
  const page = await session.context.newPage();
  const run = (what) => page.evaluate(`window.lunacieca.run && window.lunacieca.run.${what}`);
  const firstIntroFrame = () => page.evaluate(() => {
    const run = window.lunacieca.run;
    const mode = run && run.modes.find(([width]) => width === 320);
    return mode ? mode[2] : null;
  });

  // Loading: five fresh loads (the browser's cache is off for this server).
  const loads = [];
  for (let i = 0; i < 5; ++i) {
    await page.goto(server.url);
    loads.push(await browser.until('the first intro frame', firstIntroFrame));
  }
  console.log(`page load to first intro frame: median ${ms(median(loads))} of ` +
              `${loads.map((t) => t.toFixed(0)).join(', ')} ms`);

  // The intro: frames drawn over three seconds.
  const count = async () => ({frames: await run('frames'),
                              at: await page.evaluate(() => performance.now())});
  const start = await count();
  await new Promise((resolve) => setTimeout(resolve, 3000));
  const end = await count();
  const fps = (end.frames - start.frames) / ((end.at - start.at) / 1000);
  const seconds = (end.at - start.at) / 1000;
  console.log(`intro: ${fps.toFixed(1)} frames per second over ${seconds.toFixed(1)} s`);

  // Keys: on the title screen, Right and Left in turn, each held until the
  // canvas has changed.
  await page.keyboard.down('Enter');
  await browser.until('the title screen', async () =>
    (await page.evaluate(() => document.getElementById('screen').width)) === 720);
  await page.keyboard.up('Enter');
  await page.evaluate(() => { window.lunacieca.run.keyToPicture.length = 0; });
  const presses = 40;
  for (let i = 0; i < presses; ++i) {
    const key = i % 2 ? 'ArrowLeft' : 'ArrowRight';
    await page.keyboard.down(key);
    await browser.until('the changed canvas', async () => (await run('keyToPicture.length')) > i);
    await page.keyboard.up(key);
  }
  const delays = await run('keyToPicture');
  console.log(`keydown to changed canvas: median ${ms(median(delays))}, ` +
              `largest ${ms(Math.max(...delays))} over ${delays.length} keys`);
} finally {
  await session.close();
  await server.close();
}
