// The battle start set-up: the round time, the start kinds and placements,
// and the slow-motion shortcut.
#include "battle/headless_hosts.h"
#include "battle/battle_start_setup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "battle/announcers.h"
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/input/chara_input.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/pair_switch.h"
#include "battle/records/round_timer.h"
#include "battle/objects/update_list.h"
#include "core/battle_setting.h"
#include "support/cpu_host.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

using namespace core;
using namespace battle;

namespace {

TEST(BattleStartSetup, RoundTimeByModeAndOption) {
  struct Case {
    int32_t mode, kind, option, index, frames;
  };
  const Case cases[] = {
      {0, kSinglePlayNormal, 2, 2, 5939},  {1, kSinglePlayNormal, 0, 0, 2699}, {1, kSinglePlayNormal, 3, 3, 7199},
      {1, kSinglePlayNormal, 5, 4, -1},    {1, kSinglePlayNormal, -3, -1, 0},  {3, kSinglePlayNormal, 1, 4, -1},
      {4, kSinglePlayNormal, 2, 4, -1},    {0, kSinglePlayTrainingAC, 2, -1, 0},
  };
  for (const Case& c : cases) {
    const int32_t index = BtlStart_RoundTimeIndex(c.mode, c.kind, c.option);
    EXPECT_EQ(index, c.index) << c.mode << " " << c.kind << " " << c.option;
    RoundTimer_Init();
    RoundTimer_SetSetting(index);
    RoundTimer_Reset();
    if (index != kRoundTimerNone) {
      EXPECT_EQ(RoundTimer_Get().framesLeft, c.frames) << c.mode << " " << c.option;
    }
  }
  RoundTimer_Init();
}

}  // namespace

