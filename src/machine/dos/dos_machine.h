// The DOS machine layer's own calls, beside those of machine.h.
#pragma once

#include <cstdint>

// Puts timer channel 0 in the mode the machine layer reads it in.
void StartMachine();
// What the program runs once started: the reader's main loop, or the
// measuring program's runs.  Ends through ExitProgram.
[[noreturn]] void RunProgram();
// The ticks of the BIOS clock since midnight (18.2 a second).
std::uint32_t ReadBiosTicks();
// The counter of timer channel 0: in the machine's rate-generator mode it
// counts down by one 1,193,182 times a second from 65,536 (read as 0) to 1,
// and the BIOS clock ticks as it starts again.
std::uint16_t ReadTimerCounter();
// The program's own segment (CS = DS = ES = SS in a .COM program).
std::uint16_t OwnSegment();
// Creates (or empties) the file `name` of the current directory and writes
// `count` bytes from segment:offset to it.  False when DOS refuses.
bool WriteNewFile(const char* name, std::uint16_t segment, std::uint16_t offset,
                  std::uint16_t count);
