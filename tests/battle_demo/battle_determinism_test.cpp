// The battle's first law, checked on whole demo battles: the same inputs give
// the same battle; a battle saved, run on, loaded and run again repeats
// itself; every rollback of 1 to 8 frames lands where the straight run did;
// and (in the end-to-end tests, through the game binary) a recorded battle
// still plays as it was recorded: the golden file in tests/battle/data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_state_image.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/effect_object.h"
#include "battle/battle_words.h"
#include "core/mode_words.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

using battle::BattleInputs;
using battle::InputScript;

std::string DataPath(const std::string& name) { return std::string(GAME_SOURCE_DIR) + "/tests/battle/data/" + name; }

BattleInputs ScriptInputs(const std::string& name) {
  InputScript script;
  std::string error;
  EXPECT_TRUE(script.Load(DataPath(name), &error)) << error;
  return BattleInputs::FromScript(std::move(script));
}

TEST(BattleDeterminism, DemoFightersWalkAndJump) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs inputs = ScriptInputs("walk_and_jump.txt");
  const PLAYER_DATA* p1 = &BtlState().PlayerData[0];
  const int32_t start_x = p1->pos_x;
  // Half a second standing, then walking forward (right for player 1).
  b.Run(&inputs, 0, 30);
  EXPECT_EQ(p1->pos_x, start_x);
  EXPECT_EQ(p1->move.name, "Mv_Neutral");
  b.Run(&inputs, 30, 60);
  EXPECT_EQ(p1->move.name, "Mv_WalkFront");
  EXPECT_GT(p1->pos_x, start_x + 20 * 128);
  // Then a jump: in the air, and down again later.
  b.Run(&inputs, 60, 75);
  EXPECT_LT(p1->pos_y, -40 * 128);
  b.Run(&inputs, 75, inputs.ScriptLength());
  EXPECT_EQ(p1->pos_y, 0);
}

// Two battles of one process from the same seed and the same inputs are the
// same battle: nothing the first battle counted may leak into the second.
// A mismatch names the first frame and the first differing block.
TEST(BattleDeterminism, SecondBattleOfAProcessRepeatsTheFirst) {
  constexpr int64_t kFrames = 900;
  std::vector<std::vector<uint8_t>> images[2];
  for (int run = 0; run < 2; ++run) {
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    BattleInputs inputs = BattleInputs::FromSeed(31337);
    images[run].push_back(b.Save());
    for (int64_t f = 0; f < kFrames; ++f) {
      b.Step(inputs.At(f));
      images[run].push_back(b.Save());
    }
  }
  for (size_t f = 0; f < images[0].size(); ++f) {
    ASSERT_EQ(FirstDifferingBlock(images[0][f], images[1][f]), "none") << "first mismatch at frame " << f;
  }
}

// A battle that ends in the middle of a lunge, its after-image trail still
// on, leaves nothing of the trail to the next: the battle after it is the
// same as the one after a calm battle.
TEST(BattleDeterminism, ABattleEndedMidLungeLeavesNoTrailToTheNext) {
  auto run_text = [](const std::string& text) {
    DemoBattle b;
    EXPECT_TRUE(b.Start());
    InputScript script;
    std::string error;
    EXPECT_TRUE(script.Parse(text, &error)) << error;
    BattleInputs inputs = BattleInputs::FromScript(std::move(script));
    b.Run(&inputs, 0, inputs.ScriptLength());
    // Player 1's move and trail delay as the battle ends.
    return std::make_pair(BtlState().PlayerData[0].move.name, int32_t{BtlState().PlayerData[0].after_image.delay});
  };
  auto run_seeded = [] {
    DemoBattle b;
    EXPECT_TRUE(b.Start());
    BattleInputs inputs = BattleInputs::FromSeed(4242);
    std::vector<std::vector<uint8_t>> images{b.Save()};
    for (int64_t f = 0; f < 90; ++f) {
      b.Step(inputs.At(f));
      images.push_back(b.Save());
    }
    return images;
  };
  run_text("30 5 5\n");
  const std::vector<std::vector<uint8_t>> after_calm = run_seeded();
  // 236A, then the battle ends four frames into the lunge.
  const auto [move, delay] = run_text("60 5 5\n1 2 5\n1 3 5\n1 6 5\n1 6A 5\n4 5 5\n");
  ASSERT_EQ(move, "Mv_Skill236A");
  ASSERT_GT(delay, 0) << "the trail was not on when the battle ended";
  const std::vector<std::vector<uint8_t>> after_lunge = run_seeded();
  ASSERT_EQ(after_calm.size(), after_lunge.size());
  for (size_t f = 0; f < after_calm.size(); ++f) {
    ASSERT_EQ(FirstDifferingBlock(after_calm[f], after_lunge[f]), "none") << "first mismatch at frame " << f;
  }
}

