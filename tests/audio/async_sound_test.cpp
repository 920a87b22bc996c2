/*
 * Plays generated voice files through CAsyncSoundLoader and checks its states, its buffers and the
 * sound that comes out. A test writes a file, opens it by a path without extension, calls Begin,
 * then calls Update repeatedly while the loader's own thread reads and builds. Once the state is
 * kPlaying, rendering blocks of the mix moves the voice on towards kFinished. Since the thread
 * runs in its own time, the tests poll with a step limit instead of expecting a state after a
 * fixed number of updates.
 */
#include <chrono>
#include <cstring>

#include "audio/async_sound.h"
#include "audio_fixture.h"

using namespace audio;

namespace {

using audio_test::RenderMono;
using audio_test::TonePower;
using sound_tools::Tone;
using sound_tools::Wave;

class AsyncSoundTest : public audio_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // Each row pairs a volume type with its volume; both types start at 10000 so that a test only
    // lowers what it is about.
    const int32_t volumes[2][2] = {{0, 10000}, {1, 10000}};
    SoundEffectManager().SetSeVolumeTypeVolumes(volumes, 2);
  }
  // Updates once per rendered block until the loader leaves the busy states;
  // while the loader thread still reads or builds, waits for it instead.
  std::vector<float> RunToEnd(CAsyncSoundLoader* loader, std::vector<int32_t>* states = nullptr) {
    std::vector<float> mix;
    // The step limit only keeps a stuck loader from hanging the run. Reaching it is not reported
    // here, so callers check for kFinished themselves.
    for (int step = 0; step < 20000 && loader->GetState() != CAsyncSoundLoader::kFinished; ++step) {
      const int32_t s = loader->Update();
      // Repeated states are folded into one entry, so the list shows transitions and not how long
      // each state lasted.
      if (states && (states->empty() || states->back() != s)) states->push_back(s);
      if (s != CAsyncSoundLoader::kPlaying) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      // 441 samples at 44100 Hz are 10 ms, so a 0.3 second voice takes about 30 of these blocks.
      std::vector<float> part = RenderMono(441);
      mix.insert(mix.end(), part.begin(), part.end());
    }
    // Adds the state the loop ended in when the last Update did not return it.
    if (states && states->back() != loader->GetState()) states->push_back(loader->GetState());
    return mix;
  }
};

TEST_F(AsyncSoundTest, PrefersTheOggFile) {
  // Both files share one stem but hold different tones, so the mix itself tells which was chosen:
  // 400 Hz for the ogg, 1000 Hz for the wav.
  Write("voice/v01.ogg", sound_tools::OggVorbisImage(Tone(Wave::kSine, 400, 0.3, 44100, 1, 0.5), 1, 44100, 0.3f));
  Write("voice/v01.wav", sound_tools::WaveImage(Tone(Wave::kSine, 1000, 0.3, 44100, 1, 0.5), 1, 44100));
  CAsyncSoundLoader loader;
  ASSERT_TRUE(loader.Open("voice/v01"));
  EXPECT_EQ(loader.GetState(), CAsyncSoundLoader::kOpened);
  ASSERT_TRUE(loader.Begin());
  EXPECT_TRUE(loader.IsBusy());
  std::vector<int32_t> states;
  const std::vector<float> mix = RunToEnd(&loader, &states);
  ASSERT_EQ(loader.GetState(), CAsyncSoundLoader::kFinished);
  EXPECT_FALSE(loader.IsBusy());
  EXPECT_GT(audio_test::Peak(mix), 0.2);
  EXPECT_GT(TonePower(mix, 400, 44100), 20 * TonePower(mix, 1000, 44100));
  EXPECT_NE(std::find(states.begin(), states.end(), CAsyncSoundLoader::kPlaying), states.end());
  loader.Stop();
  EXPECT_EQ(loader.GetState(), CAsyncSoundLoader::kIdle);
}

TEST_F(AsyncSoundTest, NothingToPlay) {
  CAsyncSoundLoader loader;
  EXPECT_TRUE(loader.Begin());  // idle: finished at once
  EXPECT_EQ(loader.GetState(), CAsyncSoundLoader::kFinished);
  loader.Stop();
  EXPECT_FALSE(loader.Open("voice/none"));
  EXPECT_EQ(loader.GetState(), CAsyncSoundLoader::kIdle);
  EXPECT_FALSE(loader.Open(nullptr));
  EXPECT_FALSE(loader.Open(""));
  // The failed opens left the loader idle, so Begin succeeds again with nothing to play. The call
  // after that is refused because the loader is already finished.
  EXPECT_TRUE(loader.Begin());
  EXPECT_EQ(loader.GetState(), CAsyncSoundLoader::kFinished);
  EXPECT_FALSE(loader.Begin());
}

TEST_F(AsyncSoundTest, UndecodableFileStillFinishes) {
  Write("voice/bad.wav", audio_test::Bytes("RIFF but not a sound in any way at all"));
  CAsyncSoundLoader loader;
  ASSERT_TRUE(loader.Open("voice/bad"));
  // Open and Begin do not look at the contents. Bad data ends in kFinished with no buffer, so a
  // caller waiting for the end is not left hanging.
  ASSERT_TRUE(loader.Begin());
  std::vector<int32_t> states;
  RunToEnd(&loader, &states);
  EXPECT_EQ(loader.GetState(), CAsyncSoundLoader::kFinished);
  EXPECT_EQ(loader.element.buffer, nullptr);
}

