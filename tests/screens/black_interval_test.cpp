#include <gtest/gtest.h>

#include "audio/sound_call_log.h"
#include "audio/sys_voice_player.h"
#include "scene/scene_control.h"
#include "screens/black_interval.h"
#include "screens/system_screens.h"

namespace {

using audio::SoundCall;

// The pause's clock: two and a half seconds exactly is not over yet.
TEST(BlackInterval, ThePauseEndsAfterMoreThanTwoAndAHalfSeconds) {
  scene::g_SceneWords.clock_frames = 99;
  scene::g_SceneWords.clock_sub = 7;
  audio::SoundCallLog log;
  screens::ResetBlackoutScreen(1);
  EXPECT_EQ(scene::g_SceneWords.clock_frames, 0);
  EXPECT_EQ(scene::g_SceneWords.clock_sub, 0);
  EXPECT_FALSE(screens::BlackInterval_IsDone());
  for (int i = 0; i < 150; ++i) scene::TickSceneClock();
  EXPECT_FALSE(screens::BlackInterval_IsDone());
  scene::TickSceneClock();
  EXPECT_TRUE(screens::BlackInterval_IsDone());
  EXPECT_EQ(scene::g_SceneWords.clock_sub, 151);
  // The clock has no end of its own: it stays done until the next reset.
  for (int i = 0; i < 600; ++i) scene::TickSceneClock();
  EXPECT_TRUE(screens::BlackInterval_IsDone());
  screens::ResetBlackoutScreen(1);
  EXPECT_FALSE(screens::BlackInterval_IsDone());
}

// The reset stops the music and any system voice and plays the pause's
// sound: 155 for the black interval, 153 for another kind.
TEST(BlackInterval, AResetStopsTheMusicAndVoiceAndPlaysThePauseSound) {
  audio::SysVoicePlayer_Construct();
  audio::GetSysVoicePlayer().request = audio::kSysVoiceRequested;
  audio::SoundCallLog log;
  screens::SystemScreens().ResetBlackoutScreen(1);
  EXPECT_EQ(log.Count(SoundCall::kStopMusic), 1);
  EXPECT_EQ(log.Elements(SoundCall::kStartAtOnce), std::vector<int32_t>{155});
  EXPECT_EQ(audio::GetSysVoicePlayer().request, audio::kSysVoiceNoRequest);
  log.Clear();
  screens::ResetBlackoutScreen(2);
  EXPECT_EQ(log.Elements(SoundCall::kStartAtOnce), std::vector<int32_t>{153});
  audio::SysVoicePlayer_Destroy();
}

}  // namespace
