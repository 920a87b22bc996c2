// The battle as a value: made from its set-up in a record of its own,
// stepped with each frame's input, read through its view, saved and loaded.
// The same set-up and inputs are the same battle; what a frame asked (the
// exit taken, the match's end and its winner) comes back from the step.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "audio/se_manager.h"
#include "battle/battle.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "battle/base/runner_input.h"
#include "battle/records/battle_info.h"
#include "select/fighter_load.h"
#include "support/battle_data.h"

using namespace battle;

namespace battle_value_test {

// The round call holds the fighters for its first 213 frames.
constexpr int32_t kFrames = 213 + 120;

// The select's quick loader: the two fighters by their folder names.
class QuickFighters : public BtlFighterData {
 public:
  bool Load(const BattleSetup& setup, std::string* why) override {
    BattleInfo_Load();
    return selection::LoadQuickBattleFighters(battle::BtlState(), setup.fighters[0].name, setup.fighters[1].name, why);
  }
  void Release() override { selection::ReleaseFighterScripts(battle::BtlState()); }
};

BattleSetup DemoSetup(int32_t seed) {
  BattleSetup setup;
  setup.fighters[0].name = "demo_a";
  setup.fighters[1].name = "demo_b";
  setup.seeded = true;
  setup.seed = seed;
  return setup;
}

class BattleValue : public BattleDataTest {
 protected:
  QuickFighters fighters_;
};

TEST_F(BattleValue, TheSameSetUpAndInputsAreTheSameBattle) {
  const std::vector<BtlFrameInput> frames = PadFrames(BattleInputs::FromSeed(11), kFrames);
  Battle a(DemoSetup(24), fighters_, HeadlessHosts());
  Battle b(DemoSetup(24), fighters_, HeadlessHosts());
  Battle other_seed(DemoSetup(25), fighters_, HeadlessHosts());
  ASSERT_TRUE(a.Loaded() && b.Loaded() && other_seed.Loaded());
  bool seed_told = false;
  for (int32_t f = 0; f < kFrames; ++f) {
    const BtlStepResult ra = a.Step(frames[static_cast<size_t>(f)]);
    b.Step(frames[static_cast<size_t>(f)]);
    other_seed.Step(frames[static_cast<size_t>(f)]);
    ASSERT_TRUE(ra.go_on);
    ASSERT_EQ(a.Checksum(), b.Checksum()) << "frame " << f;
    seed_told = seed_told || a.Checksum() != other_seed.Checksum();
  }
  // The set-up's seed is the battle's: another seed is another battle.
  EXPECT_TRUE(seed_told);
  EXPECT_GT(a.View().Life(0), 0);
  EXPECT_NE(a.View().Fighter(1), nullptr);
}

// The set-up's words are the battle's own: the mode and the music reach its
// record, and nothing of them reaches the process's battle.
TEST_F(BattleValue, TheSetUpReachesItsOwnRecordOnly) {
  const int32_t process_mode = core::g_BtlSetting.GetGameMode();
  const int32_t process_music = BtlState().battle_bgm_number;
  BattleSetup setup = DemoSetup(24);
  setup.music = 7;
  setup.mode.game_mode = 2;
  setup.mode.active_player = 1;
  Battle battle(setup, fighters_, HeadlessHosts());
  ASSERT_TRUE(battle.Loaded());
  EXPECT_EQ(battle.Setup(), setup);
  const BattleState& record = battle.View().Record();
  EXPECT_EQ(record.own_words.setting.GetGameMode(), 2);
  EXPECT_EQ(record.own_words.scene.active_player, 1);
  EXPECT_EQ(record.battle_bgm_number, 7);
  EXPECT_EQ(core::g_BtlSetting.GetGameMode(), process_mode);
  EXPECT_EQ(BtlState().battle_bgm_number, process_music);
}

// A battle saved, run on, and loaded runs on as it did; an image that does
// not read is refused and leaves the battle as it was.
TEST_F(BattleValue, ALoadedImageRunsOnAsBefore) {
  const std::vector<BtlFrameInput> frames = PadFrames(BattleInputs::FromSeed(12), kFrames);
  Battle battle(DemoSetup(24), fighters_, HeadlessHosts());
  ASSERT_TRUE(battle.Loaded());
  constexpr int32_t kSaveAt = kFrames - 60;
  for (int32_t f = 0; f < kSaveAt; ++f) battle.Step(frames[static_cast<size_t>(f)]);
  std::vector<uint8_t> image;
  battle.Save(&image);
  const uint64_t saved = battle.Checksum();
  std::vector<uint64_t> first;
  for (int32_t f = kSaveAt; f < kFrames; ++f) {
    battle.Step(frames[static_cast<size_t>(f)]);
    first.push_back(battle.Checksum());
  }
  ASSERT_NE(first.back(), saved) << "the frames after the save changed nothing";
  const uint64_t before_refusal = battle.Checksum();
  std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(image.size() / 2));
  EXPECT_FALSE(battle.Load(cut));
  EXPECT_EQ(battle.Checksum(), before_refusal);
  ASSERT_TRUE(battle.Load(image));
  EXPECT_EQ(battle.Checksum(), saved);
  for (int32_t f = kSaveAt; f < kFrames; ++f) {
    battle.Step(frames[static_cast<size_t>(f)]);
    ASSERT_EQ(battle.Checksum(), first[static_cast<size_t>(f - kSaveAt)]) << "frame " << f;
  }
}

