// The reader on a scripted machine, for tests.
//
// A harness owns a virtual PC with a scripted front end, makes it the
// machine of machine.h and puts the reader's state back to its start.  Its
// script begins with the Enter that ends the intro, pressed at a fixed time,
// so that a test types the keys of the main screen on demand after it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "machine/pc/machine_scope.h"
#include "machine/pc/scripted_front_end.h"
#include "machine/pc/us_keyboard.h"
#include "machine/pc/virtual_pc.h"

class ReaderHarness {
 public:
  // When the intro's Enter is pressed on the virtual clock.
  static constexpr std::uint64_t kIntroEnterNs = 20 * ScriptedFrontEnd::kMillisecond;

  struct Outcome {
    bool exited = false;  // the program called ExitProgram
    int exit_code = -1;
  };

  // With `intro_enter` false the script starts empty.
  explicit ReaderHarness(bool intro_enter = true);

  ScriptedFrontEnd& script() { return front_end_; }
  VirtualPc& pc() { return pc_; }

  // Types keys on demand.
  void Type(NamedKey key, std::uint8_t modifiers = kNoModifier) {
    front_end_.Type(PressOf(key, modifiers));
  }
  void TypeText(const std::string& text) { front_end_.TypeText(text); }

  // Runs the whole program from its entry until it exits or waits for input
  // the script does not give.
  Outcome RunReader();
  // Runs any routine of the reader the same way.
  Outcome Run(void (*routine)());

  // Where OpenFile looks: a fresh empty folder of this harness, made on
  // first use and removed with the harness.
  const std::filesystem::path& Directory();
  void WriteFile(const std::string& name, const std::string& bytes);

  ~ReaderHarness();

 private:
  ScriptedFrontEnd front_end_;
  VirtualPc pc_{front_end_};
  MachineScope scope_{pc_};
  std::filesystem::path directory_;
};

// Resets every static of the reader to its value at program start.
void ResetReader();
