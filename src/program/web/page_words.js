// The page's own words: the hint, the buttons and the notices, in Italian
// for a browser that prefers Italian and in English otherwise, unless the
// Language control chose (kept in this browser, as the Size choice is).  The
// reader's screens are the reader's and stay as they are, and so do the
// names of the on-screen keys, which are the PC's key names.
//
// Elements name their words in the page: data-word for the text,
// data-word-label for the accessible name.  say() fills in {name}s.

const kWords = {
  en: {
    screen: "LUNA CIECA III, the reader's screen",
    hint: 'Click the screen or press a key to give the reader the keyboard.',
    keys: 'Left/Right: category \u00b7 Enter: titles, read \u00b7 Up/Down, PgUp/PgDn: scroll ' +
          '\u00b7 Esc: close, end',
    buttons: '\u2190 \u2192: category \u00b7 Enter: titles, read \u00b7 \u2191 \u2193, PgUp PgDn ' +
             'or a swipe: scroll \u00b7 Esc: close, end',
    pad: 'Keys',
    enterKey: 'Enter',
    fonts: 'Fonts: GPL-2',
    keyboard: 'Keyboard',
    typing: 'Characters for the reader',
    showKeys: 'Keys',
    size: 'Size',
    language: 'Language',
    picture: 'LUNA CIECA III',
    fill: 'Fill',
    whole: 'Whole steps',
    fullscreen: 'Fullscreen',
    link: 'Link',
    search: 'Search',
    textView: 'Text',
    offerText: 'Read {title} as text',
    readingView: 'The article as text',
    hits: '{count} lines found',
    oneHit: '1 line found',
    noHits: 'No line found',
    hitPlace: '{title}, line {line}',
    linkCopied: 'The link to this place is copied: {url}',
    linkCopyThis: 'The link to this place: {url}',
    continueReading: 'Continue reading {title} at line {line}',
    noPlace: 'There is no place {place} in this issue, so the title screen is shown.',
    update: 'New version: reload',
    again: 'Start again',
    retry: 'Try again',
    loading: 'Loading the reader: {done} of {total} files',
    failed: 'Could not load {files}.',
    ended: 'The reader has ended.',
    cannotStart: 'The reader cannot start: {why}',
    noFont: 'its font could not be loaded.',
    notLoaded: 'The reader could not be loaded.',
    asFile: 'This browser does not let a page opened as a file load the reader. ' +
            'Serve the folder instead, for example with: python3 -m http.server --bind 127.0.0.1',
  },
  it: {
    screen: 'LUNA CIECA III, lo schermo del lettore',
    hint: 'Fai clic sullo schermo o premi un tasto per dare la tastiera al lettore.',
    keys: 'Frecce \u2190 \u2192: categoria \u00b7 Invio: titoli, leggi \u00b7 \u2191 \u2193, ' +
          'Pag\u2191 Pag\u2193: scorri \u00b7 Esc: chiudi, esci',
    buttons: '\u2190 \u2192: categoria \u00b7 Invio: titoli, leggi \u00b7 \u2191 \u2193, ' +
             'PgUp PgDn o trascinando il dito: scorri \u00b7 Esc: chiudi, esci',
    pad: 'Tasti',
    enterKey: 'Invio',
    fonts: 'Font: GPL-2',
    keyboard: 'Tastiera',
    typing: 'Caratteri per il lettore',
    showKeys: 'Tasti',
    size: 'Dimensione',
    language: 'Lingua',
    picture: 'LUNA CIECA III',
    fill: 'Riempi',
    whole: 'Multipli interi',
    fullscreen: 'Schermo intero',
    link: 'Collegamento',
    search: 'Cerca',
    textView: 'Testo',
    offerText: 'Leggi {title} come testo',
    readingView: "L'articolo come testo",
    hits: '{count} righe trovate',
    oneHit: '1 riga trovata',
    noHits: 'Nessuna riga trovata',
    hitPlace: '{title}, riga {line}',
    linkCopied: 'Il collegamento a questo punto \u00e8 copiato: {url}',
    linkCopyThis: 'Il collegamento a questo punto: {url}',
    continueReading: 'Continua a leggere {title} dalla riga {line}',
    noPlace: 'Nel numero non c\u2019\u00e8 il punto {place}: ecco la schermata del titolo.',
    update: 'Nuova versione: ricarica',
    again: 'Ricomincia',
    retry: 'Riprova',
    loading: 'Caricamento del lettore: {done} file su {total}',
    failed: 'Non \u00e8 stato possibile caricare {files}.',
    ended: 'Il lettore si \u00e8 chiuso.',
    cannotStart: 'Il lettore non pu\u00f2 partire: {why}',
    noFont: 'non \u00e8 stato possibile caricare il suo font.',
    notLoaded: 'Non \u00e8 stato possibile caricare il lettore.',
    asFile: 'Questo browser non permette a una pagina aperta come file di caricare il lettore. ' +
            'Servi invece la cartella con un server web, per esempio con: ' +
            'python3 -m http.server --bind 127.0.0.1',
  },
};

// The page's language for the browser's list of preferred languages: the
// first of them that is Italian or English, else English.
function pageLanguage(preferred) {
  for (const tag of preferred) {
    const language = String(tag).toLowerCase().split('-')[0];
    if (Object.prototype.hasOwnProperty.call(kWords, language)) return language;
  }
  return 'en';
}

const kLanguageChoice = 'lunacieca.language';

// The language the Language control chose in this browser, or null.
function chosenLanguage() {
  try {
    const stored = window.localStorage.getItem(kLanguageChoice);
    return Object.prototype.hasOwnProperty.call(kWords, stored) ? stored : null;
  } catch {
    return null;  // storage refused: the browser's preference
  }
}

let pageLanguageNow = chosenLanguage() ||
    pageLanguage(navigator.languages || [navigator.language || 'en']);
let pageWords = kWords[pageLanguageNow];

// The Language control's choice: the page's words in that language from
// now on, and in this browser's later visits.
function chooseLanguage(language, root) {
  if (!Object.prototype.hasOwnProperty.call(kWords, language)) return;
  pageLanguageNow = language;
  pageWords = kWords[language];
  try {
    window.localStorage.setItem(kLanguageChoice, language);
  } catch {
    // As above: this visit only.
  }
  sayPage(root);
}

function say(name, values = {}) {
  return pageWords[name].replace(/\{(\w+)\}/g, (all, key) => String(values[key]));
}

// Puts the words into the page's elements.
function sayPage(root) {
  document.documentElement.lang = pageLanguageNow;
  for (const element of root.querySelectorAll('[data-word]')) {
    element.textContent = say(element.dataset.word);
  }
  for (const element of root.querySelectorAll('[data-word-label]')) {
    element.setAttribute('aria-label', say(element.dataset.wordLabel));
  }
}
