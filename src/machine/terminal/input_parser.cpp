#include "machine/terminal/input_parser.h"

#include "machine/private/us_layout.h"

// A first decoder: single bytes as the US keyboard types them.  Escape
// sequences are not decoded yet.
void InputParser::Feed(const std::uint8_t* data, std::size_t size, std::uint64_t now_ns,
                       std::vector<TerminalInput>& out) {
  (void)now_ns;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = data[i] == 0x7F ? 0x08 : data[i];
    TerminalInput input;
    input.key = PressOfCharacter(byte);
    out.push_back(input);
  }
}

std::optional<std::uint64_t> InputParser::Deadline() const { return std::nullopt; }

void InputParser::Expire(std::uint64_t /*now_ns*/, std::vector<TerminalInput>& /*out*/) {}
