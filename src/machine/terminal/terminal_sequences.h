// Every control sequence the terminal front end sends, in one table.
//
// The fixed sequences are constants; those with parameters are builders,
// named by their DEC or xterm mnemonic with the long name beside each.  The
// writers and the session speak to the terminal with these alone; what goes
// between them is the screen's own text, SGR parameters (terminal_colours.h)
// and the pictures' payloads (base64 RGB data, sixel bands).
//
// Each sequence is understood by xterm and the terminals that follow it
// (VTE, kitty, konsole, tmux, screen, rxvt, the Linux console), except where
// a note says who answers a query or who takes a picture protocol; a
// terminal that does not know a query or a mode ignores it.
#pragma once

#include <string>
#include <string_view>

namespace terminal_sequence {

// CSI - Control Sequence Introducer, which every sequence below but the
// string commands begins with.
inline constexpr std::string_view kCsi = "\x1b[";
// ST - String Terminator: ends a DCS or APC string.
inline constexpr std::string_view kStringTerminator = "\x1b\\";

// --- screen modes ---------------------------------------------------------
// DECSET/DECRST 1049: the alternate screen.  The program draws on its own
// screen and the user's scrollback comes back untouched when it leaves.
inline constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
// DECRST/DECSET 7 - DECAWM, autowrap: off, so that writing the bottom-right
// cell never scrolls the screen.
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";
// DECRST/DECSET 25 - DECTCEM, the text cursor hidden and shown.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
// DECSET/DECRST 1007 - xterm's alternate scroll mode: on the alternate
// screen the mouse wheel sends Up and Down keys (the terminal's own
// selection stays the terminal's: no mouse reports).  Set only where the
// terminal reported it reset (kQueryAlternateScroll), reset again on the way
// out.
inline constexpr std::string_view kSetAlternateScroll = "\x1b[?1007h";
inline constexpr std::string_view kResetAlternateScroll = "\x1b[?1007l";

// DECSET/DECRST 69 - DECLRMM, left and right margin mode: while it is set,
// DECSLRM gives the scroll region left and right margins (and CSI s is
// DECSLRM, no longer a cursor save).  Resetting it resets the margins.  Set
// only where the terminal said it knows the mode.
inline constexpr std::string_view kLeftRightMarginModeOn = "\x1b[?69h";
inline constexpr std::string_view kLeftRightMarginModeOff = "\x1b[?69l";

// --- the window title ----------------------------------------------------
// XTWINOPS 22;0 and 23;0 - the icon and window titles pushed on the
// terminal's title stack and popped back (xterm, VTE, kitty, tmux).
inline constexpr std::string_view kPushTitle = "\x1b[22;0t";
inline constexpr std::string_view kPopTitle = "\x1b[23;0t";
// OSC 2 - Change Window Title: the title follows, then kStringTerminator.
inline constexpr std::string_view kSetWindowTitle = "\x1b]2;";

// --- drawing --------------------------------------------------------------
// SGR 0 - every attribute back to the terminal's default.
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
// SGR opening and closing: kCsi, parameters separated by ';', then this.
inline constexpr char kSgrFinal = 'm';
// CUP without parameters: the cursor to the top left.
inline constexpr std::string_view kCursorHome = "\x1b[H";
// ED 2 - Erase in Display: the whole screen, in the current background.
inline constexpr std::string_view kClearScreen = "\x1b[2J";
// SCS - G0 as DEC special graphics (line drawing) and back to ASCII.
inline constexpr std::string_view kLineDrawingCharset = "\x1b(0";
inline constexpr std::string_view kAsciiCharset = "\x1b(B";
// CAN: cancels an escape sequence that an interrupted write may have left
// half sent; outside a sequence terminals ignore it.
inline constexpr std::string_view kCancel = "\x18";
// DECSTBM without parameters: the scroll region back to the whole screen
// (which also homes the cursor).
inline constexpr std::string_view kResetScrollRegion = "\x1b[r";
// DECSLRM without parameters, while DECLRMM is set: the left and right
// margins back to the whole width (which also homes the cursor).
inline constexpr std::string_view kResetLeftRightMargins = "\x1b[s";
// LF - Line Feed: the cursor a row down in its column, sent as it is in raw
// mode; on the scroll region's bottom row the region scrolls up a row
// instead (inside the left and right margins, where the cursor is in them).
inline constexpr std::string_view kLineFeed = "\n";
// RI - Reverse Index: the cursor a row up; on the region's top row the
// region scrolls down a row instead (inside the margins, as LF does).
inline constexpr std::string_view kReverseIndex = "\x1bM";

// A decimal parameter.
void AppendNumber(int value, std::string& out);
// CUP - Cursor Position: to (row, column), counted from 0; the parameters
// that are 1 are left out.
void AppendCup(int row, int column, std::string& out);
// CUF - Cursor Forward: `columns` to the right (CSI C for one).
void AppendCuf(int columns, std::string& out);
// CHA - Cursor Horizontal Absolute: to `column` of the cursor's row, from 0.
void AppendCha(int column, std::string& out);
// DECSTBM - Set Top and Bottom Margins: the scroll region from row `top` to
// row `bottom`, counted from 0.
void AppendDecstbm(int top, int bottom, std::string& out);
// DECSLRM - Set Left and Right Margins, while DECLRMM is set: the scroll
// region's columns from `left` to `right`, counted from 0; homes the cursor.
// Cursor moves other than CUP and CHA behave differently from one terminal
// to the next across these margins (CR, CUF, a glyph written on the right
// margin), so the writers use only CUP and CHA to cross them.
void AppendDecslrm(int left, int right, std::string& out);
// DL - Delete Line: `lines` lines at the cursor's row go, the region's rows
// below move up and blank lines come in at its bottom (CSI M for one).
void AppendDl(int lines, std::string& out);
// IL - Insert Line: `lines` blank lines come in at the cursor's row and the
// region's rows below move down (CSI L for one).
void AppendIl(int lines, std::string& out);
// SU - Scroll Up: the scroll region's rows (inside the margins) move up by
// `lines`, blank lines come in at its bottom; the cursor stays (CSI S for
// one).
void AppendSu(int lines, std::string& out);
// SD - Scroll Down: the same the other way, blank lines coming in at the
// top (CSI T for one).
void AppendSd(int lines, std::string& out);
// ECH - Erase Character: `cells` cells from the cursor on become blanks in
// the current background; the cursor stays.
void AppendEch(int cells, std::string& out);

// --- queries sent at start ------------------------------------------------
// Kitty keyboard protocol: the current flags (answered by terminals that
// offer the protocol: kitty, foot, WezTerm, ghostty, recent VTE).
inline constexpr std::string_view kQueryKittyKeyboard = "\x1b[?u";
// Kitty graphics: a query of a 1 x 1 image, answered OK where the protocol is
// offered.  Sent only where it cannot show as text (not inside tmux or
// screen, not on the Linux console).
inline constexpr std::string_view kQueryKittyGraphics =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// DECRQM - Request Mode for xterm's alternate scroll mode (1007): answered
// with DECRPM, CSI ? 1007 ; Ps $ y: Ps 1 set, 2 reset, 0 unknown, 3 and 4
// set or reset for good.  xterm and the terminals that follow it answer;
// tmux and screen answer nothing.  Not sent to the Linux console, which has
// neither the mode nor a mouse wheel.
inline constexpr std::string_view kQueryAlternateScroll = "\x1b[?1007$p";
// DECRQM - the setting of DEC private mode 69 (DECLRMM, left and right
// margins), answered with DECRPM (CSI ? 69 ; Ps $ y) by terminals that know
// the request: xterm, libvterm and others.
inline constexpr std::string_view kQueryLeftRightMarginMode = "\x1b[?69$p";
// DECRQM - the setting of DEC private mode 2026, synchronised output,
// answered with DECRPM (CSI ? 2026 ; Ps $ y) by the terminals that have it
// (kitty, foot, WezTerm, iTerm2, contour, recent VTE, tmux 3.4 and others).
inline constexpr std::string_view kQuerySynchronizedOutput = "\x1b[?2026$p";
// DA1 - Primary Device Attributes: answered by nearly every terminal, so its
// reply ends the wait for the others.  Attribute 4 in the reply offers sixel.
inline constexpr std::string_view kQueryDeviceAttributes = "\x1b[c";

// --- synchronised output -------------------------------------------------
// DECSET/DECRST 2026 - Begin and End Synchronized Update: the terminal
// shows nothing of what comes between until the end, so a frame that
// arrives slowly is never seen half drawn.  Sent only where the terminal
// reported the mode; every way out ends an update a cut write left open.
inline constexpr std::string_view kBeginSynchronizedUpdate = "\x1b[?2026h";
inline constexpr std::string_view kEndSynchronizedUpdate = "\x1b[?2026l";

// --- kitty keyboard protocol ----------------------------------------------
// Flags 27: disambiguate escape codes (1), report press and release (2),
// report every key as an escape code (8) and the text it types (16), so that
// a key types what the user's own layout puts on it.  Pushed on the
// alternate screen, popped before leaving it.
inline constexpr std::string_view kPushKittyKeyboard = "\x1b[>27u";
inline constexpr std::string_view kPopKittyKeyboard = "\x1b[<u";

// --- pictures -------------------------------------------------------------
// APC G - a kitty graphics command: keys=values, then ';' and a payload,
// then kStringTerminator.
inline constexpr std::string_view kKittyGraphicsCommand = "\x1b_G";
// DCS q - a sixel image: aspect 0 (1:1 with the raster attributes), pixels
// of colour 0 left as they are (1), then the image and kStringTerminator.
inline constexpr std::string_view kSixelImage = "\x1bP0;1;0q";
// Sixel display mode (private mode 80): XTSAVE saves it, DECRST resets it
// (pictures then go where the cursor is and scroll), XTRESTORE gives the
// saved setting back.
inline constexpr std::string_view kSaveSixelDisplayMode = "\x1b[?80s";
inline constexpr std::string_view kResetSixelDisplayMode = "\x1b[?80l";
inline constexpr std::string_view kRestoreSixelDisplayMode = "\x1b[?80r";

}  // namespace terminal_sequence
