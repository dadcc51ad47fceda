// The text screen as text: the 25 rows laid over the picture as
// transparent text, one row a line of 80 characters stretched to the
// picture's width, so that a passage can be selected with the mouse or a
// finger and copied.  The module hands over the rows whenever the
// characters change (code page 437 already as Unicode) and none while the
// screen shows graphics.
//
// Assistive technology gets the words, not the decoration: the rows over
// the picture are hidden from it, and a copy of them beside (#read) holds
// each row without its shade, block and frame characters, the title
// picture as one image named "LUNA CIECA III".  A drawing inside an article
// (a heading box, a table) is still copied as it stands, and read as its
// words.  The text is Italian whatever the page's words are, and
// the rows, the copy and the live regions say so (lang="it").
//
// Two polite live regions tell what changed, a moment after the keys stop:
// #said-title the title chosen in an open list, or else the category
// chosen on the menu bar; #said-reading the lines that came into the
// reading window (all of them when it shows something new).

const kRows = 25;
const kColumns = 80;
// Where the reader draws what the live regions tell: its menu bar with the
// chosen category highlighted, its reading window, and the lists, whose
// box has a red double border two cells left of the chosen title's
// highlight.
const kScreen = {
  menuRow: 1,
  chosenCategory: 0x1E,  // yellow on blue
  readingTop: 3,
  readingBottom: 22,
  readingLeft: 1,
  readingRight: 78,
  lineStart: 2,  // the column the article's lines begin in
  listTop: 3,
  listBottom: 6,
  chosenTitle: 0x0E,  // yellow on black
  listBorder: 0x04,   // red on black
  listBorderCharacter: '\u2551',
};
const kSayAfterMs = 250;

// Shade, block and box-drawing characters: the screen's decoration.
const kDecoration = /[\u2500-\u259F]+/g;
// A row's words: its text without decoration, blanks run together.
const wordsOf = (line) => line.replace(kDecoration, ' ').replace(/ {2,}/g, ' ').trim();
// The title picture: the row under its credit line is all light shade.
const kPictureRows = {first: 2, last: 24, test: 4};
const isTitlePicture = (lines) =>
  /^\u2591{78}$/.test((lines[kPictureRows.test] || '').slice(1, kColumns - 1));

