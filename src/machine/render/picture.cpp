/*
 * Runs the program on a virtual PC fed by a key script and writes the screen it ends on as a PNG
 * file. The command line is parsed into options, then keys and fonts are loaded, the program is
 * run, its screen is drawn at native size and scaled if asked, and the result is written. A bad
 * command line gives exit code 2, a failure in the later steps 1, each with a message on stderr.
 */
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
  // The fourth conversion is there to fail: "1280x960" fills three fields, but "1280x960p" fills
  // four and is refused.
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
  // A ScriptEnded exception is an ordinary end, so the screen is drawn as after a normal return.
  // Its handler stays ahead of the general one, which reports a failure and draws nothing.
  try {
    // After an exit the picture shows the screen the program left.
    pc.Run(program);
  } catch (const ScriptEnded&) {
  } catch (const std::exception& e) {
    error = std::string("the program failed: ") + e.what();
    return false;
  }
  // A default BlinkPhase has both phases visible, so blinking text is never missing from the
  // picture.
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
  // An explicit size takes precedence over the plain 4:3 correction, and only here does `smooth`
  // choose the averaging scaler.
  if (options.width > 0 && options.height > 0) {
    if (options.smooth) {
      ShrinkToFourThree(native, options.width, options.height, scaled);
    } else {
      ScaleToFourThree(native, options.width, options.height, scaled);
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

bool WantsPicture(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--picture") == 0 || std::strncmp(argv[i], "--picture=", 10) == 0) {
      return true;
    }
  }
  return false;
}

// Parsing starts at index 0, so `argv` must hold the options without the program's name, which
// would be refused as an unknown option.
int RunPictureCommand(int argc, char** argv, void (*program)()) {
  PictureOptions options;
  for (int i = 0; i < argc; ++i) {
    std::string option = argv[i];
    std::optional<std::string> inline_value;
    // Split at the first equals sign only: "--keys=a=b" gives the option "--keys" and the value
    // "a=b".
    if (const std::size_t equals = option.find('=');
        option.starts_with("--") && equals != std::string::npos) {
      inline_value = option.substr(equals + 1);
      option.resize(equals);
    }
    // Taking the value from the next argument advances `i`, so this is called at most once for
    // each option.
    const auto value = [&]() -> std::optional<std::string> {
      if (inline_value) return inline_value;
      if (i + 1 >= argc) {
        Fail("option '" + option + "' needs a value (try --help)");
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (option == "--picture") {
      if (!(v = value())) return 2;
      options.output = *v;
    } else if (option == "--keys") {
      if (!(v = value())) return 2;
      options.keys = *v;
    } else if (option == "--font") {
      if (!(v = value())) return 2;
      options.fonts.emplace_back(*v);
    } else if (option == "--aspect" && !inline_value) {
      options.aspect = true;
    } else if (option == "--smooth" && !inline_value) {
      options.smooth = true;
    } else if (option == "--size") {
      if (!(v = value())) return 2;
      if (!ParsePictureSize(v->c_str(), options.width, options.height)) {
        Fail("bad size '" + *v + "' (WIDTHxHEIGHT, for example 1280x960)");
        return 2;
      }
    } else {
      Fail("unknown option '" + std::string(argv[i]) + "' with --picture (try --help)");
      return 2;
    }
  }
  if (options.output.empty()) {
    Fail("--picture needs the name of the PNG file to write");
    return 2;
  }
  return RunPicture(program, options);
}
