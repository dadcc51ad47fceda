#include "menu/menu.h"

#include "screen/screen.h"

// The pull-down is not built yet: the main screen stays as it is.
HandedBackKey RunPulldown() {
  DrawFrame();
  return kNoKey;
}
