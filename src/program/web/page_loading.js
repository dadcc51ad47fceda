// The files the reader needs, loaded with progress, and the page kept for
// offline use once the reader has started.
//
// Each file is one of
//   script   lunacieca.js, the module's loader;
//   module   lunacieca.wasm;
//   font     a console font, best first; one the server has not is left out;
//   article  one of the issue's article files; one the server has not is
//            missing for the reader too, which shows an empty reading window
//            for it, as a missing file does anywhere.
// A file that does not arrive (the network or the server failed, or the
// module is not there) stops the start: the page names it and offers to
// try again, and the new try loads only what failed.  Files are loaded with
// XMLHttpRequest rather than fetch, so that a browser that lets a page
// opened as a file read its folder can load them too; there the article
// files it cannot read count as missing.
//
// A file that does not arrive includes one that stops arriving: each
// request has a time limit, for its first bytes and then fitted to the
// bytes seen so far (a slow network goes on, a dead one is named), and a
// module that came whole by its length but does not compile (cut short on
// the server) is one too.  A try again asks the server past the browser's
// cache, so that a mended server is seen.

// How long a file may keep the page waiting with nothing arriving, and at
// least for the rest once bytes come.
const kAnswerMs = 10000;
// The rest of a file may take this many times as long as its bytes so far
// took, at their pace.
const kSlowerBy = 4;

// Milliseconds a request may wait from now for the rest of a file of
// `total` bytes (0 when unknown) of which `loaded` came in `elapsed`.
function timeLeft(loaded, total, elapsed) {
  if (loaded <= 0 || total <= loaded) return kAnswerMs;
  return Math.max(kAnswerMs, kSlowerBy * (total - loaded) * elapsed / loaded);
}

function PageFiles(fontNames, issueNames, progress) {
  const asFile = location.protocol === 'file:';
  const entries = [
    {name: 'lunacieca.js', kind: 'script'},
    {name: 'lunacieca.wasm', kind: 'module'},
    ...fontNames.map((name) => ({name, kind: 'font'})),
    ...issueNames.map((name) => ({name, kind: 'article'})),
  ];
  for (const entry of entries) {
    entry.state = 'waiting';  // then 'loaded', 'missing' or 'failed'
    entry.data = null;
  }

  function settle(entry, state, data) {
    entry.state = state;
    entry.data = data;
    const done = entries.filter((e) => e.state === 'loaded' || e.state === 'missing').length;
    progress(done, entries.length);
  }

  let tries = 0;  // of load(); after the first, past the browser's cache
  const address = (entry) => (tries > 1 ? `${entry.name}?try=${tries}` : entry.name);

  // A script's bytes cannot be counted as they come: it may wait as long as
  // the other files keep arriving, and kAnswerMs once nothing does.
  const stalled = new Set();  // re-arms the script's time limit
  const arrived = () => {
    for (const rearm of stalled) rearm();
  };

  const loadScript = (entry) => new Promise((resolve) => {
    const script = document.createElement('script');
    script.src = address(entry);
    let timer = 0;
    const end = (state) => {
      if (entry.state !== 'waiting') return;
      clearTimeout(timer);
      stalled.delete(rearm);
      if (state === 'failed') script.remove();
      resolve(settle(entry, state, null));
    };
    const rearm = () => {
      clearTimeout(timer);
      timer = setTimeout(() => end('failed'), kAnswerMs);
    };
    stalled.add(rearm);
    rearm();
    // A script cut short defines nothing.
    script.onload = () => end(typeof createLunacieca === 'function' ? 'loaded' : 'failed');
    script.onerror = () => end('failed');
    document.body.appendChild(script);
  });

  const loadData = (entry) => new Promise((resolve) => {
    const absent = entry.kind === 'module' ? 'failed' : 'missing';
    const request = new XMLHttpRequest();
    request.open('GET', address(entry));
    request.responseType = 'arraybuffer';
    const sent = performance.now();
    let timer = 0;
    const wait = (loaded, total) => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        request.abort();
        settle(entry, 'failed', null);
        resolve();
      }, timeLeft(loaded, total, performance.now() - sent));
    };
    wait(0, 0);
    request.onprogress = (event) => {
      arrived();
      wait(event.loaded, event.lengthComputable ? event.total : 0);
    };
    request.onloadend = () => clearTimeout(timer);
    request.onload = () => {
      if (request.status === 200 || (request.status === 0 && request.response)) {
        settle(entry, 'loaded', new Uint8Array(request.response));
        // The module compiles while the other files arrive.
        if (entry.kind === 'module') {
          entry.compiled = WebAssembly.compile(entry.data).catch(() => null);
        }
      } else {
        settle(entry, request.status === 404 || request.status === 410 ? absent : 'failed', null);
      }
      resolve();
    };
    request.onerror = () => {
      settle(entry, asFile && entry.kind === 'article' ? 'missing' : 'failed', null);
      resolve();
    };
    request.send();
  });

  // Loads every file not loaded yet; resolves to the names of those that
  // failed.
  async function load() {
    const due = entries.filter((e) => e.state === 'waiting' || e.state === 'failed');
    for (const entry of due) entry.state = 'waiting';
    ++tries;
    progress(entries.length - due.length, entries.length);
    await Promise.all(due.map((e) => (e.kind === 'script' ? loadScript(e) : loadData(e))));
    await checkModule();
    const failed = entries.filter((e) => e.state === 'failed').map((e) => e.name);
    if (!failed.length) tellKeeper();
    return failed;
  }

  // A module that arrived and does not compile failed to arrive whole.
  async function checkModule() {
    const module = of('module')[0];
    if (module.state !== 'loaded' || (await module.compiled)) return;
    module.compiled = null;
    settle(module, 'failed', null);
  }

  const of = (kind) => entries.filter((e) => e.kind === kind);
  return {
    load,
    // The module compiled (a promise; null if it does not compile).
    get module() { return of('module')[0].compiled; },
    // [name, bytes or null] of each font and article file.
    get fonts() { return of('font').map((e) => [e.name, e.data]); },
    get issue() { return of('article').map((e) => [e.name, e.data]); },
  };
}

// The service worker that served this visit, told that it has all its
// files: a copy it gives up is kept until then (service-worker.js).
function tellKeeper() {
  const worker = navigator.serviceWorker && navigator.serviceWorker.controller;
  if (worker) worker.postMessage('loaded');
}

// Offline: once the reader has started, a service worker (service-worker.js)
// keeps the page's files.  A new version of the page installs beside the
// old one, whole or not at all; the button `update` then offers it, and
// otherwise it takes over when no page of the old one is open any more.
function keepOffline(update) {
  if (!/^https?:$/.test(location.protocol) || !window.isSecureContext ||
      !('serviceWorker' in navigator)) {
    return;
  }
  const workers = navigator.serviceWorker;
  workers.register('service-worker.js', {updateViaCache: 'none'}).then((registration) => {
    const offer = () => {
      if (registration.waiting && workers.controller) update.hidden = false;
    };
    offer();
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      if (worker) worker.addEventListener('statechange', offer);
    });
  }, (error) => console.warn(`The page cannot be kept for offline use: ${error}`));
  update.addEventListener('click', async () => {
    const registration = await workers.getRegistration();
    if (!registration || !registration.waiting) return;
    workers.addEventListener('controllerchange', () => location.reload());
    registration.waiting.postMessage('take over');
  });
}
