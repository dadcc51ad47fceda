/*
 * Feeds byte strings to the input parser at made-up nanosecond times and compares the key presses,
 * releases and terminal replies that come out with lists built by small helpers. Most cases sit in
 * one table, which two tests share: one runs each case whole and in pieces through FeedPieces, the
 * other feeds it once and looks at the deadline. The remaining tests drive a parser step by step
 * through FeedAt and ExpireAt, where the order of calls and the times passed decide the result.
 * Because time is only an argument, no test waits.
 */
#include "machine/terminal/input_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "machine/pc/us_keyboard.h"
#include "machine/terminal/input_parser_probe.h"

// Readable failures: a key as press/release, make code and keystroke.
void PrintTo(const TerminalInput& input, std::ostream* os) {
  // GoogleTest finds this printer by argument-dependent lookup, so it has to stay outside the
  // unnamed namespace below, beside the global TerminalInput. snprintf cuts at the buffer size,
  // and the texts stay well under it: "release make 1E keystroke 1E61" takes 30 characters.
  char text[64];
  switch (input.kind) {
    case TerminalInput::Kind::kKey:
      std::snprintf(text, sizeof text, "%s make %02X keystroke %04X",
                    input.key.kind == KeyEvent::Kind::kPress ? "press" : "release",
                    input.key.make_code, input.key.keystroke);
      break;
    case TerminalInput::Kind::kKittyKeyboardFlags:
      std::snprintf(text, sizeof text, "keyboard flags %u", input.value);
      break;
    case TerminalInput::Kind::kDeviceAttributes:
      std::snprintf(text, sizeof text, "device attributes %u", input.value);
      break;
    case TerminalInput::Kind::kKittyGraphicsReply:
      std::snprintf(text, sizeof text, "graphics reply %u", input.value);
      break;
    // The one kind that uses two numbers: the mode asked about is in mode, and its setting is in
    // value.
    case TerminalInput::Kind::kModeReport:
      std::snprintf(text, sizeof text, "mode %u is %u", input.mode, input.value);
      break;
  }
  *os << text;
}