TEST_F(AsyncSoundTest, VolumeIsTheVoiceOptionUnderTheEffectFade) {
  Write("voice/v.wav", sound_tools::WaveImage(Tone(Wave::kSine, 500, 0.2, 44100, 1, 0.5), 1, 44100));
  const int32_t volumes[2][2] = {{0, 3000}, {1, 10000}};
  SoundEffectManager().SetSeVolumeTypeVolumes(volumes, 2);
  // The numbers differ so that a wrong source shows: volume type 1 gives 10000 and fade 0 at 50
  // percent makes it 5000. Type 0 would give 1500 under the same fade, and fade 1 would give 1000.
  GetSeFade(0)->Start(0, 50);
  GetSeFade(0)->Step();
  GetSeFade(1)->Start(0, 10);
  GetSeFade(1)->Step();
  CAsyncSoundLoader loader;
  ASSERT_TRUE(loader.Open("voice/v"));
  ASSERT_TRUE(loader.Begin());
  // The loader thread builds the buffer in its own time; wait for it.
  for (int i = 0; i < 10000 && loader.GetState() != CAsyncSoundLoader::kPlaying; ++i) {
    loader.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(loader.GetState(), CAsyncSoundLoader::kPlaying);
  EXPECT_EQ(loader.element.current_volume, 10000);
  EXPECT_EQ(loader.element.buffer->volume, 5000);
  loader.Stop();
  // The fades are shared by all effects, not owned by this loader, so they are reset before the
  // next test.
  ResetSeFades();
}

TEST_F(AsyncSoundTest, MutedVoiceRunsThroughSilently) {
  Write("voice/v.wav", sound_tools::WaveImage(Tone(Wave::kSine, 500, 0.1, 44100, 1, 0.5), 1, 44100));
  SetSoundAttractFlag(1);
  SetSoundInAttractSetting(0);
  // Both types are at full volume, so the silence can only come from the attract setting.
  const int32_t volumes[2][2] = {{0, 10000}, {1, 10000}};
  SoundEffectManager().SetSeVolumeTypeVolumes(volumes, 2);
  CAsyncSoundLoader loader;
  ASSERT_TRUE(loader.Open("voice/v"));
  ASSERT_TRUE(loader.Begin());
  std::vector<int32_t> states;
  const std::vector<float> mix = RunToEnd(&loader, &states);
  EXPECT_EQ(loader.GetState(), CAsyncSoundLoader::kFinished);
  EXPECT_LT(audio_test::Peak(mix), 0.001);
}

TEST_F(AsyncSoundTest, StopWhileReadingCancelsTheRead) {
  Write("voice/long.wav", sound_tools::WaveImage(Tone(Wave::kSine, 500, 3.0, 44100, 2, 0.5), 2, 44100));
  CAsyncSoundLoader loader;
  // 3 seconds of 16-bit stereo at 44100 Hz are 529200 bytes plus a 44-byte header, which makes 130
  // chunks of 4096.
  loader.file.SetChunkSize(4096);
  loader.file.SetPause(20);  // about 130 chunks: the read is still running
  ASSERT_TRUE(loader.Open("voice/long"));
  ASSERT_TRUE(loader.Begin());
  loader.Update();
  loader.Stop();
  EXPECT_EQ(loader.GetState(), CAsyncSoundLoader::kIdle);
  EXPECT_EQ(loader.element.buffer, nullptr);
}

TEST_F(AsyncSoundTest, ExternalBufferIsReusedAndKept) {
  Write("voice/a.wav", sound_tools::WaveImage(Tone(Wave::kSine, 500, 0.05, 44100, 1, 0.5), 1, 44100));
  Write("voice/b.wav", sound_tools::WaveImage(Tone(Wave::kSine, 700, 0.1, 44100, 1, 0.5), 1, 44100));
  std::vector<uint8_t> external;
  CAsyncSoundLoader loader;
  // The loader keeps a pointer to this vector, which is declared first and so outlives it.
  loader.SetExternalBuffer(&external);
  ASSERT_TRUE(loader.Open("voice/a"));
  ASSERT_TRUE(loader.Begin());
  RunToEnd(&loader);
  // 0.05 seconds are 2205 samples of 2 bytes, 4410 in all, behind the 44-byte header: the vector
  // holds the whole file image.
  EXPECT_EQ(external.size(), 44u + 4410u);
  EXPECT_EQ(0, std::memcmp(external.data(), "RIFF", 4));
  ASSERT_TRUE(loader.Open("voice/b"));
  ASSERT_TRUE(loader.Begin());
  RunToEnd(&loader);
  EXPECT_EQ(loader.GetState(), CAsyncSoundLoader::kFinished);
  // The size matches the second file alone, so its image replaced the first and was not appended.
  EXPECT_EQ(external.size(), 44u + 8820u);
  loader.Reset();
  EXPECT_EQ(loader.external, nullptr);
}

}  // namespace
