#include "screen/screen.h"

// The title picture is not drawn yet: the title screen shows the bars and
// the frame alone.
void ShowTitlePicture() { SetCursorPosition(0, 26, 0); }
