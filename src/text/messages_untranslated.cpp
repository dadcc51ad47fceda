// The web page's messages: its module carries no catalogue, and what it
// says around the PC's screens the page itself says, in its own language.
#include "text/messages.h"

namespace text {

const char* Translated(const char* english) { return english; }

const char* OnScreen(const char* english) { return english; }

}  // namespace text
