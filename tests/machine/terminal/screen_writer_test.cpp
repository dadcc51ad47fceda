// The screen writer's output, read back by a real terminal emulator, shows
// the text memory cell for cell: glyph, colours and blink.
#include "machine/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "hidden/hidden_support.h"
#include "machine/terminal/cell_check.h"
#include "machine/terminal/cell_glyphs.h"
#include "machine/terminal/screen_surround.h"
#include "machine/terminal/terminal_colours.h"
#include "machine/terminal/terminal_sequences.h"
#include "support/key_script.h"
#include "support/margin_cursor.h"
#include "support/vterm_decoder.h"
#include "text/cp437.h"

namespace {

using cell_check::kStyles;
using cell_check::Name;
using cell_check::Shows;

using Screen = std::array<std::uint8_t, TextMemory::DisplayedBytes>;

// Whether the decoder shows every cell of `screen`.
::testing::AssertionResult ShowsScreen(const VtermDecoder& decoder, const Screen& screen,
                                       const OutputStyle& style) {
  // Reads from the terminal's top left corner, so it suits only screens written without an offset.
  // It stops at the first cell that differs and adds its place to the message from Shows.
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      const std::size_t offset = TextMemory::OffsetOf(row, column);
      auto result = Shows(decoder.CellAt(row, column), screen[offset], screen[offset + 1], style);
      if (!result) return result << " at row " << row << ", column " << column;
    }
  }
  return ::testing::AssertionSuccess();
}

// A terminal as the front end leaves it before the first presentation.
std::unique_ptr<VtermDecoder> Terminal(const OutputStyle& style, int columns = 80, int rows = 25) {
  auto decoder = std::make_unique<VtermDecoder>(columns, rows, style.utf8);
  if (!style.erase_fills_background) decoder->FillErasesWithDefault();
  decoder->Feed(terminal_sequence::kAutowrapOff);
  if (style.left_right_margins) decoder->Feed(terminal_sequence::kLeftRightMarginModeOn);
  return decoder;
}

// Where glyphs land on terminals that keep the cursor in the margins and
// on those that do not, from the state Terminal leaves.
std::unique_ptr<MarginCursorCheck> CursorCheck(const OutputStyle& style, int columns = 80,
                                               int rows = 25) {
  // Only margin mode is set up here. The tests feed the same bytes to this check and to the
  // decoder; Feed answers with an empty string when it has nothing to report, or with a
  // description of the fault.
  auto check = std::make_unique<MarginCursorCheck>(columns, rows);
  if (style.left_right_margins) check->Feed(terminal_sequence::kLeftRightMarginModeOn);
  return check;
}

Screen Filled(std::uint8_t character, std::uint8_t attribute) {
  // Starts uninitialised; the loop writes both bytes of each cell, so none is left undefined.
  Screen screen;
  for (std::size_t i = 0; i < screen.size(); i += 2) {
    screen[i] = character;
    screen[i + 1] = attribute;
  }
  return screen;
}

TEST(ScreenWriterTest, EveryCharacterWithSeveralAttributes) {
  // Nine attributes covering normal, bright and blinking ones, and 0x00, where foreground and
  // background are both black.
  constexpr std::uint8_t kAttributes[] = {0x07, 0x1E, 0x70, 0x00, 0x4C, 0x8F, 0xF1, 0x2A, 0x39};
  constexpr int kCount = std::size(kAttributes);
  for (const OutputStyle& style : kStyles) {
    SCOPED_TRACE(Name(style));
    // Screen k gives character i attribute k + i, so that every character
    // meets every attribute and every neighbour changes the colours.
    for (int k = 0; k < kCount; ++k) {
      Screen screen;
      for (int cell = 0; cell < TextCellCount; ++cell) {
        screen[cell * 2] = static_cast<std::uint8_t>(cell);
        // Adding cell / 256 gives a character another attribute when it comes round again on the
        // same screen. With k = 0, character 0 has attribute 0 at cell 0, and at cell 256 it has
        // (1 + 256) % 9 = 5.
        screen[cell * 2 + 1] = kAttributes[(cell / 256 + cell + k) % kCount];
      }
      // A new writer knows nothing of the terminal, so each screen is painted in full and not as a
      // change from the one before.
      ScreenWriter writer(style);
      std::string out;
      writer.Write(screen.data(), out);
      // Checked before the bytes are fed, so a control code is reported as such and not only as
      // the misplaced glyphs it would cause.
      EXPECT_EQ(StrayControlIn(out, style.utf8), "");
      auto terminal = Terminal(style);
      terminal->Feed(out);
      ASSERT_TRUE(ShowsScreen(*terminal, screen, style)) << "screen " << k;
    }
  }
}

