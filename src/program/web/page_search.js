// Searching the issue on the page: the field Search (Cerca) beside Size
// lists, as one types, every line of the articles of categories 1 to 5
// that holds what was typed, each a link to its place (index.html#F32:120),
// which opens the reader there.  Case and accents are ignored, as the issue
// tool's grep ignores them: each article byte is folded by the same table,
// which a test of the tool compares with its own.  The hidden article is
// never searched.  `/` reaches the field while the reader does not have the
// keyboard; Esc in the field empties it and gives the reader the keyboard.

// The Unicode character of each code page 437 byte, as the screen shows it.
const kCp437 = [
  0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
  0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
  0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
  0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
  0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
  0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
  0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
  0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
  0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
  0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
  0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
  0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
  0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
  0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
  0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
  0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
  0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
  0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
  0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
  0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
  0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
  0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
];

// Each byte with its case and accents folded: a letter with a mark the
// plain lower-case letter, an upper-case letter its lower case.
const kFolded = [
  0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
  0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
  0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
  0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
  0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B,
  0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67,
  0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73,
  0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
  0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B,
  0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77,
  0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x63, 0x75, 0x65, 0x61,
  0x61, 0x61, 0x61, 0x63, 0x65, 0x65, 0x65, 0x69, 0x69, 0x69, 0x61, 0x61,
  0x65, 0x91, 0x91, 0x6F, 0x6F, 0x6F, 0x75, 0x75, 0x79, 0x6F, 0x75, 0x9B,
  0x9C, 0x9D, 0x9E, 0x9F, 0x61, 0x69, 0x6F, 0x75, 0x6E, 0x6E, 0xA6, 0xA7,
  0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3,
  0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
  0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB,
  0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
  0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3,
  0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
  0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB,
  0xFC, 0xFD, 0xFE, 0xFF,
];

// The titles of the menus, by the article's place.
const kTitles = {
  F11: "INTR0",
  F12: "LA ZONA SEGRETA",
  F13: "POSTA",
  F14: "SALUTI",
  F21: "BACKDOOR IN UNIX",
  F22: "GUIDA ALL'IRCWAR",
  F23: "MANTENERE UN SITO ILLEGALE",
  F24: "DIFFERENZE TRA SHELL",
  F31: "BEIGE BOX IN ITALIA",
  F32: "FREQUENZE SFIZIOSE",
  F41: "AMPLIFICATORI OPERAZIONALI",
  F42: "ALFA e OMEGA",
  F43: "BREVE STORIA DI UNIX",
  F44: "IL VINO + DIVINO",
  F51: "ABSOLUTE",
  F52: "29BYTES VIRUS",
  F53: "VIRUS DI BOOT",
  F54: "FERROVENTO",
};

const kLineEnd = 0x0D;
const kEndMark = 0xF5;
// More hits than this are counted but not listed.
const kMostListed = 200;

// The lines of an article file as the reader walks them: a CR and the byte
// after it end a line, the end mark ends the text.
function articleLines(bytes) {
  const lines = [];
  let start = 0;
  let i = 0;
  for (; i < bytes.length && bytes[i] !== kEndMark; ++i) {
    if (bytes[i] === kLineEnd) {
      lines.push(bytes.subarray(start, i));
      i += 1;  // the line end's second byte, not looked at
      start = i + 1;
    }
  }
  const last = bytes.subarray(start, Math.min(i, bytes.length));
  if (last.length > 0) lines.push(last);
  return lines;
}

// Code page 437 bytes of the characters of `text`, folded; null when a
// character has no byte even without its accents, so nothing can match.
const kByteOf = new Map(kCp437.map((character, byte) => [character, byte]));
kByteOf.set(0x20, 0x20);
function foldedPattern(text) {
  let folded = '';
  for (const character of text) {
    let byte = kByteOf.get(character.codePointAt(0));
    if (byte === undefined) {
      const plain = character.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
      byte = plain.length === 1 ? kByteOf.get(plain.codePointAt(0)) : undefined;
    }
    if (byte === undefined || byte === 0) return null;
    folded += String.fromCharCode(kFolded[byte]);
  }
  return folded;
}

