// The continue countdown's object as the win demo leaves it: its voices
// and its music when it is finalised.
#include "match/continue_scene.h"

#include <gtest/gtest.h>

#include "audio/se_manager.h"

using namespace match;

namespace {

// The decided voice ("continue!") is still being said as the lost stage is
// prepared again: finalising the countdown drops the other two voices and
// keeps it, and only StopContinueVoice (the next load, the title) ends it.
TEST(ContinueScene, FinalisingKeepsTheDecidedVoicePlayingOn) {
  CScene_Continue& c = GetContinueScene();
  for (auto& voice : c.voices) voice = audio::CSoundEffect_Element::Create(&audio::SoundEffectManager());
  ASSERT_NE(c.voices[CScene_Continue::kVoiceDecide], nullptr);
  c.running = 1;
  EXPECT_TRUE(c.Finalize());
  EXPECT_EQ(c.running, 0);
  EXPECT_EQ(c.voices[CScene_Continue::kVoiceShow], nullptr);
  EXPECT_EQ(c.voices[CScene_Continue::kVoiceEnd], nullptr);
  EXPECT_NE(c.voices[CScene_Continue::kVoiceDecide], nullptr);
  EXPECT_FALSE(c.Finalize()) << "once finalised, nothing more to do";
  StopContinueVoice();
  EXPECT_EQ(c.voices[CScene_Continue::kVoiceDecide], nullptr);
}

}  // namespace