TEST(ScreenWriterTest, ControlCharactersNeverReachTheTerminal) {
  // Every control code, alone and in runs, where a terminal would act on it.
  Screen screen = Filled(0x1B, 0x07);
  for (int cell = 0; cell < TextCellCount; ++cell) {
    // Gives codes 0 to 31 and then 0x7F in turn. As 33 does not divide 80, the codes shift along
    // from row to row: row 0 starts with code 0 and row 1 with 80 % 33 = 14.
    const int code = cell % 33;
    screen[cell * 2] = static_cast<std::uint8_t>(code == 32 ? 0x7F : code);
  }
  for (const OutputStyle& style : kStyles) {
    ScreenWriter writer(style);
    std::string out;
    writer.Write(screen.data(), out);
    EXPECT_EQ(StrayControlIn(out, style.utf8), "") << Name(style);
    // A control byte that slipped through would move the glyphs after it.
    auto terminal = Terminal(style);
    terminal->Feed(out);
    EXPECT_TRUE(ShowsScreen(*terminal, screen, style)) << Name(style);
  }
}

TEST(ScreenWriterTest, RandomScreensAndPartialUpdates) {
  for (const OutputStyle& style : kStyles) {
    for (const int columns : {80, 100}) {
      SCOPED_TRACE(Name(style) + " on " + std::to_string(columns) + " columns");
      std::mt19937 random(columns * 7 + style.utf8 * 2 + style.truecolour);
      const auto byte = [&] { return static_cast<std::uint8_t>(random() & 0xFF); };
      Screen screen;
      for (std::uint8_t& b : screen) b = byte();
      ScreenWriter writer(style);
      // The writer is told the terminal's width, as the front end tells it:
      // on one of 80 columns the cursor stays on the last after a glyph.
      writer.Place(0, 0, columns);
      auto terminal = Terminal(style, columns, 30);
      std::string out;
      writer.Write(screen.data(), out);
      terminal->Feed(out);
      ASSERT_TRUE(ShowsScreen(*terminal, screen, style));

      for (int step = 0; step < 300; ++step) {
        switch (random() % 5) {
          case 0:  // a few cells anywhere
            for (int n = random() % 8 + 1; n > 0; --n) {
              screen[(random() % TextCellCount) * 2 + random() % 2] = byte();
            }
            break;
          case 1: {  // a box, as a pull-down draws it
            const int top = random() % TextRows, left = random() % TextColumns;
            const int height = random() % 10 + 1, width = random() % 30 + 1;
            const std::uint8_t attribute = byte();
            for (int r = top; r < std::min(TextRows, top + height); ++r) {
              for (int c = left; c < std::min(TextColumns, left + width); ++c) {
                screen[TextMemory::OffsetOf(r, c)] = byte();
                screen[TextMemory::OffsetOf(r, c) + 1] = attribute;
              }
            }
            break;
          }
          case 2: {  // one attribute changes along a run, as a highlight moves
            const int row = random() % TextRows, left = random() % TextColumns;
            const std::uint8_t attribute = byte();
            for (int c = left; c < std::min(TextColumns, left + 12); ++c) {
              screen[TextMemory::OffsetOf(row, c) + 1] = attribute;
            }
            break;
          }
          case 3:  // every other cell of a row: gaps the writer may rewrite
            for (int c = random() % 3; c < TextColumns; c += random() % 4 + 2) {
              screen[TextMemory::OffsetOf(random() % TextRows, c)] = byte();
            }
            break;
          default:  // a new screen
            for (std::uint8_t& b : screen) b = byte();
            break;
        }
        out.clear();
        writer.Write(screen.data(), out);
        ASSERT_EQ(StrayControlIn(out, style.utf8), "") << "step " << step;
        // In the 16 colours nothing else, and what the Linux console shows
        // right too.
        if (!style.truecolour) {
          ASSERT_EQ(SgrOutsideTheSixteenColours(out, style.bright_means_bold), "")
              << "step " << step;
        }
        terminal->Feed(out);
        ASSERT_TRUE(ShowsScreen(*terminal, screen, style)) << "step " << step;
      }
    }
  }
}

