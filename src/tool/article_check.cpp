// The article files as the reader sees them: scrambling, the bytes it
// holds after a load, its view of the text, and every problem a reader of
// a file would meet.
#include <algorithm>
#include <cstdint>

#include "text/cp437.h"
#include "text/messages.h"
#include "tool/issue_text.h"
#include "tool/text_messages.h"

namespace issue {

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
      problem(line, text::Filled(_("line has %s glyphs; the reading window shows %s"),
                                 {std::to_string(glyphs), std::to_string(kMaxGlyphs)}));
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
        problem(line, _("CR right after a CR: the second is taken as part of the first one's "
                        "line end and ends no line"));
      } else if (second == EndMark) {
        problem(line, _("end mark right after a CR: it is taken as part of the line end and "
                        "does not end the text"));
      } else if (second != kLf) {
        problem(line, text::Filled(_("CR followed by byte 0x%s instead of LF: that byte is "
                                     "taken as part of the line end and not shown"),
                                   {Hex(second, 2)}));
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
    std::string message;
    result = {};
    CheckResult plain;
    bool plain_end = false;
    const std::string_view own = file_bytes.substr(0, kTextLimit);
    Walk(std::string(own), own.size(), file_size, plain, plain_end);
    if (file_size == 0) {
      message = _("does not unscramble to a text with its end mark (the file is empty)");
    } else if (plain_end && plain.problem_count == 0) {
      message =
          _("does not unscramble to a text with its end mark (it reads as a plain text: "
            "it was not scrambled)");
    } else if (file_size > kTextLimit) {
      message = text::Filled(_("does not unscramble to a text with its end mark within the "
                               "first %s bytes (the file has %s; the reader loads only the "
                               "first %s)"),
                             {limit, Grouped(file_size), limit});
    } else {
      message =
          _("does not unscramble to a text with its end mark (scrambled with other "
            "offsets, or not an article)");
    }
    Add(result.problem_count, result.problems, 0, 0, message);
    return result;
  }
  // Without an end mark the reader runs on over the whole buffer; the lines
  // worth reporting are those of the file's own bytes, walked above.
  std::string message;
  if (file_size == 0) {
    message = _("empty file: no end mark");
  } else if (file_size > kTextLimit) {
    message = text::Filled(_("no end mark within the first %s bytes (the file has %s; the "
                             "reader loads only the first %s)"),
                           {limit, Grouped(file_size), limit});
  } else {
    message = _("no end mark (0xF5): the text does not end");
  }
  // The missing end mark is the first thing to know about such a file.
  result.problems.insert(result.problems.begin(), Problem{0, 0, message});
  if (result.problems.size() > kMaxProblemsShown) result.problems.pop_back();
  ++result.problem_count;
  return result;
}

}  // namespace issue
