/*
 * Joins the virtual PC to the page: keys are pulled from the page's queue, pictures, text and
 * places are pushed to it. RunInBrowser sets up font, front end and PC, runs the program and
 * reports its end. While the program waits, WaitForInput alternates between emptying the queue and
 * sleeping until the deadline or the next blink, unless the page wakes it earlier. Draw notes what
 * blinks on the screen and NextBlinkChange reads those notes, so the sleep is timed by the screen
 * drawn last.
 */
#include "machine/web/web_front_end.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "machine/web/browser_keys.h"
#include "text/cp437.h"

// The page's side (bridge.js).
extern "C" {
// Takes one event off the queue: 0 means there is none, 1 a keydown, any other value a keyup. The
// key's name goes into `code`, the typed character into info[0], the modifier and lock state into
// info[1].
int lc_page_take_key(char* code, int size, int* info);
// A negative `ms` stands for a wait without a time limit.
void lc_page_wait(double ms);
void lc_page_draw(const std::uint8_t* pixels, int width, int height);
// Two null pointers mean that the screen has no text.
void lc_page_text(const char* rows, const std::uint8_t* cells);
void lc_page_place(const char* place, const char* title);
void lc_page_ended(int code);
void lc_page_failed(const char* message);
}

namespace {

constexpr int kKeyCodeSize = 32;
constexpr std::uint8_t kBlinkBit = 0x80;

}  // namespace

// The browser's clock gives milliseconds with a fraction; 1.5 becomes 1,500,000 ns, the unit of
// the deadlines and blink times.
std::uint64_t WebFrontEnd::Now() { return static_cast<std::uint64_t>(emscripten_get_now() * 1e6); }

bool WebFrontEnd::DeliverQueued(VirtualPc& pc) {
  bool any = false;
  char code[kKeyCodeSize];
  int info[2];
  for (;;) {
    const int kind = lc_page_take_key(code, kKeyCodeSize, info);
    if (kind == 0) return any;
    const KeyEvent event = KeyEventOfBrowser(kind == 1, code, static_cast<char32_t>(info[0]),
                                             static_cast<std::uint8_t>(info[1]));
    // An event without a make code does not count as delivered, so it cannot end the wait in
    // WaitForInput.
    if (event.make_code != 0) {
      pc.DeliverKey(event);
      any = true;
    }
  }
}

void WebFrontEnd::WaitForInput(VirtualPc& pc, std::optional<std::uint64_t> deadline,
                               bool for_keystroke) {
  // Comes before the queue is looked at, so that the keys leading to the page's place go ahead of
  // the user's.
  if (first_keys_.Deliver(pc, Now(), for_keystroke, ReportsReleases())) return;
  deadline = first_keys_.Deadline(deadline);
  for (;;) {
    // Emptying the queue before testing the deadline delivers a key that is already there even
    // when the time is over. A release alone ends the wait too, whatever `for_keystroke` says.
    if (DeliverQueued(pc)) return;
    const std::uint64_t now = Now();
    if (deadline && now >= *deadline) return;
    const std::optional<std::uint64_t> blink = NextBlinkChange(now);
    std::optional<std::uint64_t> until = deadline;
    if (blink) until = until ? std::min(*until, *blink) : *blink;
    // Both times lie after `now`, the deadline by the test above and the blink by its rounding, so
    // the unsigned difference cannot wrap.
    lc_page_wait(until ? static_cast<double>(*until - now) / 1e6 : -1.0);
    // Blinking characters and the cursor change while the program waits,
    // as on the VGA, which blinks by itself.
    if (blink && Now() >= *blink) Draw(pc.View());
  }
}

void WebFrontEnd::Present(const ScreenView& screen) {
  Draw(screen);
  SendPlace();
}

void WebFrontEnd::SendPlace() {
  if (shown_place_ == nullptr) return;
  std::string place, title;
  shown_place_(place, title);
  // Without place_sent_, a first place and title that are both empty would equal the initial
  // members and never be sent.
  if (place_sent_ && place == place_ && title == title_) return;
  place_sent_ = true;
  place_ = std::move(place);
  title_ = std::move(title);
  lc_page_place(place_.c_str(), title_.c_str());
}

