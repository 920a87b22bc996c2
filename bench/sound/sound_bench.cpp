// A music segment (two seconds of stereo 44.1 kHz) must decode in a small
// fraction of its playing time on the refill thread, a twentieth at most,
// which the summary after the runs prints; effects load while a scene sets
// up.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../goal_reporter.h"

#include "audio/ogg_source.h"
#include "audio/se_list_script.h"
#include "audio/sound_device.h"
#include "sound_synth.h"

using namespace audio;

namespace {

// Encoded once, on the first call, and kept for the life of the process. The library may call a
// benchmark function several times while it settles the iteration count, and the later calls reuse
// the same bytes.
const std::vector<uint8_t>& MusicImage() {
  static const std::vector<uint8_t> image = [] {
    // Six notes of half a second make 3 s, the same length as the tone mixed in below.
    std::vector<int16_t> pcm = sound_tools::Melody(
        sound_tools::Wave::kSaw, {{220, 0.5}, {277, 0.5}, {330, 0.5}, {440, 0.5}, {330, 0.5}, {277, 0.5}}, 44100, 2, 0.3);
    sound_tools::Mix(&pcm, sound_tools::Tone(sound_tools::Wave::kSine, 880, 3.0, 44100, 2, 0.2));
    return sound_tools::OggVorbisImage(pcm, 2, 44100, 0.2f);
  }();
  return image;
}

void BM_OggDecodeMusicSegment(benchmark::State& state) {
  const std::vector<uint8_t>& image = MusicImage();
  // The record points into the static image, which outlives the source reading from it.
  OggMemoryImage record{image.data(), image.size(), 0};
  COggSource source;
  if (!source.OpenMemory(&record)) {
    state.SkipWithError("the generated stream does not open");
    return;
  }
  // 2 s x 44100 frames x 2 channels x 2 bytes a sample = 352800 bytes.
  std::vector<uint8_t> segment(2 * 44100 * 2 * 2);  // two seconds
  for (auto _ : state) {
    benchmark::DoNotOptimize(source.Decode(segment.data(), static_cast<int32_t>(segment.size()), true));
  }
  // The rate is in decoded PCM bytes, not in compressed ones.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(segment.size()));
}
BENCHMARK(BM_OggDecodeMusicSegment)->Unit(benchmark::kMillisecond);

void BM_SeListScriptRead(benchmark::State& state) {
  std::string text = "SeList_Table <- { Path = [\"se/system/\"], Status = [\n";
  // Every third entry is null, from the first on: 100 nulls among 200 effects.
  for (int i = 0; i < 300; ++i)
    text += (i % 3 == 0) ? "null,\n"
                         : "{ file = \"effect_" + std::to_string(i) + "\", type = 1, category = 2, prio = 10 },\n";
  text += "] }";
  for (auto _ : state) {
    // A fresh table each time, so that no parse adds to the last one's entries; its set-up and
    // release are timed too.
    SeListTableData table;
    benchmark::DoNotOptimize(ParseSeListScript(text.data(), text.size(), nullptr, &table, nullptr));
  }
}
BENCHMARK(BM_SeListScriptRead)->Unit(benchmark::kMicrosecond);

void BM_VolumeLaw(benchmark::State& state) {
  int32_t v = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LinearVolumeToAttenuation(v));
    // Stays within 0..10000 (9990 + 37 wraps to 26). As 37 and 10001 share no factor, all 10001
    // values come up before one repeats.
    v = (v + 37) % 10001;
  }
}
BENCHMARK(BM_VolumeLaw);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  constexpr double kSegmentUs = 2.0 * 1000000.0;  // the segment's playing time
  // The name must match the registered function's. A decode of 100 ms gives 100000 / 2000000 =
  // 0.05, right at the goal.
  bench::PrintGoal("segment decode / playing", reporter.Us("BM_OggDecodeMusicSegment") / kSegmentUs, 0.05, "x");
  benchmark::Shutdown();
  return 0;
}
