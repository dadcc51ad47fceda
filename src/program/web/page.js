// The page around the reader: loads the issue's article files, the fonts
// and the module (lunacieca.js, lunacieca.wasm), starts it and is its
// screen and keyboard.  The build joins the page's parts into one script,
// page.js, in one scope, this file last:
//   page_words.js    the page's words in Italian and English
//   page_picture.js  the picture's place and scale
//   page_text.js     the rows as text over the picture, the live regions
//   page_touch.js    on-screen keys, the phone's keyboard, gestures
//   page_loading.js  the files with progress, the page kept offline
//   page_place.js    the place read in the address, the Link, continuing
//   page_search.js   the search of the issue's articles
//   page_reading.js  the reading view, the article as a column of text
//
// Each run of the reader gets a fresh module and a `run` object, which the
// module reaches as Module.lunaciecaPage (bridge.js): it queues key events,
// wakes the module when it waits, draws its pictures, takes its text and
// hears when it ends.  window.lunacieca shows the current run and its
// counts, for tests and for the measuring script.

const reader = document.getElementById('reader');
const canvas = document.getElementById('screen');
const notice = document.getElementById('notice');
const message = document.getElementById('message');
const progressBar = document.getElementById('progress');
const again = document.getElementById('again');
const retry = document.getElementById('retry');
const fullscreen = document.getElementById('fullscreen');
const scale = document.getElementById('scale');
const language = document.getElementById('language');

const words = (text) => text.split(/\s+/).filter(Boolean);
const issueFiles = words(reader.dataset.issue);
const fontFiles = words(reader.dataset.fonts);

// Modifier and lock bits as the PC keyboard module takes them.
const kShift = 1, kAlt = 2, kCtrl = 4, kCapsLockOn = 8, kNumLockOn = 16, kAltGraph = 32;
// The longest wait a browser timer takes; the module waits again if its
// time is not over yet.
const kLongestTimer = 0x7FFFFFFF;
const kScaleChoice = 'lunacieca.scale';

// Keys whose browser meaning (scrolling, moving the focus, leaving the
// page) gives way to the reader while it has the keyboard.  Function keys
// and keys held with Ctrl or Meta keep theirs, so the browser's own
// shortcuts still work.
const readerKeys = new Set([
  'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End',
  'Enter', 'NumpadEnter', 'Escape', 'Space', 'Tab', 'Backspace', 'AltLeft', 'AltRight',
]);

// ---------------------------------------------------------------------
// The files, on their way before anything else.

function showProgress(done, total) {
  message.textContent = say('loading', {done, total});
  progressBar.max = total;
  progressBar.value = done;
}
const files = PageFiles(fontFiles, issueFiles, showProgress);
let loading = files.load();
let compiled = null;  // the module, compiled once for every run

// Resolves to true once every file is there and the module compiled, after
// as many tries as the user asks for; to false when the page cannot load
// the reader at all (and says so).
async function prepare() {
  if (compiled) return true;
  for (;;) {
    notice.hidden = false;
    progressBar.hidden = false;
    const failed = await (loading || files.load());
    loading = null;
    progressBar.hidden = true;
    if (!failed.length) break;
    if (location.protocol === 'file:') {
      cannotLoad(say('notLoaded'));
      return false;
    }
    show(say('failed', {files: failed.join(', ')}), retry);
    await new Promise((resolve) => retry.addEventListener('click', resolve, {once: true}));
    document.body.classList.remove('stopped');
    retry.hidden = true;
  }
  compiled = await files.module;
  if (!compiled) {
    cannotLoad(say('notLoaded'));
    return false;
  }
  return true;
}

sayPage(document);

// ---------------------------------------------------------------------
// The picture, its text and its place.

const text = PageText(document.getElementById('text'), document.getElementById('said-title'),
                      document.getElementById('said-reading'), document.getElementById('read'),
                      () => say('picture'));
const picture = PagePicture(reader, document.getElementById('picture'), canvas,
                            document.getElementById('sharp'), text.place);