namespace {

using Inputs = std::vector<TerminalInput>;
using Kind = TerminalInput::Kind;

// The parser's clock counts nanoseconds, so times written in milliseconds are multiplied by this.
constexpr std::uint64_t kMs = 1'000'000;
// Starting at 5 ms and not at zero makes a deadline that ignored the time given to Feed show up:
// bytes held from here must expire at 5 + 25 = 30 ms, not at 25.
constexpr std::uint64_t kStart = 5 * kMs;
// A lone Esc is the Esc key once 25 ms have passed without a byte that
// could continue a sequence.
constexpr std::uint64_t kLoneEscNs = 25 * kMs;

// Sets only the key. The kind is left as a fresh TerminalInput has it, so the helpers built on
// this one depend on that default being a key.
TerminalInput In(const KeyEvent& key) {
  TerminalInput input;
  input.key = key;
  return input;
}
// Takes the press event, not a TerminalInput, so a test names the key once and gets the release
// that belongs to it, as in Up(PressOf(NamedKey::kUp)).
TerminalInput Up(const KeyEvent& press) { return In(ReleaseOf(press)); }
// What value means depends on the kind. Keyboard flags carry the reported number itself (11 stays
// 11), while device attributes and graphics replies carry 1 or 0: sixel listed or not, OK or an
// error.
TerminalInput Reply(Kind kind, std::uint32_t value) {
  TerminalInput input;
  input.kind = kind;
  input.value = value;
  return input;
}
// ModeReport(1007, 2) is what the bytes ESC [ ? 1007 ; 2 $ y must give.
TerminalInput ModeReport(std::uint32_t mode, std::uint32_t setting) {
  TerminalInput input = Reply(Kind::kModeReport, setting);
  input.mode = mode;
  return input;
}
// Modifiers are a bit mask, so two held together are written kCtrl | kShift.
TerminalInput Key(NamedKey key, std::uint8_t modifiers = kNoModifier) {
  return In(PressOf(key, modifiers));
}
// The cast keeps a char with its high bit set from turning into a negative number. Control codes
// are passed as they are: Char(0x01) is the press that types 01, on the key with make code 1E.
TerminalInput Char(char c, std::uint8_t modifiers = kNoModifier) {
  return In(PressOfCharacter(static_cast<std::uint8_t>(c), modifiers));
}
// Names a keypad key by the character it types, with '\r' for the keypad's Enter. It is apart from
// Char because the same character comes from another key there: ESC O x types 8 with make code 48.
TerminalInput Pad(char c) { return In(PressOfKeypad(static_cast<std::uint8_t>(c))); }
// A code page 437 character typed without a key of its own.
TerminalInput Cp437(std::uint8_t byte) {
  // Make code 0 says that no key is known, and the keystroke's high byte is zero as well: e acute,
  // 82 in code page 437, becomes keystroke 0082.
  return In(KeyEvent{KeyEvent::Kind::kPress, 0, static_cast<Keystroke>(byte)});
}
// One press for each character, with no modifiers and no releases.
Inputs Chars(const std::string& text) {
  Inputs inputs;
  for (const char c : text) inputs.push_back(Char(c));
  return inputs;
}

// Feeds `pieces` one after the other, `step` apart, then lets the held
// bytes time out.
Inputs FeedPieces(const std::vector<std::string>& pieces, std::uint64_t step = 0) {
  // Each call gets a new parser, so nothing held by one case can leak into the next.
  InputParser parser;
  Inputs out;
  std::uint64_t now = kStart;
  for (const std::string& piece : pieces) {
    parser.Feed(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size(), now, out);
    // Time moves on after each piece, so step is the gap between neighbours and not a limit for
    // the whole: three pieces 24 ms apart arrive at 5, 29 and 53 ms.
    now += step;
  }
  // Expire runs only if the parser still holds something, and exactly at the deadline, which
  // already counts as timed out. A sequence that was decided while being fed does not go through
  // this path.
  if (const auto deadline = parser.Deadline()) parser.Expire(*deadline, out);
  // Each run also checks that nothing is left behind, neither a deadline nor a stored byte. These
  // are EXPECTs because GoogleTest's ASSERTs need a function returning void, and the caller still
  // gets the result to compare.
  EXPECT_FALSE(parser.Deadline().has_value());
  EXPECT_EQ(InputParserProbe::KeptBytes(parser), 0u);
  return out;
}

// One row of the table. An empty expected list is a claim of its own: the bytes must disappear
// without producing a key or a reply.
struct Case {
  const char* name;
  // A std::string can hold a zero byte, but one built from a plain literal ends before it. The row
  // for Ctrl+Space therefore makes its string from a count and a character.
  std::string bytes;
  // The full result once the timeout has run. For a held case, part or all of it is still missing
  // right after Feed.
  Inputs expected;
  // Whether the bytes end undecided, so that the result needs the timeout.
  bool held = false;
};

// Built once at the first call and then shared by reference. In the literals, a hex escape takes
// in every hex digit that follows, so "\xc3" and "a" are written as two adjacent pieces; joined,
// they would be read as one escape, \xc3a.
const std::vector<Case>& Table() {
  // Modifier parameters are one more than a sum of bits: 1 shift, 2 alt, 4 ctrl, 8 super, 64 caps
  // lock, 128 num lock. So 5 is ctrl alone, and 66 is 1 + 64 + 1, caps lock with shift, which
  // cancel out for a letter and give a small a, but leave a shifted digit shifted. A number after
  // a colon is the event: 1 press, 2 repeat, which comes out as one more press, and 3 release.
  // Other event numbers, such as 0 and 7, drop the whole sequence.
  static const std::vector<Case> table = {
      // Plain bytes.
      {"printable", "aZ1 ~?", Chars("aZ1 ~?")},
      {"enter", "\r", {Key(NamedKey::kEnter)}},
      {"tab", "\t", {Key(NamedKey::kTab)}},
      {"backspace as DEL", "\x7f", {Key(NamedKey::kBackspace)}},
      {"backspace as BS", "\b", {Key(NamedKey::kBackspace)}},
      {"ctrl letters", "\x01\x1a\x0a", {Char(0x01), Char(0x1A), Char(0x0A)}},
      {"ctrl space", std::string(1, '\0'), {Char(0)}},
      {"utf-8 e acute", "\xc3\xa9", {Cp437(0x82)}},
      {"utf-8 u umlaut and shade", "\xc3\xbc\xe2\x96\x91", {Cp437(0x81), Cp437(0xB0)}},
      {"utf-8 smiley glyph", "\xe2\x98\xba", {Cp437(0x01)}},
      {"utf-8 without cp437 form", "\xe2\x82\xac\xf0\x9f\x98\x80x", Chars("x")},
      {"utf-8 lead cut short",
       "\xc3"
       "a",
       Chars("a")},
      {"utf-8 stray continuation",
       "\xa9\x80"
       "a",
       Chars("a")},
      {"utf-8 overlong",
       "\xc0\xaf\xe0\x80\x80"
       "a",
       Chars("a")},
      {"utf-8 surrogate",
       "\xed\xa0\x80"
       "a",
       Chars("a")},
      {"utf-8 beyond unicode",
       "\xf4\x90\x80\x80\xf5"
       "a",
       Chars("a")},
      {"utf-8 cut by a sequence", "\xe2\x98\033[A", {Key(NamedKey::kUp)}},
      {"utf-8 unfinished", "\xe2\x98", {}, true},

      // Esc and Alt.
      {"lone esc", "\033", {Key(NamedKey::kEsc)}, true},
      {"esc esc", "\033\033", {Key(NamedKey::kEsc), Key(NamedKey::kEsc)}, true},
      {"alt x", "\033x", {Char('x', kAlt)}},
      {"alt 1", "\0331", {Char('1', kAlt)}},
      {"alt enter", "\033\r", {Key(NamedKey::kEnter, kAlt)}},
      {"alt backspace", "\033\x7f", {Key(NamedKey::kBackspace, kAlt)}},
      {"alt [", "\033[", {Char('[', kAlt)}, true},
      {"alt O", "\033O", {Char('O', kAlt)}, true},
      {"alt P", "\033P", {Char('P', kAlt)}, true},
      {"alt ] then enter", "\033]\r", {Char(']', kAlt), Key(NamedKey::kEnter)}},
      {"esc then alt x", "\033\033x", {Key(NamedKey::kEsc), Char('x', kAlt)}},
      {"esc before a character", "\033\xc3\xa9", {Cp437(0x82)}},

      // Cursor keys, normal and application mode.
      {"xterm arrows",
       "\033[A\033[B\033[C\033[D",
       {Key(NamedKey::kUp), Key(NamedKey::kDown), Key(NamedKey::kRight), Key(NamedKey::kLeft)}},
      {"application arrows",
       "\033OA\033OB\033OC\033OD",
       {Key(NamedKey::kUp), Key(NamedKey::kDown), Key(NamedKey::kRight), Key(NamedKey::kLeft)}},
      {"home end xterm", "\033[H\033[F", {Key(NamedKey::kHome), Key(NamedKey::kEnd)}},
      {"home end application", "\033OH\033OF", {Key(NamedKey::kHome), Key(NamedKey::kEnd)}},
      {"home end vt220 screen tmux linux",
       "\033[1~\033[4~",
       {Key(NamedKey::kHome), Key(NamedKey::kEnd)}},
      {"home end rxvt", "\033[7~\033[8~", {Key(NamedKey::kHome), Key(NamedKey::kEnd)}},
      {"editing keys",
       "\033[2~\033[3~\033[5~\033[6~",
       {Key(NamedKey::kInsert), Key(NamedKey::kDelete), Key(NamedKey::kPageUp),
        Key(NamedKey::kPageDown)}},

      // Function keys.
      {"F1-F4 SS3",
       "\033OP\033OQ\033OR\033OS",
       {Key(NamedKey::kF1), Key(NamedKey::kF2), Key(NamedKey::kF3), Key(NamedKey::kF4)}},
      {"F1-F4 vt220 rxvt",
       "\033[11~\033[12~\033[13~\033[14~",
       {Key(NamedKey::kF1), Key(NamedKey::kF2), Key(NamedKey::kF3), Key(NamedKey::kF4)}},
      {"F1-F5 linux console",
       "\033[[A\033[[B\033[[C\033[[D\033[[E",
       {Key(NamedKey::kF1), Key(NamedKey::kF2), Key(NamedKey::kF3), Key(NamedKey::kF4),
        Key(NamedKey::kF5)}},
      {"F5-F12",
       "\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~",
       {Key(NamedKey::kF5), Key(NamedKey::kF6), Key(NamedKey::kF7), Key(NamedKey::kF8),
        Key(NamedKey::kF9), Key(NamedKey::kF10), Key(NamedKey::kF11), Key(NamedKey::kF12)}},

      // xterm's modifier parameter.
      {"ctrl up", "\033[1;5A", {Key(NamedKey::kUp, kCtrl)}},
      {"shift down", "\033[1;2B", {Key(NamedKey::kDown, kShift)}},
      {"alt right", "\033[1;3C", {Key(NamedKey::kRight, kAlt)}},
      {"ctrl left", "\033[1;5D", {Key(NamedKey::kLeft, kCtrl)}},
      {"ctrl home end",
       "\033[1;5H\033[1;5F",
       {Key(NamedKey::kHome, kCtrl), Key(NamedKey::kEnd, kCtrl)}},
      {"ctrl page up", "\033[5;5~", {Key(NamedKey::kPageUp, kCtrl)}},
      {"alt page down", "\033[6;3~", {Key(NamedKey::kPageDown, kAlt)}},
      {"shift F1 xterm", "\033[1;2P", {Key(NamedKey::kF1, kShift)}},
      {"ctrl F3", "\033[1;5R", {Key(NamedKey::kF3, kCtrl)}},
      {"alt F4 old xterm", "\033O3S", {Key(NamedKey::kF4, kAlt)}},
      {"ctrl F5", "\033[15;5~", {Key(NamedKey::kF5, kCtrl)}},
      {"ctrl shift F10", "\033[21;6~", {Key(NamedKey::kF10, kCtrl | kShift)}},
      {"modifyOtherKeys ctrl a", "\033[27;5;97~", {Char('a', kCtrl)}},
      {"modifyOtherKeys shift enter", "\033[27;2;13~", {Key(NamedKey::kEnter, kShift)}},

      // rxvt's forms.
      {"rxvt shift arrows",
       "\033[a\033[d",
       {Key(NamedKey::kUp, kShift), Key(NamedKey::kLeft, kShift)}},
      {"rxvt ctrl arrows",
       "\033Oc\033Od",
       {Key(NamedKey::kRight, kCtrl), Key(NamedKey::kLeft, kCtrl)}},
      {"rxvt shift insert", "\033[2$", {Key(NamedKey::kInsert, kShift)}},
      {"rxvt ctrl page up and home",
       "\033[5^\033[7^",
       {Key(NamedKey::kPageUp, kCtrl), Key(NamedKey::kHome, kCtrl)}},
      {"rxvt ctrl shift end", "\033[8@", {Key(NamedKey::kEnd, kCtrl | kShift)}},
      {"rxvt ctrl F1", "\033[11^", {Key(NamedKey::kF1, kCtrl)}},
      {"rxvt shift F3 F10",
       "\033[25~\033[34~",
       {Key(NamedKey::kF3, kShift), Key(NamedKey::kF10, kShift)}},
      {"rxvt shift F12", "\033[24$", {Key(NamedKey::kF12, kShift)}},
      {"rxvt alt up", "\033\033[A", {Key(NamedKey::kUp, kAlt)}},
      {"rxvt alt left application", "\033\033OD", {Key(NamedKey::kLeft, kAlt)}},
      {"back tab", "\033[Z", {Key(NamedKey::kTab, kShift)}},

      // The keypad in application mode.
      {"keypad enter", "\033OM", {Pad('\r')}},
      {"keypad digits", "\033Op\033Ot\033Oy", {Pad('0'), Pad('4'), Pad('9')}},
      {"keypad operators",
       "\033Oj\033Ok\033Om\033On\033Oo\033Ol\033OX",
       {Pad('*'), Pad('+'), Pad('-'), Pad('.'), Pad('/'), Char(','), Char('=')}},
      {"keypad center",
       "\033[E\033OE\033[G",
       {Key(NamedKey::kKeypadCenter), Key(NamedKey::kKeypadCenter), Key(NamedKey::kKeypadCenter)}},

      // The kitty keyboard protocol, flags 11.
      {"kitty a", "\033[97u", Chars("a")},
      {"kitty a press repeat release",
       "\033[97;1:1u\033[97;1:2u\033[97;1:3u",
       {Char('a'), Char('a'), Up(PressOfCharacter('a'))}},
      {"kitty shift a", "\033[97;2u", Chars("A")},
      {"kitty caps lock a", "\033[97;65u", Chars("A")},
      {"kitty caps lock shift a", "\033[97;66u", Chars("a")},
      {"kitty num lock a", "\033[97;129u", Chars("a")},
      {"kitty ctrl a", "\033[97;5u", {Char(0x01)}},
      {"kitty ctrl shift a", "\033[97;6u", {Char(0x01)}},
      {"kitty alt a", "\033[97;3u", {Char('a', kAlt)}},
      {"kitty super a", "\033[97;9u", Chars("a")},
      {"kitty shift 1", "\033[49;2u", Chars("!")},
      {"kitty shift 1 caps lock", "\033[49;66u", Chars("!")},
      {"kitty digit caps lock", "\033[49;65u", Chars("1")},
      {"kitty shifted alternate", "\033[39:63;2u", Chars("?")},
      {"kitty associated text", "\033[97;2;65u", Chars("A")},
      {"kitty text without key", "\033[0;;229u", {Cp437(0x86)}},
      {"kitty non-ascii key", "\033[232u\033[232;1:3u", {Cp437(0x8A)}},
      {"kitty space", "\033[32u", Chars(" ")},
      {"kitty ctrl bracket", "\033[91;5u", {In(KeyEvent{KeyEvent::Kind::kPress, 0x1A, 0x1A1B})}},
      {"kitty enter press release",
       "\033[13u\033[13;1:3u",
       {Key(NamedKey::kEnter), Up(PressOf(NamedKey::kEnter))}},
      {"kitty ctrl enter", "\033[13;5u", {Key(NamedKey::kEnter, kCtrl)}},
      {"kitty esc tab backspace",
       "\033[27u\033[9u\033[127u",
       {Key(NamedKey::kEsc), Key(NamedKey::kTab), Key(NamedKey::kBackspace)}},
      {"kitty shift tab", "\033[9;2u", {Key(NamedKey::kTab, kShift)}},
      {"kitty up press release",
       "\033[A\033[1;1:3A",
       {Key(NamedKey::kUp), Up(PressOf(NamedKey::kUp))}},
      {"kitty ctrl right repeat", "\033[1;5:2C", {Key(NamedKey::kRight, kCtrl)}},
      {"kitty page down release", "\033[6;1:3~", {Up(PressOf(NamedKey::kPageDown))}},
      {"kitty F1 F3 F5",
       "\033[P\033[13~\033[15;1:3~",
       {Key(NamedKey::kF1), Key(NamedKey::kF3), Up(PressOf(NamedKey::kF5))}},
      {"kitty left shift press release",
       "\033[57441;2u\033[57441;1:3u",
       {Key(NamedKey::kLeftShift), Up(PressOf(NamedKey::kLeftShift))}},
      {"kitty modifier keys",
       "\033[57447u\033[57442u\033[57448u\033[57443u\033[57449u\033[57358u\033[57360u",
       {Key(NamedKey::kRightShift), Key(NamedKey::kCtrlKey), Key(NamedKey::kCtrlKey),
        Key(NamedKey::kAltKey), Key(NamedKey::kAltKey), Key(NamedKey::kCapsLock),
        Key(NamedKey::kNumLock)}},
      {"kitty keys without a PC key",
       "\033[57444u\033[57428u\033[57376u\033[57376;1:3u\033[57454u",
       {}},
      {"kitty keypad",
       "\033[57399u\033[57400;129u\033[57414u\033[57413u\033[57409u",
       {Pad('0'), Pad('1'), Pad('\r'), Pad('+'), Pad('.')}},
      {"kitty keypad cursor keys",
       "\033[57419u\033[57421u\033[57427~",
       {Key(NamedKey::kUp), Key(NamedKey::kPageUp), Key(NamedKey::kKeypadCenter)}},

      // Replies to the start-up queries.
      {"keyboard flags", "\033[?11u", {Reply(Kind::kKittyKeyboardFlags, 11)}},
      {"keyboard flags none", "\033[?u", {Reply(Kind::kKittyKeyboardFlags, 0)}},
      {"device attributes with sixel", "\033[?62;4;22c", {Reply(Kind::kDeviceAttributes, 1)}},
      {"device attributes without sixel",
       "\033[?64;1;2;6;9;15;16;17;18;21;22;28c",
       {Reply(Kind::kDeviceAttributes, 0)}},
      {"device attributes vt100", "\033[?1;2c", {Reply(Kind::kDeviceAttributes, 0)}},
      {"flags then attributes",
       "\033[?11u\033[?65;1;4c",
       {Reply(Kind::kKittyKeyboardFlags, 11), Reply(Kind::kDeviceAttributes, 1)}},
      {"graphics ok", "\033_Gi=31;OK\033\\", {Reply(Kind::kKittyGraphicsReply, 1)}},
      {"graphics error",
       "\033_Gi=31;ENOENT:no such file\033\\",
       {Reply(Kind::kKittyGraphicsReply, 0)}},
      {"graphics ok with BEL", "\033_Gi=1;OK\a", {Reply(Kind::kKittyGraphicsReply, 1)}},
      {"mode reports",
       "\033[?1007;2$y\033[?1007;1$y\033[?2026;0$y",
       {ModeReport(1007, 2), ModeReport(1007, 1), ModeReport(2026, 0)}},
      {"mode report then attributes",
       "\033[?1007;4$y\033[?62;22c",
       {ModeReport(1007, 4), Reply(Kind::kDeviceAttributes, 0)}},
      {"margin mode reset and unknown",
       "\033[?69;2$y\033[?69;0$y",
       {ModeReport(69, 2), ModeReport(69, 0)}},

      // Things that must not become keys.
      {"other apc", "\033_foo;OK\033\\x", Chars("x")},
      {"dcs", "\033P1+r544e=787465726d\033\\x", Chars("x")},
      {"dcs version", "\033P>|term(1.0)\033\\", {}},
      {"osc with BEL", "\033]11;rgb:0000/0000/0000\a", {}},
      {"osc with ST", "\033]10;rgb:ffff/ffff/ffff\033\\", {}},
      {"secondary attributes", "\033[>1;4000;29c", {}},
      {"mode report without a setting", "\033[?1007$y\033[?;2$y", {}},
      {"mode report with too many fields or intermediates", "\033[?69;2;1$y\033[?69;2 $y", {}},
      {"ansi mode report", "\033[4;2$y", {}},
      {"mode report with another intermediate", "\033[?1007;2 y", {}},
      {"cursor position report", "\033[12;40R", {}},
      {"x10 mouse", "\033[M !!\033[M#\xa0\xb0", {}},
      {"sgr mouse", "\033[<0;10;5M\033[<0;10;5m", {}},
      {"urxvt mouse", "\033[32;10;5M", {}},
      {"focus", "\033[I\033[O", {}},
      {"bracketed paste",
       "\033[200~hi\ra\nb\033[201~\n",
       {Char('h'), Char('i'), Key(NamedKey::kEnter), Char('a'), Key(NamedKey::kEnter), Char('b'),
        Char(0x0A)}},

      // Garbage.
      {"unknown csi", "\033[1;2;3;4;5X\033[99~\033[5;1;1~\033Oz", {}},
      {"bad event type", "\033[1;5:7A\033[97;1:0u", {}},
      {"csi cut off by esc", "\033[1;2\033[B", {Key(NamedKey::kDown)}},
      {"csi cut off by control", "\033[12\ra", {Key(NamedKey::kEnter), Char('a')}},
      {"csi cut off by utf-8", "\033[1\xc3\xa9", {Cp437(0x82)}},
      {"parameter after intermediate", "\033[1 2A", {}},
      {"private marker inside", "\033[1?2A", {}},
      {"string cut off by esc", "\033]11;rgb\033[A", {Key(NamedKey::kUp)}},
      {"string cancelled", "\033Pabc\x18x", Chars("x")},
      {"overlong csi", "\033[" + std::string(300, '1') + "Ab", Chars("b")},
      {"overlong string", "\033]" + std::string(5000, 'x') + "\a" + "b", Chars("b")},
      {"unfinished csi", "\033[1;5", {}, true},
      {"unfinished string", "\033]11;rgb:00", {}, true},
      {"unfinished mouse", "\033[M !", {}, true},
  };
  // The garbage rows fix what survives a broken sequence. A byte that cannot belong to it ends it
  // and still counts itself: ESC [ 12 followed by Enter and a gives Enter and a. A sequence that
  // is merely too long is swallowed up to its proper end, so after 300 digits the closing A is
  // lost with them and only the b is typed.
  return table;
}

// Each sequence decodes the same whole, byte by byte, split at any one
// point, and with its pieces arriving up to just inside the timeout apart.
TEST(InputParserTest, TableWholeAndSplitAtEveryByte) {
  for (const Case& c : Table()) {
    // Names the row in failure messages, since all rows share the same assertions.
    SCOPED_TRACE(c.name);
    const std::string& bytes = c.bytes;
    EXPECT_EQ(FeedPieces({bytes}), c.expected);

    std::vector<std::string> singles;
    // Makes a string of one byte from a count and a character, which also works for the zero byte.
    for (const char b : bytes) singles.emplace_back(1, b);
    EXPECT_EQ(FeedPieces(singles), c.expected);
    // Every gap is one nanosecond short of the timeout, though the sum is far beyond it. The six
    // bytes of ESC [ 1 ; 5 A take almost 125 ms, so this passes only if the wait starts again with
    // each byte held.
    EXPECT_EQ(FeedPieces(singles, kLoneEscNs - 1), c.expected);

    // Both pieces are non-empty, so a row of one byte has no cut. The work grows with the square
    // of a row's length: the row with 5000 x's has 5004 bytes, hence 5003 cuts of two runs each,
    // which is worth knowing before adding longer rows.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      const std::vector<std::string> pieces = {bytes.substr(0, cut), bytes.substr(cut)};
      EXPECT_EQ(FeedPieces(pieces), c.expected);
      EXPECT_EQ(FeedPieces(pieces, 24 * kMs), c.expected);
    }
  }
}

