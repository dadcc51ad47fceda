// Runs a program on the virtual PC with the terminal it was started in as
// screen and keyboard.
#pragma once

// Takes over the terminal, runs `program` until it calls ExitProgram, gives
// the terminal back exactly as it was and returns the exit code.  The
// program's files are looked up in `directory`.  Returns 1, with a one-line
// message on standard error and nothing written to standard output, when
// standard input or output is not a terminal.
int RunInTerminal(void (*program)(), const char* directory = ".");
