/*
 * Lays a text screen out as three labelled grids and compares the result with a stored file.
 * CurrentScreenText copies the live screen out of TextMemory first, so one formatter serves both a
 * caller's buffer and the current machine. MatchesGolden builds on it and either writes the file
 * or reads it back, as the environment says. The row helpers go through CellAt instead and return
 * raw character or attribute bytes, not UTF-8.
 */
#include "support/golden.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/cp437.h"

#ifndef LUNACIECA_TEST_DIR
#error "LUNACIECA_TEST_DIR must name the tests folder"
#endif

std::string ScreenText(const std::uint8_t* text) {
  std::string out;
  out += "glyphs\n";
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      char utf8[4];
      // A cell is two bytes, character then attribute: with 80 columns, row 1 column 2 has its
      // character at (80 + 2) * 2 = 164 and its attribute at 165.
      const int length = Cp437GlyphUtf8(text[(row * TextColumns + column) * 2], utf8);
      out.append(utf8, static_cast<std::size_t>(length));
    }
    out += '\n';
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "foreground\n";
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      out += kHex[text[(row * TextColumns + column) * 2 + 1] & 0x0F];
    }
    out += '\n';
  }
  out += "background\n";
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      // Attribute 0x1F gives F in the foreground grid and 1 here. Both nibbles stay within 0 to
      // 15, the digits of kHex.
      out += kHex[text[(row * TextColumns + column) * 2 + 1] >> 4];
    }
    out += '\n';
  }
  return out;
}

std::string CurrentScreenText() {
  std::uint8_t text[TextMemory::DisplayedBytes];
  for (std::uint32_t i = 0; i < TextMemory::DisplayedBytes; ++i) text[i] = TextMemory::LoadByte(i);
  return ScreenText(text);
}

::testing::AssertionResult MatchesGolden(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(LUNACIECA_TEST_DIR) / (name + ".screen");
  const std::string actual = CurrentScreenText();
  const char* update = std::getenv("LUNACIECA_UPDATE_GOLDEN");
  // Only the exact value "1" writes; nothing is compared then.
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << actual;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return ::testing::AssertionFailure()
           << "no golden screen " << path << " (run with LUNACIECA_UPDATE_GOLDEN=1)\n"
           << actual;
  }
  std::stringstream expected;
  // An empty file leaves `expected` empty, which counts as a difference because the actual text
  // has at least its headings.
  expected << in.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs from " << path << "\nactual:\n"
                                       << actual << "expected:\n"
                                       << expected.str();
}

Cell CellAt(int row, int column) { return TextMemory::LoadCell(TextMemory::OffsetOf(row, column)); }

std::string RowCharacters(int row, int first, int last) {
  std::string out;
  for (int column = first; column <= last; ++column) {
    // A zero character stays a zero byte in the string, so position k is column first + k.
    out += static_cast<char>(CellAt(row, column).character);
  }
  return out;
}

std::string RowAttributes(int row, int first, int last) {
  std::string out;
  for (int column = first; column <= last; ++column) {
    out += static_cast<char>(CellAt(row, column).attribute);
  }
  return out;
}
