#include "hidden/hidden.h"

// The code entry is not built yet.
HandedBackKey EnterSecretCode() { return kNoKey; }
void PlayMemoryGame() {}
