// Every control sequence the terminal front end sends, in one table.
//
// The front end speaks to the terminal with these sequences only.  Each one
// is understood by xterm and the terminals that follow it (VTE, kitty,
// konsole, tmux, screen, rxvt, the Linux console), except where a note says
// who answers a query; a terminal that does not know a query ignores it.
#pragma once

#include <string_view>

namespace terminal_sequence {

// --- screen modes ---------------------------------------------------------
// The alternate screen: the program draws on its own screen and the user's
// scrollback comes back untouched when it leaves.
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
// Autowrap off: writing the bottom-right cell must never scroll the screen.
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";

// --- drawing --------------------------------------------------------------
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
inline constexpr std::string_view kCursorHome = "\x1b[H";
inline constexpr std::string_view kClearScreen = "\x1b[2J";
// G0 as DEC special graphics (line drawing) and back to ASCII.
inline constexpr std::string_view kLineDrawingCharset = "\x1b(0";
inline constexpr std::string_view kAsciiCharset = "\x1b(B";
// Cancels an escape sequence that an interrupted write may have left half
// sent; outside a sequence terminals ignore it.
inline constexpr std::string_view kCancel = "\x18";

// --- queries sent at start ------------------------------------------------
// Kitty keyboard protocol: the current flags (answered by terminals that
// offer the protocol: kitty, foot, WezTerm, ghostty, recent VTE).
inline constexpr std::string_view kQueryKittyKeyboard = "\x1b[?u";
// Kitty graphics: a query of a 1 x 1 image, answered OK where the protocol is
// offered.  Sent only where it cannot show as text (not inside tmux or
// screen, not on the Linux console).
inline constexpr std::string_view kQueryKittyGraphics =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// Primary device attributes: answered by nearly every terminal, so its reply
// ends the wait for the others.  Attribute 4 in the reply offers sixel.
inline constexpr std::string_view kQueryDeviceAttributes = "\x1b[c";

// --- kitty keyboard protocol ----------------------------------------------
// Flags 27: disambiguate escape codes (1), report press and release (2),
// report every key as an escape code (8) and the text it types (16), so that
// a key types what the user's own layout puts on it.  Pushed on the
// alternate screen, popped before leaving it.
inline constexpr std::string_view kPushKittyKeyboard = "\x1b[>27u";
inline constexpr std::string_view kPopKittyKeyboard = "\x1b[<u";

}  // namespace terminal_sequence