// Each expected string depends on where the previous write left the cursor and the colours, so the
// steps can't be reordered or dropped without working out the later strings again.
TEST(ScreenWriterTest, WritesOnlyWhatChanged) {
  const OutputStyle style{.utf8 = true, .truecolour = true};
  Screen screen = Filled(0x00, 0x07);
  ScreenWriter writer(style);
  std::string out;
  writer.Write(screen.data(), out);

  // Nothing changed, or only one blank for another: nothing to send.
  out.clear();
  writer.Write(screen.data(), out);
  EXPECT_EQ(out, "");
  // The screen holds 0x00 here, and 0x20 and 0xFF look no different, so the writer has to compare
  // what is shown and not the bytes.
  screen[TextMemory::OffsetOf(3, 3)] = 0x20;
  screen[TextMemory::OffsetOf(3, 4)] = 0xFF;
  writer.Write(screen.data(), out);
  EXPECT_EQ(out, "");

  // One cell in the colours the terminal already has: a move and a glyph.
  screen[TextMemory::OffsetOf(10, 20)] = 'A';
  writer.Write(screen.data(), out);
  EXPECT_EQ(out, "\x1b[11;21HA");

  // Two cells close together on a row: one move, the gap rewritten.
  out.clear();
  // The column is left out of the move when it is the first. Cell 1 between the two is unchanged,
  // but one space is shorter than another cursor move.
  screen[TextMemory::OffsetOf(12, 0)] = 'B';
  screen[TextMemory::OffsetOf(12, 2)] = 'C';
  writer.Write(screen.data(), out);
  EXPECT_EQ(out, "\x1b[13HB C");

  // A new colour is one SGR, sent once for the run it covers; the two
  // blanks before it cost less than a move.
  out.clear();
  // The cursor stands at column 3 after the C, so cells 3 and 4 are passed by sending two spaces
  // in the old colour. Then comes background 1, which is 0;0;170, and the four cells 5 to 8.
  for (int c = 5; c < 9; ++c) screen[TextMemory::OffsetOf(12, c) + 1] = 0x1E;
  writer.Write(screen.data(), out);
  // Blanks show no foreground: only the background changes.
  EXPECT_EQ(out, "  \x1b[48;2;0;0;170m    ");

  // Far apart on a row: a move forward.
  out.clear();
  // The last run ended with the cursor at column 9, and 40 - 9 = 31 columns forward. The
  // background is still the right one, so a single space completes the cell.
  screen[TextMemory::OffsetOf(12, 40) + 1] = 0x1E;
  writer.Write(screen.data(), out);
  EXPECT_EQ(out, "\x1b[31C ");
}

TEST(ScreenWriterTest, InvalidateRepaintsEverything) {
  for (const OutputStyle& style : kStyles) {
    Screen screen = Filled('x', 0x1E);
    ScreenWriter writer(style);
    std::string out;
    writer.Write(screen.data(), out);
    // Something else scribbled on the terminal; the writer is told.
    auto terminal = Terminal(style);
    terminal->Feed(out);
    // Upsets everything the writer could rely on: colours back to default, the screen cleared, the
    // cursor moved, and the line drawing set left selected. The repaint must set all of these
    // itself, or its letters would come out as line drawing.
    terminal->Feed("\x1b[0m\x1b[2J\x1b[5;5Hgarbage\x1b(0");
    // Without this call the writer would take the unchanged screen as already shown and send
    // nothing, as WritesOnlyWhatChanged checks.
    writer.Invalidate();
    out.clear();
    writer.Write(screen.data(), out);
    terminal->Feed(out);
    EXPECT_TRUE(ShowsScreen(*terminal, screen, style)) << Name(style);
  }
}

TEST(ScreenWriterTest, LineDrawingStandsInForBoxCharactersWithoutUtf8) {
  const OutputStyle style{.utf8 = false, .truecolour = false};
  Screen screen = Filled(0x00, 0x07);
  // Five double-line characters and a corner, then three single-line ones and a vertical. DEC line
  // drawing has only single lines, so both kinds are expected to come out the same.
  const std::uint8_t frame[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xDA, 0xC4, 0xBF, 0xB3};
  for (std::size_t i = 0; i < std::size(frame); ++i) screen[i * 2] = frame[i];
  // Byte 20 is the character of cell 10, just after the ten frame characters.
  screen[20] = 0x8A;  // è
  ScreenWriter writer(style);
  std::string out;
  writer.Write(screen.data(), out);
  auto terminal = Terminal(style);
  terminal->Feed(out);
  // The length is in bytes, not columns: ten box characters of three UTF-8 bytes each and one byte
  // for the e make 31.
  EXPECT_EQ(terminal->RowText(0).substr(0, 31), "┌─┐│└┘┌─┐│e");
}

// Every colour mode and both ways of erasing, for the scroll tests.
constexpr OutputStyle kScrollStyles[] = {
    {.utf8 = true, .truecolour = true},
    {.utf8 = true, .truecolour = false},
    {.utf8 = true, .truecolour = false, .xterm256 = true},
    {.utf8 = false, .truecolour = false},
    {.utf8 = true, .truecolour = true, .erase_fills_background = false},
    {.utf8 = false, .truecolour = false, .erase_fills_background = false},
    {.utf8 = true, .truecolour = true, .left_right_margins = true},
    {.utf8 = true, .truecolour = false, .xterm256 = true, .left_right_margins = true},
    {.utf8 = false, .truecolour = false, .left_right_margins = true},
    {.utf8 = true,
     .truecolour = false,
     .erase_fills_background = false,
     .left_right_margins = true},
};

// Adds the fields that Name leaves out, so that each entry of kScrollStyles has its own label in a
// trace.
std::string ScrollName(const OutputStyle& style) {
  return Name(style) + (style.xterm256 ? " 256" : "") +
         (style.erase_fills_background ? "" : " no-fill") +
         (style.left_right_margins ? " margins" : "");
}