// A scene host that leaves a finished match, as the game's does: the
// match's end then asks to leave for the win demo.
class LeavingSceneHost : public HeadlessSceneHost {
 public:
  void ChangeScene(int32_t scene, int32_t /*entry_code*/) override { scenes.push_back(scene); }
  bool LeavesFinishedMatch() override { return leaves; }
  std::vector<int32_t> scenes;
  bool leaves = true;
};

BtlHosts HostsWith(BtlSceneHost& scene) {
  const BtlHosts h = HeadlessHosts();
  return BtlHosts(*h.presenter, *h.training, *h.tutorial, *h.pause_menu, *h.select, scene, *h.online, *h.talk, *h.cpu);
}

std::vector<BtlFrameInput> MatchFrames() {
  battle::InputScript script;
  std::string error;
  EXPECT_TRUE(script.Load(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", &error)) << error;
  const int64_t length = script.Length();
  return PadFrames(BattleInputs::FromScript(std::move(script)), length);
}

// A whole match that player 1 wins 2-0, kept where it ended: the step
// hands back the match's end and its winner on the frame it came, and no
// winner before.
TEST_F(BattleValue, TheStepHandsBackTheMatchEndAndItsWinner) {
  const std::vector<BtlFrameInput> frames = MatchFrames();
  Battle battle(DemoSetup(24), fighters_, HeadlessHosts());
  ASSERT_TRUE(battle.Loaded());
  int64_t match_over_at = -1;
  for (size_t f = 0; f < frames.size() && match_over_at < 0; ++f) {
    const BtlStepResult r = battle.Step(frames[f]);
    ASSERT_TRUE(r.go_on);
    ASSERT_EQ(r.exit_request, kBtlExitNone) << "frame " << f;
    if (r.match_over) {
      match_over_at = static_cast<int64_t>(f);
    } else {
      ASSERT_EQ(r.winner, -1) << "frame " << f;
    }
  }
  ASSERT_GE(match_over_at, 0) << "the match did not end";
  EXPECT_EQ(battle.LastStep().winner, 0);
  EXPECT_EQ(battle.View().Winner(), 0);
  EXPECT_EQ(battle.LastStep().result.winner, 0);
}

// The same match under a host that leaves finished matches: one frame
// hands back the exit to the win demo, the frame the scene change was
// asked on.
TEST_F(BattleValue, TheStepHandsBackTheExitItTook) {
  const std::vector<BtlFrameInput> frames = MatchFrames();
  LeavingSceneHost scene;
  Battle battle(DemoSetup(24), fighters_, HostsWith(scene));
  ASSERT_TRUE(battle.Loaded());
  int32_t exits = 0;
  for (size_t f = 0; f < frames.size() && exits == 0; ++f) {
    const size_t asked = scene.scenes.size();
    const BtlStepResult r = battle.Step(frames[f]);
    if (r.exit_request != kBtlExitNone) {
      ++exits;
      EXPECT_EQ(r.exit_request, kBtlExitWinDemo);
      ASSERT_EQ(scene.scenes.size(), asked + 1) << "frame " << f;
      EXPECT_EQ(scene.scenes.back(), kBtlExitSceneWinDemo);
    } else {
      ASSERT_EQ(scene.scenes.size(), asked) << "frame " << f;
    }
  }
  EXPECT_EQ(exits, 1);
}

// What the battle's scripts read of the sound lists comes with the
// fighters' load, not from a presenter: here, with no sound device open,
// each fighter's two voices (its attack shout and its hit grunt) still
// have their sizes, as they would with one.
TEST_F(BattleValue, TheFightersSoundFactsComeWithTheirLoad) {
  ASSERT_EQ(audio::SoundEffectManager().device, nullptr);
  Battle battle(DemoSetup(24), fighters_, HeadlessHosts());
  ASSERT_TRUE(battle.Loaded());
  const BtlSoundFacts& facts = battle.View().Record().sound_facts;
  for (int32_t player = 0; player < 2; ++player) {
    ASSERT_EQ(facts.lists[BtlSoundFacts::Index(player)].size(), 2u) << "player " << player;
    for (int32_t n = 0; n < 2; ++n) EXPECT_GT(facts.Get(player, n).bytes, 0) << "player " << player << " voice " << n;
  }
}

TEST_F(BattleValue, AFighterThatDoesNotLoadMakesNoBattle) {
  BattleSetup setup = DemoSetup(24);
  setup.fighters[1].name = "nobody_here";
  Battle battle(setup, fighters_, HeadlessHosts());
  EXPECT_FALSE(battle.Loaded());
  EXPECT_FALSE(battle.LoadError().empty());
  EXPECT_FALSE(battle.Step(BtlFrameInput{}).go_on);
}

}  // namespace battle_value_test
