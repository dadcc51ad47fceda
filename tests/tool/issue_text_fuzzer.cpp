// Any bytes as a source and as an article file.  A source that converts
// without an error gives an article that fits the reader, checks clean and
// shows its source again; any file can be checked and shown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tool/issue_text.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The source as showing its article gives it back: without a byte order
// mark, LF line ends, the last line ended.
std::string Normalised(std::string_view source) {
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  std::string text;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') continue;
    text += source[i];
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// The same bytes with every adapting option, the tab width taken from the
// first byte: what converts fits the reader and checks clean, and a source
// that converted as it was is left exactly as it was.
void CheckAdapted(std::string_view bytes, const issue::Conversion& plain) {
  issue::Adapting all;
  all.tab_size = 1 + (bytes.empty() ? 7 : static_cast<std::uint8_t>(bytes[0]) % issue::kMaxTabSize);
  all.wrap = true;
  all.transliterate = true;
  const issue::Conversion adapted = issue::ConvertSource(bytes, all);
  Require(adapted.error_count >= adapted.errors.size());
  if (adapted.error_count > 0) {
    Require(adapted.bytes.empty());
    return;
  }
  Require(adapted.bytes.size() <= issue::kTextLimit);
  Require(static_cast<std::uint8_t>(adapted.bytes.back()) == EndMark);
  Require(issue::CheckArticle(adapted.bytes, adapted.bytes.size(), false).problem_count == 0);
  Require(issue::ShowText(adapted.bytes, false).end_found);
  if (plain.error_count == 0) {
    Require(adapted.bytes == plain.bytes);
    Require(adapted.tabs_expanded.count + adapted.lines_wrapped.count +
                adapted.transliterated.count ==
            0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), data ? size : 0);

  for (const bool hidden : {false, true}) {
    const issue::CheckResult check = issue::CheckArticle(bytes, bytes.size(), hidden);
    Require(check.problems.size() <= issue::kMaxProblemsShown);
    Require(check.problem_count >= check.problems.size());
    const issue::ShownText shown = issue::ShowText(bytes, hidden);
    Require(shown.utf8.size() <= 3 * issue::kTextLimit);
  }

  issue::Conversion conversion = issue::ConvertSource(bytes);
  Require(conversion.error_count >= conversion.errors.size());
  CheckAdapted(bytes, conversion);
  if (conversion.error_count > 0) {
    Require(conversion.bytes.empty());
    for (const issue::Problem& error : conversion.errors) {
      Require(error.line >= 1 && error.column >= 1 && !error.message.empty());
    }
    return 0;
  }
  Require(conversion.bytes.size() <= issue::kTextLimit);
  Require(static_cast<std::uint8_t>(conversion.bytes.back()) == EndMark);
  const std::string source = Normalised(bytes);
  Require(issue::CheckArticle(conversion.bytes, conversion.bytes.size(), false).problem_count == 0);
  Require(issue::ShowText(conversion.bytes, false).utf8 == source);
  issue::Scramble(conversion.bytes);
  Require(issue::CheckArticle(conversion.bytes, conversion.bytes.size(), true).problem_count == 0);
  Require(issue::ShowText(conversion.bytes, true).utf8 == source);
  return 0;
}
