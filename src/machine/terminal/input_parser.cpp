// How the terminal's bytes become PC keystrokes.
//
// Bytes go one at a time into `pending_`; after each, the front of
// `pending_` is decoded.  Either it is complete (a character, an escape
// sequence, something malformed that is dropped) and its bytes leave, or it
// may still grow into a longer sequence and waits for the next byte.  Bytes
// after the point where a sequence turned out malformed are decoded afresh,
// so that a cut-off sequence never takes a good one with it.  Because the
// decision depends only on the bytes, a sequence split across reads decodes
// as it does whole.
//
// Time matters only for what is held back: when nothing has followed the
// last held byte for kEscTimeoutNs, the held bytes are decided as they
// stand.  A lone ESC is then the Esc key, ESC [ is Alt+[, and the start of a
// longer sequence that never finished is dropped.  Bytes that arrive after
// that moment are never taken as the continuation, whether or not Expire was
// called in time: Feed decides the held bytes first.
//
// Control strings (DCS, OSC, APC, SOS, PM) are replies the terminal sends
// and may be long; they are not gathered, only their first bytes are kept to
// recognise a graphics reply, so no input can make the parser grow.
//
// Keys come in four families, all decoded here:
// - plain bytes: ASCII as typed, control characters as Ctrl+letter, UTF-8
//   as the code page 437 character it stands for;
// - ESC before a key: Alt held with it;
// - CSI and SS3 sequences of the cursor, editing, keypad and function keys,
//   with xterm's modifier parameter, rxvt's suffixes and the Linux
//   console's function keys;
// - the kitty keyboard protocol's CSI ... u events, with press, repeat and
//   release, the modifier keys themselves, and letters whose case follows
//   Shift and Caps Lock.
#include "machine/terminal/input_parser.h"

#include <algorithm>
#include <array>

#include "machine/pc/us_keyboard.h"
#include "text/cp437.h"

namespace {

constexpr std::uint8_t kEscByte = 0x1B;

// How much of a control string is kept to recognise it.
constexpr std::size_t kMaxStringHead = 64;

void AddKey(std::vector<TerminalInput>& out, const KeyEvent& key) {
  if (key.make_code == 0 && key.keystroke == 0) return;  // no PC key for it
  if (key.kind == KeyEvent::Kind::kRelease && key.make_code == 0) return;
  TerminalInput input;
  input.key = key;
  out.push_back(input);
}

void AddReply(std::vector<TerminalInput>& out, TerminalInput::Kind kind, std::uint32_t value) {
  TerminalInput input;
  input.kind = kind;
  input.value = value;
  out.push_back(input);
}

// How a key event was reported.
enum class Event : std::uint8_t { kPress, kRelease, kInvalid };

void AddEvent(std::vector<TerminalInput>& out, const KeyEvent& press, Event event) {
  if (event == Event::kPress) AddKey(out, press);
  if (event == Event::kRelease) AddKey(out, ReleaseOf(press));
}

// A code page 437 character typed without a key of its own, as Alt and the
// keypad type it on a PC: character code only, scan code 0.
KeyEvent PressOfCp437(char32_t code_point) {
  const int byte = UnicodeToCp437(code_point);
  if (byte <= 0) return KeyEvent{};
  return KeyEvent{KeyEvent::Kind::kPress, 0, static_cast<Keystroke>(byte)};
}

// A plain byte as a key.
KeyEvent PressOfByte(std::uint8_t byte, std::uint8_t modifiers) {
  if (byte == 0x7F || byte == 0x08) return PressOf(NamedKey::kBackspace, modifiers);
  return PressOfCharacter(byte, modifiers);
}

// The parameters of a CSI or SS3 sequence: fields split by ';', each of
// sub-fields split by ':'.  Empty and missing values read as absent.
class Params {
 public:
  static constexpr int kFields = 32;
  static constexpr int kSubFields = 4;

