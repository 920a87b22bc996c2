// Two battles in one process, each in a record of its own (battle_state.h),
// stepped in turn frame by frame: each must give exactly the checksums it
// gives when it runs alone. Anything one battle keeps outside its record
// (a counter, a list, a generator) leaks into the other and shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <set>
#include <type_traits>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/battle_stats.h"
#include "battle/input_display.h"
#include "battle/net_battle.h"
#include "battle/battle_words.h"
#include "battle/records/battle_flags.h"
#include "battle/records/frame_input.h"
#include "battle/records/round_timer.h"
#include "battle/view.h"
#include "battle/headless_hosts.h"
#include "battle/records/battle_random.h"
#include "battle/base/runner_input.h"
#include "core/mode_words.h"
#include "core/random.h"
#include "select/fighter_load.h"
#include "support/battle_data.h"

using namespace battle;

namespace {

// The round call holds the fighters for its first 213 frames; the frames
// after it are where the inputs make the two battles differ.
constexpr int32_t kFrames = 213 + 120;

// A run's frames of random pad input, read through the pads once, as a run
// reads them, and then handed to the battle frame by frame as values.
std::vector<BtlFrameInput> SeededPadFrames(uint32_t seed) { return PadFrames(BattleInputs::FromSeed(seed), kFrames); }

// One demo battle in a record of its own.
class OwnBattle {
 public:
  // `set_up` writes what the battle's set-up would before the battle is
  // made.
  OwnBattle(int32_t seed, std::vector<BtlFrameInput> frames, const BtlHosts& hosts = HeadlessHosts(),
            const std::function<void()>& set_up = {})
      : state_(std::make_unique<BattleState>(hosts)), frames_(std::move(frames)) {
    BtlStateScope scope(*state_);
    BattleInfo_Load();
    started_ = selection::LoadQuickBattleFighters(battle::BtlState(), "demo_a", "demo_b");
    MasterRandSeed(seed);
    Btl_SetFrameInput(BtlFrameInput{});
    if (set_up) set_up();
    BtlProc_Create();
  }
  ~OwnBattle() {
    BtlStateScope scope(*state_);
    Btl_Reset(1, 0);
    selection::ReleaseFighterScripts(battle::BtlState());
  }
  OwnBattle(const OwnBattle&) = delete;
  OwnBattle& operator=(const OwnBattle&) = delete;

  bool started() const { return started_; }
  const BattleState* record() const { return state_.get(); }

  // Steps frame `f` and returns the checksum of the state image after it.
  uint64_t Step(int32_t f) {
    BtlStateScope scope(*state_);
    Btl_SetFrameInput(frames_[static_cast<size_t>(f)]);
    // The finish asks for the next round by having the battle set itself
    // up again, as a process run does.
    if (BtlEntryCode() != 0) BtlProc_Create();
    BtlStepFlags flags;
    flags.update = 1;
    BtlProc_StepFrame(flags);
    image_.resize(kBtlStateBufferSize);
    image_size_ = BtlState_Save(false, image_.data(), image_.size());
    return BtlState_Checksum(image_.data(), image_size_);
  }

  // The image the last step saved, and each of its blocks' checksums.
  const uint8_t* image() const { return image_.data(); }
  size_t image_size() const { return image_size_; }
  std::vector<std::pair<int32_t, uint64_t>> BlockSums() const {
    std::vector<std::pair<int32_t, uint64_t>> sums;
    BtlStateScope scope(*state_);
    for (const BtlStateBlockSpan& s : BtlState_Layout(false, image_.data(), image_size_))
      sums.emplace_back(s.number, BtlState_Checksum(image_.data() + s.offset, s.size));
    return sums;
  }
  // Runs `f` with this battle's record current.
  template <class F>
  void In(F&& f) {
    BtlStateScope scope(*state_);
    f();
  }