// A complete sequence is decided at once and takes nothing after it.
TEST(InputParserTest, CompleteSequencesNeedNoTimeoutAndEndWhereTheyEnd) {
  for (const Case& c : Table()) {
    SCOPED_TRACE(c.name);
    InputParser parser;
    Inputs out;
    // Feeds the parser directly because FeedPieces would call Expire and hide whether the bytes
    // were decided at once.
    parser.Feed(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), kStart, out);
    // Checks both directions: a finished sequence must leave no deadline, and an unfinished one
    // must leave one.
    EXPECT_EQ(parser.Deadline().has_value(), c.held);
    if (c.held) {
      EXPECT_EQ(*parser.Deadline(), kStart + kLoneEscNs);
      // A held row has not given its full result yet, and a z after it could become part of the
      // sequence, as ESC followed by z would be Alt+z. The checks below therefore do not apply to
      // it.
      continue;
    }
    EXPECT_EQ(out, c.expected);
    Inputs expected = c.expected;
    expected.push_back(Char('z'));
    // If a sequence took one byte too many, the z would vanish; if it stopped too early, its last
    // bytes would come out as typed characters. Either way the lists differ.
    EXPECT_EQ(FeedPieces({c.bytes + "z"}), expected);
  }
}

// The keystrokes as the BIOS gives them, spelled out, for a few of the
// sequences above.
TEST(InputParserTest, KeystrokesAreThePcKeyboardServices) {
  // The codes are written as numbers and not taken from PressOf and its relatives, which build the
  // table's expected keys. This makes the test a check on the codes themselves.
  struct Expected {
    const char* bytes;
    std::uint8_t make;
    // High byte scan code, low byte character. Zero stands for a key that gives no keystroke, such
    // as a shift key, which still has a make code.
    Keystroke keystroke;
  };
  // The high byte usually repeats the make code, as in 48 and 4800 for Up, but not for each key:
  // Ctrl+PageUp has make code 49 and keystroke 8400. Alt+x keeps its scan code and has no
  // character, 2D00.
  const Expected cases[] = {
      {"\033", 0x01, 0x011B},        {"\r", 0x1C, 0x1C0D},         {"\033[A", 0x48, 0x4800},
      {"\033OB", 0x50, 0x5000},      {"\033[D", 0x4B, 0x4B00},     {"\033[C", 0x4D, 0x4D00},
      {"\033[5~", 0x49, 0x4900},     {"\033[6~", 0x51, 0x5100},    {"\033[1~", 0x47, 0x4700},
      {"\033[4~", 0x4F, 0x4F00},     {"\033OP", 0x3B, 0x3B00},     {"\033[21~", 0x44, 0x4400},
      {"\033[24~", 0x58, 0},         {"a", 0x1E, 0x1E61},          {"A", 0x1E, 0x1E41},
      {"\x01", 0x1E, 0x1E01},        {"\033x", 0x2D, 0x2D00},      {"\t", 0x0F, 0x0F09},
      {"\033[Z", 0x0F, 0x0F00},      {"\x7f", 0x0E, 0x0E08},       {"\033[27u", 0x01, 0x011B},
      {"\033[97;65u", 0x1E, 0x1E41}, {"\033[97;5u", 0x1E, 0x1E01}, {"\033[13u", 0x1C, 0x1C0D},
      {"\033[57441u", 0x2A, 0},      {"\033[57447u", 0x36, 0},     {"\033[57442u", 0x1D, 0},
      {"\033[57443u", 0x38, 0},      {"\033[57358u", 0x3A, 0},     {"\033OM", 0x1C, 0x1C0D},
      {"\033Ox", 0x48, 0x4838},      {"\033[5;5~", 0x49, 0x8400},  {"\xc3\xa9", 0, 0x0082},
  };
  for (const Expected& e : cases) {
    SCOPED_TRACE(e.bytes);
    // The timeout inside FeedPieces is needed for the first row, where a lone Esc comes out only
    // once it expires.
    const Inputs out = FeedPieces({e.bytes});
    // Has to be an ASSERT, since the lines below read the first element.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, Kind::kKey);
    EXPECT_EQ(out[0].key.kind, KeyEvent::Kind::kPress);
    EXPECT_EQ(out[0].key.make_code, e.make);
    EXPECT_EQ(out[0].key.keystroke, e.keystroke);
  }
}

