// What the tests of the issue tool's text code share.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tool/issue_text.h"

namespace issue {

// A string of the given byte values.
inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// What the reader shows of a source converted with `adapting`, or "error: "
// and the first error's message when the conversion failed.
inline std::string Adapted(const std::string& source, const Adapting& adapting) {
  const Conversion conversion = ConvertSource(source, adapting);
  if (!conversion.errors.empty()) return "error: " + conversion.errors[0].message;
  EXPECT_EQ(CheckArticle(conversion.bytes, conversion.bytes.size(), false).problem_count, 0u);
  return ShowText(conversion.bytes, false).utf8;
}

}  // namespace issue
