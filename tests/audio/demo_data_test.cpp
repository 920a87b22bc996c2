// The demo data set's sounds, loaded the way start-up loads them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/ogg_source.h"
#include "audio/sound_startup.h"
#include "audio/stream_buffer.h"
#include "audio_fixture.h"

using namespace audio;
using namespace core;

namespace {

class DemoSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDataRoot(GAME_DATA_ROOT);
    SetSaveRoot(audio_test::ScratchRoot("DemoSounds"));
    // Not in attract mode, whatever an earlier case of this process left.
    SetSoundAttractFlag(0);
    SetSoundInAttractSetting(1);
    StartGameSound();
  }
  void TearDown() override {
    ReleaseGameSound();
    SetDataRoot(".");
    SetSaveRoot(".");
  }
};

TEST_F(DemoSounds, SystemListHasTheMenuSounds) {
  ASSERT_TRUE(GetSoundDevice()) << "start-up creates the device object";
  if (!GetSoundDevice()->has_output) GTEST_SKIP() << "no OpenAL output at all (not even the null driver)";
  CSEff_ElementList* list = SoundEffectManager().FindList("normal_se");
  ASSERT_TRUE(list);
  for (int i : {91, 93, 95, 96, 143, 150, 151, 152, 153, 155, 156, 157, 160, 273, 275}) {
    CSoundEffect_Element* e = list->At(i);
    ASSERT_TRUE(e) << i;
    EXPECT_TRUE(e->buffer) << i;
    EXPECT_FALSE(e->has_pending) << i;
  }
  EXPECT_EQ(list->At(0), nullptr);
  EXPECT_TRUE(SoundEffectManager().PlayNormal(156));
  EXPECT_TRUE(list->At(156)->IsPlaying());
}

TEST_F(DemoSounds, MusicListAndLoopingPieces) {
  if (!GetSoundDevice() || !GetSoundDevice()->has_output) GTEST_SKIP() << "no OpenAL output";
  // Every number a screen plays: the game over and game clear's 83 too.
  for (int n : {0, 1, 40, 41, 82, 83, 84, 98, 99, 150}) EXPECT_TRUE(IsValidBgmNo(n)) << n;
  EXPECT_FALSE(IsBgmRecordable(150));
  ASSERT_TRUE(LoadBgm(40));
  StartBgm();
  EXPECT_EQ(GetPlayingBgmNo(), 40);
  EXPECT_EQ(GetBgmStream()->source_loop.load(), 1);
  StopAndFreeBgm();
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 16-bit samples of a wave file's data chunk, or of a whole Ogg stream.
std::vector<int16_t> Samples(const std::filesystem::path& path, int32_t* rate, int32_t* channels) {
  std::vector<uint8_t> bytes = FileBytes(path);
  std::vector<int16_t> out;
  if (path.extension() == ".ogg") {
    OggMemoryImage image{bytes.data(), bytes.size(), 0};
    COggSource source;
    if (!source.OpenMemory(&image)) return out;
    *rate = static_cast<int32_t>(source.format.samples_per_sec);
    *channels = source.format.channels;
    std::vector<uint8_t> pcm(static_cast<size_t>(source.total));
    pcm.resize(static_cast<size_t>(source.Decode(pcm.data(), static_cast<int32_t>(pcm.size()), false)));
    out.resize(pcm.size() / 2);
    std::memcpy(out.data(), pcm.data(), out.size() * 2);
    return out;
  }
  if (bytes.size() < 44) return out;
  std::memcpy(channels, &bytes[22], 2);
  *channels &= 0xFFFF;
  std::memcpy(rate, &bytes[24], 4);
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      out.resize(std::min<size_t>(size, bytes.size() - at - 8) / 2);
      std::memcpy(out.data(), &bytes[at + 8], out.size() * 2);
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// How loud a sound is heard: the RMS of its loudest 50 ms in dB of full
// scale, per output channel (a mono source is panned to the centre, 3 dB
// down on each side).
double Loudness(const std::filesystem::path& path) {
  int32_t rate = 0, channels = 0;
  const std::vector<int16_t> pcm = Samples(path, &rate, &channels);
  if (pcm.empty() || rate <= 0 || channels <= 0) return -200.0;
  const size_t frames = pcm.size() / static_cast<size_t>(channels), window = static_cast<size_t>(rate / 20);
  double loudest = 0.0;
  for (size_t start = 0; start < frames; start += window / 2) {
    const size_t end = std::min(frames, start + window);
    double energy = 0.0;
    for (size_t i = start * channels; i < end * channels; ++i) energy += (pcm[i] / 32768.0) * (pcm[i] / 32768.0);
    loudest = std::max(loudest, energy / static_cast<double>(window * channels));
    if (end == frames) break;
  }
  return 10.0 * std::log10(std::max(loudest, 1e-20)) - (channels == 1 ? 3.01 : 0.0);
}

// At equal volume settings (the options' defaults set music, effects and
// voices alike) every effect, call and voice of the demo set is heard over
// every piece of music: its loudest moment at least 3 dB above the loudest
// of the music.
TEST(DemoSoundMix, EffectsAndVoicesSitOverTheMusic) {
  namespace fs = std::filesystem;
  const fs::path root(GAME_DATA_ROOT);
  double music = -200.0;
  std::string loudest_piece;
  for (const fs::directory_entry& e : fs::directory_iterator(root / "Bgm")) {
    if (e.path().extension() != ".ogg") continue;
    const double level = Loudness(e.path());
    if (level > music) music = level, loudest_piece = e.path().filename().string();
  }
  ASSERT_GT(music, -60.0) << "no music read under " << (root / "Bgm");
  int effects = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root / "se")) {
    if (e.path().extension() != ".wav") continue;
    ++effects;
    EXPECT_GE(Loudness(e.path()), music + 3.0)
        << fs::relative(e.path(), root) << " against " << loudest_piece << " at " << music << " dB";
  }
  EXPECT_GT(effects, 50);
}

}  // namespace
