// The pull-down list of a category and its key loop.
#pragma once

#include "shell/reader_state.h"

// Runs the pull-down of CurrentCategory until it is closed, an article is
// opened or, for the hidden category, the code entry returns.  Hands back the
// keystroke that broke the hidden category's code, or none.
HandedBackKey RunPulldown();
