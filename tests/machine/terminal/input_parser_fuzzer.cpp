// The input parser on arbitrary bytes, cut into arbitrary pieces arriving at
// arbitrary times.  The input is the byte stream itself; the cuts and the
// gaps between pieces come from a generator seeded with a hash of it, so
// that every stored input replays the same way.
//
// Checked on every call: each key event is one a PC keyboard can make; what
// is held back is bounded and has a deadline; a deadline reached decides
// everything; nothing comes out of nothing.  And across runs of one input:
// the stream cut anywhere (a byte at a time, or in pieces of the
// generator's lengths) decodes as it does whole as long as no deadline
// passes between two pieces; where one does, a front end that calls Expire
// on time sees what one that never calls it sees.  Each input is parsed
// twice, in its pieces and once more whole or without the calls to Expire,
// so that an execution costs what its bytes cost.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

#include "machine/terminal/input_parser.h"
#include "machine/terminal/input_parser_probe.h"

namespace {

using Inputs = std::vector<TerminalInput>;

void Check(bool condition) {
  if (!condition) std::abort();
}

// A small generator (splitmix64).
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

 private:
  std::uint64_t state_;
};

std::uint64_t Hash(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001B3ULL;
  return hash;
}

void CheckOutputs(const Inputs& out, std::size_t from) {
  for (std::size_t i = from; i < out.size(); ++i) {
    const TerminalInput& input = out[i];
    switch (input.kind) {
      case TerminalInput::Kind::kKey: {
        const KeyEvent& key = input.key;
        Check(key.make_code < 0x80);
        Check(key.make_code <= 0x58);  // the keys of a 101-key keyboard
        if (key.kind == KeyEvent::Kind::kRelease) {
          Check(key.make_code != 0 && key.keystroke == 0);
        } else {
          Check(key.kind == KeyEvent::Kind::kPress);
          Check(key.make_code != 0 || key.keystroke != 0);
          // A keystroke without a key carries a character only.
          if (key.make_code == 0) Check((key.keystroke >> 8) == 0);
        }
        break;
      }
      case TerminalInput::Kind::kDeviceAttributes:
      case TerminalInput::Kind::kKittyGraphicsReply:
        Check(input.value <= 1);
        break;
      case TerminalInput::Kind::kKittyKeyboardFlags:
      case TerminalInput::Kind::kModeReport:
        break;
      default:
        Check(false);
    }
  }
}

// A lone Esc is the Esc key once 25 ms have passed without a byte that
// could continue a sequence.
constexpr std::uint64_t kLoneEscNs = 25'000'000;

// What the parser holds back after a piece that arrived at `now`.
std::optional<std::uint64_t> CheckHeld(const InputParser& parser, std::uint64_t now) {
  Check(InputParserProbe::KeptBytes(parser) <= 256 + 64);
  const std::optional<std::uint64_t> deadline = parser.Deadline();
  Check(InputParserProbe::Holding(parser) == deadline.has_value());
  if (deadline) Check(*deadline == now + kLoneEscNs);
  return deadline;
}

// One way of feeding the stream: piece lengths in turn, the time between
// pieces in turn, and whether Expire is called at each deadline.
struct Feeding {
  std::vector<std::size_t> cuts;
  std::vector<std::uint64_t> gaps;
  bool on_time = true;
};

// What a run decoded, and whether a deadline passed between two pieces
// while bytes were held back (so that time decided something).
struct Decoded {
  Inputs out;
  bool timed_out = false;
};

// Feeds `data` in pieces as `feeding` says.  `decoded` is cleared first; its
// storage is kept from run to run.
void Run(const std::uint8_t* data, std::size_t size, const Feeding& feeding, Decoded& decoded) {
  InputParser parser;
  Inputs& out = decoded.out;
  out.clear();
  decoded.timed_out = false;
  const std::vector<std::size_t>& cuts = feeding.cuts;
  const std::vector<std::uint64_t>& gaps = feeding.gaps;
  std::uint64_t now = 1'000'000'000;
  std::size_t at = 0;
  std::optional<std::uint64_t> deadline;
  for (std::size_t piece = 0; at < size; ++piece) {
    const std::size_t length = std::min(size - at, cuts.empty() ? size : cuts[piece % cuts.size()]);
    const std::uint64_t next = now + (gaps.empty() ? 0 : gaps[piece % gaps.size()]);
    if (deadline && *deadline <= next) {
      decoded.timed_out = true;
      if (feeding.on_time) {
        const std::size_t before = out.size();
        parser.Expire(*deadline, out);
        CheckOutputs(out, before);
        Check(!parser.Deadline().has_value());
      }
    }
    now = next;
    const std::size_t before = out.size();
    parser.Feed(data + at, length, now, out);
    CheckOutputs(out, before);
    deadline = CheckHeld(parser, now);
    // Expire before the deadline decides nothing.
    if (deadline) {
      const std::size_t fed = out.size();
      parser.Expire(*deadline - 1, out);
      Check(out.size() == fed && parser.Deadline() == deadline);
    }
    at += length;
  }
  if (const auto deadline = parser.Deadline()) {
    const std::size_t before = out.size();
    parser.Expire(*deadline, out);
    CheckOutputs(out, before);
  }
  Check(!parser.Deadline().has_value());
  Check(InputParserProbe::KeptBytes(parser) == 0);
  Check(out.size() <= size);  // every input took at least one byte
}

// The pieces and times of the second run, from the generator: a byte at a
// time or pieces of random lengths; all at one time stamp, or with gaps
// around the timeout, where the decisions change.
void ChooseFeeding(Generator& generator, Feeding& feeding) {
  feeding.cuts.clear();
  feeding.gaps.clear();
  if (generator.Below(4) == 0) {
    feeding.cuts.push_back(1);
  } else {
    const std::size_t count = 1 + generator.Below(16);
    for (std::size_t i = 0; i < count; ++i) {
      feeding.cuts.push_back(1 + generator.Below(generator.Below(4) == 0 ? 64 : 6));
    }
  }
  if (generator.Below(2) == 0) return;
  constexpr std::uint64_t kMs = 1'000'000;
  constexpr std::uint64_t kChoices[] = {
      0, 1, kMs, 10 * kMs, 24 * kMs, 25 * kMs - 1, 25 * kMs, 26 * kMs, 100 * kMs};
  const std::size_t count = 1 + generator.Below(16);
  for (std::size_t i = 0; i < count; ++i) {
    feeding.gaps.push_back(kChoices[generator.Below(std::size(kChoices))]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Kept between calls so that a run allocates nothing once they have grown.
  static Decoded pieces;
  static Decoded other;
  static Feeding feeding;
  static const Feeding kWhole;

  Generator generator(Hash(data, size));
  ChooseFeeding(generator, feeding);
  feeding.on_time = true;
  Run(data, size, feeding, pieces);
  if (!pieces.timed_out) {
    Run(data, size, kWhole, other);
  } else {
    feeding.on_time = false;
    Run(data, size, feeding, other);
    Check(other.timed_out);
  }
  Check(other.out == pieces.out);
  return 0;
}
