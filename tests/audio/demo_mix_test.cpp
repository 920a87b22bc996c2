// The demo set's battle sound as the player hears it: rendered through the
// sound layer's own chain (the music list's volume, the stream, the option
// volumes the battle applies, the fighter's effect list and its volumes)
// into the loopback device, then measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/battle_sound_volume.h"
#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio_fixture.h"
#include "audio/sound_files.h"
#include "core/game_file.h"

using namespace audio;

namespace {

constexpr int32_t kMixRate = 44100;
constexpr int32_t kMixBlock = kMixRate / 20;  // 50 ms

class DemoMix : public audio_test::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    core::SetDataRoot(GAME_DATA_ROOT);
    SetSoundOptionPercents(SoundOptionPercents{});
    ApplyBattleSoundVolume();
  }
  void TearDown() override {
    SoundEffectManager().DeleteAllLists();
    SetSoundOptionPercents(SoundOptionPercents{});
    SoundTest::TearDown();
  }
  // The loudest 50 ms of `blocks` rendered blocks, in dB of full scale;
  // `each` runs before every block (the stream's refill, a new hit).
  template <typename Each>
  static double LoudestOf(int32_t blocks, Each each) {
    double loudest = 0.0;
    for (int32_t b = 0; b < blocks; ++b) {
      each(b);
      // Per output channel, as a listener hears each speaker: a centred
      // mono effect is 3 dB down on each side, as the music's channels are
      // whatever they are.
      std::vector<int16_t> raw;
      audio_test::RenderMono(kMixBlock, &raw);
      double energy = 0.0;
      for (int16_t v : raw) energy += (v / 32768.0) * (v / 32768.0);
      loudest = std::max(loudest, energy / static_cast<double>(raw.size()));
    }
    return 10.0 * std::log10(std::max(loudest, 1e-20));
  }
  static double MusicLevel(int32_t piece, int32_t blocks) {
    EXPECT_TRUE(LoadBgm(piece)) << piece;
    StartBgm();
    const double level = LoudestOf(blocks, [](int32_t) {
      if (CDSoundStreamBuffer* stream = GetBgmStream()) stream->ServiceRefill();
    });
    StopAndFreeBgm();
    return level;
  }
};

// At the options' equal defaults, a fighter's shout and hit grunt are heard
// over either battle piece: their loudest moment at least 3 dB above the
// music's loudest. And a music volume set while a piece plays reaches it.
TEST_F(DemoMix, AFightersSoundsSitOverTheBattleMusicAndTheMusicVolumeReachesWhatPlays) {
  if (!GetSoundDevice() || !GetSoundDevice()->has_output) GTEST_SKIP() << "no loopback output";
  LoadBgmList();
  const double music = std::max(MusicLevel(0, 60), MusicLevel(1, 60));
  ASSERT_GT(music, -40.0) << "the battle music is silent";
  std::vector<uint8_t> text;
  ASSERT_TRUE(ReadSoundFileWhole("./data/demo_a/demo_a_se_list.txt", &text));
  ASSERT_TRUE(RunSeListScript(reinterpret_cast<const char*>(text.data()), text.size(), "demo_a"));
  ASSERT_TRUE(SoundEffectManager().LoadPendingList("demo_a"));
  for (int32_t element : {0, 1}) {
    const double level = LoudestOf(10, [&](int32_t b) {
      if (b == 0) {
        EXPECT_TRUE(SoundEffectManager().Play("demo_a", element, nullptr)) << element;
        SoundEffectManager().UpdateSoundRequests();
      }
    });
    EXPECT_GE(level, music + 3.0) << "element " << element << " at " << level << " dB, the music at " << music;
  }
  // Half the music volume set while the piece plays: it sounds as the
  // piece started afresh at that volume does, well under the full one.
  const auto refill = [](int32_t) {
    if (CDSoundStreamBuffer* stream = GetBgmStream()) stream->ServiceRefill();
  };
  ASSERT_TRUE(LoadBgm(0));
  StartBgm();
  const double full = LoudestOf(40, refill);
  SoundOptionPercents half;
  half.music = 50;
  SetSoundOptionPercents(half);
  ApplyBattleSoundVolume();
  LoudestOf(4, refill);  // the new gain settles
  const double changed = LoudestOf(40, refill);
  StopAndFreeBgm();
  const double fresh = MusicLevel(0, 44);
  EXPECT_LT(changed, full - 3.0) << full << " then " << changed;
  EXPECT_NEAR(changed, fresh, 1.0) << "changed while playing " << changed << ", started at it " << fresh;
}

}  // namespace