// Each byte folded, and each as the screen shows it, as strings.
const kFoldedCharacters = kFolded.map((byte) => String.fromCharCode(byte));
const kShownCharacters = kCp437.map((character, byte) =>
  (byte === 0 || byte === 0xFF ? ' ' : String.fromCodePoint(character)));

function PageSearch({field, results, count, list, articles}) {
  // Each article's lines: the folded bytes to search, the characters to show.
  let texts = null;
  const prepare = () => {
    if (texts) return texts;
    const ready = [];
    for (const [name, bytes] of articles()) {
      const place = name.slice(0, 3).toUpperCase();
      if (!bytes || !Object.prototype.hasOwnProperty.call(kTitles, place)) continue;
      const lines = articleLines(bytes).map((line) => {
        const folded = new Array(line.length);
        const shown = new Array(line.length);
        for (let i = 0; i < line.length; ++i) {
          folded[i] = kFoldedCharacters[line[i]];
          shown[i] = kShownCharacters[line[i]];
        }
        return {folded: folded.join(''), shown: shown.join('')};
      });
      ready.push({place, lines});
    }
    ready.sort((a, b) => (a.place < b.place ? -1 : 1));
    // Only once every article file is there: before that, each search
    // prepares again.
    if (articles().every(([, bytes]) => bytes)) texts = ready;
    return ready;
  };

  // The hits for `text`: the place, the title, the line and where it
  // matches; beyond the first kMostListed only counted.
  const find = (text) => {
    const pattern = foldedPattern(text);
    const hits = {count: 0, listed: []};
    if (!pattern) return hits;
    for (const {place, lines} of prepare()) {
      for (let index = 0; index < lines.length; ++index) {
        const {folded, shown} = lines[index];
        const at = folded.indexOf(pattern);
        if (at < 0) continue;
        if (++hits.count > kMostListed) continue;
        const marks = [];
        for (let from = at; from >= 0; from = folded.indexOf(pattern, from + pattern.length)) {
          marks.push(from);
        }
        hits.listed.push({place: index === 0 ? place : `${place}:${index + 1}`,
                          title: kTitles[place], line: index + 1, shown, marks,
                          length: pattern.length});
      }
    }
    return hits;
  };

  const show = () => {
    const text = field.value;
    list.replaceChildren();
    if (text.trim() === '') {
      results.hidden = true;
      count.textContent = '';
      return;
    }
    const hits = find(text);
    results.hidden = false;
    count.textContent = hits.count === 0 ? say('noHits') :
        hits.count === 1 ? say('oneHit') : say('hits', {count: hits.count});
    const items = [];
    for (const hit of hits.listed) {
      const link = document.createElement('a');
      link.href = '#' + hit.place;
      const where = document.createElement('span');
      where.className = 'where';
      where.textContent = say('hitPlace', {title: hit.title, line: hit.line});
      const line = document.createElement('span');
      line.className = 'line';
      let from = 0;
      for (const at of hit.marks) {
        line.append(hit.shown.slice(from, at));
        const mark = document.createElement('mark');
        mark.textContent = hit.shown.slice(at, at + hit.length);
        line.append(mark);
        from = at + hit.length;
      }
      line.append(hit.shown.slice(from));
      link.append(where, line);
      const item = document.createElement('li');
      item.append(link);
      items.push(item);
    }
    list.replaceChildren(...items);
  };
  field.addEventListener('input', show);
  // The articles are read for searching before the first key is typed.
  field.addEventListener('focus', prepare);
  // Choosing a hit opens the reader there (the address's place does) and
  // gives it the keyboard; the list stays for the next choice.
  list.addEventListener('click', (event) => {
    if (event.target.closest('a')) setTimeout(() => reader.focus(), 0);
  });
  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    field.value = '';
    show();
    reader.focus();
  });
  // `/` reaches the field, but only while the reader does not have the
  // keyboard: to the reader it is a key like any other.
  window.addEventListener('keydown', (event) => {
    if (event.key !== '/' || event.ctrlKey || event.metaKey || event.altKey) return;
    const focused = document.activeElement;
    if (focused === reader || focused === field) return;
    if (focused && (focused.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(focused.tagName))) {
      return;
    }
    event.preventDefault();
    event.stopImmediatePropagation();
    field.focus();
  }, true);
  return {find};
}
