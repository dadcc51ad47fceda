// What the DOS start-up code calls before the reader begins.
#pragma once

// Puts timer channel 0 in the mode the machine layer reads it in.
void StartMachine();
