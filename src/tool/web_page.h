// `lunacieca-issue web`: the reader's web page with an issue of one's own,
// a folder ready for any static web host.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace issue {

// Writes into `out` (made if it is not there; its parent must be) the page
// of the folder `page` (a built page: index.html, the module, its scripts,
// the fonts, the service worker) with the article files of the issue in
// `issue` in place of any the page carries: index.html names them, and the
// service worker's list holds them and their hashes, with a version of its
// own.  Article files in `out` that the issue lacks go.  Every file is
// written whole or not at all.  Returns the problems, none on success.
struct WebPageReport {
  std::vector<std::string> errors;
  std::size_t article_files = 0;
};
WebPageReport WriteWebPage(const std::filesystem::path& page, const std::filesystem::path& issue,
                           const std::filesystem::path& out);

// Whether a name is one the page loads as an article file (F11.lc to
// F99.LC, in any case).
bool IsArticleFileName(const std::string& name);

}  // namespace issue