try {
  const stored = window.localStorage.getItem(kScaleChoice);
  if (stored) scale.value = stored;
} catch {
  // Storage refused: the default.
}
picture.rule = scale.value;
scale.addEventListener('change', () => {
  picture.rule = scale.value;
  try {
    window.localStorage.setItem(kScaleChoice, scale.value);
  } catch {
    // As above.
  }
  reader.focus();
});

language.value = pageLanguageNow;
language.addEventListener('change', () => {
  chooseLanguage(language.value, document);
  reader.focus();
});

// The room changes with the window, the bar's and the keys' layout and the
// full screen; the device pixel ratio with the browser's zoom.
new ResizeObserver(() => picture.fit()).observe(reader);
window.addEventListener('resize', () => picture.fit());

// Buttons of the bar leave the keyboard with the screen.
for (const button of document.querySelectorAll('#bar button')) {
  button.addEventListener('mousedown', (event) => event.preventDefault());
}
if (!document.fullscreenEnabled) fullscreen.hidden = true;
fullscreen.addEventListener('click', () => {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (document.documentElement.requestFullscreen) {
    // The whole page, so that the button stays there to come back.
    document.documentElement.requestFullscreen().catch(() => {});
  }
  reader.focus();
});



// ---------------------------------------------------------------------
// The place being read, in the address.

const places = PagePlace({
  link: document.getElementById('link'),
  offer: document.getElementById('continue'),
  said: document.getElementById('said-place'),
  startAt: (place) => start(place),
});

// ---------------------------------------------------------------------
// The search of the issue's articles.

PageSearch({
  field: document.getElementById('search'),
  results: document.getElementById('results'),
  count: document.getElementById('hit-count'),
  list: document.getElementById('hit-list'),
  articles: () => files.issue,
});

// The reading view of the article open in the reader.
const reading = PageReading({
  button: document.getElementById('text-view'),
  offer: document.getElementById('offer-text'),
  view: document.getElementById('reading'),
  articles: () => files.issue,
  goTo: (place) => {
    history.replaceState(history.state, '', location.pathname + location.search + '#' + place);
    start(place);
  },
});

// ---------------------------------------------------------------------
// A run of the reader.

let run = null;
const page = {
  get run() { return run; },
  start: start,
};
window.lunacieca = page;

function makeRun() {
  const self = {
    keys: [],           // key events not yet taken by the module
    held: new Map(),    // keyboard keys pressed and not yet released, by code
    wake: null,         // resumes the waiting module
    timer: 0,
    ended: false,
    exitCode: null,
    // Counts for tests and measurements (times from performance.now()).
    frames: 0,
    modes: [],          // [width, height, first drawn at] for each picture size shown
    firstFrameAt: null,
    keyAt: null,        // a key or touch not yet followed by a picture
    // Milliseconds from each such key or touch to the next picture drawn
    // (its pixels put on the canvas), and to the animation frame after it,
    // the first that shows it, its pixels read back.
    keyToDraw: [],
    keyToPicture: [],
  };

  self.takeKey = () => self.keys.shift();

  self.queue = (event) => {
    self.keys.push(event);
    if (self.wake) {
      const wake = self.wake;
      // After the event handler, so that it finishes first.
      queueMicrotask(wake);
    }
  };

  self.sleep = (ms, wakeUp) => {
    if (self.ended) return;
    if (self.keys.length) {
      wakeUp();
      return;
    }
    let woken = false;
    const wake = () => {
      if (woken || self.ended) return;
      woken = true;
      clearTimeout(self.timer);
      self.wake = null;
      wakeUp();
    };
    self.wake = wake;
    if (ms >= 1) {
      self.timer = setTimeout(wake, Math.min(ms, kLongestTimer));
    } else if (ms >= 0) {
      // A wait shorter than a timer can be: just let the browser run.
      yieldChannel.port1.onmessage = wake;
      yieldChannel.port2.postMessage(0);
    }
  };

  self.draw = (pixels, width, height) => {
    if (self.ended) return;
    const now = performance.now();
    picture.draw(pixels, width, height);
    if (!self.modes.length || self.modes[self.modes.length - 1][0] !== width) {
      self.modes.push([width, height, now]);
    }
    self.frames += 1;
    if (self.firstFrameAt === null) {
      self.firstFrameAt = now;
      started();
    }
    if (self.keyAt !== null) {
      const keyAt = self.keyAt;
      self.keyToDraw.push(now - keyAt);
      self.keyAt = null;
      requestAnimationFrame(() => {
        picture.readBack();
        self.keyToPicture.push(performance.now() - keyAt);
      });
    }
  };

  self.text = (rows, cells) => {
    if (self.ended) return;
    text.set(rows, cells);
    // The intro is over: so is the offer to continue beside it.
    if (rows) places.withdrawOffer();
  };

  self.place = (place, title) => {
    if (self.ended) return;
    places.shown(place, title);
    reading.shown(place);
  };
  self.noPlace = () => {
    if (!self.ended) places.refused(self.asked);
  };

  self.finish = (code) => {
    self.ended = true;
    self.exitCode = code;
    clearTimeout(self.timer);
    self.wake = null;
  };
  self.endedWith = (code) => {
    self.finish(code);
    show(say('ended'), again);
  };
  self.failed = (why) => {
    self.finish(1);
    show(say('cannotStart', {why}), again);
  };
  return self;
}

