/*
 * Turns the names people type for keys into key events and plays a script of them on the scripted
 * front end. ParseKeyScript splits the text into words, reads the waits itself and hands the other
 * words to ParseKeyName, which strips modifier prefixes before it looks up the key. The steps
 * carry no times of their own: ScheduleKeyScript adds them up from `start_ns` as it queues presses
 * and releases. Parsing and scheduling must count a key's interval alike, or the limit checked in
 * the first would not hold in the second.
 */
#include "machine/pc/key_names.h"

#include <charconv>

#include "files/quoted_name.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "text/ascii_case.h"
#include "text/messages.h"

namespace {

struct NamedKeyName {
  const char* name;
  NamedKey key;
};

constexpr NamedKeyName kNames[] = {
    {"Enter", NamedKey::kEnter},   {"Esc", NamedKey::kEsc},
    {"Up", NamedKey::kUp},         {"Down", NamedKey::kDown},
    {"Left", NamedKey::kLeft},     {"Right", NamedKey::kRight},
    {"PgUp", NamedKey::kPageUp},   {"PgDn", NamedKey::kPageDown},
    {"Home", NamedKey::kHome},     {"End", NamedKey::kEnd},
    {"Insert", NamedKey::kInsert}, {"Delete", NamedKey::kDelete},
    {"Tab", NamedKey::kTab},       {"Backspace", NamedKey::kBackspace},
    {"F1", NamedKey::kF1},         {"F2", NamedKey::kF2},
    {"F3", NamedKey::kF3},         {"F4", NamedKey::kF4},
    {"F5", NamedKey::kF5},         {"F6", NamedKey::kF6},
    {"F7", NamedKey::kF7},         {"F8", NamedKey::kF8},
    {"F9", NamedKey::kF9},         {"F10", NamedKey::kF10},
    {"F11", NamedKey::kF11},       {"F12", NamedKey::kF12},
};

struct ModifierName {
  std::string_view prefix;
  std::uint8_t modifier;
};

constexpr ModifierName kModifierNames[] = {{"shift+", kShift}, {"ctrl+", kCtrl}, {"alt+", kAlt}};

constexpr std::string_view kWaitPrefix = "wait:";

}  // namespace

std::optional<KeyEvent> ParseKeyName(std::string_view name) {
  std::uint8_t modifiers = kNoModifier;
  // Passes repeat until one strips nothing, so the prefixes may come in any order: Alt+Shift+Tab
  // loses Alt+ in the first pass and Shift+ in the second.
  for (bool more = true; more && name.size() > 1;) {
    more = false;
    for (const ModifierName& m : kModifierNames) {
      // Something must follow the prefix, so a plus sign can itself be the key: Ctrl++ leaves "+",
      // while a bare Ctrl+ stays whole and names no key.
      if (name.size() > m.prefix.size() && StartsIgnoringCase(name, m.prefix)) {
        modifiers |= m.modifier;
        name.remove_prefix(m.prefix.size());
        more = true;
      }
    }
  }
  if (name.size() == 1) {
    const auto c = static_cast<std::uint8_t>(name[0]);
    // Passes 21h to 7Eh. A space has to be written as Space, since in a script it separates words.
    if (c <= 0x20 || c >= 0x7F) return std::nullopt;
    return PressOfCharacter(c, modifiers);
  }
  if (SameIgnoringCase(name, "Space")) return PressOfCharacter(' ', modifiers);
  for (const NamedKeyName& n : kNames) {
    if (SameIgnoringCase(name, n.name)) return PressOf(n.key, modifiers);
  }
  return std::nullopt;
}

// A blank script gives an empty list, not nothing, and `error` is written only on failure.
std::optional<std::vector<KeyStep>> ParseKeyScript(std::string_view script, std::string& error) {
  constexpr std::uint64_t kKeyIntervalMs = kKeyIntervalNs / 1'000'000;
  std::vector<KeyStep> steps;
  // How long the script has lasted so far, as ScheduleKeyScript counts.
  std::uint64_t lasted_ms = 0;
  const auto too_long = [&](std::string_view word) {
    error = text::Filled(_("key script too long at %s: its keys and waits may last a minute at "
                           "most (%s ms, each key %s ms)"),
                         {files::QuotedName(word), std::to_string(kLongestScriptMs),
                          std::to_string(kKeyIntervalMs)});
    return std::nullopt;
  };
  std::size_t pos = 0;
  while (pos < script.size()) {
    if (script[pos] == ' ' || script[pos] == '\t' || script[pos] == '\n') {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < script.size() && script[end] != ' ' && script[end] != '\t' &&
           script[end] != '\n') {
      ++end;
    }
    const std::string_view word = script.substr(pos, end - pos);
    pos = end;
    if (StartsIgnoringCase(word, kWaitPrefix)) {
      const std::string_view digits = word.substr(kWaitPrefix.size());
      std::uint64_t ms = 0;
      const auto [stop, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
      // from_chars takes no sign for an unsigned number, so wait:-5 is a bad wait. On overflow it
      // still moves past all the digits, so trailing junk is caught here and a plain huge number
      // goes on to the length check.
      if (digits.empty() || ec == std::errc::invalid_argument ||
          stop != digits.data() + digits.size()) {
        error =
            text::Filled(_("bad wait %s (wait:MS, MS milliseconds)"), {files::QuotedName(word)});
        return std::nullopt;
      }
      // Out of range is too long as well.
      if (ec != std::errc() || ms > kLongestScriptMs - lasted_ms) return too_long(word);
      // `lasted_ms` never exceeds kLongestScriptMs, so the subtraction above cannot wrap, and
      // comparing before adding keeps a huge `ms` from overflowing the sum.
      lasted_ms += ms;
      steps.push_back(KeyStep{KeyStep::Kind::kWait, KeyEvent{}, ms});
      continue;
    }
    const std::optional<KeyEvent> press = ParseKeyName(word);
    if (!press) {
      error = text::Filled(_("unknown key name %s"), {files::QuotedName(word)});
      return std::nullopt;
    }
    // A key's interval, and the one after it in which the script ends.
    if (lasted_ms + 2 * kKeyIntervalMs > kLongestScriptMs) return too_long(word);
    // Only one interval is added, as the closing one counts just for the last key. Keys alone can
    // number 599: the last is pressed at 59,900 ms and the script ends at 60,000.
    lasted_ms += kKeyIntervalMs;
    steps.push_back(KeyStep{KeyStep::Kind::kKey, *press, 0});
  }
  return steps;
}

std::uint64_t ScheduleKeyScript(std::span<const KeyStep> steps, ScriptedFrontEnd& front_end,
                                std::uint64_t start_ns) {
  front_end.SetReportsReleases(true);
  std::uint64_t now = start_ns;
  bool ends_with_key = false;
  for (const KeyStep& step : steps) {
    if (step.kind == KeyStep::Kind::kWait) {
      now += step.wait_ms * ScriptedFrontEnd::kMillisecond;
      ends_with_key = false;
      continue;
    }
    now += kKeyIntervalNs;
    front_end.At(now, step.press);
    // The hold is half an interval, so a key is up before the next goes down. From 0, "Enter
    // wait:500 Esc" presses at 100 and 700 ms, releases at 150 and 750, and is over at 800.
    front_end.At(now + kKeyHoldNs, ReleaseOf(step.press));
    ends_with_key = true;
  }
  return ends_with_key ? now + kKeyIntervalNs : now;
}
