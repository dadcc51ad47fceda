// A UTF-8 source turned into an article file, with the routine adaptations
// a build may make on request (tabs, wrapping, transliteration).
#include "tool/issue_text.h"

#include <algorithm>
#include <cstdio>

#include "text/cp437.h"
#include "text/messages.h"
#include "tool/line_shape.h"
#include "tool/text_messages.h"
#include "tool/transliteration.h"
#include "tool/utf8.h"
#include "tool/wrapping.h"

namespace issue {
namespace {

void Note(Change& change, int line, int column, std::string first = {}) {
  if (change.count++ == 0) {
    change.line = line;
    change.column = column;
    change.first = std::move(first);
  }
}

}  // namespace

// Appends digit by digit rather than inserting commas into the digits: an
// insert into the string itself is what g++ 12's optimiser warns about
// (-Wrestrict) when it inlines the copy, although the copy is sound.
std::string Grouped(std::uintmax_t count) {
  const std::string digits = std::to_string(count);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

Conversion ConvertSource(std::string_view utf8, const Adapting& adapting) {
  Conversion result;
  // Errors that one of the adapting options would take away are kept apart,
  // to be listed after those that no option cures, which a long list of
  // tabs would otherwise hide.
  std::vector<Problem> curable;
  std::size_t curable_count = 0;
  const auto error = [&](int line, int column, std::string message, bool cured = false) {
    if (cured) {
      Add(curable_count, curable, line, column, std::move(message));
    } else {
      Add(result.error_count, result.errors, line, column, std::move(message));
    }
  };
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);

  int limit_line = 0;
  int limit_column = 0;
  const auto put = [&](std::uint8_t byte, int line, int column) {
    // The end mark has to fit into the bytes the reader loads: the text byte
    // that would stand in the last of them is the first one too many.
    if (result.bytes.size() == kTextLimit - 1) limit_line = line, limit_column = column;
    result.bytes.push_back(static_cast<char>(byte));
  };

  struct Decoded {
    char32_t code_point;  // 0xFFFFFFFF: a byte that begins no UTF-8 sequence
    std::uint8_t byte;
  };
  constexpr char32_t kInvalid = 0xFFFFFFFF;
  std::vector<Decoded> characters;
  Line glyphs;
  Line expanded;
  std::vector<SourceLine> source_lines;

  int line = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    ++line;
    std::size_t line_end = utf8.find('\n', pos);
    if (line_end == std::string_view::npos) line_end = utf8.size();
    std::string_view text = utf8.substr(pos, line_end - pos);
    pos = line_end + 1;
    if (line_end < utf8.size() && !text.empty() && text.back() == '\r') text.remove_suffix(1);

    characters.clear();
    for (std::size_t at = 0; at < text.size();) {
      char32_t code_point = 0;
      const std::size_t length = DecodeUtf8(text.data() + at, text.size() - at, code_point);
      if (length == 0) {
        characters.push_back({kInvalid, static_cast<std::uint8_t>(text[at])});
        ++at;
      } else {
        characters.push_back({code_point, 0});
        at += length;
      }
    }

    // Each source character becomes glyphs, or an error and a placeholder.
    glyphs.clear();
    for (std::size_t i = 0; i < characters.size(); ++i) {
      const int column = static_cast<int>(i) + 1;
      const char32_t code_point = characters[i].code_point;
      const auto glyph = [&](std::uint8_t byte) { glyphs.push_back({byte, false, column}); };
      const auto failed = [&](std::string message) {
        error(line, column, std::move(message));
        glyph('?');
      };
      if (code_point == kInvalid) {
        failed(text::Filled(_("invalid UTF-8: byte 0x%s (is the source saved as UTF-8?)"),
                            {Hex(characters[i].byte, 2)}));
        continue;
      }
      if (code_point == '\r') {
        failed(_("carriage return without a line feed: end lines with LF or CR LF"));
        continue;
      }
      if (code_point == '\t') {
        if (adapting.tab_size > 0) {
          glyphs.push_back({kBlank, true, column});
          continue;
        }
        error(line, column,
              _("tab: the reader expands no tabs (it shows the byte as a glyph); write spaces"),
              true);
        glyph('?');
        continue;
      }
      if (code_point < 0x20 || code_point == 0x7F) {
        failed(text::Filled(_("control character U+%s: the reader would show its byte as a glyph"),
                            {Hex(static_cast<unsigned>(code_point), 4)}));
        continue;
      }
      const int byte = Cp437Of(code_point);
      if (byte == kCr) {
        failed(text::Filled(_("character %s is byte 0x0D in code page 437, which the reader "
                              "takes as a line end"),
                            {Describe(code_point)}));
        continue;
      }
      if (byte == EndMark) {
        failed(text::Filled(_("character %s is byte 0xF5 in code page 437, the end mark, which "
                              "ends the text"),
                            {Describe(code_point)}));
        continue;
      }
      if (byte >= 0) {
        glyph(static_cast<std::uint8_t>(byte));
        continue;
      }
      if (adapting.transliterate) {
        // A letter encoded twice, such as è read as Latin-1 and encoded
        // again into the two characters Ã¨, is decoded once more.
        if ((code_point == 0xC2 || code_point == 0xC3) && i + 1 < characters.size()) {
          const int second = MisreadByte(characters[i + 1].code_point);
          const char32_t letter =
              second < 0 ? 0 : ((code_point & 0x1F) << 6) | (static_cast<char32_t>(second) & 0x3F);
          const char* plain = letter == 0 ? nullptr : Transliteration(letter);
          if (letter != 0 && (HasForm(letter) || plain != nullptr)) {
            std::string was = Utf8Of(code_point) + Utf8Of(characters[i + 1].code_point);
            std::string now = HasForm(letter) ? Utf8Of(letter) : std::string(plain);
            Note(result.transliterated, line, column, text::Filled(_("%s as %s"), {was, now}));
            if (HasForm(letter)) {
              glyph(static_cast<std::uint8_t>(Cp437Of(letter)));
            } else {
              for (const char* c = plain; *c != '\0'; ++c) glyph(static_cast<std::uint8_t>(*c));
            }
            ++i;
            continue;
          }
        }
        // A combining mark joins the letter before it where code page 437
        // has the two as one letter, and is dropped otherwise.
        if (code_point >= 0x0300 && code_point <= 0x036F) {
          const char32_t letter = glyphs.empty() || glyphs.back().tab
                                      ? 0
                                      : Composed(static_cast<char>(glyphs.back().byte), code_point);
          if (letter != 0 && HasForm(letter)) {
            glyphs.back().byte = static_cast<std::uint8_t>(Cp437Of(letter));
            Note(result.transliterated, line, column, _("a combining accent joined to its letter"));
          } else {
            Note(result.transliterated, line, column, _("a combining accent dropped"));
          }
          continue;
        }
        if (const char* plain = Transliteration(code_point)) {
          // What the first change was is worth its words only once.
          Note(result.transliterated, line, column,
               result.transliterated.count > 0 ? std::string()
               : *plain == '\0' ? text::Filled(_("%s dropped"), {Describe(code_point)})
                                : text::Filled(_("%s as %s"), {Describe(code_point), plain}));
          for (const char* c = plain; *c != '\0'; ++c) glyph(static_cast<std::uint8_t>(*c));
          continue;
        }
      }
      const char* hint = HintFor(code_point);
      std::string message =
          hint == nullptr
              ? text::Filled(_("character %s has no code page 437 form"), {Describe(code_point)})
              : text::Filled(_("character %s has no code page 437 form: %s"),
                             {Describe(code_point), _(hint)});
      const bool plain_form = Transliteration(code_point) != nullptr ||
                              (code_point >= 0x0300 && code_point <= 0x036F) ||
                              code_point == 0xC2 || code_point == 0xC3;
      error(line, column, std::move(message), !adapting.transliterate && plain_form);
      glyph('?');
    }

    // Tabs become blanks up to the next stop, counted in glyphs as shown.
    Line* shown = &glyphs;
    if (adapting.tab_size > 0) {
      expanded.clear();
      for (const Glyph& glyph : glyphs) {
        if (!glyph.tab) {
          expanded.push_back(glyph);
          continue;
        }
        Note(result.tabs_expanded, line, glyph.column);
        const std::size_t stop = static_cast<std::size_t>(adapting.tab_size);
        const std::size_t blanks = stop - expanded.size() % stop;
        expanded.insert(expanded.end(), blanks, Glyph{kBlank, false, glyph.column});
      }
      shown = &expanded;
    }

    if (shown->size() > static_cast<std::size_t>(kMaxGlyphs)) {
      const int column = (*shown)[kMaxGlyphs].column;
      const bool prose = ShapeOf(BytesOf(*shown)) != LineShape::kLaidOut;
      if (adapting.wrap && prose) {
        Note(result.lines_wrapped, line, column);
      } else {
        error(line, column,
              text::Filled(_("line has %s characters; the reading window shows %s"),
                           {std::to_string(shown->size()), std::to_string(kMaxGlyphs)}),
              prose);
      }
    }
    for (Glyph& glyph : *shown) glyph.line = line;
    source_lines.push_back({line, std::move(*shown)});
  }
  // Paragraphs with a line too long are filled anew as a whole, so that a
  // text laid out a little wider than the window does not come out with a
  // word alone on every other line.
  if (adapting.wrap) source_lines = Reflowed(source_lines);
  for (const SourceLine& piece : source_lines) {
    for (const Glyph& glyph : piece.glyphs) put(glyph.byte, glyph.line, glyph.column);
    const int after = piece.glyphs.empty() ? 1 : piece.glyphs.back().column + 1;
    put(kCr, piece.number, after);
    put(kLf, piece.number, after);
  }
  put(EndMark, line + 1, 1);

  if (result.bytes.size() > kTextLimit) {
    error(limit_line, limit_column,
          text::Filled(result.lines_wrapped.count > 0
                           ? _("the text is %s bytes after wrapping, with its line ends and end "
                               "mark, %s bytes over the reader's limit of %s bytes, which it "
                               "reaches here")
                           : _("the text is %s bytes with its line ends and end mark, %s bytes "
                               "over the reader's limit of %s bytes, which it reaches here"),
                       {Grouped(result.bytes.size()), Grouped(result.bytes.size() - kTextLimit),
                        Grouped(kTextLimit)}));
  }
  for (Problem& problem : curable) {
    if (result.errors.size() == kMaxProblemsShown) break;
    result.errors.push_back(std::move(problem));
  }
  result.error_count += curable_count;
  if (!result.errors.empty()) result.bytes.clear();
  return result;
}

}  // namespace issue