namespace {

// The training dummy's settings pick the start kinds of the placements.
TEST(BattleStartSetup, RoundStartValueByMode) {
  struct Case {
    int32_t mode, kind, setting;
    bool forced;
    int32_t flow, value;
  };
  const Case cases[] = {
      {0, kSinglePlayNormal, 0, false, 0, 0},          // arcade
      {1, kSinglePlayNormal, 10, true, 2, 0},          // versus: nothing applies
      {0, kSinglePlayTrainingAC, 0, false, 0, 10000},  // training
      {3, kSinglePlayNormal, 10, false, 0, 10000},     // dummy 10 without the forced action
      {3, kSinglePlayNormal, 10, true, 0, 0},          // dummy 10 with it
      {0, kSinglePlayTrainingAC, 7, true, 0, 10000},   // another setting with it
      {4, kSinglePlayNormal, 0, false, 0, 10000},      // lesson
      {5, kSinglePlayNormal, 0, false, 2, 0},          // lesson playback
      {0, kSinglePlaySurvival, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BtlStart_RoundStartValue(c.mode, c.kind, c.setting, c.forced, c.flow), c.value)
        << c.mode << " " << c.kind << " " << c.setting << " " << c.forced << " " << c.flow;
  }
}

TEST(BattleStartSetup, DummySettingsPickTheStartKinds) {
  const int32_t settings[] = {1, 2, 3, 4, 5, 6, 7, 10, 0, 8, 99};
  const int32_t kinds[] = {11, 10, 21, 20, 2, 30, 130, 200, 1, 1, 1};
  for (size_t i = 0; i < std::size(settings); ++i)
    EXPECT_EQ(BtlStart_StartKindOfDummySetting(settings[i]), kinds[i]) << settings[i];
}

// Where each side stands and which way it faces for every start kind (the
// stage 2,560 pixels wide, the fighters' start 160 pixels out, active side
// 0 unless named).
TEST(BattleStartSetup, PlacementsByStartKind) {
  constexpr int32_t kPx = 128;
  constexpr int32_t kHalf = 1280 * kPx;
  struct Case {
    int32_t kind, active, x0, muki0, x1, muki1;
  };
  const Case cases[] = {
      {0, 0, -160 * kPx, 0, 160 * kPx, 1},
      {1, 0, -160 * kPx, 0, 160 * kPx, 1},
      {2, 0, 160 * kPx, 1, -160 * kPx, 0},
      {30, 0, -kHalf, 0, kHalf, 1},
      {130, 0, kHalf, 1, -kHalf, 0},
      {10, 0, kHalf - 10 * kPx, 0, kHalf, 1},   // side 0 pins side 1 at the right wall
      {11, 0, -kHalf + 10 * kPx, 1, -kHalf, 0},
      {20, 0, kHalf, 1, kHalf - 10 * kPx, 0},   // side 0 is pinned at the right wall
      {21, 0, -kHalf, 0, -kHalf + 10 * kPx, 1},
      {120, 1, -kHalf + 10 * kPx, 1, -kHalf, 0},  // as 21 for an active side 1
      {110, 0, kHalf - 10 * kPx, 0, kHalf, 1},
  };
  for (const Case& c : cases) {
    PLAYER_DATA p[2];
    for (int32_t side = 0; side < 2; ++side) {
      p[side].status = new CHARA_STATUS{};
      p[side].status->words[CHARA_STATUS::kStartPosition] = 160;
      p[side].pos_y = 99;
      Chara_PlaceByStartKind(&p[side], side, c.kind, c.active, kHalf);
    }
    EXPECT_EQ(p[0].pos_x, c.x0) << c.kind;
    EXPECT_EQ(p[0].muki, c.muki0) << c.kind;
    EXPECT_EQ(p[1].pos_x, c.x1) << c.kind;
    EXPECT_EQ(p[1].muki, c.muki1) << c.kind;
    EXPECT_EQ(p[1].muki_req, c.muki1) << c.kind;
    EXPECT_EQ(p[0].pos_y, 0) << c.kind;
  }
}

// Kind 200 moves nobody; a placement that keeps the facing leaves the turn
// wait alone, one that turns the fighter sets it.
TEST(BattleStartSetup, KeepKindAndFacing) {
  PLAYER_DATA p;
  p.status = new CHARA_STATUS{};
  p.status->words[CHARA_STATUS::kStartPosition] = 100;
  p.pos_x = 777;
  p.turn_wait = 3;
  Chara_PlaceByStartKind(&p, 0, kStartKindKeep, 0, 1000);
  EXPECT_EQ(p.pos_x, 777);
  Chara_PlaceByStartKind(&p, 0, kStartKindStandard, 0, 1000);
  EXPECT_EQ(p.pos_x, -100 * 128);
  EXPECT_EQ(p.turn_wait, 3) << "already facing right";
  Chara_PlaceByStartKind(&p, 1, kStartKindStandard, 0, 1000);
  EXPECT_EQ(p.muki, 1);
  EXPECT_EQ(p.turn_wait, 200);
}

// An object that follows its owner stands behind it by the owner's partner
// distance, placed after the fighters.
TEST(BattleStartSetup, AFollowerStandsBehindItsOwner) {
  PLAYER_DATA& owner = BtlState().PlayerData[1];
  PLAYER_DATA& follower = BtlState().PlayerData[3];
  CHARA_DATA* const saved_owner = follower.owner;
  PLAYER_DATA* const saved_active = BtlState().BtlActiveFighter[1];
  BtlState().BtlActiveFighter[1] = &owner;
  // A whole battle earlier in this process may have left its fighters'
  // loaded records here: they come back, not dropped.
  CHARA_STATUS* const loaded[2] = {owner.status, follower.status};
  for (PLAYER_DATA* p : {&owner, &follower}) {
    p->exist = 1;
    p->side = 1;
    p->status = new CHARA_STATUS{};
  }
  owner.status->words[CHARA_STATUS::kStartPosition] = 160;
  owner.status->words[CHARA_STATUS::kStartPositionPartner] = 40;
  owner.player_flags |= kFollowOwnerFlag;
  follower.owner = &owner;
  Btl_MoveAllToStartPosition();
  EXPECT_EQ(owner.pos_x, 160 * 128);
  EXPECT_EQ(owner.muki, 1);
  EXPECT_EQ(follower.pos_x, 160 * 128 + 40 * 128) << "behind an owner that faces left";
  follower.owner = saved_owner;
  BtlState().BtlActiveFighter[1] = saved_active;
  owner.player_flags = follower.player_flags = 0;
  for (int32_t i = 0; i < 2; ++i) {
    PLAYER_DATA* p = i == 0 ? &owner : &follower;
    delete p->status;
    p->status = loaded[i];
    p->exist = 0;
  }
}

}  // namespace

