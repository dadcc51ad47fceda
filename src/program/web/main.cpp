// The web page's entry: the reader on the virtual PC in the page.  The page
// passes the font files, best first, as the arguments.
#include <filesystem>
#include <vector>

#include "machine/web/web_front_end.h"
#include "shell/main_loop.h"

int main(int argc, char** argv) {
  const std::vector<std::filesystem::path> fonts(argv + 1, argv + argc);
  return RunInBrowser(MainLoop, fonts);
}
