/*
 * Pins down how ShapeOf sorts a line into blank, prose or laid out, and at which offset
 * ListItemText says the words of a list item begin. Both tests walk a table of lines with their
 * expected answers and share no state. A failed check does not stop its table, and SCOPED_TRACE
 * names the line it failed on.
 */
#include "tool/line_shape.h"

#include <gtest/gtest.h>

#include <string>

namespace issue {
namespace {

// Many rows are near misses of each other. Runs of three blanks stay prose, while the column row
// has runs of eight and six. A closing semicolon does not decide alone either: the sentence ending
// in one is prose, "  x = y + 1;" is not.
TEST(LineShapeTest, TellsProseFromLinesLaidOutByHand) {
  const struct {
    std::string line;  // code page 437
    LineShape shape;
  } cases[] = {
      {"", LineShape::kBlank},
      {"      ", LineShape::kBlank},
      {"Era una notte buia e tempestosa, e il modem taceva.", LineShape::kProse},
      {"   Rientro di paragrafo, poi parole.", LineShape::kProse},
      {"Due blanchi dopo il punto.  Poi altro.", LineShape::kProse},
      {"Testo giustificato   con tre blanchi   qua e la.", LineShape::kProse},
      {"Un elenco; una frase finita cos\x8D;", LineShape::kProse},
      {"(vedi sopra) e poi basta.", LineShape::kProse},
      {"- una voce di elenco", LineShape::kProse},
      {"\xC9\xCD\xCD\xCD\xBB", LineShape::kLaidOut},                 // a box's top
      {"\xBA  LUNA CIECA  \xBA", LineShape::kLaidOut},               // its side
      {"Un blocco \xDB nel testo", LineShape::kLaidOut},             // a block
      {"| nome | valore |", LineShape::kLaidOut},                    // an ASCII table
      {"+------+-------+", LineShape::kLaidOut},                     // its rule
      {"   * * *   ", LineShape::kLaidOut},                          // no letter
      {"======", LineShape::kLaidOut},                               // no letter
      {"Nome        Cognome      Citt\x85", LineShape::kLaidOut},    // columns
      {"    mov ax, 13h      ; modo grafico", LineShape::kLaidOut},  // aligned comment
      {"int main() {", LineShape::kLaidOut},                         // code
      {"  }", LineShape::kLaidOut},                                  // code
      {"  x = y + 1;", LineShape::kLaidOut},                         // code
      {"  printf(\"ciao\");", LineShape::kLaidOut},                  // code
      {"#include <stdio.h>", LineShape::kLaidOut},                   // code
      {"// un commento", LineShape::kLaidOut},                       // code
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ShapeOf(c.line), c.shape);
  }
}

TEST(LineShapeTest, FindsTheWordsOfAListItem) {
  const struct {
    std::string line;
    // Offset from the start of the line, indentation included: "  * due" gives 4, for two blanks,
    // the star and one blank. 0 means no list item, which cannot clash with a real offset because
    // a marker takes at least one byte.
    std::size_t text;
  } cases[] = {
      {"- uno", 2},    {"  * due", 4}, {"3. tre", 3}, {"12) dodici", 4}, {"b) bi", 3},
      {"-  largo", 3}, {"-", 0},       {"- ", 0},     {"-uno", 0},       {"o forse no", 0},
      {"E. Fermi", 0}, {"1984 fu", 0}, {"Testo", 0},  {"", 0},           {"3.14", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ListItemText(c.line), c.text);
  }
}

}  // namespace
}  // namespace issue