namespace {

// The slow-motion shortcut slows everyone for the frames in the low half of
// its value; a value without them asks nothing.
TEST(BattleStartSetup, SlowMotionShortcutTakesTheLowHalf) {
  SlowMotionList_Clear();
  RequestSlowMotion(0x10000);
  for (const SlowMotionEntry& e : BtlState().SlowMotionList.entries) EXPECT_LE(e.frames, 0);
  RequestSlowMotion(0x10000 | 30);
  ASSERT_FALSE(BtlState().SlowMotionList.entries.empty());
  EXPECT_EQ(BtlState().SlowMotionList.entries[0].frames, 30);
  EXPECT_EQ(BtlState().SlowMotionList.entries[0].rate, 4000);
  EXPECT_EQ(BtlState().SlowMotionList.entries[0].id, -1);
  SlowMotionList_Clear();
}

}  // namespace

namespace {

// The set-up as a battle's creation runs it: the sounds of what came before
// stop, the training menu's start position places the fighters (only in
// training), and a pause or a super's focus left over ends.
class StartSetupHosts : public HeadlessPresenter, public NoTraining, public NoTutorial {
 public:
  void StopSoundEffects() override { ++stops; }
  int32_t TrainingDummySetting() override { return setting; }
  bool TrainingForcedAction() override { return forced; }
  int32_t SceneFlowMode() override { return flow; }
  int32_t stops = 0;
  int32_t setting = 0;
  bool forced = false;
  int32_t flow = 0;
};

// Two fighters with stand-in status records for the set-up to place; the
// records an earlier whole battle loaded, the hosts and the mode words come
// back when the case ends.
class StandInFighters {
 public:
  StandInFighters(StartSetupHosts* hosts, int32_t start_position) {
    test_support::UseHost(&battle::BtlHosts::presenter, hosts);
    test_support::UseHost(&battle::BtlHosts::training, hosts);
    test_support::UseHost(&battle::BtlHosts::tutorial, hosts);
    for (int32_t side = 0; side < 2; ++side) {
      PLAYER_DATA& p = BtlState().PlayerData[side];
      loaded_[side] = p.status;
      p.exist = 1;
      p.side = side;
      p.player_no = static_cast<uint8_t>(side);
      p.status = new CHARA_STATUS{};
      p.status->words[CHARA_STATUS::kStartPosition] = start_position;
    }
  }
  ~StandInFighters() {
    g_BtlSetting.game_mode = 0;
    g_BtlSetting.single_play_kind = kSinglePlayNormal;
    BtlState().BtlStartWords = BtlStartWords{};
    for (int32_t side = 0; side < 2; ++side) {
      PLAYER_DATA& p = BtlState().PlayerData[side];
      delete p.status;
      p.status = loaded_[side];
      p.exist = 0;
    }
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
    test_support::UseHost(&battle::BtlHosts::training, nullptr);
    test_support::UseHost(&battle::BtlHosts::tutorial, nullptr);
  }
  StandInFighters(const StandInFighters&) = delete;
  StandInFighters& operator=(const StandInFighters&) = delete;

