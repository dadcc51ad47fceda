// The DOS program runs the reader.
#include "machine/dos/dos_machine.h"
#include "shell/main_loop.h"

void RunProgram() { MainLoop(); }