 private:
  std::unique_ptr<BattleState> state_;
  std::vector<BtlFrameInput> frames_;
  std::vector<uint8_t> image_;
  size_t image_size_ = 0;
  bool started_ = false;
};

// The battle data is the process's, loaded once for both battles.
class TwoBattles : public BattleDataTest {};

std::vector<uint64_t> RunAlone(int32_t seed, const std::vector<BtlFrameInput>& frames) {
  OwnBattle battle(seed, frames);
  EXPECT_TRUE(battle.started());
  std::vector<uint64_t> sums;
  for (int32_t f = 0; f < kFrames; ++f) sums.push_back(battle.Step(f));
  return sums;
}

// A presenter that counts the frames whose head-up display it was asked to
// advance (one a stepped frame, for its own battle only) and keeps the
// battles whose views it was handed to draw.
class CountingPresenter : public HeadlessPresenter {
 public:
  void UpdateCockpit(const BattleView& view) override {
    ++frames;
    Saw(view);
  }
  void SetupStageMatrices(const BattleView& view) override { Saw(view); }
  void DrawObject(const BattleView& view, CHARA_DATA*, bool, bool) override { Saw(view); }
  void DrawPanels(const BattleView& view, bool, bool) override { Saw(view); }
  void DrawStage(const BattleView& view, bool) override { Saw(view); }
  int32_t frames = 0;
  std::set<const BattleState*> shown;

 private:
  void Saw(const BattleView& view) { shown.insert(&view.Record()); }
};

BtlHosts HostsWith(BtlPresenter& presenter) {
  const BtlHosts h = HeadlessHosts();
  return BtlHosts(presenter, *h.training, *h.tutorial, *h.pause_menu, *h.select, *h.scene, *h.online, *h.talk, *h.cpu);
}

// A battle is made with its hosts: there is no record without them.
static_assert(!std::is_default_constructible_v<BattleState>);
static_assert(!std::is_default_constructible_v<BtlHosts>);

TEST_F(TwoBattles, InterleavedBattlesGiveTheirSoloChecksums) {
  const std::vector<BtlFrameInput> frames_a = SeededPadFrames(7);
  const std::vector<BtlFrameInput> frames_b = SeededPadFrames(8);
  const std::vector<uint64_t> alone_a = RunAlone(24, frames_a);
  const std::vector<uint64_t> alone_b = RunAlone(25, frames_b);
  // The two battles are different battles, or the comparison shows nothing.
  ASSERT_NE(alone_a.back(), alone_b.back());

  // Each battle asks its own hosts, handed in when it was made; what one
  // battle asks never reaches the other's, and a presenter changes nothing
  // of the simulation.
  CountingPresenter view_a;
  CountingPresenter view_b;
  OwnBattle a(24, frames_a, HostsWith(view_a));
  OwnBattle b(25, frames_b, HostsWith(view_b));
  ASSERT_TRUE(a.started() && b.started());
  const int32_t created_a = view_a.frames;
  const int32_t created_b = view_b.frames;
  for (int32_t f = 0; f < kFrames; ++f) {
    ASSERT_EQ(a.Step(f), alone_a[static_cast<size_t>(f)]) << "battle A, frame " << f;
    ASSERT_EQ(b.Step(f), alone_b[static_cast<size_t>(f)]) << "battle B, frame " << f;
  }
  EXPECT_EQ(view_a.frames - created_a, kFrames);
  EXPECT_EQ(view_b.frames - created_b, kFrames);
  // Each presenter was shown its own battle and no other.
  EXPECT_EQ(view_a.shown, std::set<const BattleState*>{a.record()});
  EXPECT_EQ(view_b.shown, std::set<const BattleState*>{b.record()});
}

// One machine's keeper of the counters, holding every change back as an
// online session does: the side its player plays and what it kept of its
// earlier matches are its own, never the other machine's.
class MachineKeeper : public BtlActivityCounters {
 public:
  MachineKeeper(int32_t side, int32_t best_combo) : side_(side) { values[kStatBestComboHits] = best_combo; }
  bool Deferred() override { return true; }
  // Its side is fixed when it is made.
  void BattleStarts() override {}
  void Apply(const BtlAwardChange& change) override {
    BtlAwardChange mine;
    if (!BtlAward_OnMachine(change, side_, &mine)) return;
    int32_t& v = values[mine.statistic];
    if (mine.kind == BtlAwardChange::kAdd) v += mine.value;
    if (mine.kind == BtlAwardChange::kIncrement) ++v;
    if (mine.kind == BtlAwardChange::kSet && (!BtlAward_Raises(mine.word) || mine.value > v)) v = mine.value;
  }
  std::map<int32_t, int32_t> values;