void WebFrontEnd::Draw(const ScreenView& screen) {
  blinking_characters_ = false;
  cursor_shown_ = false;
  if (!IsGraphicsMode(screen.video_mode)) {
    const std::uint8_t* text = screen.displayed_text();
    // The attributes are the odd bytes of the cells, and the first one with the blink bit settles
    // the question.
    for (int i = 1; i < TextCellCount * 2 && !blinking_characters_; i += 2) {
      blinking_characters_ = (text[i] & kBlinkBit) != 0;
    }
    // A program can hide the cursor by placing it outside the screen; it then needs no redraws.
    cursor_shown_ = screen.cursor_row < TextRows && screen.cursor_column < TextColumns;
  }
  RenderScreen(screen, font_, BlinkPhaseAt(Now()), picture_);
  const std::size_t count = static_cast<std::size_t>(picture_.width) * picture_.height;
  rgba_.resize(count * 4);
  const std::uint8_t* from = picture_.pixels.data();
  std::uint8_t* to = rgba_.data();
  // The renderer gives three bytes a pixel and the page takes four: 720 x 400 pixels grow from
  // 864,000 to 1,152,000 bytes, all opaque.
  for (std::size_t i = 0; i < count; ++i, from += 3, to += 4) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
    to[3] = 0xFF;
  }
  SendText(screen);
  lc_page_draw(rgba_.data(), picture_.width, picture_.height);
}

void WebFrontEnd::SendText(const ScreenView& screen) {
  if (IsGraphicsMode(screen.video_mode)) {
    if (text_sent_) lc_page_text(nullptr, nullptr);
    // Makes the next text screen go out even if its cells equal the last ones sent.
    text_sent_ = false;
    return;
  }
  const std::uint8_t* cells = screen.displayed_text();
  // Whole cells are compared, attributes included, so a change of colour alone also sends the text
  // again.
  if (text_sent_ && std::memcmp(cells, sent_cells_.data(), sent_cells_.size()) == 0) return;
  std::memcpy(sent_cells_.data(), cells, sent_cells_.size());
  text_sent_ = true;
  // Each cell's glyph (NUL and 0xFF as a space), the rows joined by line
  // feeds, which no glyph is.
  rows_.clear();
  char glyph[4];
  for (int row = 0; row < TextRows; ++row) {
    if (row > 0) rows_ += '\n';
    for (int column = 0; column < TextColumns; ++column) {
      const int length = Cp437GlyphUtf8(cells[(row * TextColumns + column) * 2], glyph);
      rows_.append(glyph, static_cast<std::size_t>(length));
    }
  }
  lc_page_text(rows_.c_str(), cells);
}

std::optional<std::uint64_t> WebFrontEnd::NextBlinkChange(std::uint64_t now) const {
  std::uint64_t half_cycle;
  // When both blink, the cursor's half cycle sets the pace, and the characters are redrawn along
  // with it.
  if (cursor_shown_) {
    half_cycle = kCursorBlinkCycleNs / 2;
  } else if (blinking_characters_) {
    half_cycle = kCharacterBlinkCycleNs / 2;
  } else {
    return std::nullopt;
  }
  // Rounds up to the next multiple, strictly after `now`: with a half cycle of 100, 250 gives 300
  // and 300 gives 400.
  return (now / half_cycle + 1) * half_cycle;
}

int RunInBrowser(void (*program)(), std::span<const std::filesystem::path> fonts,
                 const WebPlaces& places) {
  std::string error;
  std::optional<VgaFont> font = VgaFont::Load(fonts, error, /*with_defaults=*/false);
  if (!font) {
    lc_page_failed(error.c_str());
    return 1;
  }
  WebFrontEnd front_end(std::move(*font), places);
  // Declared after the front end it works through, so that it is destroyed first.
  VirtualPc pc(front_end);
  pc.SetDirectory(kWebIssueFolder);
  const int code = pc.Run(program);
  // The screen as the program left it, which the monitor goes on showing.
  pc.Present();
  lc_page_ended(code);
  return code;
}
