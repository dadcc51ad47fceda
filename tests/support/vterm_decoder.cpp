#include "support/vterm_decoder.h"

#include <vterm.h>

#include "machine/cp437.h"

VtermDecoder::VtermDecoder(int columns, int rows, bool utf8)
    : vt_(vterm_new(rows, columns)), columns_(columns), rows_(rows) {
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermDecoder::~VtermDecoder() { vterm_free(vt_); }

void VtermDecoder::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

DecodedCell VtermDecoder::CellAt(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  DecodedCell decoded;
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

std::string VtermDecoder::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    const char32_t c = CellAt(row, column).character;
    char bytes[4];
    text.append(bytes, static_cast<std::size_t>(EncodeUtf8(c == 0 ? U' ' : c, bytes)));
  }
  return text;
}

std::string VtermDecoder::Text() const {
  std::string text;
  for (int row = 0; row < rows_; ++row) {
    if (row) text += '\n';
    text += RowText(row);
  }
  return text;
}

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
    // A carriage return and line feed together move the cursor down, and so
    // does a line feed alone.
    if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      i += 2;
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
    if (length == 0 || i + length > bytes.size()) return where("malformed UTF-8");
    char32_t code = byte & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto continuation = static_cast<unsigned char>(bytes[i + k]);
      if ((continuation & 0xC0) != 0x80) return where("malformed UTF-8");
      code = code << 6 | (continuation & 0x3F);
    }
    if (code >= 0x80 && code <= 0x9F) return where("C1 control");
    i += static_cast<std::size_t>(length);
  }
  return {};
}