 private:
  CHARA_STATUS* loaded_[2] = {};
};

TEST(BattleStartSetup, SetupStopsSoundsPlacesByTheTrainingChoiceAndEndsAPause) {
  StartSetupHosts hosts;
  StandInFighters fighters(&hosts, 160);
  struct Case {
    int32_t mode, kind, setting, start_kind, dummy_flag, x0;
  };
  const Case cases[] = {
      {0, kSinglePlayTrainingAC, 6, kStartKindFarApart, 1, -1280 * 128},  // far apart, in training
      {3, kSinglePlayNormal, 5, kStartKindMirrored, 1, 160 * 128},        // sides swapped
      {0, kSinglePlayTrainingAC, 0, 1, 1, -160 * 128},                    // nothing chosen: standard
      {1, kSinglePlayNormal, 6, kStartKindStandard, 0, -160 * 128},       // outside training: standard
  };
  for (const Case& c : cases) {
    g_BtlSetting.game_mode = c.mode;
    g_BtlSetting.single_play_kind = c.kind;
    hosts.setting = c.setting;
    BtlState().BtlHoldWords.pause_state = 100;
    BtlState().BtlDrawFocus = BtlDrawFocus{1, 0, 1};
    const int32_t stops = hosts.stops;
    BtlStart_Setup(false);
    EXPECT_EQ(hosts.stops, stops + 1) << c.mode;
    EXPECT_EQ(BtlState().BtlStartWords.start_kind, c.start_kind) << c.mode << " " << c.setting;
    EXPECT_EQ(BtlState().BtlStartWords.dummy_flag, c.dummy_flag) << c.mode;
    EXPECT_EQ(BtlState().PlayerData[0].pos_x, c.x0) << c.mode << " " << c.setting;
    EXPECT_EQ(BtlState().PlayerData[1].pos_x, -c.x0) << c.mode << " " << c.setting;
    EXPECT_EQ(BtlState().BtlHoldWords.pause_state, 0) << "the new battle runs";
    EXPECT_EQ(BtlState().BtlDrawFocus.flag, 0) << "no focus left on";
  }
}

// Every set-up starts the round record again (the timed training keeps its
// side timer's seconds in it) and the stage-talk flag, and each fighter's
// CPU reader starts over from where the set-up put the fighter.
class CountingCpu : public StillCpu {
 public:
  void RoundStart(PLAYER_DATA* body) override { seen.push_back({body->player_no, body->pos_x}); }
  std::vector<std::pair<int32_t, int32_t>> seen;
};

TEST(BattleStartSetup, SetupStartsTheRoundRecordAndTheCpuReaders) {
  StartSetupHosts hosts;
  StandInFighters fighters(&hosts, 100);
  CountingCpu cpu;
  test_support::WithCpuHost cpu_host(cpu);
  BtlState().BtlPcInfo[0].timer.framesLeft = 7259;  // 120 seconds and 59 frames
  struct Case {
    int32_t mode, kind, start_value, seconds, talk;
  };
  const Case cases[] = {
      {0, kSinglePlayTrainingAC, 10000, 120, 1},
      {1, kSinglePlayNormal, 0, 0, 1},
      {0, kSinglePlayNormal, 0, 0, 0},  // the arcade without a talk before the round
  };
  for (const Case& c : cases) {
    g_BtlSetting.game_mode = c.mode;
    g_BtlSetting.single_play_kind = c.kind;
    BtlState().BtlRoundRecord = BtlRoundRecord{1, 3, -5, 0, 9};
    BtlState().BtlStageTalkFlag = 7;
    cpu.seen.clear();
    BtlStart_Setup(false);
    const BtlRoundRecord& r = BtlState().BtlRoundRecord;
    EXPECT_EQ(r.running, 0) << c.mode;
    EXPECT_EQ(r.round, 1) << c.mode;
    EXPECT_EQ(r.fade_time, 333) << c.mode;
    EXPECT_EQ(r.start_value, c.start_value) << c.mode;
    EXPECT_EQ(r.stored_seconds, c.seconds) << c.mode;
    EXPECT_EQ(BtlState().BtlStageTalkFlag, c.talk) << c.mode << " " << c.kind;
    // Both readers, each from its fighter at its start place.
    const std::vector<std::pair<int32_t, int32_t>> placed = {{0, -100 * 128}, {1, 100 * 128}};
    EXPECT_EQ(cpu.seen, placed) << c.mode;
  }
  BtlState().BtlRoundRecord = BtlRoundRecord{};
  BtlState().BtlStageTalkFlag = 1;
  BtlState().BtlPcInfo[0].timer.framesLeft = 0;
}

// The set-up asks the mode host for the two inputs of the round record's
// start value: the training's forced action (a stored state for the saved
// state's start position) and the scene flow's mode word.
TEST(BattleStartSetup, SetupTakesTheForcedActionAndTheFlowModeFromTheHost) {
  StartSetupHosts hosts;
  StandInFighters fighters(&hosts, 100);
  struct Case {
    int32_t mode, kind, setting;
    bool forced;
    int32_t flow, start_value;
  };
  const Case cases[] = {
      {3, kSinglePlayNormal, 10, true, 0, 0},           // the saved state's start with a state stored
      {3, kSinglePlayNormal, 10, false, 0, 10000},      // nothing stored
      {0, kSinglePlayTrainingAC, 10, true, 0, 0},
      {0, kSinglePlayTrainingAC, 6, true, 0, 10000},    // another start position
      {5, kSinglePlayNormal, 0, false, 2, 0},           // a lesson battle through the select
      {4, kSinglePlayNormal, 0, false, 1, 10000},
      {1, kSinglePlayNormal, 10, true, 2, 0},           // versus: neither counts
  };
  for (const Case& c : cases) {
    g_BtlSetting.game_mode = c.mode;
    g_BtlSetting.single_play_kind = c.kind;
    hosts.setting = c.setting;
    hosts.forced = c.forced;
    hosts.flow = c.flow;
    BtlStart_Setup(false);
    EXPECT_EQ(BtlState().BtlRoundRecord.start_value, c.start_value)
        << c.mode << " " << c.setting << " " << c.forced << " " << c.flow;
  }
  BtlState().BtlRoundRecord = BtlRoundRecord{};
}

// A lesson's set-up fields each side's members afresh; other modes leave
// the side records' members as they are.
TEST(BattleStartSetup, ALessonSetupResetsTheSidesMembers) {
  StartSetupHosts hosts;
  StandInFighters fighters(&hosts, 100);
  for (const int32_t mode : {1, 4, 5}) {
    g_BtlSetting.game_mode = mode;
    for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
      info.counters[0] = 1;
      info.members[1] = 7;
      info.member_flags[2] = 0;
    }
    BtlStart_Setup(false);
    const bool lesson = mode != 1;
    for (const CBtlPcInfo& info : BtlState().BtlPcInfo) {
      EXPECT_EQ(info.counters[0], lesson ? 0 : 1) << mode;
      EXPECT_EQ(info.member_flags[2], lesson ? 1 : 0) << mode;
    }
  }
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    info.counters[0] = 0;
    info.members[1] = 1;
    info.member_flags[2] = 1;
  }
}

