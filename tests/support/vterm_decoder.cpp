/*
 * Passes terminal output through libvterm to read back cells, the cursor and key bytes, and checks
 * such output for sequences a writer is not to send. The decoder owns one VTerm, and its screen is
 * obtained from that and goes with it. Feed hands bytes straight on until the default erase fill
 * is switched on, and from then on rewrites them first. The two checks at the end use no terminal:
 * they scan the bytes and return a message with an offset, or an empty string.
 */
#include "support/vterm_decoder.h"

#include <vterm.h>

#include <algorithm>
#include <cstdlib>

#include "text/cp437.h"

VtermDecoder::VtermDecoder(int columns, int rows, bool utf8, bool alternate_screen)
    : vt_(vterm_new(rows, columns)), columns_(columns), rows_(rows) {
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, alternate_screen ? 1 : 0);
  // libvterm wants a screen reset before its first use; the 1 asks for a hard reset.
  vterm_screen_reset(screen_, 1);
}

VtermDecoder::~VtermDecoder() { vterm_free(vt_); }

void VtermDecoder::FillErasesWithDefault() {
  erase_default_ = true;
  VTermColor black, white;
  vterm_color_rgb(&black, 0, 0, 0);
  // The foreground is passed first below, so the defaults become black text on white.
  vterm_color_rgb(&white, 255, 255, 255);
  vterm_state_set_default_colors(vterm_obtain_state(vt_), &black, &white);
}

void VtermDecoder::Feed(std::string_view bytes) {
  if (!erase_default_) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
    return;
  }
  // Every sequence that erases or brings in blank cells (ED, EL, ECH, SU,
  // SD, IL, DL, ICH, DCH) runs with the default background, the pen saved
  // and restored around it (DECSC, DECRC), which moves no cursor here.
  // Sequences are whole within one Feed.
  std::string fed;
  fed.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    // Only ESC [ sequences are examined. Other bytes, an ESC at the very end included, are copied
    // one at a time.
    if (bytes[at] != '\x1B' || at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      fed += bytes[at++];
      continue;
    }
    std::size_t end = at + 2;
    bool plain = true;  // no private marker, no intermediate byte
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) {
      // The range '0' to ';' covers digits, ':' and ';'. A '?' or a space falls outside it, so ESC
      // [ ? J is not taken for an ordinary ED although its final byte matches.
      if (bytes[end] < '0' || bytes[end] > ';') plain = false;
      ++end;
    }
    // No final byte was found, so the rest goes through unchanged.
    if (end >= bytes.size()) {
      fed.append(bytes.substr(at));
      break;
    }
    const std::string_view sequence = bytes.substr(at, end + 1 - at);
    const bool erases =
        plain && std::string_view("JKXSTLM@P").find(bytes[end]) != std::string_view::npos;
    // ESC [ 2 J is fed as ESC 7, ESC [ 49 m, ESC [ 2 J, ESC 8. The literals are split after \x1B
    // because a hexadecimal escape takes every hex digit that follows, and the 7 or 8 would become
    // part of it.
    if (erases)
      fed +=
          "\x1B"
          "7\x1B[49m";
    fed.append(sequence);
    if (erases)
      fed +=
          "\x1B"
          "8";
    at = end + 1;
  }
  vterm_input_write(vt_, fed.data(), fed.size());
  vterm_screen_flush_damage(screen_);
}

std::string VtermDecoder::KeyBytes(TerminalKey key) {
  char buffer[256];
  while (vterm_output_read(vt_, buffer, sizeof buffer) > 0) {
  }
  // In the order of TerminalKey.
  constexpr VTermKey kCodes[] = {VTERM_KEY_UP, VTERM_KEY_DOWN, VTERM_KEY_PAGEUP,
                                 VTERM_KEY_PAGEDOWN};
  // The enumerator's value is the index, so a new TerminalKey needs its entry at the same place in
  // kCodes.
  const VTermKey code = kCodes[static_cast<int>(key)];
  vterm_keyboard_key(vt_, code, VTERM_MOD_NONE);
  std::string bytes;
  for (std::size_t got; (got = vterm_output_read(vt_, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, got);
  }
  return bytes;
}

DecodedCell VtermDecoder::CellAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  DecodedCell decoded;
  // Only the first code point is kept; combining marks stored after it are left out.
  decoded.character = cell.chars[0];
  decoded.width = cell.width;
  decoded.bold = cell.attrs.bold;
  decoded.blink = cell.attrs.blink;
  decoded.reverse = cell.attrs.reverse;
  decoded.underline = cell.attrs.underline != 0;
  decoded.foreground_default = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg);
  decoded.background_default = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg);
  decoded.foreground_indexed = VTERM_COLOR_IS_INDEXED(&cell.fg);
  decoded.background_indexed = VTERM_COLOR_IS_INDEXED(&cell.bg);
  // The colour is a union, so its index or its RGB bytes are read according to its type. Red 0x12,
  // green 0x34 and blue 0x56 pack into 0x123456.
  if (decoded.foreground_indexed) {
    decoded.foreground_index = cell.fg.indexed.idx;
  } else {
    decoded.foreground_rgb = static_cast<std::uint32_t>(cell.fg.rgb.red << 16 |
                                                        cell.fg.rgb.green << 8 | cell.fg.rgb.blue);
  }
  if (decoded.background_indexed) {
    decoded.background_index = cell.bg.indexed.idx;
  } else {
    decoded.background_rgb = static_cast<std::uint32_t>(cell.bg.rgb.red << 16 |
                                                        cell.bg.rgb.green << 8 | cell.bg.rgb.blue);
  }
  return decoded;
}

