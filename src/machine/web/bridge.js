// The web front end's side in the browser: the functions the module imports
// to take key events, to wait and to show the picture.  They reach the page
// through Module.lunaciecaPage, the object page.js hands to createLunacieca
// for each run of the reader.

mergeInto(LibraryManager.library, {
  // Takes the oldest key event the page has queued.  Writes the key's
  // KeyboardEvent.code into `code` (NUL-terminated, at most `size` bytes)
  // and, into the two ints at `info`, the character the key types (a
  // Unicode code point, 0 for none) and the modifiers held (1 Shift, 2 Alt,
  // 4 Ctrl).  Returns 1 for a press, 2 for a release, 0 when none is queued.
  lc_page_take_key: function(code, size, info) {
    var event = Module['lunaciecaPage'].takeKey();
    if (!event) return 0;
    stringToUTF8(event.code, code, size);
    HEAP32[info >> 2] = event.typed;
    HEAP32[(info >> 2) + 1] = event.modifiers;
    return event.down ? 1 : 2;
  },

  // Gives the browser the thread until a key event arrives or `ms`
  // milliseconds have passed (a negative `ms`: until a key event).  The
  // module is unwound meanwhile and resumed where it waited.
  lc_page_wait: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      Module['lunaciecaPage'].sleep(ms, wakeUp);
    });
  },

  // Shows a picture of `width` x `height` RGBA pixels stored at `pixels`.
  lc_page_draw: function(pixels, width, height) {
    Module['lunaciecaPage'].draw(HEAPU8.subarray(pixels, pixels + width * height * 4),
                                 width, height);
  },

  // The characters of a text screen have changed: `rows` (a C string) holds
  // its 25 rows of 80 characters joined by line feeds, `cells` the 4,000
  // bytes of its text memory (character, attribute).  Both are null when
  // the screen shows graphics.
  lc_page_text: function(rows, cells) {
    if (!rows) {
      Module['lunaciecaPage'].text(null, null);
      return;
    }
    Module['lunaciecaPage'].text(UTF8ToString(rows), HEAPU8.slice(cells, cells + 4000));
  },

  // The reader shows the place `place` (a C string, F32:120) of the article
  // titled `title`; both are empty while it shows no article.
  lc_page_place: function(place, title) {
    Module['lunaciecaPage'].place(UTF8ToString(place), UTF8ToString(title));
  },

  // The place the page's address asked for does not exist: `message` (a C
  // string) says why, and the reader opens at the title screen instead.
  lc_page_no_place: function(message) {
    Module['lunaciecaPage'].noPlace(UTF8ToString(message));
  },

  // The program has ended with exit code `code`.
  lc_page_ended: function(code) {
    Module['lunaciecaPage'].ended(code);
  },

  // The program could not start; `message` (a C string) says why.
  lc_page_failed: function(message) {
    Module['lunaciecaPage'].failed(UTF8ToString(message));
  },
});
