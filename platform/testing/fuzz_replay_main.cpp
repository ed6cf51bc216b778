// Runs a fuzz target without libFuzzer: every file of the corpus folders given on the command line,
// then seeded mutations of them (bit flips, truncation, splices, length-field noise), so each
// target sees malformed input in every sanitizer test run. Deterministic: the same inputs in the
// same order each run; the mutations end after SUITE_FUZZ_ROUNDS rounds or once the replay has run
// for SUITE_FUZZ_REPLAY_SECONDS, whichever comes first.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

void Run(const Bytes& input) { LLVMFuzzerTestOneInput(input.data(), input.size()); }

Bytes Mutate(const Bytes& seed, std::mt19937& rng) {
  Bytes out = seed;
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    switch (rng() % 6) {
      case 0:  // flip a bit
        if (!out.empty()) out[rng() % out.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // truncate
        if (!out.empty()) out.resize(rng() % out.size());
        break;
      case 2:  // set a byte to an edge value
        if (!out.empty()) {
          static const std::uint8_t edges[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, '<', '&', ';', '%', '"'};
          out[rng() % out.size()] = edges[rng() % sizeof edges];
        }
        break;
      case 3:  // overwrite four bytes with a large number (length fields)
        if (out.size() >= 4) {
          const std::size_t at = rng() % (out.size() - 3);
          const std::uint32_t v = (rng() % 2) ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rng());
          for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        break;
      case 4:  // insert random bytes
      {
        const std::size_t at = out.empty() ? 0 : rng() % (out.size() + 1);
        const std::size_t n = 1 + rng() % 16;
        Bytes noise(n);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), noise.begin(), noise.end());
      } break;
      case 5:  // duplicate a slice
        if (out.size() >= 2) {
          const std::size_t from = rng() % out.size();
          const std::size_t len = 1 + rng() % (out.size() - from);
          Bytes slice(out.begin() + static_cast<std::ptrdiff_t>(from),
                      out.begin() + static_cast<std::ptrdiff_t>(from + len));
          out.insert(out.begin() + static_cast<std::ptrdiff_t>(rng() % out.size()), slice.begin(), slice.end());
        }
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Bytes> seeds{Bytes{}};
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i], ec)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  const char* rounds = std::getenv("SUITE_FUZZ_ROUNDS");
  const int perSeed = rounds ? std::atoi(rounds) : 2000;
  // The mutations stop at their time budget, so that every replay takes a fixed share of the tests.
  const char* seconds = std::getenv("SUITE_FUZZ_REPLAY_SECONDS");
  const auto budget = std::chrono::duration<double>(seconds ? std::atof(seconds) : 3.0);
  const auto start = std::chrono::steady_clock::now();
  std::mt19937 rng(0x5EED);
  std::size_t runs = 0;
  for (const auto& seed : seeds) {
    Run(seed);
    ++runs;
  }
  // One mutation of each seed a round, so a replay cut by its budget has still mutated every seed.
  bool cut = false;
  for (int round = 0; round < perSeed && !cut; ++round) {
    for (const auto& seed : seeds) {
      Run(Mutate(seed, rng));
      ++runs;
    }
    cut = std::chrono::steady_clock::now() - start >= budget;
  }
  // Pure noise of growing sizes.
  for (std::size_t n = 1; n <= 4096; n *= 2) {
    Bytes noise(n);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    Run(noise);
    ++runs;
  }
  std::printf("%zu inputs replayed from %zu seeds%s\n", runs, seeds.size(), cut ? " (time budget reached)" : "");
  return 0;
}