const yieldChannel = new MessageChannel();

// The notice over the screen, with `button` (again or retry) if any.
function show(text, button) {
  document.body.classList.add('stopped');
  message.textContent = text;
  again.hidden = button !== again;
  retry.hidden = button !== retry;
  notice.hidden = false;
  if (button) button.focus();
}

// Most browsers keep a page opened as a file from loading the files
// beside it.
function cannotLoad(text) {
  show(location.protocol === 'file:' ? say('asFile') : text, null);
}

// The first picture of the first run: now the reader can be used, and the
// page is worth keeping.
let startedOnce = false;
function started() {
  document.body.classList.remove('loading');
  if (startedOnce) return;
  startedOnce = true;
  keepOffline(document.getElementById('update'));
}

// Starts a run of the reader, at `place` (F32:120) if one is given, else
// at the intro.
async function start(place = '') {
  places.starting(place);
  // A run still going is left where it waits, never to be woken.
  if (run && !run.ended) run.finish(0);
  document.body.classList.remove('stopped');
  again.hidden = retry.hidden = true;
  if (!(await prepare())) return;
  notice.hidden = true;
  const fonts = files.fonts.filter(([, bytes]) => bytes !== null);
  if (!fonts.length) {
    show(say('cannotStart', {why: say('noFont')}), null);
    return;
  }
  const thisRun = makeRun();
  thisRun.asked = place;
  run = thisRun;
  if (!place) places.offerToContinue();
  const module = {
    lunaciecaPage: {
      takeKey: thisRun.takeKey,
      sleep: thisRun.sleep,
      draw: thisRun.draw,
      text: thisRun.text,
      ended: thisRun.endedWith,
      failed: thisRun.failed,
      place: thisRun.place,
      noPlace: thisRun.noPlace,
    },
    arguments: (place ? ['--read=' + place] : []).concat(fonts.map(([name]) => '/' + name)),
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(compiled, imports).then(
          (instance) => receive(instance, compiled),
          () => {
            thisRun.finish(1);
            cannotLoad(say('notLoaded'));
          });
      return {};
    },
    preRun: [(instance) => {
      instance.FS.mkdir('/issue');
      for (const [name, bytes] of files.issue) {
        // A file the page could not load is missing for the reader too,
        // which shows an empty reading window for it.
        if (bytes !== null) instance.FS.writeFile('/issue/' + name, bytes);
      }
      instance.FS.mkdir('/fonts');
      for (const [name, bytes] of fonts) instance.FS.writeFile('/' + name, bytes);
    }],
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort: () => {
      thisRun.finish(1);
      cannotLoad(say('notLoaded'));
    },
  };
  reader.focus();
  createLunacieca(module).catch(() => {});
}

again.addEventListener('click', () => start());

// ---------------------------------------------------------------------
// Keys.  Every keydown and keyup the page gets while the screen has the
// focus goes to the reader; a key pressed while the page has it elsewhere
// gives the screen the focus and goes to the reader too.

