/*
 * Combines a built web page with the article files of an issue and writes the result to an output
 * folder. WriteWebPage reads and checks its input, then prepares the files in memory: index.html
 * with the new article names, and the service worker with a new file list, new hashes and a new
 * version. Writing starts after that, with the worker last, and articles the issue lacks are
 * removed at the end. Problems found on the way come back in the report, while a folder that
 * PageFiles cannot list raises ToolError.
 */
#include "tool/web_page.h"

#include <algorithm>
#include <regex>

#include "files/output_file.h"
#include "files/quoted_name.h"
#include "text/messages.h"
#include "tool/issue_folder.h"
#include "tool/sha256.h"

namespace issue {
namespace {

namespace fs = std::filesystem;

std::string Shown(const fs::path& path) { return files::ShownName(path.native()); }

// The files of a built page, relative to its folder, in byte order.
std::vector<std::string> PageFiles(const fs::path& page) {
  std::vector<std::string> names;
  std::error_code error;
  // The error code ends the loop as well as the end of the tree does, so it must be looked at
  // afterwards, or a half-read folder would pass for a complete one.
  for (fs::recursive_directory_iterator it(page, error), end; !error && it != end;
       it.increment(error)) {
    // Forward slashes on any system, since these names are compared with those in the service
    // worker's list.
    if (it->is_regular_file()) names.push_back(fs::relative(it->path(), page).generic_string());
  }
  if (error) {
    throw ToolError(text::Filled(_("%s: cannot list: %s"), {Shown(page), error.message()}));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool IsArticleFileName(const std::string& name) {
  // Neither digit may be 0, so F10.LC is no article. The whole name has to match, so one with a
  // folder in front is none either.
  static const std::regex article("[Ff][1-9][1-9]\\.[Ll][Cc]");
  return std::regex_match(name, article);
}

WebPageReport WriteWebPage(const fs::path& page, const fs::path& issue, const fs::path& out) {
  WebPageReport report;
  // Adds the message and returns a copy of the report, so that a caller can leave with `return
  // fail(...)`.
  const auto fail = [&](std::string message) {
    report.errors.push_back(std::move(message));
    return report;
  };
  std::error_code error;
  if (!fs::is_regular_file(page / "index.html", error) ||
      !fs::is_regular_file(page / "service-worker.js", error)) {
    return fail(text::Filled(_("%s: no built web page here (index.html, service-worker.js)"),
                             {Shown(page)}));
  }
  std::string index = ReadFilePrefix(page / "index.html", 1 << 20).bytes;
  std::string worker = ReadFilePrefix(page / "service-worker.js", 1 << 20).bytes;

  // The issue's article files, as the reader finds them.
  const std::vector<std::string> names = ListFolder(issue);
  std::vector<std::pair<std::string, std::string>> articles;  // name, bytes
  for (const Article& article : kArticles) {
    const std::string name = OpenedName(issue, names, article);
    if (name.empty()) continue;
    articles.emplace_back(name, ReadFilePrefix(issue / name, 1 << 20).bytes);
  }
  if (articles.empty()) return fail(text::Filled(_("%s: no article files here"), {Shown(issue)}));
  // By name, since names come first in the pairs. This order goes into index.html and the hashed
  // list, so it must not depend on how the folder was read.
  std::sort(articles.begin(), articles.end());

  // index.html names them where the page lists its article files.
  std::string listed;
  // Separated by single spaces, none in front: "F11.LC F12.LC".
  for (const auto& [name, bytes] : articles) listed += (listed.empty() ? "" : " ") + name;
  static const std::regex issue_list("data-issue=\"[^\"]*\"");
  if (!std::regex_search(index, issue_list)) {
    return fail(text::Filled(_("%s: the page names no article files (data-issue)"),
                             {Shown(page / "index.html")}));
  }
  index = std::regex_replace(index, issue_list, "data-issue=\"" + listed + "\"",
                             std::regex_constants::format_first_only);

  // The files the service worker keeps, the old articles out and the new in.
  static const std::regex kept_file("  \\['([^']+)', '[0-9a-f]{64}'\\],?\\n");
  std::vector<std::string> kept;
  for (auto it = std::sregex_iterator(worker.begin(), worker.end(), kept_file);
       it != std::sregex_iterator(); ++it) {
    if (!IsArticleFileName((*it)[1])) kept.push_back((*it)[1]);
  }
  const std::size_t list_start = worker.find("const kFiles = [\n");
  // Points at the line break before the closing bracket, so that break stays with the text after
  // the list.
  const std::size_t list_end = worker.find("\n];", list_start);
  static const std::regex version("const kVersion = '[0-9a-f]+';");
  // Checked before anything is written: without these marks the list and the version could not be
  // replaced.
  if (kept.empty() || list_start == std::string::npos || list_end == std::string::npos ||
      !std::regex_search(worker, version)) {
    return fail(
        text::Filled(_("%s: not the page's service worker"), {Shown(page / "service-worker.js")}));
  }

  // Makes one level at most, so the parent folder has to exist.
  if (!fs::is_directory(out, error) && !fs::create_directory(out, error)) {
    return fail(text::Filled(_("cannot make the folder %s: %s"),
                             {Shown(out), error ? error.message() : _("it is something else")}));
  }
  std::vector<std::pair<std::string, std::string>> written;  // name, bytes
  for (const std::string& name : PageFiles(page)) {
    // The page's own articles give way to the issue's, and the worker cannot be added until the
    // hashes of the others are known.
    if (IsArticleFileName(name) || name == "service-worker.js") continue;
    written.emplace_back(name,
                         name == "index.html" ? index : ReadFilePrefix(page / name, 1 << 26).bytes);
  }
  for (const auto& article : articles) written.push_back(article);

  std::string list;
  std::string listing;
  for (const std::string& name : kept) {
    // Looks among the files about to be written, so index.html is hashed with its new article
    // names and not as it was on disk.
    const auto file = std::find_if(written.begin(), written.end(),
                                   [&](const auto& entry) { return entry.first == name; });
    if (file == written.end()) {
      return fail(text::Filled(_("%s: missing from the page"), {Shown(page / name)}));
    }
    const std::string hash = Sha256Hex(file->second);
    list += "  ['" + name + "', '" + hash + "'],\n";
    // The same names and hashes in a plain form, as input for the version.
    listing += name + " " + hash + "\n";
  }
  for (const auto& [name, bytes] : articles) {
    const std::string hash = Sha256Hex(bytes);
    list += "  ['" + name + "', '" + hash + "'],\n";
    listing += name + " " + hash + "\n";
  }
  // Cuts the last ",\n"; the line break comes back with the text from list_end. The list is never
  // empty here, as both `kept` and `articles` have entries.
  list.resize(list.size() - 2);  // no comma after the last
  worker = worker.substr(0, list_start) + "const kFiles = [\n" + list + worker.substr(list_end);
  // The first 16 digits of a hash over the names, the file hashes and the worker with its new
  // list. Equal input gives the same version, and a change in any listed file or in the worker's
  // code gives another. The hashed text still holds the old version, since a hash cannot contain
  // itself.
  worker = std::regex_replace(
      worker, version, "const kVersion = '" + Sha256Hex(listing + worker).substr(0, 16) + "';");
  // Last in the list and so written last: if an earlier write fails, the new worker does not
  // arrive ahead of the files it names.
  written.emplace_back("service-worker.js", worker);

  std::string fault;
  for (const auto& [name, bytes] : written) {
    const fs::path path = out / name;
    // The result is not looked at here; if the folder could not be made, the write below fails and
    // reports it.
    fs::create_directories(path.parent_path(), error);
    if (!files::WriteOutputFile(path, bytes, fault)) {
      return fail(text::Filled(_("cannot write %s: %s"), {Shown(path), fault}));
    }
  }
  // Article files of an issue written there before, which this one lacks.
  for (const std::string& name : ListFolder(out)) {
    if (!IsArticleFileName(name)) continue;
    if (std::none_of(articles.begin(), articles.end(),
                     [&](const auto& article) { return article.first == name; })) {
      fs::remove(out / name, error);
    }
  }
  // Set on success alone; a report with errors keeps the count at 0.
  report.article_files = articles.size();
  return report;
}

}  // namespace issue