// Feeds `bytes` at `at_ms` milliseconds and returns what came out.
Inputs FeedAt(InputParser& parser, const std::string& bytes, std::uint64_t at_ms) {
  // The parser belongs to the caller, so held bytes carry over from call to call, while the list
  // is new and shows just what this call let out.
  Inputs out;
  parser.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), at_ms * kMs, out);
  return out;
}
// Takes nanoseconds, unlike FeedAt, so that a test can stop one nanosecond short of a deadline.
Inputs ExpireAt(InputParser& parser, std::uint64_t at_ns) {
  Inputs out;
  parser.Expire(at_ns, out);
  return out;
}

TEST(InputParserTest, EscFollowedWithinTheTimeoutIsAlt) {
  InputParser parser;
  EXPECT_EQ(FeedAt(parser, "\033", 100), Inputs{});
  // 10 ms after the Esc is inside the 25 ms, so the two bytes become one key, and with nothing
  // left to wait for the deadline goes away.
  EXPECT_EQ(FeedAt(parser, "x", 110), Inputs{Char('x', kAlt)});
  EXPECT_FALSE(parser.Deadline().has_value());
}

TEST(InputParserTest, EscAloneIsEscAtTheDeadline) {
  InputParser parser;
  EXPECT_EQ(FeedAt(parser, "\033", 100), Inputs{});
  ASSERT_TRUE(parser.Deadline().has_value());
  // 100 ms plus the 25 ms timeout.
  EXPECT_EQ(*parser.Deadline(), 125 * kMs);
  // One nanosecond early, Expire must neither give out the Esc nor forget it, as the next call
  // still expects it.
  EXPECT_EQ(ExpireAt(parser, 125 * kMs - 1), Inputs{});
  EXPECT_EQ(ExpireAt(parser, 125 * kMs), Inputs{Key(NamedKey::kEsc)});
  EXPECT_FALSE(parser.Deadline().has_value());
}