// A call of the battle before (a KO cut short by a pause menu's restart) is
// back at idle once the set-up has run, with the lesson words of the new
// battle's mode, and the fighters wait for the round call.
TEST(BattleStartSetup, SetupPutsTheAnnouncersBackToIdle) {
  StartSetupHosts hosts;
  test_support::UseHost(&battle::BtlHosts::presenter, &hosts);
  test_support::UseHost(&battle::BtlHosts::training, &hosts);
  test_support::UseHost(&battle::BtlHosts::tutorial, &hosts);
  for (const int32_t mode : {1, 4}) {
    g_BtlSetting.game_mode = mode;
    BtlAnnouncers& a = Btl_GetAnnouncers();
    a.round.active = a.round.called = 1;
    a.round.frame = a.round.version_stage = 100;
    a.fight.active = a.fight.ended = 1;
    a.fight.frame = 30;
    a.ko.active = a.ko.done = 1;
    a.ko.frame = 50;
    a.win.active = a.win.done = 1;
    a.win.frame = 70;
    Btl_SetRoundCallState(kMoveModeEnable);
    BtlStart_Setup(false);
    const int32_t lesson = mode == 4 ? 1 : 0;
    EXPECT_EQ(a.round.has_holder, 1);
    EXPECT_EQ(a.round.active + a.round.called + a.round.frame + a.round.version_stage, 0) << mode;
    EXPECT_EQ(a.fight.active + a.fight.ended + a.fight.frame, 0) << mode;
    EXPECT_EQ(a.ko.active + a.ko.done + a.ko.frame, 0) << mode;
    EXPECT_EQ(a.win.active + a.win.done + a.win.frame, 0) << mode;
    EXPECT_EQ(a.round.lesson_mode, lesson) << mode;
    EXPECT_EQ(a.fight.lesson_mode, lesson) << mode;
    EXPECT_EQ(a.ko.lesson_flag, lesson) << mode;
    EXPECT_EQ(Btl_GetRoundCallState(), kMoveModeDisable) << mode;
  }
  g_BtlSetting.game_mode = 0;
  BtlState().BtlStartWords = BtlStartWords{};
  Btl_GetAnnouncers() = BtlAnnouncers{};
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
  test_support::UseHost(&battle::BtlHosts::training, nullptr);
  test_support::UseHost(&battle::BtlHosts::tutorial, nullptr);
}

}  // namespace