  // Parses the bytes between the introducer and the final byte.
  Params(const std::uint8_t* bytes, std::size_t size) {
    std::size_t i = 0;
    if (i < size && bytes[i] >= 0x3C && bytes[i] <= 0x3F) prefix_ = static_cast<char>(bytes[i++]);
    bool have_value = false;
    int field = 0;
    int sub = 0;
    for (; i < size; ++i) {
      const std::uint8_t c = bytes[i];
      if (c >= 0x20 && c <= 0x2F) {
        // Intermediate bytes end the parameters; only replies have one.
        intermediate_ = c;
        if (have_value || field > 0 || sub > 0) Store(field, sub, have_value);
        for (++i; i < size; ++i) {
          if (bytes[i] >= 0x30) malformed_ = true;  // parameter after intermediate
          intermediate_ = kSeveralIntermediates;
        }
        return;
      }
      if (c >= '0' && c <= '9') {
        if (!have_value) current_ = 0;
        if (current_ < 10'000'000) current_ = current_ * 10 + (c - '0');  // saturates
        have_value = true;
      } else if (c == ':') {
        Store(field, sub, have_value);
        have_value = false;
        ++sub;
      } else if (c == ';') {
        Store(field, sub, have_value);
        have_value = false;
        sub = 0;
        ++field;
      } else {
        malformed_ = true;  // a private marker after the start
      }
    }
    if (have_value || field > 0 || sub > 0) Store(field, sub, have_value);
  }

  char prefix() const { return prefix_; }
  bool intermediate() const { return intermediate_ != 0; }
  // The intermediate byte, where there is exactly one.
  std::uint8_t intermediate_byte() const { return intermediate_; }
  bool malformed() const { return malformed_; }
  // How many fields there are, counting empty ones.
  int fields() const { return fields_; }
  // A value, or `fallback` when it is absent.
  std::uint32_t Get(int field, int sub, std::uint32_t fallback) const {
    if (field >= kFields || sub >= kSubFields) return fallback;
    return present_[field][sub] ? values_[field][sub] : fallback;
  }
  bool Has(int field, int sub) const {
    return field < kFields && sub < kSubFields && present_[field][sub];
  }
  // Whether a field from `from` on holds `value` in its first sub-field.
  bool Lists(std::uint32_t value, int from) const {
    for (int f = from; f < fields_ && f < kFields; ++f) {
      if (present_[f][0] && values_[f][0] == value) return true;
    }
    return false;
  }

 private:
  void Store(int field, int sub, bool have_value) {
    if (field + 1 > fields_) fields_ = field + 1;
    if (have_value && field < kFields && sub < kSubFields) {
      values_[field][sub] = current_;
      present_[field][sub] = true;
    }
  }

  // More than one intermediate byte, which no sequence of ours has.
  static constexpr std::uint8_t kSeveralIntermediates = 0xFF;

