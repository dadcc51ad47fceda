// Keys by name, for key scripts: the --picture option, tests and tools all
// name keys the same way.
//
// A key script is a list of names separated by spaces:
//   Enter Esc Up Down Left Right PgUp PgDn Home End Insert Delete Tab
//   Backspace Space F1 ... F12   (names of more than one letter ignore case)
//   a single printable character: a  Q  7  ?  (as the US keyboard types it)
//   Shift+NAME, Ctrl+NAME, Alt+NAME (in any combination): NAME with the
//   modifiers held, e.g. Ctrl+a or Shift+Tab
//   wait:MS  lets MS milliseconds of the machine's time pass
//
// Played on the scripted machine, every key is pressed one key interval
// (0.1 s) after the key or the wait before it, the first one interval after
// the start, and released half an interval after its press: a typist of ten
// keys a second.  So "wait:500 Enter" presses Enter 0.6 s in.
//
// A script lasts a minute at most, its waits and keys together (with the
// interval after the last key): the intro's outline grows a pixel a frame
// and each frame draws the whole of it, so its cost grows with the square of
// the time, and a minute of it takes about a second to play.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/pc/key_event.h"

class ScriptedFrontEnd;

struct KeyStep {
  enum class Kind : std::uint8_t { kKey, kWait };
  Kind kind = Kind::kKey;
  KeyEvent press;             // kKey: the key's press
  std::uint64_t wait_ms = 0;  // kWait

  friend bool operator==(const KeyStep&, const KeyStep&) = default;
};

inline constexpr std::uint64_t kKeyIntervalNs = 100'000'000;
inline constexpr std::uint64_t kKeyHoldNs = kKeyIntervalNs / 2;
// The longest script, in milliseconds of the machine's time.
inline constexpr std::uint64_t kLongestScriptMs = 60'000;

// The press of one named key, or nothing for a name that names no key.
std::optional<KeyEvent> ParseKeyName(std::string_view name);

// The steps of a key script.  On a name that names no key, a bad wait or a
// script that lasts longer than kLongestScriptMs returns nothing and sets
// `error` to one line that quotes the word.
std::optional<std::vector<KeyStep>> ParseKeyScript(std::string_view script, std::string& error);

// Schedules `steps` on the scripted front end's clock as timed presses and
// releases (it reports releases from then on), from `start_ns` on, and
// returns the time at which the script is over: one interval after the
// last press, or the end of a final wait.
std::uint64_t ScheduleKeyScript(std::span<const KeyStep> steps, ScriptedFrontEnd& front_end,
                                std::uint64_t start_ns = 0);