namespace {

// The fighters the load brought in are rebuilt at the battle's start: every
// slot's CPU record starts again, each loaded fighter takes its slot's side
// and number and full life and joins the battle, its side's first member
// fighting and a pair's partner standing by as a switch would leave it.
class ClearNotingCpu : public StillCpu {
 public:
  void ClearRecord(int32_t slot) override { cleared.push_back(slot); }
  std::vector<int32_t> cleared;
};

class LoadedFighters {
 public:
  explicit LoadedFighters(int32_t count) : count_(count) {
    for (int32_t slot = 0; slot < count_; ++slot) {
      PLAYER_DATA& p = BtlState().PlayerData[slot];
      loaded_[slot] = p.status;
      p.status = new CHARA_STATUS{};
      p.status->words[CHARA_STATUS::kLifeBase] = 9000;
      p.status->words[CHARA_STATUS::kLifeBands] = 500 + slot;
      BtlStart_SetFighterLoaded(slot, true);
      p.exist = 0;
      p.side = 7;
      p.player_no = 99;
      p.hp = 3;
      p.player_flags = 0x40;
      p.pair_state = 9;
    }
    for (int32_t side = 0; side < 2; ++side) active_[side] = BtlState().BtlActiveFighter[side];
    BtlState().BtlActiveFighter[0] = BtlState().BtlActiveFighter[1] = nullptr;
  }
  ~LoadedFighters() {
    for (int32_t slot = 0; slot < count_; ++slot) {
      PLAYER_DATA& p = BtlState().PlayerData[slot];
      delete p.status;
      p.status = loaded_[slot];
      p.exist = p.pair_state = 0;
      BtlStart_SetFighterLoaded(slot, false);
      p.player_flags = 0;
      p.player = nullptr;
    }
    for (int32_t side = 0; side < 2; ++side) {
      BtlState().BtlActiveFighter[side] = active_[side];
      BtlState().BtlPcInfo[side].tag = 0;
      BtlState().BtlPcInfo[side].counters[0] = 0;
    }
    BtlState().BtlObjectCreateCount = 0;
  }
  LoadedFighters(const LoadedFighters&) = delete;
  LoadedFighters& operator=(const LoadedFighters&) = delete;

 private:
  int32_t count_;
  CHARA_STATUS* loaded_[kPlayerDataCount] = {};
  PLAYER_DATA* active_[2] = {};
};

TEST(BattleStartSetup, LoadedFightersAreRebuiltAndAPairsPartnerStandsBy) {
  LoadedFighters fighters(3);  // side 0 a pair (slots 0 and 2), side 1 alone
  ClearNotingCpu cpu;
  test_support::WithCpuHost cpu_host(cpu);
  BtlState().BtlObjectCreateCount = 40;
  BtlStart_RebuildLoadedFighters();
  const std::vector<int32_t> every_slot = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(cpu.cleared, every_slot);
  for (int32_t slot = 0; slot < 3; ++slot) {
    const PLAYER_DATA& p = BtlState().PlayerData[slot];
    SCOPED_TRACE(slot);
    EXPECT_FALSE(BtlStart_IsFighterLoaded(slot));
    EXPECT_EQ(p.exist, 1);
    EXPECT_EQ(p.side, slot % 2);
    EXPECT_EQ(p.player_no, slot);
    EXPECT_EQ(p.hp, 9500 + slot) << "full life from the status record";
    const bool partner = slot == 2;
    EXPECT_EQ((p.player_flags & kPairStandbyBit) != 0, partner);
    EXPECT_EQ(p.pair_state, partner ? 1 : 0);
  }
  EXPECT_EQ(BtlState().PlayerData[3].exist, 0) << "a slot nothing was loaded into stays out";
  EXPECT_EQ(Btl_GetActiveFighter(0), &BtlState().PlayerData[0]);
  EXPECT_EQ(Btl_GetActiveFighter(1), &BtlState().PlayerData[1]);
  EXPECT_EQ(BtlState().BtlObjectCreateCount, 43) << "one serial for each rebuilt fighter";

  // The partner waits as a switch needs it to: the switch takes it in.
  BtlState().PlayerData[0].hp = 1234;
  EXPECT_EQ(Chara_SwitchPairPartner(&BtlState().PlayerData[0], &BtlState().PlayerData[2]), 1);
  EXPECT_EQ(Btl_GetActiveFighter(0), &BtlState().PlayerData[2]);
  EXPECT_EQ(BtlState().PlayerData[2].hp, 1234);
  EXPECT_NE(BtlState().PlayerData[0].player_flags & kPairStandbyBit, 0);

  // A second start without a new load rebuilds nobody.
  cpu.cleared.clear();
  BtlStart_RebuildLoadedFighters();
  EXPECT_EQ(cpu.cleared, every_slot) << "the CPU records start again every battle";
  EXPECT_EQ(BtlState().BtlObjectCreateCount, 43);
  EXPECT_EQ(Btl_GetActiveFighter(0), &BtlState().PlayerData[2]);
  EXPECT_FALSE(BtlStart_IsFighterLoaded(-1));
  EXPECT_FALSE(BtlStart_IsFighterLoaded(12));
  BtlStart_SetFighterLoaded(12, true);  // outside: nothing written
}

// A side fighting as a tag pair names its member in play by its member
// index; the serial counter passes the largest value to 1.
TEST(BattleStartSetup, ATagPairsMemberIndexPicksTheFighterInPlay) {
  LoadedFighters fighters(4);
  BtlState().BtlPcInfo[0].tag = 1;
  BtlState().BtlPcInfo[0].members[0] = 0;
  BtlState().BtlPcInfo[0].members[1] = 2;
  BtlState().BtlPcInfo[0].counters[0] = 1;
  EXPECT_EQ(BtlStart_ActiveMember(0), 1);
  EXPECT_EQ(BtlStart_ActiveMember(1), 0) << "not a tag pair: the first member";
  BtlState().BtlObjectCreateCount = INT32_MAX - 1;
  BtlStart_RebuildLoadedFighters();
  EXPECT_EQ(Btl_GetActiveFighter(0), &BtlState().PlayerData[2]);
  EXPECT_NE(BtlState().PlayerData[0].player_flags & kPairStandbyBit, 0);
  EXPECT_EQ(BtlState().PlayerData[2].player_flags & kPairStandbyBit, 0);
  EXPECT_EQ(Btl_GetActiveFighter(1), &BtlState().PlayerData[1]);
  EXPECT_NE(BtlState().PlayerData[3].player_flags & kPairStandbyBit, 0);
  EXPECT_EQ(BtlState().BtlObjectCreateCount, 3) << "INT32_MAX, then 1, 2 and 3";
  BtlState().BtlPcInfo[0].members[1] = 1;
}

}  // namespace