// A reading screen: a frame, a window of 20 lines of words and blanks in
// one attribute over rows 3-22, a status row, drawn from `lines` starting
// at `first`.
struct ArticleScreen {
  // Line i appears on row 3 + i - first, while that lies within rows 3 to 22.
  std::vector<std::string> lines;
  // Rows 0, 2, 23 and 24 don't depend on `first`, so two drawings differ only inside the window.
  // That makes the difference between them a pure scroll of rows 3 to 22. `first` must not be
  // negative, because only the upper end of the article is checked.
  Screen Draw(int first) const {
    Screen screen = Filled(0x20, 0x1F);
    for (int c = 0; c < TextColumns; ++c) {
      screen[TextMemory::OffsetOf(0, c)] = static_cast<std::uint8_t>("MENU"[c % 4]);
      screen[TextMemory::OffsetOf(0, c) + 1] = 0x70;
      screen[TextMemory::OffsetOf(2, c)] = 0xCD;
      screen[TextMemory::OffsetOf(23, c)] = 0xCD;
      screen[TextMemory::OffsetOf(24, c) + 1] = 0x30;
    }
    for (int r = 0; r < 20; ++r) {
      const int line = first + r;
      // Past the end of the article the row keeps the blanks that Filled put there.
      if (line >= static_cast<int>(lines.size())) continue;
      const std::string& text = lines[line];
      // Text fills columns 1 to 77 at most; anything longer is cut, so columns 0, 78 and 79 stay
      // blank.
      for (int c = 0; c < static_cast<int>(text.size()) && c < 77; ++c) {
        screen[TextMemory::OffsetOf(3 + r, 1 + c)] = static_cast<std::uint8_t>(text[c]);
      }
    }
    return screen;
  }
};

// Makes articles that are awkward to scroll: about a fifth of the lines or more are empty and thus
// alike, and double blanks after a full stop leave gaps within the text.
ArticleScreen RandomArticle(std::mt19937& random, int count) {
  ArticleScreen article;
  for (int i = 0; i < count; ++i) {
    std::string line;
    const int length = random() % 5 == 0 ? 0 : static_cast<int>(random() % 77);
    while (static_cast<int>(line.size()) < length) {
      const int word = static_cast<int>(random() % 9) + 1;
      for (int k = 0; k < word; ++k) line += static_cast<char>('a' + random() % 26);
      line += random() % 7 == 0 ? ".  " : " ";
    }
    // The loop adds whole words and may overshoot, so the line is cut back to its exact length, 76
    // characters at most.
    line.resize(static_cast<std::size_t>(length));
    article.lines.push_back(line);
  }
  return article;
}

