// Every peer packet of a match is sealed by its sender and opened by its
// receiver, 60 or more a second each way, beside the battle's own frame:
//   seal of a 100-byte packet   2 us or less
//   open of a 100-byte packet   2 us or less
// The open is timed on packets sealed beforehand, each opened once (as the
// replay window demands), by a fresh receiver for each batch.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "../goal_reporter.h"
#include "storefront/peer_seal.h"

namespace {

constexpr uint64_t kSender = 0x0110000100000A01ull;
constexpr uint64_t kReceiver = 0x0110000100000B02ull;
constexpr size_t kPacketBytes = 100;
constexpr size_t kBatch = 4096;

void BM_Seal100(benchmark::State& state) {
  storefront::PeerSeal seal(kSender, kReceiver, storefront::MakePairKey());
  std::vector<uint8_t> payload(kPacketBytes, 0x5A);
  std::vector<uint8_t> out;
  out.reserve(kPacketBytes + storefront::kSealOverheadBytes);
  for (auto _ : state) {
    seal.Seal(0, payload.data(), payload.size(), &out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Seal100);

void BM_Open100(benchmark::State& state) {
  const storefront::PairKey key = storefront::MakePairKey();
  storefront::PeerSeal sender(kSender, kReceiver, key);
  std::vector<uint8_t> payload(kPacketBytes, 0x5A);
  std::vector<std::vector<uint8_t>> batch(kBatch);
  for (auto& p : batch) sender.Seal(0, payload.data(), payload.size(), &p);
  auto receiver = std::make_unique<storefront::PeerSeal>(kReceiver, kSender, key);
  std::vector<uint8_t> plain;
  plain.reserve(kPacketBytes);
  int32_t channel = 0;
  size_t next = 0;
  bool all_opened = true;
  for (auto _ : state) {
    if (next == kBatch) {
      state.PauseTiming();
      receiver = std::make_unique<storefront::PeerSeal>(kReceiver, kSender, key);
      next = 0;
      state.ResumeTiming();
    }
    const std::vector<uint8_t>& p = batch[next++];
    all_opened &= receiver->Open(p.data(), p.size(), &plain, &channel) == storefront::OpenResult::kOpened;
    benchmark::DoNotOptimize(plain.data());
  }
  if (!all_opened) state.SkipWithError("a sealed packet did not open");
}
BENCHMARK(BM_Open100);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  bench::PrintGoal("seal of 100 bytes", reporter.Us("BM_Seal100"), 2.0, "us");
  bench::PrintGoal("open of 100 bytes", reporter.Us("BM_Open100"), 2.0, "us");
  benchmark::Shutdown();
  return 0;
}