namespace {

// A whole demo battle with a pair on side 0 (demo_a with demo_b as its
// partner) against demo_b: the partner loads with the others, is rebuilt at
// the start and stands by while the first member fights; the image carries
// the three fighters, and a switch in the running battle brings the partner
// in with the side's life.
TEST(BattleStartSetup, APairBattleStartsWithThePartnerStandingBy) {
  const std::vector<CBtlCharaTableEntry> kept = BtlCharaTable().entries;
  DemoBattle battle;
  battle.SetBeforeLoad(SetDemoPairTable);
  ASSERT_TRUE(battle.Start("demo_pair", "demo_b"));
  PLAYER_DATA& first = BtlState().PlayerData[0];
  PLAYER_DATA& partner = BtlState().PlayerData[2];
  EXPECT_EQ(partner.exist, 1);
  EXPECT_FALSE(BtlStart_IsFighterLoaded(2));
  EXPECT_NE(partner.player_flags & kPairStandbyBit, 0);
  EXPECT_EQ(partner.pair_state, 1);
  EXPECT_EQ(first.player_flags & kPairStandbyBit, 0);
  EXPECT_EQ(Btl_GetActiveFighter(0), &first);
  EXPECT_EQ(BtlState().PlayerData[3].exist, 0) << "side 1 fields one fighter";

  // Side 0 walks in for two seconds: its first member moves, the partner
  // keeps its life and waits.
  const int32_t first_x = first.pos_x;
  const int32_t partner_life = partner.hp;
  FrameInput walk;
  walk.players[0].direction = 6;
  for (int32_t f = 0; f < 120; ++f) battle.Step(walk);
  EXPECT_GT(first.pos_x, first_x);
  EXPECT_EQ(partner.hp, partner_life);
  EXPECT_NE(partner.player_flags & kPairStandbyBit, 0);

  // The image carries the pair: a frame stepped after a load repeats the
  // same frame stepped straight on.
  const std::vector<uint8_t> image = battle.Save();
  battle.Step(walk);
  const uint64_t straight = battle.Checksum();
  ASSERT_TRUE(battle.Load(image));
  battle.Step(walk);
  EXPECT_EQ(battle.Checksum(), straight);

  first.hp = 4321;
  EXPECT_EQ(Chara_SwitchPairPartner(&first, &partner), 1);
  for (int32_t f = 0; f < 10; ++f) battle.Step(FrameInput{});
  EXPECT_EQ(Btl_GetActiveFighter(0), &partner);
  EXPECT_EQ(partner.player_flags & kPairStandbyBit, 0);
  EXPECT_NE(first.player_flags & kPairStandbyBit, 0);
  EXPECT_LE(partner.hp, 4321);
  BtlCharaTable().entries = kept;
}

}  // namespace