TEST(ScreenWriterTest, ScrolledArticlesShowExactlyTheTextMemory) {
  for (const OutputStyle& style : kScrollStyles) {
    for (const int columns : {80, 100}) {
      SCOPED_TRACE(ScrollName(style) + " on " + std::to_string(columns) + " columns");
      std::mt19937 random(static_cast<unsigned>(
          columns + style.utf8 * 3 + style.truecolour * 5 + style.xterm256 * 7 +
          style.erase_fills_background * 11 + style.left_right_margins * 13));
      const ArticleScreen article = RandomArticle(random, 200);
      ScreenWriter writer(style);
      int width = columns, height = 29;
      // On 100 columns the text starts at column 10, on 80 at column 0. With 29 rows and top 2,
      // two rows stay free above and two below, so a scroll that reaches beyond the text can be
      // seen.
      int left = (width - TextColumns) / 2, top = 2;
      auto terminal = Terminal(style, width, height);
      auto check = CursorCheck(style, width, height);
      std::string out;
      // The surround is painted first and Place tells the writer the offset before its first
      // Write; after that the writer is expected to touch only its own 80 x 25 cells.
      WriteBlackSurround(width, height, left, top, TextColumns, TextRows, style, out);
      writer.Place(left, top, width);
      int first = 0;
      Screen screen = article.Draw(first);
      writer.Write(screen.data(), out);
      terminal->Feed(out);
      ASSERT_EQ(check->Feed(out), "");

      // Captures by reference on purpose: after the resize the same lambda looks at the new
      // terminal, size and offset.
      const auto shows = [&](const Screen& want) {
        for (int row = 0; row < TextRows; ++row) {
          for (int column = 0; column < TextColumns; ++column) {
            const std::size_t offset = TextMemory::OffsetOf(row, column);
            auto result = Shows(terminal->CellAt(top + row, left + column), want[offset],
                                want[offset + 1], style);
            if (!result) return result << " at row " << row << ", column " << column;
          }
        }
        // The margins stay black.
        for (int row = 0; row < height; ++row) {
          for (int column = 0; column < width; ++column) {
            if (row >= top && row < top + TextRows && column >= left &&
                column < left + TextColumns) {
              continue;
            }
            const DecodedCell cell = terminal->CellAt(row, column);
            // Black is checked in the form each colour mode uses: 24-bit value 0, index 16 from
            // the colour cube in 256 colours, index 0 in 16 colours. A default background fails
            // even if it would look black.
            const bool black =
                !cell.background_default &&
                (style.truecolour ? !cell.background_indexed && cell.background_rgb == 0
                 : style.xterm256 ? cell.background_indexed && cell.background_index == 16
                                  : cell.background_indexed && cell.background_index == 0);
            if (!black || (cell.character != 0 && cell.character != U' ')) {
              return ::testing::AssertionFailure()
                     << "margin not black at " << row << ", " << column;
            }
          }
        }
        return ::testing::AssertionSuccess();
      };
      ASSERT_TRUE(shows(screen));

      for (int step = 0; step < 200; ++step) {
        if (step == 100) {
          // The terminal is resized: cleared, the screen placed anew.
          width = columns == 80 ? 97 : 80;
          height = 26;
          left = (width - TextColumns) / 2;
          top = 1;
          // Both decoders are replaced, so everything the old terminal had set is gone. The writer
          // has to be brought to the same point: margins released, surround painted, new place
          // given. The Write after that must then repaint a screen whose contents have not
          // changed.
          terminal = Terminal(style, width, height);
          check = CursorCheck(style, width, height);
          out.clear();
          writer.ReleaseMargins(out);
          WriteBlackSurround(width, height, left, top, TextColumns, TextRows, style, out);
          writer.Place(left, top, width);
          writer.Write(screen.data(), out);
          terminal->Feed(out);
          ASSERT_EQ(check->Feed(out), "") << "after the resize";
          ASSERT_TRUE(shows(screen)) << "after the resize";
        }
        // Up, Down, PgUp, PgDn (an Up at line 0 changes nothing), now and
        // then a box over the window or a whole new screen.
        const int key = static_cast<int>(random() % 12);
        Screen next;
        if (key < 10) {
          static constexpr int kMoves[] = {-1, 1, -8, 8, 1, 8, -1, 1, 8, -8};
          // With 200 lines and a window of 20, 180 is the last position that still fills it. The
          // ten moves add up to 9, so the article tends downwards while still going both ways.
          first = std::clamp(first + kMoves[key], 0, 180);
          next = article.Draw(first);
        } else if (key == 10) {
          next = screen;
          // The box stays within the screen without clipping: it reaches row 18 and column 75 at
          // most. This `top` is the box's own and hides the offset of the screen on the terminal.
          const int top = 4 + random() % 10, box_left = random() % 50;
          for (int r = top; r < top + 6; ++r) {
            for (int c = box_left; c < box_left + 26; ++c) {
              next[TextMemory::OffsetOf(r, c)] = static_cast<std::uint8_t>('A' + random() % 26);
              next[TextMemory::OffsetOf(r, c) + 1] = 0x4E;
            }
          }
        } else {
          for (std::uint8_t& b : next) b = static_cast<std::uint8_t>(random());
        }
        screen = next;
        out.clear();
        writer.Write(screen.data(), out);
        ASSERT_EQ(StrayControlIn(out, style.utf8), "") << "step " << step;
        // The contents are checked before the cursor check gets the bytes, so a wrong picture is
        // reported ahead of a cursor fault in the same step.
        terminal->Feed(out);
        ASSERT_TRUE(shows(screen)) << "step " << step << " key " << key;
        ASSERT_EQ(check->Feed(out), "") << "step " << step << " key " << key;
      }
    }
  }
}

// Copies of a writer remember the screens they read together: two copies
// that write different screens after the same one each show their own.
TEST(ScreenWriterTest, CopiesOfAWriterShowTheirOwnScreens) {
  for (const OutputStyle& style : kScrollStyles) {
    SCOPED_TRACE(ScrollName(style));
    std::mt19937 random(41);
    const ArticleScreen article = RandomArticle(random, 60);
    ScreenWriter writer(style);
    std::string first_out;
    writer.Write(article.Draw(0).data(), first_out);
    ScreenWriter by_a_line = writer, by_a_page = writer;
    for (const auto& [copy, moves] : {std::pair{&by_a_line, std::array{1, 2, 1}},
                                      std::pair{&by_a_page, std::array{8, 16, 8}}}) {
      auto terminal = Terminal(style, TextColumns, TextRows);
      terminal->Feed(first_out);
      for (const int first : moves) {
        std::string out;
        const Screen screen = article.Draw(first);
        copy->Write(screen.data(), out);
        terminal->Feed(out);
        for (int offset = 0; offset < static_cast<int>(screen.size()); offset += 2) {
          ASSERT_TRUE(Shows(terminal->CellAt(offset / TextRowBytes, offset % TextRowBytes / 2),
                            screen[offset], screen[offset + 1], style))
              << "line " << first << ", offset " << offset;
        }
      }
    }
  }
}

