#include "tool/issue_text.h"

#include <algorithm>
#include <cstdio>

#include "machine/cp437.h"

namespace issue {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string Utf8Of(char32_t code_point) {
  char out[4];
  return std::string(out, static_cast<std::size_t>(EncodeUtf8(code_point, out)));
}

// Decodes one UTF-8 sequence at the start of `text`.  Returns its length, or
// 0 for a byte that does not begin a well-formed sequence (overlong forms,
// surrogates and values beyond U+10FFFF included).
std::size_t DecodeUtf8(std::string_view text, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  std::size_t length;
  char32_t value;
  char32_t smallest;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  code_point = value;
  return length;
}

// What to write instead of a character that code page 437 lacks, for the
// characters that editors put into texts most often.
const char* HintFor(char32_t code_point) {
  switch (code_point) {
    case 0x2018:
    case 0x2019:
    case 0x00B4:
      return "write ' instead";
    case 0x201C:
    case 0x201D:
      return "write \" instead";
    case 0x2013:
    case 0x2014:
      return "write - instead";
    case 0x2026:
      return "write ... instead";
    case 0x20AC:
      return "write EUR or L. instead";
    case 0x00C0:
      return "write A' instead";
    case 0x00C8:
      return "write E' or \u00C9 instead";
    case 0x00CC:
      return "write I' instead";
    case 0x00D2:
      return "write O' instead";
    case 0x00D9:
      return "write U' instead";
    case 0xFEFF:
      return "a byte order mark is allowed only at the very start";
  }
  if (code_point >= 0x0300 && code_point <= 0x036F) {
    return "a combining accent: write the accented letter as one character";
  }
  return nullptr;
}

std::string Describe(char32_t code_point) {
  std::string text = "U+" + Hex(static_cast<unsigned>(code_point), 4);
  if (code_point >= 0x20 && !(code_point >= 0x7F && code_point < 0xA0) &&
      !(code_point >= 0x0300 && code_point <= 0x036F)) {
    text += " '" + Utf8Of(code_point) + "'";
  }
  return text;
}

// Keeps the first kMaxProblemsShown problems and counts them all.
void Add(std::size_t& count, std::vector<Problem>& kept, int line, int column,
         std::string message) {
  if (kept.size() < kMaxProblemsShown) kept.push_back({line, column, std::move(message)});
  ++count;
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

Conversion ConvertSource(std::string_view utf8) {
  Conversion result;
  const auto error = [&](int line, int column, std::string message) {
    Add(result.error_count, result.errors, line, column, std::move(message));
  };
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);

  int line = 1;
  int column = 0;  // characters of the current line read so far
  int limit_line = 0;
  int limit_column = 0;
  const auto put = [&](std::uint8_t byte, int at_column) {
    // The end mark has to fit into the bytes the reader loads: the text byte
    // that would stand in the last of them is the first one too many.
    if (result.bytes.size() == kTextLimit - 1) limit_line = line, limit_column = at_column;
    result.bytes.push_back(static_cast<char>(byte));
  };
  const auto end_line = [&] {
    if (column > kMaxGlyphs) {
      error(line, kMaxGlyphs + 1,
            "line has " + std::to_string(column) + " characters; the reading window shows " +
                std::to_string(kMaxGlyphs));
    }
    put(kCr, column + 1);
    put(kLf, column + 1);
    ++line;
    column = 0;
  };

  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t code_point = 0;
    const std::size_t length = DecodeUtf8(utf8.substr(pos), code_point);
    if (length == 0) {
      ++column;
      error(line, column,
            "invalid UTF-8: byte 0x" + Hex(static_cast<std::uint8_t>(utf8[pos]), 2) +
                " (is the source saved as UTF-8?)");
      ++pos;
      continue;
    }
    pos += length;
    if (code_point == '\n') {
      end_line();
      continue;
    }
    ++column;
    if (code_point == '\r') {
      if (pos < utf8.size() && utf8[pos] == '\n') {
        ++pos;
        --column;
        end_line();
      } else {
        error(line, column, "carriage return without a line feed: end lines with LF or CR LF");
      }
      continue;
    }
    if (code_point == '\t') {
      error(line, column,
            "tab: the reader expands no tabs (it shows the byte as a glyph); write spaces");
      continue;
    }
    if (code_point < 0x20 || code_point == 0x7F) {
      error(line, column,
            "control character U+" + Hex(static_cast<unsigned>(code_point), 4) +
                ": the reader would show its byte as a glyph");
      continue;
    }
    const int byte = UnicodeToCp437(code_point);
    if (byte < 0) {
      std::string message = "character " + Describe(code_point) + " has no code page 437 form";
      if (const char* hint = HintFor(code_point)) message += std::string(": ") + hint;
      error(line, column, message);
      continue;
    }
    if (byte == kCr) {
      error(line, column,
            "character " + Describe(code_point) +
                " is byte 0x0D in code page 437, which the reader takes as a line end");
      continue;
    }
    if (byte == EndMark) {
      error(line, column,
            "character " + Describe(code_point) +
                " is byte 0xF5 in code page 437, the end mark, which ends the text");
      continue;
    }
    put(static_cast<std::uint8_t>(byte), column);
  }
  // The last line is ended like every other, also without a final newline.
  if (column > 0 || (!utf8.empty() && utf8.back() != '\n')) end_line();
  put(EndMark, column + 1);

