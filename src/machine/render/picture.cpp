#include "machine/render/picture.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "machine/private/scripted_front_end.h"
#include "machine/private/virtual_pc.h"
#include "machine/render/png_writer.h"

namespace {

void Fail(const std::string& message) { std::fprintf(stderr, "lunacieca: %s\n", message.c_str()); }

}  // namespace

bool ParsePictureSize(const char* text, int& width, int& height) {
  int w = 0, h = 0;
  char x = 0, rest = 0;
  if (std::sscanf(text, "%d%c%d%c", &w, &x, &h, &rest) != 3 || (x != 'x' && x != 'X')) {
    return false;
  }
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

bool RenderAfterKeys(void (*program)(), std::span<const KeyStep> steps, const VgaFont& font,
                     const std::filesystem::path& directory, RgbImage& out, std::string& error) {
  ScriptedFrontEnd front_end;
  VirtualPc pc(front_end);
  pc.SetDirectory(directory);
  pc.SetTimerSeed(kPictureTimerSeed);
  front_end.SetTimeLimit(ScheduleKeyScript(steps, front_end));
  try {
    MachineScope scope(pc);
    program();
  } catch (const ProgramExit&) {
    // The picture shows the screen the program left.
  } catch (const ScriptEnded&) {
  } catch (const std::exception& e) {
    error = std::string("the program failed: ") + e.what();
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
    ScaleToFourThree(native, options.width, options.height, scaled);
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

int RunPictureCommand(int argc, char** argv, void (*program)()) {
  PictureOptions options;
  const auto value = [&](int& i) -> const char* {
    if (i + 1 >= argc) {
      Fail(std::string("option '") + argv[i] + "' needs a value (try --help)");
      return nullptr;
    }
    return argv[++i];
  };
  for (int i = 0; i < argc; ++i) {
    const char* option = argv[i];
    const char* v = nullptr;
    if (std::strcmp(option, "--picture") == 0) {
      if (!(v = value(i))) return 2;
      options.output = v;
    } else if (std::strcmp(option, "--keys") == 0) {
      if (!(v = value(i))) return 2;
      options.keys = v;
    } else if (std::strcmp(option, "--font") == 0) {
      if (!(v = value(i))) return 2;
      options.fonts.emplace_back(v);
    } else if (std::strcmp(option, "--aspect") == 0) {
      options.aspect = true;
    } else if (std::strcmp(option, "--size") == 0) {
      if (!(v = value(i))) return 2;
      if (!ParsePictureSize(v, options.width, options.height)) {
        Fail(std::string("bad size '") + v + "' (WIDTHxHEIGHT, for example 1280x960)");
        return 2;
      }
    } else {
      Fail(std::string("unknown option '") + option + "' with --picture (try --help)");
      return 2;
    }
  }
  if (options.output.empty()) {
    Fail("--picture needs the name of the PNG file to write");
    return 2;
  }
  return RunPicture(program, options);
}
