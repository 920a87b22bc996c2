// The continue countdown's object: each count announced once by its own
// sound, and its voices and music when the win demo finalises it.
#include "match/continue_scene.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/temp_game_folder.h"
#include "audio/se_manager.h"
#include "audio/sound_call_log.h"
#include "core/main_script_vm.h"

using namespace match;

namespace {

// A stand-in countdown script: each update moves on to the next count of
// its list (the last one stays).
constexpr const char* kCountingScript =
    "::counts <- [9, 9, 8, 8, 8, 7, 12, -1, 0];\n"
    "::at <- -1;\n"
    "SceneContinueFunc <- {\n"
    "  function Initialize() {}\n"
    "  function Update() { if (::at < ::counts.len() - 1) ::at++; }\n"
    "  function Render() {}\n"
    "  function Finalize() {}\n"
    "  function GetSceneEnd() { return 0; }\n"
    "  function SetCount(n) {}\n"
    "  function GetCount() { return ::counts[::at]; }\n"
    "  function SetCountEnd() {}\n"
    "  function GetCountEnd() { return 0; }\n"
    "  function IsCountStart() { return 1; }\n"
    "}\n";

// Counts 9, 9, 8, 8, 8, 7 announce 9, 8 and 7 once each ("normal_se" 260
// less the count); a count above 9 or below 0 is silent; 0 is 260.
TEST(ContinueScene, EachCountIsAnnouncedOnceByItsOwnSound) {
  TempGameFolder folder;
  folder.Put("grpdat/Continue/continue.txt", kCountingScript);
  core::BattleScript_CreateVM();
  CScene_Continue& c = GetContinueScene();
  c.chara_no = -1;
  ASSERT_TRUE(ContinueScene_Load());
  ContinueScene_Init(-1);
  audio::SoundCallLog sounds;
  for (int32_t frame = 0; frame < 9; ++frame) EXPECT_EQ(ContinueScene_UpdateScript(0), 0) << frame;
  EXPECT_EQ(sounds.Elements(audio::SoundCall::kStartAtOnce), (std::vector<int32_t>{251, 252, 253, 260}));
  c.Finalize();
  core::BattleScript_Release();
}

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