// Bytes that arrive after the deadline continue nothing, also when Expire
// was not called in time.
TEST(InputParserTest, LateBytesDoNotContinueAnEsc) {
  InputParser parser;
  EXPECT_EQ(FeedAt(parser, "\033", 100), Inputs{});
  // At 130 ms the deadline of 125 ms has passed, so Feed itself first settles the old Esc and then
  // reads x as a new key without Alt. The parentheses around the list are needed because commas
  // between braces would split the macro's arguments.
  EXPECT_EQ(FeedAt(parser, "x", 130), (Inputs{Key(NamedKey::kEsc), Char('x')}));
}

// The timeout runs from the last byte held: a sequence trickling in with
// gaps under the timeout still decodes, one with a longer gap is decided as
// it stood.  ESC [ on its own is Alt+[.
TEST(InputParserTest, TheTimeoutRunsFromTheLastByteHeld) {
  {
    InputParser parser;
    EXPECT_EQ(FeedAt(parser, "\033", 100), Inputs{});
    EXPECT_EQ(FeedAt(parser, "[", 110), Inputs{});
    // The bracket at 110 ms moves the deadline from 125 to 135 ms.
    EXPECT_EQ(*parser.Deadline(), 135 * kMs);
    // 134 ms is later than the first deadline but earlier than the moved one, so this is still the
    // Up key.
    EXPECT_EQ(FeedAt(parser, "A", 134), Inputs{Key(NamedKey::kUp)});
  }
  {
    InputParser parser;
    EXPECT_EQ(FeedAt(parser, "\033", 100), Inputs{});
    EXPECT_EQ(FeedAt(parser, "[", 110), Inputs{});
    // 140 ms is past 135, so the held pair is settled as Alt+[ and the A is an ordinary letter.
    EXPECT_EQ(FeedAt(parser, "A", 140), (Inputs{Char('[', kAlt), Char('A')}));
  }
  {
    InputParser parser;
    EXPECT_EQ(FeedAt(parser, "\033", 100), Inputs{});
    // Here the Esc alone runs out at 125 ms. The bracket then follows no Esc, so it is typed at
    // once and not held, and the A after it is plain too.
    EXPECT_EQ(FeedAt(parser, "[", 130), (Inputs{Key(NamedKey::kEsc), Char('[')}));
    EXPECT_EQ(FeedAt(parser, "A", 131), Inputs{Char('A')});
  }
}

