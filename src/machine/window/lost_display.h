// A window whose display goes away: the X server ends or cuts the
// connection (xdotool windowkill), or another program destroys the window
// (xdotool windowclose).  Xlib would print its own report, several lines
// of request codes for an error, and end the process; the program says
// instead in one line what happened and ends with status 1.
#pragma once

// Hands Xlib's fatal errors to the program's own handlers, in the libX11
// that SDL's X11 driver loads; `display` names the display in the message.
// Called before SDL starts, so that SDL's own handler, which gives the
// desktop its screen mode back, runs first and then hands over to these.
// Does nothing where libX11 is not installed.
void WatchForLostDisplay(const char* display);
