// The reading view: the Text control (Testo) shows the article open in the
// reader as a column of text at the screen's own reading size, in the VGA
// font where the page carries it.  Prose is filled into paragraphs to the
// width of the screen; lines laid out by hand (drawings, tables, code) stay
// as they are and scroll sideways, told apart by the issue tool's rule of a
// line's shape, written out again here and checked against the tool's by a
// shared table of lines.  As one scrolls the address follows the line at
// the top; going back to the picture puts the reader there, so that line
// is the first of its reading window.  On a touch screen narrower than 600
// CSS pixels, where the picture's 80 columns are too small to read, the
// bar offers the view with each article the reader opens.

// A line of code page 437 bytes: 'blank', 'prose' or 'laidOut'.
function lineShape(bytes) {
  const kBlank = 0x20;
  let first = 0;
  while (first < bytes.length && bytes[first] === kBlank) ++first;
  if (first === bytes.length) return 'blank';
  let last = bytes.length - 1;
  while (bytes[last] === kBlank) --last;
  const words = bytes.subarray(first, last + 1);
  const isLetterOrDigit = (b) => (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5A) ||
      (b >= 0x61 && b <= 0x7A) || (b >= 0x80 && b <= 0x9A) || (b >= 0xA0 && b <= 0xA5) ||
      b === 0xE1;
  let letters = false;
  let blanks = 0;
  for (const b of words) {
    if (b >= 0xB0 && b <= 0xDF) return 'laidOut';  // box drawing and blocks
    blanks = b === kBlank ? blanks + 1 : 0;
    if (blanks === 4) return 'laidOut';  // columns
    letters = letters || isLetterOrDigit(b);
  }
  if (!letters) return 'laidOut';
  const frame = (b) => b === 0x7C || b === 0x2B;  // | +
  if (words.length > 1 && frame(words[0]) && frame(words[words.length - 1])) return 'laidOut';
  // Code: it begins with // /* #include #define, ends in { or }, or ends
  // in ; with a bracket or an = before it.
  const text = String.fromCharCode(...words);
  if (/^(\/\/|\/\*|#include|#define)/.test(text)) return 'laidOut';
  const end = text[text.length - 1];
  if (end === '{' || end === '}') return 'laidOut';
  if (end === ';' && /[()[\]=]/.test(text)) return 'laidOut';
  return 'prose';
}

function PageReading({button, offer, view, articles, goTo}) {
  const narrowTouch = window.matchMedia('(pointer: coarse) and (max-width: 599.98px)');
  let readerPlace = '';  // the place the reader shows
  let article = '';      // the article in the view
  let viewPlace = '';    // the place at the top of the view

  const stemOf = (place) => place.slice(0, 3);
  const lineOf = (place) => (place.includes(':') ? Number(place.slice(4)) : 1);
  const placeOf = (stem, line) => (line <= 1 ? stem : `${stem}:${line}`);
  const shownText = (bytes) => {
    let text = '';
    for (const byte of bytes) {
      text += byte === 0 || byte === 0xFF ? ' ' : String.fromCodePoint(kCp437[byte]);
    }
    return text;
  };

  // The article's lines in the view, each element with its line number.
  const fill = (stem) => {
    view.replaceChildren();
    const entry = articles().find(([name]) => name.slice(0, 3).toUpperCase() === stem);
    const lines = entry && entry[1] ? articleLines(entry[1]) : [];
    let paragraph = null;
    let art = null;
    lines.forEach((bytes, index) => {
      const shape = lineShape(bytes);
      const line = document.createElement(shape === 'prose' ? 'span' : 'div');
      line.dataset.line = String(index + 1);
      line.textContent = shownText(bytes);
      if (shape === 'prose') {
        art = null;
        if (!paragraph) {
          paragraph = document.createElement('p');
          view.append(paragraph);
        } else {
          paragraph.append(' ');
        }
        paragraph.append(line);
        return;
      }
      paragraph = null;
      if (shape === 'blank') {
        art = null;
        line.className = 'blank';
        view.append(line);
        return;
      }
      if (!art) {
        art = document.createElement('div');
        art.className = 'art';
        view.append(art);
      }
      art.append(line);
    });
    article = stem;
  };

  // The first line that begins within the view: a line of prose may begin
  // in the middle of the row at the top.
  const topLine = () => {
    const top = view.getBoundingClientRect().top;
    for (const line of view.querySelectorAll('[data-line]')) {
      const first = line.getClientRects()[0];
      if (first && first.top >= top - 4) return Number(line.dataset.line);
    }
    return 1;
  };
  const scrollToLine = (line) => {
    const element = view.querySelector(`[data-line="${line}"]`);
    view.scrollTop = 0;
    if (element) {
      view.scrollTop = element.getBoundingClientRect().top - view.getBoundingClientRect().top;
    }
  };

  const open = () => {
    if (!readerPlace) return;
    offer.hidden = true;
    const stem = stemOf(readerPlace);
    if (stem !== article) fill(stem);
    view.hidden = false;
    // Room below the last line, so that any line can be the first.
    view.style.paddingBottom = `${view.clientHeight}px`;
    button.setAttribute('aria-pressed', 'true');
    document.body.classList.add('reading');
    scrollToLine(lineOf(readerPlace));
    viewPlace = readerPlace;
    view.focus({preventScroll: true});
  };
  const close = () => {
    view.hidden = true;
    button.setAttribute('aria-pressed', 'false');
    document.body.classList.remove('reading');
    // The reader goes to the line read last, if it is not there already.
    if (viewPlace && viewPlace !== readerPlace) goTo(viewPlace);
    else reader.focus();
  };

  view.addEventListener('scroll', () => {
    if (view.hidden || !article) return;
    const place = placeOf(article, topLine());
    if (place === viewPlace) return;
    viewPlace = place;
    history.replaceState(history.state, '', location.pathname + location.search + '#' + place);
  }, {passive: true});
  button.addEventListener('click', () => {
    if (view.hidden) open();
    else close();
  });
  view.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    close();
  });

  // The reader shows `place` ('' for no article).  While the view shows
  // what the reader shows it follows it; on a narrow touch screen the bar
  // offers the view for each article the reader opens.
  let offeredFor = '';  // the article the view was last offered for
  function shown(place) {
    const before = readerPlace;
    readerPlace = place;
    button.disabled = !place;
    if (!place) {
      offer.hidden = true;
      return;
    }
    if (!view.hidden) {
      if (stemOf(place) === article && viewPlace === before) {
        scrollToLine(lineOf(place));
        viewPlace = place;
      }
      return;
    }
    if (!narrowTouch.matches || stemOf(place) === offeredFor) return;
    offeredFor = stemOf(place);
    offer.textContent = say('offerText', {title: kTitles[offeredFor] || offeredFor});
    offer.hidden = false;
  }
  offer.addEventListener('click', () => {
    offer.hidden = true;
    open();
  });
  button.disabled = true;
  return {shown, get place() { return view.hidden ? '' : viewPlace; }};
}