function PageText(layer, saidTitle, saidReading, readCopy, pictureName) {
  const rows = [];
  const readRows = [];
  layer.setAttribute('aria-hidden', 'true');
  for (const element of [layer, readCopy, saidTitle, saidReading]) element.lang = 'it';
  const picture = document.createElement('div');
  picture.setAttribute('role', 'img');
  picture.hidden = true;
  for (let i = 0; i < kRows; ++i) {
    const element = document.createElement('div');
    const node = document.createTextNode('');
    element.appendChild(node);
    layer.appendChild(element);
    rows.push({element, node});
    const read = document.createElement('div');
    read.hidden = true;
    readCopy.appendChild(read);
    readRows.push(read);
    if (i === kPictureRows.first) readCopy.insertBefore(picture, read);
  }

  // The copy for assistive technology of the rows `lines`.
  function setReadCopy(lines) {
    const titlePicture = lines !== null && isTitlePicture(lines);
    picture.hidden = !titlePicture;
    picture.setAttribute('aria-label', pictureName());
    readRows.forEach((read, i) => {
      const inPicture = titlePicture && i >= kPictureRows.first && i <= kPictureRows.last;
      const words = lines === null || inPicture ? '' : wordsOf(lines[i] || '');
      if (read.textContent !== words) read.textContent = words;
      read.hidden = words === '';
    });
  }
  let attributes = null;  // the cells' attributes, while there is text
  let width = 0;
  let sayTimer = 0;
  // What the live regions last told.
  const told = {title: null, category: null, window: null};

  // Stretches each of `which` rows to the picture's width exactly.
  function stretch(which) {
    if (!width || layer.hidden) return;
    for (const row of which) row.element.style.transform = '';
    const natural = which.map((row) => row.element.getBoundingClientRect().width);
    which.forEach((row, i) => {
      row.element.style.transform = natural[i] > 0 ? `scaleX(${width / natural[i]})` : '';
    });
  }

  function place(cssWidth, cssHeight) {
    width = cssWidth;
    const rowHeight = cssHeight / kRows;
    layer.style.fontSize = rowHeight * 0.75 + 'px';
    layer.style.lineHeight = rowHeight + 'px';
    for (const row of rows) row.element.style.height = rowHeight + 'px';
    stretch(rows);
  }

  function set(text, cells) {
    if (text === null) {
      for (const row of rows) row.node.data = '';
      setReadCopy(null);
      attributes = null;
      layer.hidden = true;
      // The next text screen is told afresh.
      told.title = told.category = told.window = null;
      return;
    }
    const lines = text.split('\n');
    setReadCopy(lines);
    const shown = !layer.hidden;
    layer.hidden = false;
    const changed = [];
    rows.forEach((row, i) => {
      const line = lines[i] || '';
      if (row.node.data !== line) {
        row.node.data = line;
        changed.push(row);
      }
    });
    attributes = new Uint8Array(kRows * kColumns);
    for (let i = 0; i < attributes.length; ++i) attributes[i] = cells[i * 2 + 1];
    stretch(shown ? changed : rows);
    clearTimeout(sayTimer);
    sayTimer = setTimeout(tell, kSayAfterMs);
  }

  const rowText = (row) => rows[row].node.data;
  const attributeAt = (row, column) => attributes[row * kColumns + column];

  // The run of cells of attribute `attribute` on `row` from `column`.
  function runFrom(row, column, attribute) {
    let end = column;
    while (end < kColumns && attributeAt(row, end) === attribute) ++end;
    return rowText(row).slice(column, end).trim();
  }

  // The title highlighted in an open list, or null.
  function chosenTitle() {
    for (let row = kScreen.listTop; row <= kScreen.listBottom; ++row) {
      for (let column = 2; column < kColumns; ++column) {
        if (attributeAt(row, column) === kScreen.chosenTitle &&
            attributeAt(row, column - 2) === kScreen.listBorder &&
            rowText(row)[column - 2] === kScreen.listBorderCharacter) {
          return runFrom(row, column, kScreen.chosenTitle);
        }
      }
    }
    return null;
  }

  function chosenCategory() {
    for (let column = 0; column < kColumns; ++column) {
      if (attributeAt(kScreen.menuRow, column) === kScreen.chosenCategory) {
        return runFrom(kScreen.menuRow, column, kScreen.chosenCategory);
      }
    }
    return null;
  }

  function readingWindow() {
    const lines = [];
    for (let row = kScreen.readingTop; row <= kScreen.readingBottom; ++row) {
      lines.push(rowText(row).slice(kScreen.readingLeft, kScreen.readingRight + 1).trimEnd());
    }
    return lines;
  }

  // The lines of `now` that were not in `before`: those scrolled in when
  // the window moved by whole lines, else all.
  function linesNew(before, now) {
    if (!before) return now;
    const same = (a, from, b, start, count) => {
      for (let i = 0; i < count; ++i) if (a[from + i] !== b[start + i]) return false;
      return true;
    };
    const n = now.length;
    for (let shift = 1; shift < n; ++shift) {
      if (same(now, 0, before, shift, n - shift)) return now.slice(n - shift);
      if (same(now, shift, before, 0, n - shift)) return now.slice(0, shift);
    }
    return now;
  }

  function tell() {
    if (!attributes) return;
    const title = chosenTitle();
    if (title !== null) {
      if (title !== told.title) saidTitle.textContent = title;
      told.title = title;
      return;
    }
    told.title = null;
    const category = chosenCategory();
    if (category !== null && category !== told.category) saidTitle.textContent = category;
    told.category = category;
    const shown = readingWindow();
    if (told.window && shown.every((line, i) => line === told.window[i])) return;
    // Lines with letters or digits only; a row of frame or picture pieces
    // says nothing worth hearing.
    const lines = linesNew(told.window, shown).filter((line) => /[\p{L}\p{N}]/u.test(line));
    told.window = shown;
    if (lines.length) saidReading.textContent = lines.map(wordsOf).join('\n');
  }

  // The cell of a selection's boundary point, or null when it lies
  // outside the rows.
  function cellOf(node, offset) {
    if (node.nodeType === Node.TEXT_NODE) {
      const row = rows.findIndex((r) => r.node === node);
      return row < 0 ? null : {row, column: offset};
    }
    const row = rows.findIndex((r) => r.element === node);
    if (row >= 0) return {row, column: offset === 0 ? 0 : kColumns};
    if (node === layer) {
      return offset >= kRows ? {row: kRows - 1, column: kColumns} : {row: offset, column: 0};
    }
    return null;
  }

  // A copy of a selection in the rows is their plain text: the selected
  // cells of each row without the blanks that end it, a line each.  Where
  // the selection runs from one row of the reading window on to the next,
  // it runs from the end of the window's line to the start of the next,
  // without the frame's border between them, so that a passage copies as
  // its lines.
  const inWindow = (row) => row >= kScreen.readingTop && row <= kScreen.readingBottom;
  document.addEventListener('copy', (event) => {
    const selection = document.getSelection();
    if (!selection || selection.isCollapsed || !selection.rangeCount) return;
    const range = selection.getRangeAt(0);
    const start = cellOf(range.startContainer, range.startOffset);
    const end = cellOf(range.endContainer, range.endOffset);
    if (!start || !end) return;
    const lines = [];
    for (let row = start.row; row <= end.row; ++row) {
      let from = row === start.row ? start.column : 0;
      let to = row === end.row ? end.column : kColumns;
      if (inWindow(row) && row > start.row) from = Math.max(from, kScreen.lineStart);
      if (inWindow(row) && row < end.row) to = Math.min(to, kScreen.readingRight + 1);
      lines.push(rowText(row).slice(from, to).trimEnd());
    }
    event.clipboardData.setData('text/plain', lines.join('\n'));
    event.preventDefault();
  });

  layer.hidden = true;
  return {set, place};
}