function modifiers(event) {
  let state = 0;
  if (event.shiftKey) state |= kShift;
  if (event.altKey) state |= kAlt;
  if (event.ctrlKey) state |= kCtrl;
  if (event.getModifierState('CapsLock')) state |= kCapsLockOn;
  if (event.getModifierState('NumLock')) state |= kNumLockOn;
  // AltGr: some systems report it as Ctrl and Alt held together.
  if (event.getModifierState('AltGraph')) state = (state & ~kCtrl) | kAlt | kAltGraph;
  return state;
}

// The one character a key types, as a code point; 0 for none.
function typedCharacter(event) {
  const characters = Array.from(event.key);
  return characters.length === 1 ? characters[0].codePointAt(0) : 0;
}

function forReader(event) {
  if (!run || run.ended || !event.code) return false;
  if (document.activeElement === reader) return true;
  // A key while nothing else on the page wants it.
  if (event.type === 'keydown' &&
      (document.activeElement === document.body || document.activeElement === null)) {
    reader.focus();
    return true;
  }
  return false;
}

function keepFromBrowser(event) {
  if (event.ctrlKey || event.metaKey || /^F\d+$/.test(event.code)) return false;
  return readerKeys.has(event.code) || event.key.length === 1;
}

window.addEventListener('keydown', (event) => {
  if (!forReader(event)) return;
  if (keepFromBrowser(event)) event.preventDefault();
  // A key held since before the reader had the keyboard (the Enter that
  // pressed Start again) goes on being the page's, repeats and release.
  if (event.repeat && !run.held.has(event.code)) return;
  run.held.set(event.code, true);
  run.keyAt = event.timeStamp;
  run.queue({down: true, code: event.code, typed: typedCharacter(event),
             modifiers: modifiers(event)});
}, true);

window.addEventListener('keyup', (event) => {
  if (!run || run.ended || !run.held.has(event.code)) return;
  if (keepFromBrowser(event)) event.preventDefault();
  run.held.delete(event.code);
  run.queue({down: false, code: event.code, typed: 0, modifiers: modifiers(event)});
}, true);

// Keys held when the page loses the keyboard are released, as they will
// be by the time it has it again.
function releaseHeld() {
  if (!run || run.ended) return;
  for (const code of run.held.keys()) {
    run.queue({down: false, code: code, typed: 0, modifiers: 0});
  }
  run.held.clear();
}
reader.addEventListener('blur', releaseHeld);
window.addEventListener('blur', releaseHeld);

reader.addEventListener('mousedown', () => reader.focus());

// The wheel over the picture is Up and Down, a press and release of the
// arrow a notch, as a terminal's alternate scroll mode gives it, while the
// reader has the keyboard; it then scrolls nothing else.  A notch is 100
// pixels or 3 lines of the browser's; finer wheels and touch pads add up.
let wheelNotches = 0;
document.getElementById('picture').addEventListener('wheel', (event) => {
  if (!run || run.ended || document.activeElement !== reader) return;
  event.preventDefault();
  const notch = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? 3
      : event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? 1 : 100;
  wheelNotches += event.deltaY / notch;
  run.keyAt = event.timeStamp;
  while (Math.abs(wheelNotches) >= 1) {
    const code = wheelNotches > 0 ? 'ArrowDown' : 'ArrowUp';
    wheelNotches -= Math.sign(wheelNotches);
    run.queue({down: true, code, typed: 0, modifiers: 0});
    run.queue({down: false, code, typed: 0, modifiers: 0});
  }
}, {passive: false});

// The on-screen keys, the phone's keyboard and gestures send their keys
// straight to the running reader.
PageTouch({
  reader,
  frame: document.getElementById('picture'),
  pad: document.getElementById('pad'),
  showKeys: document.getElementById('show-keys'),
  keyboard: document.getElementById('keyboard'),
  typing: document.getElementById('typing'),
  send: (down, code, typed, state, at) => {
    if (!run || run.ended) return false;
    if (at !== null) run.keyAt = at;
    run.queue({down, code, typed, modifiers: state});
    return true;
  },
});

reader.focus();
start(places.asked());
