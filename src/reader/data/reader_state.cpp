/*
 * Gives the shared state its storage.
 */
#include "data/reader_state.h"

// Constant-initialised from the member defaults, before any dynamic initialiser runs.
constinit ReaderStateRecord ReaderState{};
