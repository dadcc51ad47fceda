// The page around the reader: loads the issue's article files and the
// fonts, starts the module (lunacieca.js) and is its screen and keyboard.
//
// Each run of the reader gets a fresh module and a `run` object, which the
// module reaches as Module.lunaciecaPage (bridge.js): it queues key events,
// wakes the module when it waits, draws its pictures and hears when it ends.
// window.lunacieca shows the current run and its counts, for tests and for
// the measuring script.
(function () {
  'use strict';

  const reader = document.getElementById('reader');
  const canvas = document.getElementById('screen');
  const notice = document.getElementById('notice');
  const message = document.getElementById('message');
  const again = document.getElementById('again');
  const fullscreen = document.getElementById('fullscreen');
  const context = canvas.getContext('2d', {alpha: false});

  const words = (text) => text.split(/\s+/).filter(Boolean);
  const issueFiles = words(reader.dataset.issue);
  const fontFiles = words(reader.dataset.fonts);

  // Modifier and lock bits as the PC keyboard module takes them.
  const kShift = 1, kAlt = 2, kCtrl = 4, kCapsLockOn = 8, kNumLockOn = 16, kAltGraph = 32;
  // The longest wait a browser timer takes; the module waits again if its
  // time is not over yet.
  const kLongestTimer = 0x7FFFFFFF;

  // Keys whose browser meaning (scrolling, moving the focus, leaving the
  // page) gives way to the reader while it has the keyboard.  Function keys
  // and keys held with Ctrl or Meta keep theirs, so the browser's own
  // shortcuts still work.
  const readerKeys = new Set([
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp', 'PageDown', 'Home', 'End',
    'Enter', 'NumpadEnter', 'Escape', 'Space', 'Tab', 'Backspace', 'AltLeft', 'AltRight',
  ]);

  // ---------------------------------------------------------------------
  // The picture at 4:3: the largest whole multiple of the mode's smallest
  // 4:3 size (720 x 540 for text, 320 x 240 for mode 13h) that fits, else
  // the largest 4:3 rectangle that does, in device pixels.  The same rule as
  // the pixel renderer's FourThreePlace.

  function fourThreePlace(nativeWidth, nativeHeight, width, height) {
    const baseWidth = Math.max(nativeWidth, Math.trunc((nativeHeight * 4 + 2) / 3));
    const baseHeight = Math.trunc(baseWidth * 3 / 4);
    const steps = Math.min(Math.trunc(width / baseWidth), Math.trunc(height / baseHeight));
    if (steps >= 1) return {width: baseWidth * steps, height: baseHeight * steps};
    if (width * 3 <= height * 4) return {width: width, height: Math.trunc(width * 3 / 4)};
    return {width: Math.trunc(height * 4 / 3), height: height};
  }

  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = reader.getBoundingClientRect();
    const place = fourThreePlace(canvas.width, canvas.height, Math.floor(room.width * ratio),
                                 Math.floor(room.height * ratio));
    canvas.style.width = place.width / ratio + 'px';
    canvas.style.height = place.height / ratio + 'px';
  }
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  // The button leaves the keyboard with the screen.
  fullscreen.addEventListener('mousedown', (event) => event.preventDefault());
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
  // Files.  XMLHttpRequest rather than fetch, so that a browser that lets
  // a page opened as a file read its folder can load them too.

  function load(url) {
    return new Promise((resolve) => {
      const request = new XMLHttpRequest();
      request.open('GET', url);
      request.responseType = 'arraybuffer';
      request.onload = () => {
        const ok = request.status === 200 || (request.status === 0 && request.response);
        resolve(ok ? new Uint8Array(request.response) : null);
      };
      request.onerror = () => resolve(null);
      request.send();
    });
  }

  const loaded = Promise.all([
    Promise.all(issueFiles.map(load)),
    Promise.all(fontFiles.map(load)),
  ]);

  // ---------------------------------------------------------------------
  // A run of the reader.

  let run = null;
  const page = {
    get run() { return run; },
    fourThreePlace: fourThreePlace,
    start: start,
  };
  window.lunacieca = page;

  function makeRun() {
    const self = {
      keys: [],           // key events not yet taken by the module
      held: new Map(),    // keys pressed and not yet released, by code
      wake: null,         // resumes the waiting module
      timer: 0,
      ended: false,
      exitCode: null,
      // Counts for tests and measurements (times from performance.now()).
      frames: 0,
      modes: [],          // [width, height, first drawn at] for each picture size shown
      firstFrameAt: null,
      keyAt: null,        // a keydown not yet followed by a picture
      keyToPicture: [],   // milliseconds from each such keydown to the next picture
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
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        fit();
      }
      if (!self.modes.length || self.modes[self.modes.length - 1][0] !== width) {
        self.modes.push([width, height, now]);
      }
      const image = new ImageData(
          new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length), width, height);
      context.putImageData(image, 0, 0);
      self.frames += 1;
      if (self.firstFrameAt === null) self.firstFrameAt = now;
      if (self.keyAt !== null) {
        self.keyToPicture.push(now - self.keyAt);
        self.keyAt = null;
      }
    };

    self.finish = (code) => {
      self.ended = true;
      self.exitCode = code;
      clearTimeout(self.timer);
      self.wake = null;
    };
    self.endedWith = (code) => {
      self.finish(code);
      show('The reader has ended.', true);
    };
    self.failed = (text) => {
      self.finish(1);
      show('The reader cannot start: ' + text, true);
    };
    return self;
  }

  const yieldChannel = new MessageChannel();

  function show(text, offerAgain) {
    document.body.classList.add('stopped');
    message.textContent = text;
    again.hidden = !offerAgain;
    notice.hidden = false;
    if (offerAgain) again.focus();
  }

  // Most browsers keep a page opened as a file from loading the files
  // beside it.
  function cannotLoad(text) {
    show(location.protocol === 'file:'
             ? 'This browser does not let a page opened as a file load the reader. ' +
                   'Serve the folder instead, for example with: python3 -m http.server'
             : text,
         false);
  }

  async function start() {
    notice.hidden = true;
    document.body.classList.remove('stopped');
    const [issue, fonts] = await loaded;
    const thisRun = makeRun();
    run = thisRun;
    const fontPaths = fontFiles.map((name) => '/' + name);
    const module = {
      lunaciecaPage: {
        takeKey: thisRun.takeKey,
        sleep: thisRun.sleep,
        draw: thisRun.draw,
        ended: thisRun.endedWith,
        failed: thisRun.failed,
      },
      arguments: fontPaths.filter((path, i) => fonts[i] !== null),
      preRun: [(instance) => {
        instance.FS.mkdir('/issue');
        issueFiles.forEach((name, i) => {
          // A file the page could not load is missing for the reader too,
          // which shows an empty reading window for it.
          if (issue[i] !== null) instance.FS.writeFile('/issue/' + name, issue[i]);
        });
        instance.FS.mkdir('/fonts');
        fontFiles.forEach((name, i) => {
          if (fonts[i] !== null) instance.FS.writeFile('/' + name, fonts[i]);
        });
      }],
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: () => {
        thisRun.finish(1);
        cannotLoad('The reader could not be loaded.');
      },
    };
    if (!module.arguments.length) {
      cannotLoad('The reader cannot start: its font could not be loaded.');
      return;
    }
    reader.focus();
    createLunacieca(module).catch(() => {});
  }

  again.addEventListener('click', start);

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

  fit();
  start();
})();