TEST(ScreenWriterTest, ScrollingABandCostsFewBytes) {
  const OutputStyle style{.utf8 = true, .truecolour = false};
  std::mt19937 random(5);
  const ArticleScreen article = RandomArticle(random, 100);
  ScreenWriter writer(style);
  std::string out;
  writer.Write(article.Draw(10).data(), out);

  // Down: the band scrolls by one row and the new last line is written.
  // The region stays set for the next scroll.
  out.clear();
  writer.Write(article.Draw(11).data(), out);
  EXPECT_NE(out.find("\x1b[4;23r\x1b[4H\x1b[M"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[r"), std::string::npos) << out;
  EXPECT_LE(out.size(), 12 + article.lines[30].size() + 20) << out;

  // Down again: a line feed on the region's bottom row where the cursor
  // was left there, else the line command; no region set again.
  out.clear();
  writer.Write(article.Draw(12).data(), out);
  EXPECT_TRUE(out.find("\x1b[4H\x1b[M") != std::string::npos || out.find('\n') < 6) << out;
  EXPECT_FALSE(std::regex_search(out, std::regex("\x1b\\[[0-9;]*r"))) << out;

  // Up: the other way, in the same region.
  out.clear();
  writer.Write(article.Draw(11).data(), out);
  EXPECT_TRUE(out.find("\x1b[4H\x1b[L") != std::string::npos || out.find("\x1bM") < 6) << out;

  // PgDn: eight rows at once.
  out.clear();
  writer.Write(article.Draw(19).data(), out);
  EXPECT_NE(out.find("\x1b[4H\x1b[8M"), std::string::npos) << out;

  // ReleaseMargins gives the region back, once.
  out.clear();
  writer.ReleaseMargins(out);
  EXPECT_EQ(out, "\x1b[r");
  out.clear();
  writer.ReleaseMargins(out);
  EXPECT_EQ(out, "");

  // Where the terminal would fill erased cells with its own colours, rows a
  // scroll brings in are written whole.
  const OutputStyle plain{.utf8 = true, .truecolour = false, .erase_fills_background = false};
  ScreenWriter careful(plain);
  out.clear();
  careful.Write(article.Draw(10).data(), out);
  out.clear();
  careful.Write(article.Draw(11).data(), out);
  EXPECT_GE(out.size(), 16u + TextColumns);
}

TEST(ScreenWriterTest, BlankRunsAreErasedInTheirColours) {
  const OutputStyle style{.utf8 = true, .truecolour = false};
  Screen screen = Filled('x', 0x07);
  ScreenWriter writer(style);
  std::string out;
  writer.Write(screen.data(), out);
  // Cells 10 to 39 are 30 cells. Their attribute stays 0x07, so neither expected string has a
  // colour sequence in it.
  for (int c = 10; c < 40; ++c) screen[TextMemory::OffsetOf(5, c)] = ' ';
  out.clear();
  writer.Write(screen.data(), out);
  // CSI 30 X blanks 30 cells in the current background and leaves the cursor where it is, which is
  // much shorter than 30 spaces.
  EXPECT_EQ(out, "\x1b[6;11H\x1b[30X");
  // Not where erasing would leave the terminal's own colours.
  ScreenWriter careful({.utf8 = true, .truecolour = false, .erase_fills_background = false});
  careful.Write(Filled('x', 0x07).data(), out);
  out.clear();
  careful.Write(screen.data(), out);
  EXPECT_EQ(out, "\x1b[6;11H" + std::string(30, ' '));
}

// Where the terminal has margins, a scroll moves only the inside of the
// frame: the rows it brings in need neither the borders nor their colours.
TEST(ScreenWriterTest, ScrollInsideTheFrameWritesNoBorders) {
  std::mt19937 random(9);
  const ArticleScreen article = RandomArticle(random, 100);
  // The reading window's frame, in a colour of its own.
  const auto framed = [&](int first) {
    Screen screen = article.Draw(first);
    // Columns 0 and 79 get vertical borders from row 2 to row 23, in attribute 0x1A against the
    // text's 0x1F. A scroll of full rows would have to send both borders again with their colour
    // for each new row.
    for (int r = 2; r < 24; ++r) {
      for (const int c : {0, 79}) {
        screen[TextMemory::OffsetOf(r, c)] = 0xBA;
        screen[TextMemory::OffsetOf(r, c) + 1] = 0x1A;
      }
    }
    return screen;
  };
  for (const bool truecolour : {true, false}) {
    const OutputStyle style{.utf8 = true, .truecolour = truecolour, .left_right_margins = true};
    SCOPED_TRACE(ScrollName(style));
    ScreenWriter writer(style);
    // Writes the same screens without margins, as the yardstick for the size comparison below.
    ScreenWriter plain({.utf8 = true, .truecolour = truecolour});
    auto terminal = Terminal(style);
    auto check = CursorCheck(style);
    std::string out, plain_out;
    writer.Write(framed(10).data(), out);
    plain.Write(framed(10).data(), plain_out);
    terminal->Feed(out);
    check->Feed(out);
    // Down, Down, PgDn, Up, PgUp.
    for (const int first : {11, 12, 20, 19, 11}) {
      out.clear();
      plain_out.clear();
      const Screen screen = framed(first);
      writer.Write(screen.data(), out);
      plain.Write(screen.data(), plain_out);
      terminal->Feed(out);
      ASSERT_TRUE(ShowsScreen(*terminal, screen, style)) << "line " << first;
      ASSERT_EQ(check->Feed(out), "") << "line " << first;
      // These three bytes are U+2551 in UTF-8, the double vertical line that character 0xBA shows.
      // Finding them would mean the borders had been scrolled away and drawn again.
      EXPECT_EQ(out.find("\xE2\x95\x91"), std::string::npos) << "line " << first << ": " << out;
      EXPECT_LT(out.size(), plain_out.size()) << "line " << first;
    }
  }
  // Once set, the margins and the region stay: the next line costs the
  // scroll and the line's text.
  const OutputStyle style{.utf8 = true, .truecolour = true, .left_right_margins = true};
  ScreenWriter writer(style);
  std::string out;
  writer.Write(framed(30).data(), out);
  // This scroll is the one that sets up region and margins; its output is dropped so that the next
  // one shows the cost once they are in place.
  writer.Write(framed(31).data(), out);
  out.clear();
  writer.Write(framed(32).data(), out);
  // Looks for a sequence ending in r, which sets the region, or in s, which sets the margins.
  EXPECT_FALSE(std::regex_search(out, std::regex("\x1b\\[[0-9;]*[rs]"))) << out;
  EXPECT_LE(out.size(), article.lines[51].size() + 12) << out;
  // ReleaseMargins gives the whole terminal back.
  out.clear();
  // Resets region and margins to the full terminal. The writer remembers having done so, and thus
  // a second call sends nothing.
  writer.ReleaseMargins(out);
  EXPECT_EQ(out, "\x1b[r\x1b[s");
  out.clear();
  writer.ReleaseMargins(out);
  EXPECT_EQ(out, "");
}

// Without margins the rows a scroll brings in need their borders again:
// on a terminal of the screen's width they go down their columns, a line
// feed (and a carriage return on the left) from one to the next.
TEST(ScreenWriterTest, BordersOfRowsBroughtInGoDownTheirColumns) {
  std::mt19937 random(9);
  const ArticleScreen article = RandomArticle(random, 100);
  const auto framed = [&](int first) {
    Screen screen = article.Draw(first);
    for (int r = 2; r < 24; ++r) {
      for (const int c : {0, 79}) {
        screen[TextMemory::OffsetOf(r, c)] = 0xBA;
        screen[TextMemory::OffsetOf(r, c) + 1] = 0x1A;
      }
    }
    return screen;
  };
  const OutputStyle style{.utf8 = true, .truecolour = true};
  for (const int columns : {80, 97}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    ScreenWriter writer(style);
    auto terminal = Terminal(style, columns, 25);
    std::string out;
    WriteBlackSurround(columns, 25, 0, 0, TextColumns, TextRows, style, out);
    writer.Place(0, 0, columns);
    writer.Write(framed(10).data(), out);
    terminal->Feed(out);
    for (const int first : {18, 26, 18}) {  // PgDn, PgDn, PgUp
      out.clear();
      const Screen screen = framed(first);
      writer.Write(screen.data(), out);
      terminal->Feed(out);
      ASSERT_TRUE(ShowsScreen(*terminal, screen, style)) << "line " << first;
      EXPECT_NE(out.find("\xE2\x95\x91\r\n\xE2\x95\x91"), std::string::npos)
          << first << ": " << out;
      // The cursor stays on the terminal's last column only where the
      // screen reaches it.
      EXPECT_EQ(out.find("\xE2\x95\x91\n\xE2\x95\x91") != std::string::npos, columns == 80) << out;
    }
  }
}

// The reader itself, with articles whose long lines run over the frame's
// borders, its pull-downs over an article, a resize and the hidden
// article: after every presentation the terminal the writer wrote, with
// its margins or its scroll region left set between writes, shows, cell
// for cell, what a full repaint of the same screen shows.
TEST(ScreenWriterTest, ScrollsOfTheReaderShowWhatAFullRepaintShows) {
  // Lines of every length up to 90, some with blanks at their ends.
  std::string text;
  std::mt19937 random(23);
  for (int n = 0; n < 160; ++n) {
    const int length = n % 13 == 5 ? 78 + static_cast<int>(random() % 12) : random() % 78;
    std::string line;
    while (static_cast<int>(line.size()) < length) {
      line += static_cast<char>(random() % 6 == 0 ? ' ' : 'a' + random() % 26);
    }
    text += line + "\r\n";
  }
  text += kEndMarkText;

  constexpr OutputStyle kMarginStyles[] = {
      {.utf8 = true, .truecolour = true, .left_right_margins = true},
      {.utf8 = true, .truecolour = false, .xterm256 = true, .left_right_margins = true},
      {.utf8 = true, .truecolour = false, .left_right_margins = true},
      {.utf8 = false, .truecolour = false, .left_right_margins = true},
      {.utf8 = true,
       .truecolour = true,
       .erase_fills_background = false,
       .left_right_margins = true},
      {.utf8 = true, .truecolour = true},
      {.utf8 = true, .truecolour = false, .xterm256 = true},
      {.utf8 = true, .truecolour = false},
      {.utf8 = false, .truecolour = false},
      {.utf8 = true, .truecolour = true, .erase_fills_background = false},
  };
  for (const OutputStyle& style : kMarginStyles) {
    SCOPED_TRACE(ScrollName(style));
    ReaderHarness harness;
    harness.WriteFile("F11.lc", text);
    harness.WriteFile("F99.LC", Scrambled(text));
    // An article scrolled every way, a pull-down over it and closed again,
    // then the hidden category, where the game opens the hidden article.
    TypeKeys(harness, "E E DDDD N D N N U P DD NNNNNNNNNNNNNNNNN U D P D");
    TypeKeys(harness, "R E X L E DD X D N U");
    TypeKeys(harness, "RRRRR E");
    harness.TypeText(kCode);
    GamePlayer player(harness.script());
    for (const char key : std::string("DDNDNNUPUDNNNNNU")) player.Then(KeyOf(key));

    int width = 80, height = 25, left = 0, top = 0;
    auto terminal = Terminal(style, width, height);
    auto check = CursorCheck(style, width, height);
    ScreenWriter writer(style);
    std::string all;
    int presentations = 0;
    bool graphics = false;
    ::testing::AssertionResult same = ::testing::AssertionSuccess();
    harness.script().SetOnPresent([&](const ScreenView& view) {
      if (!same) return;
      std::string out;
      if (view.video_mode == GraphicsMode) {
        writer.ReleaseMargins(out);
        terminal->Feed(out);
        check->Feed(out);
        graphics = true;
        return;
      }
      ++presentations;
      if (presentations == 60) {
        // The terminal grows: cleared, the screen centred anew.
        width = 97;
        height = 30;
        left = (width - TextColumns) / 2;
        top = (height - TextRows) / 2;
        terminal = Terminal(style, width, height);
        check = CursorCheck(style, width, height);
        graphics = true;
      }
      if (graphics) {
        writer.ReleaseMargins(out);
        WriteBlackSurround(width, height, left, top, TextColumns, TextRows, style, out);
        writer.Place(left, top, width);
        graphics = false;
      }
      writer.Write(view.displayed_text(), out);
      all += out;
      terminal->Feed(out);
      if (const std::string fault = check->Feed(out); !fault.empty()) {
        same = ::testing::AssertionFailure() << "presentation " << presentations << ": " << fault;
        return;
      }
      // The same screen repainted whole on a fresh terminal.
      auto repainted = Terminal(style, width, height);
      std::string whole;
      WriteBlackSurround(width, height, left, top, TextColumns, TextRows, style, whole);
      ScreenWriter fresh(style);
      fresh.Place(left, top, width);
      fresh.Write(view.displayed_text(), whole);
      repainted->Feed(whole);
      for (int row = 0; row < height && same; ++row) {
        for (int column = 0; column < width && same; ++column) {
          const DecodedCell a = terminal->CellAt(row, column);
          const DecodedCell b = repainted->CellAt(row, column);
          const char32_t ca = a.character == 0 ? U' ' : a.character;
          const char32_t cb = b.character == 0 ? U' ' : b.character;
          const bool blank = cb == U' ';
          if (ca != cb || a.background_default != b.background_default ||
              a.background_indexed != b.background_indexed ||
              a.background_index != b.background_index || a.background_rgb != b.background_rgb ||
              a.blink != b.blink ||
              (!blank && (a.foreground_indexed != b.foreground_indexed ||
                          a.foreground_index != b.foreground_index ||
                          a.foreground_rgb != b.foreground_rgb))) {
            same = ::testing::AssertionFailure()
                   << "presentation " << presentations << ": cell " << row << ", " << column;
          }
        }
      }
    });
    harness.RunReader();
    EXPECT_TRUE(same);
    EXPECT_EQ(ReaderState.ArticleShown, 1);
    EXPECT_EQ(ReaderState.CurrentCategory, 6);  // the hidden article at the end
    EXPECT_GT(presentations, 60);
    if (style.left_right_margins) {
      // The margins were used, before the resize and after it.
      EXPECT_NE(all.find("\x1b[2;79s"), std::string::npos);
      EXPECT_NE(all.find("\x1b[10;87s"), std::string::npos);
    } else if (style.erase_fills_background) {
      // The region was set, and kept: scrolls outnumber the settings.
      const auto count = [&](const std::regex& pattern) {
        return std::distance(std::sregex_iterator(all.begin(), all.end(), pattern),
                             std::sregex_iterator());
      };
      const auto set = count(std::regex("\x1b\\[[0-9]+;[0-9]+r"));
      const auto scrolls = count(std::regex("\x1b\\[[0-9]*[LM]|\x1bM"));
      EXPECT_GT(set, 0);
      EXPECT_GT(scrolls, set);
    }
  }
}

}  // namespace