  char prefix_ = 0;
  std::uint8_t intermediate_ = 0;  // 0: none
  bool malformed_ = false;
  int fields_ = 0;
  std::uint32_t current_ = 0;
  std::array<std::array<std::uint32_t, kSubFields>, kFields> values_{};
  std::array<std::array<bool, kSubFields>, kFields> present_{};
};

// Modifiers as the xterm and kitty parameters give them: 1 plus a bit set.
struct Modifiers {
  std::uint8_t keys = kNoModifier;  // Shift, Alt and Ctrl as the PC has them
  bool caps_lock = false;
};

Modifiers DecodeModifiers(std::uint32_t parameter, bool alt) {
  const std::uint32_t bits = parameter >= 1 ? parameter - 1 : 0;
  Modifiers modifiers;
  if (bits & 1) modifiers.keys |= kShift;
  if ((bits & 2) || alt) modifiers.keys |= kAlt;
  if (bits & 4) modifiers.keys |= kCtrl;
  modifiers.caps_lock = bits & 64;
  return modifiers;
}

Event DecodeEvent(std::uint32_t parameter) {
  switch (parameter) {
    case 1:
    case 2:  // a repeat types again, as the PC's typematic repeat does
      return Event::kPress;
    case 3:
      return Event::kRelease;
    default:
      return Event::kInvalid;
  }
}

// The keys of CSI n ~ (and rxvt's CSI n ^, n $, n @): VT220 editing keys,
// rxvt's Home and End, and the function keys, where rxvt's 25 to 34 are
// Shift+F3 to Shift+F10.
struct TildeKey {
  std::uint16_t number;
  NamedKey key;
  std::uint8_t modifiers;
};

constexpr TildeKey kTildeKeys[] = {
    {1, NamedKey::kHome, 0},      {2, NamedKey::kInsert, 0},   {3, NamedKey::kDelete, 0},
    {4, NamedKey::kEnd, 0},       {5, NamedKey::kPageUp, 0},   {6, NamedKey::kPageDown, 0},
    {7, NamedKey::kHome, 0},      {8, NamedKey::kEnd, 0},      {11, NamedKey::kF1, 0},
    {12, NamedKey::kF2, 0},       {13, NamedKey::kF3, 0},      {14, NamedKey::kF4, 0},
    {15, NamedKey::kF5, 0},       {17, NamedKey::kF6, 0},      {18, NamedKey::kF7, 0},
    {19, NamedKey::kF8, 0},       {20, NamedKey::kF9, 0},      {21, NamedKey::kF10, 0},
    {23, NamedKey::kF11, 0},      {24, NamedKey::kF12, 0},     {25, NamedKey::kF3, kShift},
    {26, NamedKey::kF4, kShift},  {28, NamedKey::kF5, kShift}, {29, NamedKey::kF6, kShift},
    {31, NamedKey::kF7, kShift},  {32, NamedKey::kF8, kShift}, {33, NamedKey::kF9, kShift},
    {34, NamedKey::kF10, kShift},
};

// The keys that end CSI 1;m X and SS3 X, and rxvt's lower-case arrows
// (Shift after CSI, Ctrl after SS3).
struct FinalKey {
  std::uint8_t final_byte;
  NamedKey key;
};

constexpr FinalKey kLetterKeys[] = {
    {'A', NamedKey::kUp},
    {'B', NamedKey::kDown},
    {'C', NamedKey::kRight},
    {'D', NamedKey::kLeft},
    {'H', NamedKey::kHome},
    {'F', NamedKey::kEnd},
    {'P', NamedKey::kF1},
    {'Q', NamedKey::kF2},
    {'R', NamedKey::kF3},
    {'S', NamedKey::kF4},
    // Keypad 5 with Num Lock off; the Linux console sends CSI G.
    {'E', NamedKey::kKeypadCenter},
    {'G', NamedKey::kKeypadCenter},
};

constexpr FinalKey kRxvtArrows[] = {
    {'a', NamedKey::kUp},
    {'b', NamedKey::kDown},
    {'c', NamedKey::kRight},
    {'d', NamedKey::kLeft},
};

template <std::size_t N>
bool FindKey(const FinalKey (&table)[N], std::uint8_t final_byte, NamedKey& key) {
  for (const FinalKey& entry : table) {
    if (entry.final_byte == final_byte) {
      key = entry.key;
      return true;
    }
  }
  return false;
}

// The keys the kitty protocol numbers in the private use area.
constexpr char32_t kKittyFirstPrivate = 57344;
constexpr char32_t kKittyLastPrivate = 63743;

struct KittyNamedKey {
  char32_t code;
  NamedKey key;
};

constexpr KittyNamedKey kKittyNamedKeys[] = {
    {57358, NamedKey::kCapsLock},  {57359, NamedKey::kScrollLock},
    {57360, NamedKey::kNumLock},   {57417, NamedKey::kLeft},
    {57418, NamedKey::kRight},     {57419, NamedKey::kUp},
    {57420, NamedKey::kDown},      {57421, NamedKey::kPageUp},
    {57422, NamedKey::kPageDown},  {57423, NamedKey::kHome},
    {57424, NamedKey::kEnd},       {57425, NamedKey::kInsert},
    {57426, NamedKey::kDelete},    {57427, NamedKey::kKeypadCenter},
    {57441, NamedKey::kLeftShift}, {57442, NamedKey::kCtrlKey},
    {57443, NamedKey::kAltKey},    {57447, NamedKey::kRightShift},
    {57448, NamedKey::kCtrlKey},   {57449, NamedKey::kAltKey},
    {57453, NamedKey::kAltKey},  // AltGr
};

// The keypad keys of the kitty protocol, 57399 to 57416: the digits, then
// . / * - + Enter = and the separator, the last two typed as the main keys.
constexpr char kKittyKeypad[] = "0123456789./*-+\r=,";

bool IsText(char32_t code) {
  return code >= 0x20 && code != 0x7F && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) &&
         !(code >= kKittyFirstPrivate && code <= kKittyLastPrivate);
}

