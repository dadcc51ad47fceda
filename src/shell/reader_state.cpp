/*
 * Defines the one shared ReaderState, constant-initialised before any dynamic initialiser runs.
 */
#include "shell/reader_state.h"

constinit ReaderStateRecord ReaderState{};
