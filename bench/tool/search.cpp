// The issue tool's search: the sample issue read from its folder and
// searched, and an issue of 19 articles of 48 KB each (the largest the
// reader loads, nearly) searched in memory, for a word and for a regular
// expression, with case and accents folded as the tool does by default.
#include "tool/search.h"

#include <benchmark/benchmark.h>

#include <string>

#include "tool/issue_articles.h"

namespace {

// 48 KB of prose lines of 70 characters, with accented words among them.
issue::IssueTexts LargeIssue() {
  issue::IssueTexts texts;
  const std::string words =
      "Perch\x82 la citt\x85 non dorme: il modem chiama la BBS di notte, quando ";
  for (const issue::Article& article : issue::kArticles) {
    issue::ArticleText text;
    text.article = &article;
    text.present = true;
    std::size_t bytes = 0;
    for (int line = 0; bytes < 48 * 1024; ++line) {
      std::string glyphs = words.substr(0, 70 - line % 20) + std::to_string(line);
      bytes += glyphs.size() + 2;
      text.lines.push_back(std::move(glyphs));
    }
    texts.articles.push_back(std::move(text));
  }
  return texts;
}

void SearchLarge(benchmark::State& state, const char* pattern, bool regexp) {
  const issue::IssueTexts texts = LargeIssue();
  issue::SearchOptions options;
  options.regexp = regexp;
  const issue::Matcher matcher(pattern, options);
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = issue::Search(texts, matcher).size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  std::int64_t searched = 0;  // the hidden article is never searched
  for (const issue::ArticleText& text : texts.articles) {
    if (text.article->hidden) continue;
    for (const std::string& line : text.lines) searched += static_cast<std::int64_t>(line.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * searched);
}

void BM_SearchLargeIssueForAWord(benchmark::State& state) { SearchLarge(state, "perche", false); }
BENCHMARK(BM_SearchLargeIssueForAWord)->Unit(benchmark::kMillisecond);

void BM_SearchLargeIssueForARareWord(benchmark::State& state) {
  SearchLarge(state, "cornetta", false);
}
BENCHMARK(BM_SearchLargeIssueForARareWord)->Unit(benchmark::kMillisecond);

void BM_SearchLargeIssueForAnExpression(benchmark::State& state) {
  SearchLarge(state, "citt. +non", true);
}
BENCHMARK(BM_SearchLargeIssueForAnExpression)->Unit(benchmark::kMillisecond);

// The sample issue as `grep` does it: its folder read, then searched.
void BM_SearchSampleIssue(benchmark::State& state) {
  issue::SearchOptions options;
  const issue::Matcher matcher("perche", options);
  std::size_t hits = 0;
  for (auto _ : state) {
    const issue::IssueTexts texts = issue::ReadIssueTexts(LUNACIECA_BENCH_SAMPLE_ISSUE, false);
    hits = issue::Search(texts, matcher).size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SearchSampleIssue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