// A key of the kitty protocol: `code` is the key (the unshifted character,
// or a number from the private use area), `shifted` the character it types
// with Shift when the terminal reports alternates, `text` the text it typed
// when the terminal reports that (0 otherwise).
KeyEvent KittyPress(char32_t code, char32_t shifted, char32_t text, const Modifiers& modifiers) {
  const std::uint8_t keys = modifiers.keys;
  switch (code) {
    case 9:
      return PressOf(NamedKey::kTab, keys);
    case 13:
      return PressOf(NamedKey::kEnter, keys);
    case 27:
      return PressOf(NamedKey::kEsc, keys);
    case 8:
    case 127:
      return PressOf(NamedKey::kBackspace, keys);
    default:
      break;
  }
  for (const KittyNamedKey& named : kKittyNamedKeys) {
    if (named.code == code) return PressOf(named.key, keys);
  }
  if (code >= 57399 && code <= 57416) {
    const char c = kKittyKeypad[code - 57399];
    if (c == '=' || c == ',') return PressOfCharacter(static_cast<std::uint8_t>(c), keys);
    return PressOfKeypad(static_cast<std::uint8_t>(c));
  }
  const bool typed_text = (keys & (kCtrl | kAlt)) == 0 && IsText(text);
  if (code == 0 && !typed_text) return KeyEvent{};
  if (code != 0 && !IsText(code)) return KeyEvent{};  // media keys, F13 and up, Super...
  if (typed_text && text >= 0x80) return PressOfCp437(text);
  if (code >= 0x80) {
    if (keys & (kCtrl | kAlt)) return KeyEvent{};  // no PC key to hold them with
    return PressOfCp437(code);
  }
  // An ASCII key: its case and shifted character from Shift and Caps Lock,
  // as the terminal reported or as the US layout has them.
  auto c = static_cast<std::uint8_t>(code);
  if (typed_text) {
    c = static_cast<std::uint8_t>(text);
  } else if (c >= 'a' && c <= 'z') {
    if (((keys & kShift) != 0) != modifiers.caps_lock) c = ShiftedCharacter(c);
  } else if (c >= 'A' && c <= 'Z') {
    if (((keys & kShift) != 0) == modifiers.caps_lock) c = static_cast<std::uint8_t>(c | 0x20);
  } else if (keys & kShift) {
    c = shifted >= 0x20 && shifted <= 0x7E ? static_cast<std::uint8_t>(shifted)
                                           : ShiftedCharacter(c);
  }
  return PressOfCharacter(c, keys & (kCtrl | kAlt));
}

// Decodes a complete CSI sequence: `params` between CSI and the final byte;
// `alt` when an ESC came before it.
void DecodeCsiSequence(const Params& params, std::uint8_t final_byte, bool alt, bool& in_paste,
                       std::vector<TerminalInput>& out) {
  if (params.malformed()) return;
  if (params.prefix() == '?' && params.intermediate_byte() == '$' && final_byte == 'y') {
    // DECRPM: the mode, then its setting.
    if (params.fields() == 2 && params.Has(0, 0)) {
      AddReply(out, TerminalInput::Kind::kModeReport, params.Get(1, 0, 0));
      out.back().mode = params.Get(0, 0, 0);
    }
    return;
  }
  if (params.prefix() == '?' && !params.intermediate()) {
    if (final_byte == 'u') {
      AddReply(out, TerminalInput::Kind::kKittyKeyboardFlags, params.Get(0, 0, 0));
    } else if (final_byte == 'c') {
      // The first field is the terminal's class; the attributes follow.
      AddReply(out, TerminalInput::Kind::kDeviceAttributes, params.Lists(4, 1) ? 1 : 0);
    }
    return;
  }
  // Other private markers are mouse reports, secondary attributes and the
  // like; intermediates come only in replies.  rxvt's $ is the one final byte
  // among them, passed here as the final.
  if (params.prefix() != 0 || params.intermediate()) return;

  const Modifiers modifiers = DecodeModifiers(params.Get(1, 0, 1), alt);
  const Event event = DecodeEvent(params.Get(1, 1, 1));
  const std::uint32_t first = params.Get(0, 0, 1);
  NamedKey key;

  if (final_byte == 'u') {
    // The kitty keyboard protocol: key:shifted:base ; modifiers:event ; text.
    if (params.fields() > 3 || !params.Has(0, 0)) return;
    AddEvent(out, KittyPress(first, params.Get(0, 1, 0), params.Get(2, 0, 0), modifiers), event);
    return;
  }
  if (FindKey(kLetterKeys, final_byte, key)) {
    if (first != 1 || params.fields() > 2) return;  // CSI row;col R is a cursor report
    AddEvent(out, PressOf(key, modifiers.keys), event);
    return;
  }
  if (FindKey(kRxvtArrows, final_byte, key)) {
    if (params.fields() > 0) return;
    AddEvent(out, PressOf(key, modifiers.keys | kShift), event);
    return;
  }
  if (final_byte == 'Z') {  // back tab
    if (first != 1 || params.fields() > 2) return;
    AddEvent(out, PressOf(NamedKey::kTab, modifiers.keys | kShift), event);
    return;
  }
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    if (!params.Has(0, 0)) return;
    if (final_byte == '~') {
      if (first == 200 || first == 201) {  // bracketed paste starts and ends
        in_paste = first == 200;
        return;
      }
      if (first == 27) {  // xterm's modifyOtherKeys: 27 ; modifiers ; character
        const std::uint32_t code = params.Get(2, 0, 0);
        if (params.fields() != 3 || code == 0) return;
        AddKey(out, KittyPress(code, 0, 0, modifiers));
        return;
      }
      if (first >= kKittyFirstPrivate) {  // kitty's keypad Begin as 57427 ~
        if (params.fields() > 2) return;
        AddEvent(out, KittyPress(first, 0, 0, modifiers), event);
        return;
      }
    }
    std::uint8_t extra = kNoModifier;
    if (final_byte == '^') extra = kCtrl;
    if (final_byte == '$') extra = kShift;
    if (final_byte == '@') extra = kCtrl | kShift;
    if (final_byte != '~' && params.fields() > 1) return;
    if (params.fields() > 2) return;
    for (const TildeKey& tilde : kTildeKeys) {
      if (tilde.number == first) {
        AddEvent(out, PressOf(tilde.key, modifiers.keys | tilde.modifiers | extra), event);
        return;
      }
    }
  }
  // Anything else (focus reports, mouse reports, unknown keys) is dropped.
}

