/*
 * Moves two cursors through the same output, one held by the left and right margins and one that
 * ignores them, and describes the first glyph for which they stand apart. Feed splits the bytes
 * into escapes, controls and glyphs and hands CSI sequences to Csi, which moves both cursors or
 * sets mode and margins. That state lasts from one Feed to the next, so a call goes on where the
 * one before stopped.
 */
#include "support/margin_cursor.h"

#include <algorithm>
#include <cstdlib>

void MarginCursorCheck::Reset() {
  left_ = 0;
  right_ = columns_ - 1;
  top_ = 0;
  bottom_ = rows_ - 1;
}

void MarginCursorCheck::Home() { keeping_ = ignoring_ = Cursor{}; }

// Skips `index` semicolons to reach the field; a missing, empty or zero field gives `fallback`. In
// "5;10" index 1 starts behind the semicolon and gives 10, while index 2 finds none and falls
// back.
int MarginCursorCheck::Parameter(std::string_view parameters, int index, int fallback) const {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = parameters.find(';', start);
    if (start == std::string_view::npos) return fallback;
    ++start;
  }
  const std::size_t end = parameters.find(';', start);
  const std::string_view field = parameters.substr(start, end - start);
  if (field.empty()) return fallback;
  const int value = std::atoi(std::string(field).c_str());
  return value == 0 ? fallback : value;
}

void MarginCursorCheck::Csi(std::string_view parameters, char final_byte) {
  if (!parameters.empty() && parameters[0] == '?') {
    if (parameters == "?69") {
      if (final_byte == 'h') mode_ = true;
      if (final_byte == 'l') {
        // The margins must go back to full width here, since CUF and the step after a glyph read
        // right_ without asking mode_.
        mode_ = false;
        left_ = 0;
        right_ = columns_ - 1;
      }
    }
    return;
  }
  switch (final_byte) {
    case 'H':
      keeping_.row = ignoring_.row = std::clamp(Parameter(parameters, 0, 1) - 1, 0, rows_ - 1);
      keeping_.column = ignoring_.column =
          std::clamp(Parameter(parameters, 1, 1) - 1, 0, columns_ - 1);
      break;
    case 'G':
      keeping_.column = ignoring_.column =
          std::clamp(Parameter(parameters, 0, 1) - 1, 0, columns_ - 1);
      break;
    case 'C': {
      const int n = Parameter(parameters, 0, 1);
      // A cursor already beyond the right margin is not held by it. With right_ 40 of 80 columns,
      // CUF 5 from column 38 stops at 40, but the other cursor goes to 43.
      const int limit = keeping_.column <= right_ ? right_ : columns_ - 1;
      keeping_.column = std::min(keeping_.column + n, limit);
      ignoring_.column = std::min(ignoring_.column + n, columns_ - 1);
      break;
    }
    case 'r':
      top_ = Parameter(parameters, 0, 1) - 1;
      bottom_ = Parameter(parameters, 1, rows_) - 1;
      Home();
      break;
    case 's':
      if (!mode_) break;  // a cursor save
      left_ = Parameter(parameters, 0, 1) - 1;
      right_ = Parameter(parameters, 1, columns_) - 1;
      Home();
      break;
    default:
      break;  // SGR, erases, line and scroll commands: the cursor stays
  }
}

std::string MarginCursorCheck::Feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B && i + 1 < bytes.size()) {
      const char next = bytes[i + 1];
      if (next == '[') {
        std::size_t j = i + 2;
        while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7E)) ++j;
        if (j < bytes.size()) Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j;
      } else if (next == '(') {
        i += 2;
      } else {
        if (next == 'M') {  // reverse index
          for (Cursor* c : {&keeping_, &ignoring_}) {
            // On the top margin a reverse index scrolls the region, so the row stays.
            if (c->row != top_ && c->row > 0) --c->row;
          }
        }
        i += 1;
      }
      continue;
    }
    if (byte == '\r') {
      keeping_.column = mode_ && keeping_.column >= left_ ? left_ : 0;
      ignoring_.column = 0;
      continue;
    }
    if (byte == '\n') {
      for (Cursor* c : {&keeping_, &ignoring_}) {
        if (c->row != bottom_ && c->row < rows_ - 1) ++c->row;
      }
      continue;
    }
    if (byte < 0x20 || (byte & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
    // A glyph.
    ++glyphs_;
    if (keeping_.row != ignoring_.row || keeping_.column != ignoring_.column) {
      return "glyph " + std::to_string(glyphs_) + " at byte " + std::to_string(i) + ": row " +
             std::to_string(keeping_.row) + " column " + std::to_string(keeping_.column) +
             " or row " + std::to_string(ignoring_.row) + " column " +
             std::to_string(ignoring_.column);
    }
    // A glyph on a right margin inside the screen leaves the keeping cursor there while the other
    // steps on, so a second glyph written without a move between is the one reported.
    const bool on_margin = keeping_.column == right_ && right_ < columns_ - 1;
    if (!on_margin && keeping_.column < columns_ - 1) ++keeping_.column;
    if (ignoring_.column < columns_ - 1) ++ignoring_.column;
  }
  return {};
}