 private:
  int32_t side_;
};

// The two machines of an online matchmaking match play the same battle from
// different sides, each with its own keeper. Every block of their images,
// the award queue the match's statistics fill among them, must be the same
// on every frame (the peers compare the images' checksums, and a rollback
// restores the queue); what each player is given at the end is its own
// side's.
TEST_F(TwoBattles, TheTwoMachinesOfAMatchKeepTheSameStateInEveryBlock) {
  const std::vector<BtlFrameInput> frames = SeededPadFrames(7);
  MachineKeeper host(0, 0);
  MachineKeeper guest(1, 99);
  size_t queued = 0;
  {
    OwnBattle a(24, frames);
    OwnBattle b(24, frames);
    ASSERT_TRUE(a.started() && b.started());
    const auto online = [](BtlActivityCounters* keeper) {
      return [keeper] {
        Btl_SetActivityCounters(keeper);
        BtlState().BtlSessionWords.online = 1;
        BtlState().BtlSessionWords.network_kind = 1;
      };
    };
    a.In(online(&host));
    b.In(online(&guest));
    for (int32_t f = 0; f < kFrames; ++f) {
      a.Step(f);
      b.Step(f);
      const auto sums_a = a.BlockSums();
      const auto sums_b = b.BlockSums();
      ASSERT_EQ(sums_a.size(), sums_b.size()) << "frame " << f;
      for (size_t k = 0; k < sums_a.size(); ++k) {
        ASSERT_EQ(sums_a[k], sums_b[k]) << "block " << sums_a[k].first << " differs at frame " << f;
      }
      a.In([&] { queued = std::max(queued, Btl_AwardQueue().entries.size()); });
    }
  }
  // The match fed its statistics through the queue, and each player got the
  // hits from its own side: what one dealt, the other took.
  EXPECT_GT(queued, 0u);
  EXPECT_GT(host.values[kStatDamageDealt] + host.values[kStatDamageTaken], 0);
  EXPECT_EQ(host.values[kStatDamageDealt], guest.values[kStatDamageTaken]);
  EXPECT_EQ(host.values[kStatDamageTaken], guest.values[kStatDamageDealt]);
  EXPECT_EQ(guest.values[kStatBestComboHits], 99) << "the guest kept its own best";
}

// A room's battle keeps the input display its watchers see: from the
// round's start it lists both fighters' inputs as the battle steps, and its
// network images carry it; another online battle's do not.
TEST_F(TwoBattles, ARoomsBattleListsBothFightersInputsInItsSharedDisplay) {
  const std::vector<BtlFrameInput> frames = SeededPadFrames(7);
  const auto kind = [](int32_t network_kind) {
    return [network_kind] { BtlState().BtlSessionWords.network_kind = network_kind; };
  };
  OwnBattle room(24, frames, HeadlessHosts(), kind(2));
  OwnBattle matchmaking(24, frames, HeadlessHosts(), kind(1));
  ASSERT_TRUE(room.started() && matchmaking.started());
  for (int32_t f = 0; f < kFrames; ++f) {
    room.Step(f);
    matchmaking.Step(f);
  }
  const auto has_display = [](OwnBattle& battle) {
    bool found = false;
    battle.In([&] {
      std::vector<uint8_t> image(kBtlStateBufferSize);
      const size_t n = BtlState_Save(true, image.data(), image.size());
      for (const BtlStateBlockSpan& s : BtlState_Layout(true, image.data(), n)) {
        if (s.number == kBtlBlockNetInputDisplay) found = s.size == static_cast<size_t>(CBtlInputDisp::kBytes);
      }
    });
    return found;
  };
  EXPECT_TRUE(has_display(room));
  EXPECT_FALSE(has_display(matchmaking));
  room.In([] {
    const CBtlInputDisp& shown = NetBattle_RoomInputDisplay();
    EXPECT_EQ(shown.active, 1);
    EXPECT_GT(shown.ShownRows(0), 1);
    EXPECT_GT(shown.ShownRows(1), 1);
    EXPECT_EQ(shown.side[0].chara, Btl_GetActiveFighter(0));
  });
}

// The code beneath the battle is handed its part; the battle's own forms
// for the running battle hand it the current record's: making a record
// current makes its objects the ones those forms reach, nested scopes give
// the one before back, and what one battle writes there stays in its own
// record.
TEST(BattleRecordParts, APartGoesWithItsRecord) {
  auto a = std::make_unique<BattleState>(HeadlessHosts());
  auto b = std::make_unique<BattleState>(HeadlessHosts());
  {
    BtlStateScope in_a(*a);
    EXPECT_EQ(&Btl_Camera(), &a->BtlCamera);
    EXPECT_TRUE(EffectSlotAt(&a->PlEffect[0]));
    EXPECT_FALSE(EffectSlotAt(&b->PlEffect[0]));
    RoundTimer_SetSetting(1);
    SetFrameFastForward(5);
    {
      BtlStateScope in_b(*b);
      EXPECT_EQ(&Btl_Camera(), &b->BtlCamera);
      EXPECT_TRUE(EffectSlotAt(&b->PlEffect[0]));
      EXPECT_FALSE(EffectSlotAt(&a->PlEffect[0]));
      RoundTimer_SetSetting(3);
      SetFrameFastForward(9);
    }
    EXPECT_EQ(RoundTimer_Get().setting, 1);
    EXPECT_EQ(FrameFastForward(), 5);
  }
  EXPECT_EQ(a->round_timer.setting, 1);
  EXPECT_EQ(b->round_timer.setting, 3);
  EXPECT_EQ(b->fast_forward, 9);
  EXPECT_EQ(&Btl_Camera(), &BtlState().BtlCamera);
}

// A record's settings, scene words and generators are its own: what a
// battle in a record of its own writes or draws never reaches the words the
// menus keep for the process's battle, nor another record's, and nothing is
// handed over when a record is made current.
TEST(BattleRecordParts, WordsAndGeneratorsGoWithTheirRecord) {
  const core::CBtlSetting menus_setting = core::g_BtlSetting;
  const int32_t menus_player = core::g_BtlSceneWords.active_player;
  const int32_t menus_entry = core::SceneEntryCode;
  const core::RandGenState menus_master = *core::GetMasterRandGen();
  const core::RandGenState menus_third = *core::GetRandGen(3);
  auto a = std::make_unique<BattleState>(HeadlessHosts());
  auto b = std::make_unique<BattleState>(HeadlessHosts());
  int32_t drawn_in_a = 0;
  {
    BtlStateScope in_a(*a);
    BtlSetting().SetMode(3, 0);
    BtlScene().active_player = 1;
    BtlEntryCode() = 7;
    MasterRandSeed(41);
    RandSeed(3, 41);
    {
      BtlStateScope in_b(*b);
      EXPECT_EQ(BtlSetting().GetGameMode(), 0) << "a new record starts as a new run";
      EXPECT_EQ(BtlEntryCode(), 0);
      MasterRandSeed(41);
      MasterRandStep();
      MasterRandStep();
    }
    EXPECT_EQ(BtlSetting().GetGameMode(), 3);
    EXPECT_EQ(BtlEntryCode(), 7);
    drawn_in_a = MasterRandStep();
    RandStep(3);
  }
  core::RandGenState fresh;
  core::RandGen_Seed(&fresh, 41);
  EXPECT_EQ(drawn_in_a, core::RandGen_Step(&fresh)) << "B's draws came out of A's generator";
  EXPECT_EQ(a->own_words.setting.GetGameMode(), 3);
  EXPECT_EQ(a->own_words.scene.active_player, 1);
  EXPECT_EQ(a->own_words.indexed[3].stepCount, 1);
  EXPECT_EQ(b->own_words.master.stepCount, 2);
  EXPECT_EQ(core::g_BtlSetting.GetGameMode(), menus_setting.GetGameMode());
  EXPECT_EQ(core::g_BtlSceneWords.active_player, menus_player);
  EXPECT_EQ(core::SceneEntryCode, menus_entry);
  EXPECT_EQ(core::GetMasterRandGen()->stepCount, menus_master.stepCount);
  EXPECT_EQ(core::GetMasterRandGen()->index, menus_master.index);
  EXPECT_EQ(core::GetRandGen(3)->stepCount, menus_third.stepCount);
  // The process's battle runs by the menus' words.
  EXPECT_EQ(&BtlSetting(), &core::g_BtlSetting);
  EXPECT_EQ(BtlMasterGen(), core::GetMasterRandGen());
}

}  // namespace
