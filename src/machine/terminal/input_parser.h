// Turns the bytes a terminal sends into key events and query replies.
//
// The parser is pure: bytes and the time they arrived go in, decoded input
// comes out, and time reaches it only through the arguments, so that it can
// be tested and fuzzed without a terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/pc/key_event.h"

// One thing the terminal said: a key event, or a reply to one of the
// queries the front end sends at start.
struct TerminalInput {
  enum class Kind : std::uint8_t {
    kKey,                 // `key` holds the event
    kKittyKeyboardFlags,  // reply to CSI ? u; `value` holds the flags
    kDeviceAttributes,    // reply to CSI c; `value` bit 0: sixel graphics offered
    kKittyGraphicsReply,  // reply to a graphics query; `value` 1 when it said OK
    kModeReport,          // DECRPM, reply to DECRQM: `mode` is in setting `value`
                          // (0 unknown, 1 set, 2 reset, 3 set and 4 reset for good)
  };

  Kind kind = Kind::kKey;
  KeyEvent key;
  std::uint32_t value = 0;
  std::uint32_t mode = 0;  // the DEC private mode a mode report is about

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
  // Decodes bytes that were waiting to be read when the front end came to
  // look, at `now_ns`: they may have arrived long before, while it was busy,
  // so they continue what is held back whatever the deadline.  What they
  // leave held counts from `now_ns`.
  void FeedWaiting(const std::uint8_t* data, std::size_t size, std::uint64_t now_ns,
                   std::vector<TerminalInput>& out);
  // When the bytes held back must be decided, if any are.
  std::optional<std::uint64_t> Deadline() const;
  // Decides the bytes held back once `now_ns` has reached the deadline.
  void Expire(std::uint64_t now_ns, std::vector<TerminalInput>& out);

 private:
  // What the bytes that arrive are taken as.
  enum class Mode : std::uint8_t {
    kSequence,  // keys and escape sequences, gathered in `pending_`
    kString,    // inside a control string (DCS, OSC, APC, SOS, PM) up to its end
    kSkip,      // inside an overlong sequence, dropped up to its final byte
  };

  // Takes one byte in the current mode.
  void Consume(std::uint8_t byte, std::vector<TerminalInput>& out);
  // Decodes what `pending_` begins with, again and again while it completes
  // something; `decide` forces a decision where more bytes could follow.
  void DecodePending(bool decide, std::vector<TerminalInput>& out);
  // Decodes the front of `pending_` and returns how many bytes it used, or 0
  // when they may begin a longer sequence.  Never 0 with `decide`.
  std::size_t DecodeFront(bool decide, std::vector<TerminalInput>& out);
  std::size_t DecodeCsi(std::size_t start, bool alt, bool decide, std::vector<TerminalInput>& out);
  std::size_t DecodeSs3(std::size_t start, bool alt, bool decide, std::vector<TerminalInput>& out);
  std::size_t DecodeUtf8(bool decide, std::vector<TerminalInput>& out);
  // A control string's byte, and its end.
  void StringByte(std::uint8_t byte, std::vector<TerminalInput>& out);
  void FinishString(std::vector<TerminalInput>& out);
  bool Holding() const { return pending_size_ != 0 || mode_ != Mode::kSequence; }
  // Empties `pending_` and forgets how far its parameters were looked at.
  void ClearPending();

  friend class InputParserProbe;  // tests read the held-back state

  Mode mode_ = Mode::kSequence;
  // Longest sequence held back; a terminal's longest reply (the device
  // attributes) is well under this.  A longer one is dropped up to its end.
  static constexpr std::size_t kMaxPending = 256;
  // Bytes held back: a prefix of one sequence.
  std::array<std::uint8_t, kMaxPending> pending_{};
  std::size_t pending_size_ = 0;
  // How far the parameters of the CSI sequence in `pending_` were looked at
  // without finding its end (0: not yet), and whether they were all digits,
  // so that each byte of a long sequence is looked at once.
  std::size_t csi_scanned_ = 0;
  bool csi_digits_only_ = true;
  // When the last byte held back arrived.
  std::uint64_t pending_since_ = 0;
  // The control string being skipped: whether it is an APC (where the
  // graphics replies come), its first bytes, and an Esc that may begin ST.
  bool string_is_apc_ = false;
  std::string string_head_;
  bool string_escape_ = false;
  // Between the bracketed paste markers.
  bool in_paste_ = false;
};