// A battle's start clears what the battle before left in play. The pause
// menu's re-entry sets the battle up again with no release between (the
// scene stays the battle's): the battle it starts has none of the first's
// effect objects (they would run on into it), and its pool's search for a
// free slot starts from the first slot, as a fresh battle's does (where it
// had got to decides the slot, and so the image, of every later spawn).
TEST(BattleDeterminism, ABattleSetUpAgainMidFightKeepsNoEffectOfTheFirst) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs first = BattleInputs::FromSeed(99);
  int64_t f = 0;
  while (BtlState().PlEffectCursor < 4 && f < 3000) b.Step(first.At(f++));
  ASSERT_GE(BtlState().PlEffectCursor, 4) << "the first battle spawned too few effect objects";
  // What the pause menu's re-entry asks for: the next step sets the battle up.
  core::SceneEntryCode = 1;
  b.Step(FrameInput{});
  EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeDisable) << "the battle was not set up again";
  // Whatever the new battle's first frames spawned filled the pool from its
  // first slot on, in order.
  for (int32_t i = 0; i < BtlState().EffectList.count; ++i) {
    EXPECT_EQ(BtlState().EffectList.links[i], &BtlState().PlEffect[i]) << "entry " << i << " of " << BtlState().EffectList.count;
  }
  EXPECT_EQ(BtlState().PlEffectCursor, BtlState().EffectList.count);
  int32_t live = 0;
  for (const PL_EFFECT& e : BtlState().PlEffect) live += e.exist != 0 ? 1 : 0;
  EXPECT_EQ(live, BtlState().EffectList.count) << "an effect object of the first battle is still in play";
}

// Save at frame k, run on, load, run again: k at ten seeded random frames of
// a 3,000-frame random battle. The run on from every k is the one straight
// run, which saves at each k as it passes; each load then runs again to the
// end and must give that run's checksums and its last image.
TEST(BattleDeterminism, SaveRunOnLoadRunAgain) {
  constexpr int64_t kFrames = 3000;
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs inputs = BattleInputs::FromSeed(20261214);
  battle::RandomInputs pick(99);
  std::vector<int64_t> ks;
  for (int i = 0; i < 10; ++i) {
    const battle::FrameInput f = pick.At(i);
    ks.push_back(static_cast<int64_t>((f.players[0].direction * 331 + f.players[1].direction * 97 + i * 281) % kFrames));
  }
  std::sort(ks.begin(), ks.end());
  // straight[i] is the checksum after frame i + 1.
  std::vector<uint64_t> straight;
  std::vector<std::vector<uint8_t>> saved;
  int64_t at = 0;
  for (int64_t k : ks) {
    const std::vector<uint64_t> part = b.Run(&inputs, at, k);
    straight.insert(straight.end(), part.begin(), part.end());
    saved.push_back(b.Save());
    at = k;
  }
  const std::vector<uint64_t> last = b.Run(&inputs, at, kFrames);
  straight.insert(straight.end(), last.begin(), last.end());
  ASSERT_EQ(straight.size(), static_cast<size_t>(kFrames));
  const std::vector<uint8_t> end_straight = b.Save();
  for (size_t n = 0; n < ks.size(); ++n) {
    const int64_t k = ks[n];
    ASSERT_TRUE(b.Load(saved[n])) << "k " << k;
    const std::vector<uint64_t> again = b.Run(&inputs, k, kFrames);
    ASSERT_EQ(again.size(), static_cast<size_t>(kFrames - k));
    for (size_t i = 0; i < again.size(); ++i) {
      ASSERT_EQ(straight[static_cast<size_t>(k) + i], again[i])
          << "save at " << k << ": first mismatch at frame " << (k + 1 + static_cast<int64_t>(i));
    }
    EXPECT_EQ(FirstDifferingBlock(end_straight, b.Save()), "none") << "save at " << k;
  }
}