// Decodes a complete SS3 sequence: the application cursor and keypad keys,
// F1 to F4, and rxvt's Ctrl+arrows.
void DecodeSs3Sequence(const Params& params, std::uint8_t final_byte, bool alt,
                       std::vector<TerminalInput>& out) {
  if (params.malformed() || params.prefix() != 0 || params.intermediate()) return;
  // Older terminals put the modifier parameter alone after SS3.
  const int modifier_field = params.fields() > 1 ? 1 : 0;
  const Modifiers modifiers = DecodeModifiers(params.Get(modifier_field, 0, 1), alt);
  NamedKey key;
  if (FindKey(kLetterKeys, final_byte, key)) {
    AddKey(out, PressOf(key, modifiers.keys));
    return;
  }
  if (FindKey(kRxvtArrows, final_byte, key)) {
    AddKey(out, PressOf(key, modifiers.keys | kCtrl));
    return;
  }
  // The keypad in application mode: SS3 j to y are the character 0x40
  // below (* + , - . / and the digits), SS3 M is Enter and SS3 X is =.  The
  // PC keypad has no comma or equals key; they are typed as the main keys.
  if (final_byte >= 'j' && final_byte <= 'y') {
    const auto c = static_cast<std::uint8_t>(final_byte - 0x40);
    AddKey(out, c == ',' ? PressOfCharacter(c) : PressOfKeypad(c));
  } else if (final_byte == 'M') {
    AddKey(out, PressOfKeypad('\r'));
  } else if (final_byte == 'X') {
    AddKey(out, PressOfCharacter('='));
  }
}

bool IsFinalByte(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool IsParameterOrIntermediate(std::uint8_t c) { return c >= 0x20 && c <= 0x3F; }

}  // namespace

void InputParser::Feed(const std::uint8_t* data, std::size_t size, std::uint64_t now_ns,
                       std::vector<TerminalInput>& out) {
  if (size == 0) return;
  Expire(now_ns, out);  // bytes after the deadline continue nothing
  for (std::size_t i = 0; i < size; ++i) Consume(data[i], out);
  if (Holding()) pending_since_ = now_ns;  // what is held ends with these bytes
}

std::optional<std::uint64_t> InputParser::Deadline() const {
  if (!Holding()) return std::nullopt;
  return pending_since_ + kEscTimeoutNs;
}

void InputParser::Expire(std::uint64_t now_ns, std::vector<TerminalInput>& out) {
  const std::optional<std::uint64_t> deadline = Deadline();
  if (!deadline || now_ns < *deadline) return;
  while (Holding()) {
    if (mode_ != Mode::kSequence) {
      // A control string or an overlong sequence that never ended.
      mode_ = Mode::kSequence;
      string_escape_ = false;
      string_head_.clear();
    } else {
      DecodePending(true, out);
    }
  }
}

