// Touch: the on-screen keys, the phone's own keyboard through a text
// field, and gestures on the picture.
//
// An on-screen key is a key of the PC's keyboard: its make code goes out
// when the finger goes down and its break code when it lifts, and while it
// is held it repeats as the keyboard's typematic does, so that a held Enter
// ends the intro as a held key does and a held Down goes on scrolling.  The
// keys show on a touch screen (pointer: coarse) and the Keys button shows
// or hides them anywhere; the choice is kept.
//
// The Keyboard key focuses a text field under the picture, which brings up
// a phone's own keyboard; every character typed there reaches the reader
// as a press and a release of the key a US keyboard types it with (a
// character that keyboard lacks comes under the 102nd key, as a driver for
// another layout gives it on the PC).
//
// Gestures on the picture, by finger only (a mouse selects text): a swipe up
// or down gives a Down or an Up for every text row's height the finger
// moves, a swipe left or right one Right or Left; a tap gives the page the
// focus and nothing else.

// The PC keyboard's typematic after a reset: the first repeat after half a
// second, then 10.9 a second.
const kTypematicDelayMs = 500;
const kTypematicRateHz = 10.9;
const kTapSlop = 10;          // CSS pixels a finger may wander in a tap
const kSideSwipeShare = 0.1;  // of the picture's width, for a Left or Right
const kPadChoice = 'lunacieca.keys';

// Keys of the phone's keyboard that type nothing into the field but are
// keys of the reader.
const kFieldKeys = new Set(['Enter', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                            'PageUp', 'PageDown', 'Home', 'End']);

// `send(down, code, typed, modifiers, at)` hands a key event to the
// reader (`at` the event's time, for the key-to-picture count) and says
// whether a reader took it.
function PageTouch({reader, frame, pad, showKeys, keyboard, typing, send}) {
  const body = document.body;

  // Shown or hidden.
  const coarse = window.matchMedia('(pointer: coarse)');
  let chosen = null;
  try {
    chosen = window.localStorage.getItem(kPadChoice);
  } catch {
    // Storage refused: the choice lasts as long as the page.
  }
  function showPad(shown) {
    body.classList.toggle('with-pad', shown);
    showKeys.setAttribute('aria-pressed', String(shown));
  }
  showPad(chosen === null ? coarse.matches : chosen === 'shown');
  coarse.addEventListener('change', () => {
    if (chosen === null) showPad(coarse.matches);
  });
  showKeys.addEventListener('click', () => {
    const shown = !body.classList.contains('with-pad');
    chosen = shown ? 'shown' : 'hidden';
    try {
      window.localStorage.setItem(kPadChoice, chosen);
    } catch {
      // As above.
    }
    showPad(shown);
  });

  const tap = (code, at) => {
    if (send(true, code, 0, 0, at)) send(false, code, 0, 0, null);
  };

  // The keys.
  for (const button of pad.querySelectorAll('[data-code]')) {
    const code = button.dataset.code;
    let held = false, delay = 0, rate = 0;
    const press = (at) => {
      if (held || !send(true, code, 0, 0, at)) return;
      held = true;
      button.classList.add('down');
      delay = setTimeout(() => {
        rate = setInterval(() => send(true, code, 0, 0, performance.now()),
                           1000 / kTypematicRateHz);
      }, kTypematicDelayMs);
    };
    const lift = () => {
      if (!held) return;
      held = false;
      button.classList.remove('down');
      clearTimeout(delay);
      clearInterval(rate);
      send(false, code, 0, 0, null);
    };
    button.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      // The focus stays where it is, and nothing is selected.
      event.preventDefault();
      button.setPointerCapture(event.pointerId);
      press(event.timeStamp);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(type, lift);
    }
    // Pressed from the keyboard (Space or Enter on the focused button).
    button.addEventListener('click', (event) => {
      if (event.detail === 0) tap(code, event.timeStamp);
    });
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // The phone's keyboard: characters with no key named, which the reader
  // gives the keys of a PC keyboard (browser_keys.h).
  function typeText(text, at) {
    for (const character of text) {
      const typed = character.codePointAt(0);
      if (send(true, '', typed, 0, at)) send(false, '', typed, 0, null);
    }
  }
  keyboard.addEventListener('click', () => {
    typing.hidden = false;
    typing.value = '';
    typing.focus();
  });
  typing.addEventListener('input', (event) => {
    // A word being composed is typed when it is done.
    if (event.isComposing) return;
    typeText(typing.value, event.timeStamp);
    typing.value = '';
  });
  typing.addEventListener('compositionend', (event) => {
    typeText(typing.value, event.timeStamp);
    typing.value = '';
  });
  typing.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    if (kFieldKeys.has(event.key) || (event.key === 'Backspace' && typing.value === '')) {
      event.preventDefault();
      tap(event.key, event.timeStamp);
    }
  });
  typing.addEventListener('blur', () => {
    typing.hidden = true;
  });

  // Gestures.
  let gesture = null;
  reader.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'touch' || !event.isPrimary) return;
    gesture = {id: event.pointerId, x: event.clientX, y: event.clientY, axis: null, lines: 0,
               side: false};
  });
  reader.addEventListener('pointermove', (event) => {
    if (!gesture || event.pointerId !== gesture.id) return;
    const dx = event.clientX - gesture.x, dy = event.clientY - gesture.y;
    if (!gesture.axis) {
      if (Math.hypot(dx, dy) < kTapSlop) return;
      gesture.axis = Math.abs(dy) >= Math.abs(dx) ? 'y' : 'x';
    }
    const box = frame.getBoundingClientRect();
    if (gesture.axis === 'y') {
      // The finger takes the text with it: up is on down the article.
      const lines = Math.trunc(-dy / (box.height / kRows));
      for (; gesture.lines < lines; ++gesture.lines) tap('ArrowDown', event.timeStamp);
      for (; gesture.lines > lines; --gesture.lines) tap('ArrowUp', event.timeStamp);
    } else if (!gesture.side &&
               Math.abs(dx) >= Math.max(3 * kTapSlop, box.width * kSideSwipeShare)) {
      gesture.side = true;
      tap(dx < 0 ? 'ArrowRight' : 'ArrowLeft', event.timeStamp);
    }
  });
  for (const type of ['pointerup', 'pointercancel']) {
    reader.addEventListener(type, (event) => {
      if (gesture && event.pointerId === gesture.id) gesture = null;
    });
  }
}
