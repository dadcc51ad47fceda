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

  const loadScript = (entry) => new Promise((resolve) => {
    const script = document.createElement('script');
    script.src = entry.name;
    script.onload = () => resolve(settle(entry, 'loaded', null));
    script.onerror = () => {
      script.remove();
      resolve(settle(entry, 'failed', null));
    };
    document.body.appendChild(script);
  });

  const loadData = (entry) => new Promise((resolve) => {
    const absent = entry.kind === 'module' ? 'failed' : 'missing';
    const request = new XMLHttpRequest();
    request.open('GET', entry.name);
    request.responseType = 'arraybuffer';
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
    progress(entries.length - due.length, entries.length);
    await Promise.all(due.map((e) => (e.kind === 'script' ? loadScript(e) : loadData(e))));
    return entries.filter((e) => e.state === 'failed').map((e) => e.name);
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
