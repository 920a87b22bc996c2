// The demo data set's sounds, loaded the way start-up loads them.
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
  for (int n : {0, 1, 40, 41, 82, 84, 98, 99, 150}) EXPECT_TRUE(IsValidBgmNo(n)) << n;
  EXPECT_FALSE(IsBgmRecordable(150));
  ASSERT_TRUE(LoadBgm(40));
  StartBgm();
  EXPECT_EQ(GetPlayingBgmNo(), 40);
  EXPECT_EQ(GetBgmStream()->source_loop.load(), 1);
  StopAndFreeBgm();
}

}  // namespace
