// The reader's entry sequence and main key loop.
#pragma once

// Runs the intro, puts up the title screen and dispatches main-screen keys
// for ever; the program ends inside it, through ExitProgram(0) on Esc.
[[noreturn]] void MainLoop();