  if (result.bytes.size() > kTextLimit) {
    error(limit_line, limit_column,
          "the text is " + Grouped(result.bytes.size()) +
              " bytes with its line ends and end mark, and reaches the reader's limit of " +
              Grouped(kTextLimit) + " bytes here");
  }
  if (!result.errors.empty()) result.bytes.clear();
  return result;
}

void Scramble(std::string& bytes, const Offsets& offsets) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) - offsets[i % 10]);
  }
}

void Unscramble(std::string& bytes, const Offsets& offsets) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(bytes[i]) + offsets[i % 10]);
  }
}

std::string ReaderBuffer(std::string_view file_bytes, bool hidden) {
  std::string buffer(file_bytes.substr(0, kTextLimit));
  buffer.resize(kTextLimit, '\0');
  if (hidden) Unscramble(buffer);
  return buffer;
}

ShownText ShowText(std::string_view file_bytes, bool hidden) {
  const std::size_t length = std::min(file_bytes.size(), kTextLimit);
  std::string text(file_bytes.substr(0, length));
  if (hidden) Unscramble(text);
  ShownText shown;
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == EndMark) {
      shown.end_found = true;
      break;
    }
    if (byte == kCr) {
      shown.utf8 += '\n';
      ++i;  // the line end's second byte, not looked at
      continue;
    }
    shown.utf8 += byte == 0x00 ? std::string(" ") : Utf8Of(Cp437ToUnicode(byte));
  }
  return shown;
}

namespace {

// The reader's walk through the first `length` bytes of a loaded buffer,
// with the problems it meets.  A line end's second byte is judged only where
// it comes from the file.
void Walk(const std::string& buffer, std::size_t length, std::uintmax_t file_size,
          CheckResult& result, bool& end_found) {
  const auto problem = [&](int line, std::string message) {
    Add(result.problem_count, result.problems, line, 0, std::move(message));
  };
  int line = 1;
  int glyphs = 0;
  end_found = false;
  const auto long_line = [&] {
    if (glyphs > kMaxGlyphs) {
      problem(line, "line has " + std::to_string(glyphs) + " glyphs; the reading window shows " +
                        std::to_string(kMaxGlyphs));
    }
  };
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<std::uint8_t>(buffer[i]);
    if (byte == EndMark) {
      long_line();
      end_found = true;
      return;
    }
    if (byte != kCr) {
      ++glyphs;
      continue;
    }
    long_line();
    ++i;
    if (i < length && i < file_size) {
      const auto second = static_cast<std::uint8_t>(buffer[i]);
      if (second == kCr) {
        problem(line,
                "CR right after a CR: the second is taken as part of the first one's "
                "line end and ends no line");
      } else if (second == EndMark) {
        problem(line,
                "end mark right after a CR: it is taken as part of the line end and "
                "does not end the text");
      } else if (second != kLf) {
        problem(line, "CR followed by byte 0x" + Hex(second, 2) +
                          " instead of LF: that byte is taken as part of the line end and "
                          "not shown");
      }
    }
    ++line;
    glyphs = 0;
  }
  long_line();
}

}  // namespace

// Behind a file's own bytes the reader's buffer holds zeros, or for the
// hidden article the offset table added to them: never a line end nor the
// end mark.  So the reader's walk through the whole buffer finds the end
// within the file's own bytes or not at all, and meets no line end after
// them; walking those bytes alone tells everything a check reports.
constexpr bool OffsetsEndNothing() {
  for (const std::uint8_t offset : ScrambleOffsets) {
    if (offset == kCr || offset == EndMark) return false;
  }
  return true;
}
static_assert(OffsetsEndNothing());

CheckResult CheckArticle(std::string_view file_bytes, std::uintmax_t file_size, bool hidden) {
  CheckResult result;
  std::string text(file_bytes.substr(0, kTextLimit));
  if (hidden) Unscramble(text);
  bool end_found = false;
  Walk(text, text.size(), file_size, result, end_found);
  if (end_found) return result;

  const std::string limit = Grouped(kTextLimit);
  if (hidden) {
    // Without its end mark the unscrambled bytes are noise: their lines say
    // nothing, so the one problem is reported alone.
    std::string message = "does not unscramble to a text with its end mark";
    result = {};
    CheckResult plain;
    bool plain_end = false;
    const std::string_view own = file_bytes.substr(0, kTextLimit);
    Walk(std::string(own), own.size(), file_size, plain, plain_end);
    if (file_size == 0) {
      message += " (the file is empty)";
    } else if (plain_end && plain.problem_count == 0) {
      message += " (it reads as a plain text: it was not scrambled)";
    } else if (file_size > kTextLimit) {
      message += " within the first " + limit + " bytes (the file has " + Grouped(file_size) +
                 "; the reader loads only the first " + limit + ")";
    } else {
      message += " (scrambled with other offsets, or not an article)";
    }
    Add(result.problem_count, result.problems, 0, 0, message);
    return result;
  }
  // Without an end mark the reader runs on over the whole buffer; the lines
  // worth reporting are those of the file's own bytes, walked above.
  std::string message;
  if (file_size == 0) {
    message = "empty file: no end mark";
  } else if (file_size > kTextLimit) {
    message = "no end mark within the first " + limit + " bytes (the file has " +
              Grouped(file_size) + "; the reader loads only the first " + limit + ")";
  } else {
    message = "no end mark (0xF5): the text does not end";
  }
  // The missing end mark is the first thing to know about such a file.
  result.problems.insert(result.problems.begin(), Problem{0, 0, message});
  if (result.problems.size() > kMaxProblemsShown) result.problems.pop_back();
  ++result.problem_count;
  return result;
}

}  // namespace issue