// The same through a whole best-of-3 match from its input file: saved just
// before and at each knock-out, each change of the finish sequence's state,
// each next round's set-up and the match's end, run on, loaded and run
// again, every frame's checksum is the straight run's.
TEST(BattleDeterminism, SaveRunOnLoadRunAgainAcrossRoundEnds) {
  constexpr int64_t kWindow = 90;
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs inputs = ScriptInputs("match_inputs.txt");
  const std::vector<uint8_t> start = b.Save();
  // The straight run, and the frames where the round flow moves on.
  std::vector<uint64_t> straight;
  std::vector<int64_t> events;
  int32_t state = BtlResult_Get().finish_state;
  bool ko = BtlRound_IsKoRegistered();
  int64_t end = inputs.ScriptLength();
  for (int64_t f = 0; f < end; ++f) {
    if (core::SceneEntryCode != 0) events.push_back(f);  // this frame sets the next round up
    b.Step(inputs.At(f));
    straight.push_back(b.Checksum());
    if (BtlResult_Get().finish_state != state || BtlRound_IsKoRegistered() != ko) events.push_back(f);
    state = BtlResult_Get().finish_state;
    ko = BtlRound_IsKoRegistered();
    if (BtlRound_IsMatchOver() && end == inputs.ScriptLength()) {
      events.push_back(f);
      end = std::min(end, f + kWindow);
    }
  }
  ASSERT_TRUE(BtlRound_IsMatchOver()) << "the input file no longer ends its match";
  std::vector<int64_t> ks;
  for (int64_t e : events) {
    for (int64_t k : {e - 1, e}) {
      if (k >= 0) ks.push_back(k);
    }
  }
  std::sort(ks.begin(), ks.end());
  ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
  ASSERT_GE(ks.size(), 10u);
  // Frame k's image is the one before frame k is stepped.
  ASSERT_TRUE(b.Load(start));
  int64_t at = 0;
  for (int64_t k : ks) {
    b.Run(&inputs, at, k);
    const std::vector<uint8_t> saved = b.Save();
    const int64_t to = std::min(k + kWindow, end);
    const std::vector<uint64_t> first = b.Run(&inputs, k, to);
    ASSERT_TRUE(b.Load(saved)) << "k " << k;
    const std::vector<uint64_t> again = b.Run(&inputs, k, to);
    for (size_t i = 0; i < first.size(); ++i) {
      const size_t frame = static_cast<size_t>(k) + i;
      ASSERT_EQ(first[i], straight[frame]) << "run on from " << k << ": off the straight run at frame " << frame;
      ASSERT_EQ(again[i], straight[frame]) << "loaded at " << k << ": off the straight run at frame " << frame;
    }
    ASSERT_TRUE(b.Load(saved));
    at = k;
  }
  // The match is over: the tests after this one start from no finish.
  BtlResult_Reset();
  BtlRound_SetRoundEndAction(-1);
  core::SceneEntryCode = 0;
}

// At every frame of a 1,000-frame seeded random battle: save, load at once,
// save again: the two images are the same bytes, so nothing the image holds
// is dropped or bent by a load.
TEST(BattleDeterminism, SaveLoadSaveIsTheSameBytesAtEveryFrame) {
  constexpr int64_t kFrames = 1000;
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BattleInputs inputs = BattleInputs::FromSeed(4242);
  for (int64_t f = 0; f < kFrames; ++f) {
    const std::vector<uint8_t> saved = b.Save();
    ASSERT_TRUE(b.Load(saved)) << "frame " << f;
    const std::vector<uint8_t> again = b.Save();
    ASSERT_EQ(saved.size(), again.size()) << "frame " << f << ", block " << FirstDifferingBlock(saved, again);
    ASSERT_TRUE(saved == again) << "frame " << f << ", block " << FirstDifferingBlock(saved, again);
    b.Step(inputs.At(f));
  }
}

// At every frame: load its image and step the next 8 frames again; after
// each replayed frame j the image must be the straight run's of that frame,
// as a rollback of j frames would replay them. So every frame is the start of
// a rollback of each distance from 1 to 8, over two 2,000-frame battles of
// seeded random play. The straight run is the battle's own run on (every
// frame of it saved, and continued from its loaded image); replaying the 8
// frames once checks all 8 distances, where a run per distance stepped them
// 1 + 2 + ... + 8 times.
TEST(BattleDeterminism, RollbackOfOneToEightFrames) {
  constexpr int64_t kFrames = 2000;
  constexpr int64_t kDistance = 8;
  for (uint64_t seed : {78u, 85u}) {
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    BattleInputs inputs = BattleInputs::FromSeed(seed);
    // The images of the last kDistance + 1 frames of the straight run.
    std::vector<std::vector<uint8_t>> ring(kDistance + 1);
    const auto slot = [&](int64_t frame) -> std::vector<uint8_t>& {
      return ring[static_cast<size_t>(frame % (kDistance + 1))];
    };
    slot(0) = b.Save();
    int64_t mismatches = 0;
    std::string first_report;
    for (int64_t at = 1; at < kFrames + kDistance; ++at) {
      b.Step(inputs.At(at - 1));
      const std::vector<uint8_t>& straight = slot(at) = b.Save();
      const int64_t from = at - kDistance;
      if (from < 0) continue;
      if (!b.Load(slot(from))) {
        FAIL() << "seed " << seed << ": the image of frame " << from << " does not load";
      }
      for (int64_t d = 1; d <= kDistance; ++d) {
        b.Step(inputs.At(from + d - 1));
        const std::vector<uint8_t> replayed = b.Save();
        if (replayed != slot(from + d) && mismatches++ == 0) {
          first_report = "seed " + std::to_string(seed) + ": a rollback of " + std::to_string(d) +
                         " frames from frame " + std::to_string(from) + " differs, block " +
                         FirstDifferingBlock(slot(from + d), replayed);
        }
      }
      ASSERT_TRUE(b.Load(straight));
    }
    EXPECT_EQ(mismatches, 0) << first_report;
  }
}

}  // namespace
