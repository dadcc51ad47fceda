#include "machine/picture/picture.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "machine/pc/scripted_front_end.h"
#include "machine/pc/virtual_pc.h"
#include "machine/render/png_writer.h"
#include "text/messages.h"

namespace {

void Fail(const std::string& message) { std::fprintf(stderr, "lunacieca: %s\n", message.c_str()); }

}  // namespace

bool RenderAfterKeys(void (*program)(), std::span<const KeyStep> steps, const VgaFont& font,
                     const std::filesystem::path& directory, RgbImage& out, std::string& error) {
  ScriptedFrontEnd front_end;
  VirtualPc pc(front_end);
  pc.SetDirectory(directory);
  pc.SetTimerSeed(kPictureTimerSeed);
  front_end.SetTimeLimit(ScheduleKeyScript(steps, front_end));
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
  if (!RenderAfterKeys(program, *steps, *font, options.directory, native, error)) {
    Fail(error);
    return 1;
  }
  const RgbImage* picture = &native;
  RgbImage scaled;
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