// A sequence that stops half way is dropped at the deadline; what follows
// is typed as usual.
TEST(InputParserTest, AnUnfinishedSequenceIsDroppedAtTheDeadline) {
  InputParser parser;
  EXPECT_EQ(FeedAt(parser, "\033[1;5", 100), Inputs{});
  // ESC [ alone would turn into Alt+[, but with parameters after it the bytes can only be a broken
  // sequence, so nothing is typed. The same parser must then take new input normally.
  EXPECT_EQ(ExpireAt(parser, *parser.Deadline()), Inputs{});
  EXPECT_EQ(FeedAt(parser, "A", 200), Inputs{Char('A')});

  // A control string that never ends gives way the same.
  EXPECT_EQ(FeedAt(parser, "\033]11;rgb:", 300), Inputs{});
  // The string's deadline was 325 ms. Without it, an unclosed string would go on swallowing
  // whatever is typed.
  EXPECT_EQ(FeedAt(parser, "x", 330), Inputs{Char('x')});
}

// Held-back state stays bounded whatever the input.
TEST(InputParserTest, HeldBytesAreBounded) {
  InputParser parser;
  Inputs out;
  // 100,002 bytes with no final byte. The parser must stop storing them and yet remember that it
  // is inside a sequence, or the digits would be typed.
  const std::string csi = "\033[" + std::string(100'000, '1');
  parser.Feed(reinterpret_cast<const std::uint8_t*>(csi.data()), csi.size(), kStart, out);
  EXPECT_LE(InputParserProbe::KeptBytes(parser), 256u);
  // The A is the final byte the long sequence was waiting for. It is swallowed, and the same
  // parser goes straight on to a control string with no end.
  const std::string osc = "A\033]" + std::string(100'000, 'x');
  parser.Feed(reinterpret_cast<const std::uint8_t*>(osc.data()), osc.size(), kStart, out);
  EXPECT_LE(InputParserProbe::KeptBytes(parser), 256u);
  EXPECT_EQ(out, Inputs{});  // the A ended the long CSI
  // The string is still open although most of its bytes were not kept, so the timeout must still
  // be able to end it.
  EXPECT_TRUE(parser.Deadline().has_value());
}

// A kitty terminal reports the modifier keys and every release, in order.
TEST(InputParserTest, KittyShiftedLetterWithAllItsEvents) {
  // Shift down, then the letter's press, repeat and release, then shift up. The last report has
  // modifier parameter 1, meaning none, because shift itself is being let go.
  const Inputs out = FeedPieces(
      {"\033[57441;2u", "\033[97;2u", "\033[97;2:2u", "\033[97;2:3u", "\033[57441;1:3u"});
  const KeyEvent shift = PressOf(NamedKey::kLeftShift);
  const KeyEvent a = PressOfCharacter('A');
  // The repeat is a second press with no release between, and each release matches the press it
  // ends, so a key is not left down.
  EXPECT_EQ(out, (Inputs{In(shift), In(a), In(a), Up(a), Up(shift)}));
  // The release names the physical key, which has make code 1E for both a and A.
  EXPECT_EQ(Up(a).key.make_code, 0x1E);
}

}  // namespace