VtermDecoder::Position VtermDecoder::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
  return Position{position.row, position.col};
}

std::string VtermDecoder::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    const char32_t c = CellAt(row, column).character;
    char bytes[4];
    // EncodeUtf8 returns how many of the four bytes it used, and only those are appended.
    text.append(bytes, static_cast<std::size_t>(EncodeUtf8(c == 0 ? U' ' : c, bytes)));
  }
  return text;
}

std::string VtermDecoder::Text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    // The newline goes before each row but the first, so the text does not end in one.
    if (row) text += '\n';
    text += RowText(row);
  }
  return text;
}

// Walks the bytes one accepted unit at a time. The index moves on only after a whole sequence has
// passed, and `where` captures it by reference, so a message gives the offset at which the
// offending sequence starts, not the byte inside it that failed.
std::string StrayControlIn(std::string_view bytes, bool utf8) {
  std::size_t i = 0;
  const auto where = [&](const char* what) {
    return std::string(what) + " at byte " + std::to_string(i);
  };
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B) {
      if (i + 1 >= bytes.size()) return where("cut escape");
      const char next = bytes[i + 1];
      if (next == '[') {
        std::size_t j = i + 2;
        // Parameter and intermediate bytes are skipped together as 0x20 to 0x3F; their order is
        // not checked. The byte after them must be a final one, 0x40 to 0x7E.
        while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
               static_cast<unsigned char>(bytes[j]) <= 0x3F) {
          ++j;
        }
        if (j >= bytes.size() || static_cast<unsigned char>(bytes[j]) < 0x40 ||
            static_cast<unsigned char>(bytes[j]) > 0x7E) {
          return where("malformed CSI");
        }
        i = j + 1;
        continue;
      }
      // Character set choices: ESC ( 0 for line drawing and ESC ( B for ASCII, three bytes each.
      if (next == '(' && i + 2 < bytes.size() && (bytes[i + 2] == '0' || bytes[i + 2] == 'B')) {
        i += 3;
        continue;
      }
      if (next == 'M') {  // reverse index
        i += 2;
        continue;
      }
      return where("unknown escape");
    }
    // A carriage return moves the cursor to the row's start, a line feed
    // down.
    if (byte == '\r') {
      ++i;
      continue;
    }
    if (byte == '\n') {
      ++i;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) return where("control byte");
    if (byte < 0x80) {
      ++i;
      continue;
    }
    if (!utf8) return where("byte above ASCII");
    // A UTF-8 sequence: well formed, and no C1 control.
    const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    // Length 0 stands for a lead byte of 0x80 to 0xC1: a stray continuation byte, or the start of
    // an overlong two-byte form.
    if (length == 0 || i + length > bytes.size()) return where("malformed UTF-8");
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For E2 96
    // 88 the code goes 0x02, 0x96, 0x2588.
    char32_t code = byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto continuation = static_cast<unsigned char>(bytes[i + k]);
      if ((continuation & 0xC0) != 0x80) return where("malformed UTF-8");
      code = code << 6 | (continuation & 0x3F);
    }
    // C2 9B is well-formed UTF-8 but decodes to 0x9B, the one-character form of CSI.
    if (code >= 0x80 && code <= 0x9F) return where("C1 control");
    i += static_cast<std::size_t>(length);
  }
  return {};
}

// Looks at each field of each SGR sequence in order. The bold flag lives outside the loop because
// a bright colour set in one sequence still affects a dim one set in a later sequence.
std::string SgrOutsideTheSixteenColours(std::string_view bytes, bool console) {
  bool bold = false;  // as the Linux console keeps it
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
           static_cast<unsigned char>(bytes[end]) <= 0x3F) {
      ++end;
    }
    // Sequences with another final byte, or cut off before it, are passed over.
    if (end >= bytes.size() || bytes[end] != 'm') continue;
    const std::string parameters(bytes.substr(at + 2, end - at - 2));
    std::size_t start = 0;
    // The <= lets an empty field count: ESC [ m has one, read as 0, which resets as SGR 0 does.
    // Without a further ';' find gives npos, and min brings `stop` back to the end.
    while (start <= parameters.size()) {
      const std::size_t stop = std::min(parameters.find(';', start), parameters.size());
      const std::string field = parameters.substr(start, stop - start);
      const int value = field.empty() ? 0 : std::atoi(field.c_str());
      const std::string where = "SGR " + parameters + " at byte " + std::to_string(at);
      // This rejects colon forms such as 38:5:196 and private markers, which atoi would read only
      // in part.
      if (field.find_first_not_of("0123456789") != std::string::npos) return where;
      if (value == 0 || value == 22) {
        bold = false;
      } else if (value >= 90 && value <= 97) {
        bold = true;
      } else if (value >= 30 && value <= 37) {
        // 91 followed by 31 is reported, while 91, 22, 31 is not, as the 22 clears the flag first.
        if (bold && console) return "a dim foreground left bright by the one before: " + where;
      } else if (!(value >= 40 && value <= 47) && !(value >= 100 && value <= 107) && value != 5 &&
                 value != 25) {
        // The codes let through are the two background ranges and blink on (5) and off (25). An
        // extended colour such as 38;5;196 ends here at its 38, and so does a plain bold, 1.
        return where;
      }
      start = stop + 1;
    }
  }
  return {};
}
