/*
 * Runs a program on a scripted PC and turns its final screen into a PNG. RunPicture parses the key
 * script and loads a font before anything runs, then hands both to RenderAfterKeys, which plays
 * the keys and draws the screen at native size. The result is scaled if asked and written last, so
 * a failure at any earlier step leaves the output unwritten. Errors travel back as one string,
 * which RunPicture prints before returning 1.
 */
#include "machine/picture/picture.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "machine/pc/virtual_pc.h"
#include "machine/render/png_writer.h"
#include "text/messages.h"

namespace {

void Fail(const std::string& message) { std::fprintf(stderr, "lunacieca: %s\n", message.c_str()); }

}  // namespace

bool RenderAfterKeys(void (*program)(), std::span<const KeyStep> steps, const VgaFont& font,
                     const std::filesystem::path& directory, RgbImage& out, std::string& error,
                     std::span<const KeyEvent> first_keys) {
  ScriptedFrontEnd front_end;
  VirtualPc pc(front_end);
  pc.SetDirectory(directory);
  pc.SetTimerSeed(kPictureTimerSeed);
  if (first_keys.empty()) {
    front_end.SetTimeLimit(ScheduleKeyScript(steps, front_end));
  } else {
    // The first key's release is scheduled explicitly below, kKeyHoldNs after its press.
    front_end.SetReportsReleases(true);
    front_end.At(kKeyIntervalNs, first_keys.front());
    front_end.At(kKeyIntervalNs + kKeyHoldNs, ReleaseOf(first_keys.front()));
    for (const KeyEvent& press : first_keys.subspan(1)) front_end.Type(press);
    // Once the last of them is typed, the script's keys follow on the clock.
    front_end.SetKeySource(
        [&front_end, steps, scheduled = false]() mutable -> std::optional<KeyEvent> {
          // Scheduling happens on the first call only; a repeat would queue the script's keys
          // again. Even that call returns no key, because the steps arrive by time, counted from
          // Now() rather than from zero.
          if (!scheduled) {
            scheduled = true;
            front_end.SetTimeLimit(ScheduleKeyScript(steps, front_end, front_end.Now()));
          }
          return std::nullopt;
        });
  }
  // The exit code is ignored, so a nonzero exit still gives a picture, as does a script that runs
  // out.
  try {
    // After an exit the picture shows the screen the program left.
    pc.Run(program);
  } catch (const ScriptEnded&) {
  } catch (const std::exception& e) {
    error = text::Filled(_("the program failed: %s"), {e.what()});
    return false;
  }
  RenderScreen(pc.View(), font, BlinkPhase{}, out);
  return true;
}

int RunPicture(void (*program)(), const PictureOptions& options) {
  std::string error;
  const std::optional<std::vector<KeyStep>> steps = ParseKeyScript(options.keys, error);
  if (!steps) {
    Fail(error);
    return 1;
  }
  const std::optional<VgaFont> font = VgaFont::Load(options.fonts, error);
  if (!font) {
    Fail(error);
    return 1;
  }
  RgbImage native;
  if (!RenderAfterKeys(program, *steps, *font, options.directory, native, error,
                       options.first_keys)) {
    Fail(error);
    return 1;
  }
  const RgbImage* picture = &native;
  RgbImage scaled;
  // A size needs both numbers and overrides aspect; 640 by 0 counts as no size.
  if (options.width > 0 && options.height > 0) {
    if (options.smooth) {
      ShrinkToFourThree(native, options.width, options.height, scaled, options.scale);
    } else {
      ScaleToFourThree(native, options.width, options.height, scaled, options.scale);
    }
    picture = &scaled;
  } else if (options.aspect) {
    ScaleToFourThree(native, FourThreeWidth(native.width, native.height),
                     FourThreeHeight(native.width, native.height), scaled);
    picture = &scaled;
  }
  if (!WritePng(options.output, *picture, error)) {
    Fail(error);
    return 1;
  }
  return 0;
}
