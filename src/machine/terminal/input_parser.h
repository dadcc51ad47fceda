// Turns the bytes a terminal sends into key events and query replies.
//
// The parser is pure: bytes and the time they arrived go in, decoded input
// comes out, and time reaches it only through the arguments, so that it can
// be tested and fuzzed without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/private/key_event.h"

// One thing the terminal said: a key event, or a reply to one of the
// queries the front end sends at start.
struct TerminalInput {
  enum class Kind : std::uint8_t {
    kKey,                 // `key` holds the event
    kKittyKeyboardFlags,  // reply to CSI ? u; `value` holds the flags
    kDeviceAttributes,    // reply to CSI c; `value` bit 0: sixel graphics offered
    kKittyGraphicsReply,  // reply to a graphics query; `value` 1 when it said OK
  };

  Kind kind = Kind::kKey;
  KeyEvent key;
  std::uint32_t value = 0;

  friend bool operator==(const TerminalInput&, const TerminalInput&) = default;
};

class InputParser {
 public:
  // A lone Esc counts as the Esc key once this much time has passed without
  // a byte that could continue a sequence.
  static constexpr std::uint64_t kEscTimeoutNs = 25'000'000;

  // Decodes bytes that arrived at `now_ns`, appending what they complete to
  // `out`.  Bytes that may begin a longer sequence are held back.
  void Feed(const std::uint8_t* data, std::size_t size, std::uint64_t now_ns,
            std::vector<TerminalInput>& out);
  // When the bytes held back must be decided, if any are.
  std::optional<std::uint64_t> Deadline() const;
  // Decides the bytes held back once `now_ns` has reached the deadline.
  void Expire(std::uint64_t now_ns, std::vector<TerminalInput>& out);

 private:
  std::string pending_;
  std::uint64_t pending_since_ = 0;
};