void InputParser::Consume(std::uint8_t byte, std::vector<TerminalInput>& out) {
  if (mode_ == Mode::kString) {
    StringByte(byte, out);
    return;
  }
  if (mode_ == Mode::kSkip) {
    if (IsParameterOrIntermediate(byte)) return;
    mode_ = Mode::kSequence;
    if (IsFinalByte(byte)) return;
    // A byte that cannot be part of the sequence begins something new.
  }
  pending_[pending_size_++] = byte;
  DecodePending(false, out);
}

void InputParser::DecodePending(bool decide, std::vector<TerminalInput>& out) {
  if (pending_size_ == 0 || mode_ != Mode::kSequence) return;
  const std::size_t used = DecodeFront(decide, out);
  if (used == 0) {
    if (pending_size_ >= kMaxPending) {
      ClearPending();
      mode_ = Mode::kSkip;
    }
    return;
  }
  if (used == pending_size_) {
    ClearPending();
    return;
  }
  // The bytes after what was decoded are decoded afresh, in whatever mode
  // the decoded part left.
  const std::string rest(reinterpret_cast<const char*>(pending_.data()) + used,
                         pending_size_ - used);
  ClearPending();
  for (const char c : rest) Consume(static_cast<std::uint8_t>(c), out);
}

void InputParser::ClearPending() {
  pending_size_ = 0;
  csi_scanned_ = 0;
  csi_digits_only_ = true;
}

std::size_t InputParser::DecodeFront(bool decide, std::vector<TerminalInput>& out) {
  const std::uint8_t* p = pending_.data();
  const std::size_t n = pending_size_;
  const std::uint8_t first = p[0];

  if (first >= 0x80) return DecodeUtf8(decide, out);
  if (first != kEscByte) {
    if (first == 0x0A && in_paste_) {  // a pasted line break
      AddKey(out, PressOf(NamedKey::kEnter));
    } else {
      AddKey(out, PressOfByte(first, kNoModifier));
    }
    return 1;
  }

  if (n == 1) {
    if (!decide) return 0;
    AddKey(out, PressOf(NamedKey::kEsc));
    return 1;
  }
  const std::uint8_t second = p[1];
  switch (second) {
    case '[':
      return DecodeCsi(2, false, decide, out);
    case 'O':
      return DecodeSs3(2, false, decide, out);
    case kEscByte:
      // ESC ESC: Alt with a key that is itself a sequence (rxvt), or Esc
      // typed before something else.
      if (n == 2 && !decide) return 0;
      if (n > 2 && p[2] == '[') return DecodeCsi(3, true, decide, out);
      if (n > 2 && p[2] == 'O') return DecodeSs3(3, true, decide, out);
      AddKey(out, PressOf(NamedKey::kEsc));
      return 1;
    case 'P':  // DCS
    case ']':  // OSC
    case '_':  // APC
    case 'X':  // SOS
    case '^':  // PM
      if (n == 2 && !decide) return 0;
      if (n > 2 && p[2] >= 0x20 && p[2] != 0x7F) {
        mode_ = Mode::kString;
        string_is_apc_ = second == '_';
        string_head_.clear();
        string_escape_ = false;
        return 2;  // the string's bytes follow
      }
      AddKey(out, PressOfCharacter(second, kAlt));
      return 2;
    default:
      break;
  }
  if (second >= 0x80) return 1;  // Alt with a character no PC key types: the character alone
  AddKey(out, PressOfByte(second, kAlt));
  return 2;
}

