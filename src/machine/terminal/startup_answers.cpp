#include "machine/terminal/startup_answers.h"

namespace {

// The DEC private modes asked about, and the settings of a mode report.
constexpr std::uint32_t kLeftRightMarginMode = 69;
constexpr std::uint32_t kAlternateScrollMode = 1007;
constexpr std::uint32_t kSynchronizedOutputMode = 2026;
constexpr std::uint32_t kModeSet = 1;
constexpr std::uint32_t kModeReset = 2;
constexpr std::uint32_t kModeAlwaysSet = 3;

// Set, reset or always set: the terminal has the mode and lets it change,
// or has it on for good.
bool Known(std::uint32_t setting) { return setting >= kModeSet && setting <= kModeAlwaysSet; }

}  // namespace

bool StartupAnswers::Take(const TerminalInput& input) {
  switch (input.kind) {
    case TerminalInput::Kind::kKittyKeyboardFlags:
      kitty_keyboard = true;
      return true;
    case TerminalInput::Kind::kKittyGraphicsReply:
      kitty_graphics = input.value == 1;
      return true;
    case TerminalInput::Kind::kDeviceAttributes:
      sixel = (input.value & 1) != 0;
      device_attributes = true;
      return true;
    case TerminalInput::Kind::kModeReport:
      if (input.mode == kAlternateScrollMode) wheel_reset = input.value == kModeReset;
      if (input.mode == kLeftRightMarginMode) margins = Known(input.value);
      if (input.mode == kSynchronizedOutputMode) synchronized_output = Known(input.value);
      return true;
    case TerminalInput::Kind::kKey:
      break;
  }
  return false;
}
