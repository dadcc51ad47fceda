// Decoding speed of the terminal input parser: a stream of typed text,
// cursor keys and kitty key events, fed whole and one byte per read.
#include "machine/terminal/input_parser.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::string Stream() {
  std::string bytes;
  for (int i = 0; i < 64; ++i) {
    bytes += "hello world\r\033[A\033[B\033[1;5C\033[6~\xc3\xa9";
    bytes += "\033[97;2u\033[97;2:3u\033[57441;1:3u\033[13u";
  }
  return bytes;
}

void BM_FeedWhole(benchmark::State& state) {
  const std::string bytes = Stream();
  std::vector<TerminalInput> out;
  for (auto _ : state) {
    InputParser parser;
    out.clear();
    parser.Feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_FeedWhole);

void BM_FeedByteByByte(benchmark::State& state) {
  const std::string bytes = Stream();
  std::vector<TerminalInput> out;
  for (auto _ : state) {
    InputParser parser;
    out.clear();
    for (const char& b : bytes) parser.Feed(reinterpret_cast<const std::uint8_t*>(&b), 1, 0, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_FeedByteByByte);

}  // namespace

BENCHMARK_MAIN();