std::size_t InputParser::DecodeCsi(std::size_t start, bool alt, bool decide,
                                   std::vector<TerminalInput>& out) {
  const std::uint8_t* p = pending_.data();
  const std::size_t n = pending_size_;
  if (n == start) {
    if (!decide) return 0;
    if (start == 3) {  // ESC ESC [: an Esc, then ESC [ decided on its own
      AddKey(out, PressOf(NamedKey::kEsc));
      return 1;
    }
    AddKey(out, PressOfCharacter('[', kAlt));
    return n;
  }
  if (p[start] == '[') {  // the Linux console's F1 to F5: CSI [ A to CSI [ E
    if (n == start + 1) return decide ? n : 0;
    const std::uint8_t c = p[start + 1];
    if (c >= 'A' && c <= 'E') {
      const auto key = static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + (c - 'A'));
      AddKey(out, PressOf(key, alt ? kAlt : kNoModifier));
    }
    return c >= 0x20 && c <= 0x7E ? start + 2 : start + 1;
  }
  // The parameter bytes looked at while the sequence was shorter need no
  // second look: only bytes were added behind them since.
  std::size_t end = start;
  bool digits_only = true;
  if (csi_scanned_ > start) {
    end = csi_scanned_;
    digits_only = csi_digits_only_;
  }
  for (; end < n; ++end) {
    const std::uint8_t c = p[end];
    if (IsFinalByte(c)) break;
    // rxvt ends Shift+key with $, which is otherwise an intermediate byte.
    if (c == '$' && digits_only && end > start) break;
    if (!IsParameterOrIntermediate(c)) return end;  // cut off: drop what came
    if (c < '0' || c > '9') digits_only = false;
  }
  if (end == n) {
    if (decide) return n;
    csi_scanned_ = n;
    csi_digits_only_ = digits_only;
    return 0;
  }
  if (p[end] == 'M' && end == start) {
    // A mouse report in the old form: three raw bytes follow.
    if (n < end + 4) return decide ? n : 0;
    return end + 4;
  }
  const Params params(p + start, end - start);
  DecodeCsiSequence(params, p[end], alt, in_paste_, out);
  return end + 1;
}

std::size_t InputParser::DecodeSs3(std::size_t start, bool alt, bool decide,
                                   std::vector<TerminalInput>& out) {
  const std::uint8_t* p = pending_.data();
  const std::size_t n = pending_size_;
  std::size_t end = start;
  while (end < n && ((p[end] >= '0' && p[end] <= '9') || p[end] == ';')) ++end;
  if (end == n && !decide) return 0;
  if (end < n && IsFinalByte(p[end])) {
    DecodeSs3Sequence(Params(p + start, end - start), p[end], alt, out);
    return end + 1;
  }
  if (end > start) return end;  // parameters that lead nowhere: dropped
  // ESC O with nothing that can follow it is Alt+O; ESC ESC O an Esc first.
  if (start == 3) {
    AddKey(out, PressOf(NamedKey::kEsc));
    return 1;
  }
  AddKey(out, PressOfCharacter('O', kAlt));
  return 2;
}

std::size_t InputParser::DecodeUtf8(bool decide, std::vector<TerminalInput>& out) {
  const std::uint8_t* p = pending_.data();
  const std::size_t n = pending_size_;
  const std::uint8_t lead = p[0];
  if (lead < 0xC2 || lead > 0xF4) return 1;  // not a lead byte: dropped
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // The second byte's range excludes overlong forms, surrogates and code
  // points beyond U+10FFFF.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= n) return decide ? n : 0;
    const std::uint8_t c = p[i];
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return i;  // cut short
    code_point = code_point << 6 | (c & 0x3F);
  }
  AddKey(out, PressOfCp437(code_point));
  return length;
}

void InputParser::StringByte(std::uint8_t byte, std::vector<TerminalInput>& out) {
  if (string_escape_) {
    string_escape_ = false;
    if (byte == '\\') {  // ESC \ is the string terminator
      FinishString(out);
      return;
    }
    // Any other ESC cuts the string off and begins a sequence of its own.
    mode_ = Mode::kSequence;
    string_head_.clear();
    pending_[pending_size_++] = kEscByte;
    Consume(byte, out);
    return;
  }
  switch (byte) {
    case kEscByte:
      string_escape_ = true;
      return;
    case 0x07:  // BEL, the other terminator
      FinishString(out);
      return;
    case 0x18:  // CAN and SUB cancel the string
    case 0x1A:
      mode_ = Mode::kSequence;
      string_head_.clear();
      return;
    default:
      if (string_head_.size() < kMaxStringHead) string_head_.push_back(static_cast<char>(byte));
      return;
  }
}

void InputParser::FinishString(std::vector<TerminalInput>& out) {
  mode_ = Mode::kSequence;
  // A graphics reply: G, the keys of the command, ';' and OK or an error.
  if (string_is_apc_ && !string_head_.empty() && string_head_[0] == 'G') {
    const std::size_t semicolon = string_head_.find(';');
    const bool ok = semicolon != std::string::npos &&
                    string_head_.compare(semicolon + 1, std::string::npos, "OK") == 0;
    AddReply(out, TerminalInput::Kind::kKittyGraphicsReply, ok ? 1 : 0);
  }
  string_head_.clear();
}
