// What the input parser holds back, for the tests and the fuzz target.
#pragma once

#include <cstddef>

#include "machine/terminal/input_parser.h"

class InputParserProbe {
 public:
  // Bytes the parser keeps: the sequence held back and the start of a
  // control string.
  static std::size_t KeptBytes(const InputParser& parser) {
    return parser.pending_size_ + parser.string_head_.size();
  }
  // Whether anything is held back for a later decision.
  static bool Holding(const InputParser& parser) { return parser.Holding(); }
};
