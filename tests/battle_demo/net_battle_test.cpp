// The rollback glue on the demo battle: the self-test session re-simulates
// the battle through save-all, load-all and the battle step and finds no
// frame that comes out differently; the session's start registers players
// and spectators as the network screens expect; the frame's input words.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/se_manager.h"
#include "battle/headless_hosts.h"
#include "battle/battle_finish.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/records/frame_input.h"
#include "battle/records/input_log.h"
#include "battle/round_outcome.h"
#include "battle/records/round_timer.h"
#include "battle/sound_request_key.h"
#include "battle/records/win_mark.h"
#include "battle/objects/update_list.h"
#include "battle/net_battle.h"
#include "battle/net_battle_start.h"
#include "battle/objects/pair_switch.h"
#include "battle_view/battle_pads.h"
#include "support/demo_battle.h"
#include "input/pad_input.h"
#include "match/match_record.h"
#include "rollback/sync_test_backend.h"
#include "save/chara_result.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "support/use_host.h"

using namespace audio;
using namespace input;
using namespace battle;

namespace {

using battle::BattleInputs;

TEST(NetBattleGlue, SessionConstantsAsTheOnlineFlowsExpect) {
  EXPECT_EQ(kNetBattleDropTimeoutMs, 8000);
  EXPECT_EQ(kNetBattleDropNoticeMs, 1000);
  EXPECT_EQ(kNetBattleSyncTimeoutMs, 3000);
  EXPECT_EQ(kNetBattleDefaultPort, 3658);
  EXPECT_EQ(kNetBattleInputSize, 16);
}

TEST(NetBattleGlue, InputWordsAreBigEndianWithTheFlagByte) {
  uint8_t input[kNetBattleInputSize];
  NetBattle_PackInput(6, 0x01020304u, 0x0000A0B1u, 0x5C, input);
  const uint8_t expected[kNetBattleInputSize] = {0, 0, 0, 6, 1, 2, 3, 4, 0, 0, 0xA0, 0xB1, 0x5C, 0, 0, 0};
  for (int32_t i = 0; i < kNetBattleInputSize; ++i) EXPECT_EQ(input[i], expected[i]) << "byte " << i;
  uint32_t direction = 0, buttons = 0;
  NetBattle_UnpackInput(input, &direction, &buttons);
  EXPECT_EQ(direction, 6u);
  EXPECT_EQ(buttons, 0xA0B1u);
}

// One displayed frame of a battle under a session, as the battle scene runs
// it: the pads take the frame's input, the session polls, the glue adds the
// input and steps the battle.
int32_t SessionFrame(const battle::FrameInput& input) {
  battle_view::FeedFrameInput(input);
  UpdatePadInputsStep(1);
  Btl_SetFrameInput(battle_view::ReadBattlePads());
  NetBattle_Idle();
  return NetBattle_AddAndSyncInput();
}

rollback::RollbackPlayer Player(int32_t type, int32_t number, uint64_t id = 0) {
  rollback::RollbackPlayer p;
  p.type = type;
  p.player_num = number;
  p.user_id = id;
  return p;
}

// Each distance from 1 to 8 over 3,000 frames of seeded random play: every
// re-simulated frame's state image sums to what the live frame saved.
void RunSelfTest(int32_t distance) {
  constexpr int64_t kFrames = 3000;
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  NetBattleStartOptions options;
  options.check_distance = distance;
  options.both_sides_local = true;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  BattleInputs inputs = BattleInputs::FromSeed(300 + static_cast<uint64_t>(distance));
  bool moved = false;
  const uint64_t first = b.Checksum();
  for (int64_t f = 0; f < kFrames; ++f) {
    const int32_t result = SessionFrame(inputs.At(f));
    ASSERT_EQ(result, 0) << "distance " << distance << ", frame " << f << ": " << NetBattle_SyncError();
    moved = moved || b.Checksum() != first;
  }
  const auto* self_test = dynamic_cast<rollback::SyncTestBackend*>(NetBattle_Session());
  ASSERT_NE(self_test, nullptr);
  EXPECT_EQ(self_test->frames_verified(), kFrames / distance * distance);
  EXPECT_EQ(NetBattle_BattleFrame(), kFrames);
  EXPECT_TRUE(moved);
  const NetBattleCounters counters = NetBattle_Counters();
  EXPECT_GT(counters.loads, 0);
  CloseRollbackSession();
  EXPECT_EQ(NetBattle_Counters().live_buffers, 0);
  EXPECT_FALSE(BtlProc_SessionSteps());
}

// The frame's input of a keyboard player on pad 0 (side 0) against a pad
// on pad 1: his keys walk him back and forth and press his attacks now and
// then, his pad's buttons are pressed under them.
BtlFrameInput KeyboardFrame(int64_t f) {
  BtlFrameInput in;
  for (int32_t side = 0; side < 2; ++side) {
    in.players[side].pad = side;
    in.players[side].fighter.readable = true;
    in.players[side].fighter.direction = 5;
    for (int32_t b = 0; b < 4; ++b) in.attack_bits[side][b] = 1 << b;
  }
  // A pad that reads no direction gives the keys' direction its place.
  in.players[0].fighter.direction = 0;
  in.key_direction[0] = (f / 30) % 3 == 0 ? 0 : (f / 30) % 3 == 1 ? 6 : 4;
  in.key_buttons[0] = f % 40 < 3 ? 1 << (f / 40 % 4) : 0;
  if (f % 50 < 4) in.players[0].fighter.buttons[1] = kFrameButtonHeld;
  in.players[1].fighter.direction = f % 90 < 45 ? 4 : 5;
  return in;
}

// A keyboard player's keys reach the battle the same way under a session
// as straight: his words carry them, and every frame of a battle played
// with them has the straight battle's checksum under the self-test (which
// steps each frame again as a rollback does).
TEST(NetBattleGlue, AKeyboardPlayersKeysPlayTheSameBattleUnderASession) {
  constexpr int64_t kFrames = 240;
  std::vector<uint64_t> straight;
  {
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    for (int64_t f = 0; f < kFrames; ++f) {
      Btl_SetFrameInput(KeyboardFrame(f));
      BtlProc_Run(1, 0, 0);
      straight.push_back(b.Checksum());
    }
  }
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  NetBattleStartOptions options;
  options.check_distance = 3;
  options.both_sides_local = true;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  struct Closer {
    ~Closer() {
      CloseRollbackSession();
      Btl_SetFrameInput(BtlFrameInput{});
    }
  } closer;
  for (int64_t f = 0; f < kFrames; ++f) {
    Btl_SetFrameInput(KeyboardFrame(f));
    NetBattle_Idle();
    ASSERT_EQ(NetBattle_AddAndSyncInput(), 0) << "frame " << f << ": " << NetBattle_SyncError();
    ASSERT_EQ(b.Checksum(), straight[static_cast<size_t>(f)]) << "frame " << f;
  }
  EXPECT_NE(straight.front(), straight.back()) << "the keys moved nobody";
}

// The frame step's wait-frame question comes once per displayed frame; the
// rollback counts fold their window with it (how a window folds is the
// counts' own test).
TEST(NetBattleGlue, TheRollbackCountsFoldOncePerDisplayedFrame) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  NetBattleStartOptions options;
  options.check_distance = 2;
  options.both_sides_local = true;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  struct Closer {
    ~Closer() { CloseRollbackSession(); }
  } closer;
  const rollback::RollbackStats& stats = BtlState().glue.stats;
  for (int32_t f = 0; f < 61; ++f) {
    NetBattle_IsWaitFrame();
    NetBattle_Idle();
    ASSERT_EQ(NetBattle_AddAndSyncInput(), 0) << "frame " << f;
  }
  EXPECT_EQ(stats.tick, 61);
}

class NetBattleSelfTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(NetBattleSelfTest, DemoBattleRollsBackWithoutMismatch) { RunSelfTest(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Distances, NetBattleSelfTest, ::testing::Range(1, 9));

// Every way a round ends, under the self-test through the finish sequence
// and into the next round: a knock-out, a double knock-out and a time-up,
// each staged before the session's first save (the life, or the clock, is
// where the battle stands when the session starts), then played on with
// seeded random inputs.
struct RoundEnd {
  const char* name;
  void (*stage)();
  int32_t finish_kind;
  int32_t distance;
};

class NetBattleRoundEnds : public ::testing::TestWithParam<RoundEnd> {};

TEST_P(NetBattleRoundEnds, EachRoundEndStepsAgainAlike) {
  const RoundEnd& c = GetParam();
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  c.stage();
  NetBattleStartOptions options;
  options.check_distance = c.distance;
  options.both_sides_local = true;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  BattleInputs inputs = BattleInputs::FromSeed(570 + static_cast<uint64_t>(c.distance));
  bool seen = false;
  const int32_t rounds_before = Btl_GetWinMark().rounds_played;
  for (int64_t f = 0; f < 900; ++f) {
    ASSERT_EQ(SessionFrame(inputs.At(f)), 0) << c.name << ", frame " << f << ": " << NetBattle_SyncError();
    seen = seen || BtlResult_Get().finish_kind == c.finish_kind;
  }
  CloseRollbackSession();
  EXPECT_TRUE(seen) << c.name << " never ended the round";
  EXPECT_GT(Btl_GetWinMark().rounds_played, rounds_before) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NetBattleRoundEnds,
    ::testing::Values(RoundEnd{"knock_out", [] { BtlState().PlayerData[1].hp = 0; }, kFinishKo, 2},
                      RoundEnd{"double_knock_out",
                               [] {
                                 for (int32_t side = 0; side < 2; ++side) {
                                   BtlState().PlayerData[side].hp = 0;
                                   BtlState().PlayerData[side].ko_state[kKoStateType] = 1;
                                 }
                               },
                               kFinishDoubleKo, 6},
                      RoundEnd{"time_up", [] { RoundTimer_Get().framesLeft = 30; }, kFinishTimeUp, 8}),
    [](const ::testing::TestParamInfo<RoundEnd>& info) { return std::string(info.param.name); });

// Battles random play rarely reaches, set up before the session's first
// save and played on under the self-test: a pair on side 0 (demo_a with
// demo_b as its partner) whose partner has just been switched in, the
// first member now standing by; and player 1's burst (B, C and D held)
// filling the whole effect pool, whose sparks then fly and go out.
struct StagedBattle {
  const char* name;
  const char* side0;
  void (*stage)(DemoBattle& b);
  FrameInput (*input)(BattleInputs& random, int64_t frame);
  bool (*seen)();  // what the run is to reach, asked after every frame
  int32_t distance;
  int64_t frames;
  bool (*at_end)() = nullptr;  // what must still hold after the last frame
};

// Where the pair's partner stood when it was switched in.
int32_t g_partner_staged_x = 0;

FrameInput Burst() {
  FrameInput burst;
  burst.players[0].buttons = kRunnerButtonB | kRunnerButtonC | kRunnerButtonD;
  return burst;
}

class NetBattleStagedBattles : public ::testing::TestWithParam<StagedBattle> {};

TEST_P(NetBattleStagedBattles, StepAgainAlike) {
  const StagedBattle& c = GetParam();
  const std::vector<CBtlCharaTableEntry> kept = BtlCharaTable().entries;
  DemoBattle b;
  if (std::string(c.side0) == "demo_pair") b.SetBeforeLoad(SetDemoPairTable);
  ASSERT_TRUE(b.Start(c.side0, "demo_b"));
  c.stage(b);
  NetBattleStartOptions options;
  options.check_distance = c.distance;
  options.both_sides_local = true;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  BattleInputs random = BattleInputs::FromSeed(5700 + static_cast<uint64_t>(c.distance));
  bool seen = false;
  for (int64_t f = 0; f < c.frames; ++f) {
    ASSERT_EQ(SessionFrame(c.input(random, f)), 0) << c.name << ", frame " << f << ": " << NetBattle_SyncError();
    seen = seen || c.seen();
  }
  if (c.at_end != nullptr) {
    EXPECT_TRUE(c.at_end()) << c.name;
  }
  CloseRollbackSession();
  BtlCharaTable().entries = kept;
  EXPECT_TRUE(seen) << c.name << " never got there";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NetBattleStagedBattles,
    ::testing::Values(
        StagedBattle{"pair_switch", "demo_pair",
                     [](DemoBattle&) {
                       BtlState().PlayerData[0].hp = 4321;
                       ASSERT_EQ(Chara_SwitchPairPartner(&BtlState().PlayerData[0], &BtlState().PlayerData[2]), 1);
                       g_partner_staged_x = BtlState().PlayerData[2].pos_x;
                     },
                     [](BattleInputs& random, int64_t f) { return random.At(f); },
                     // The partner in play and moving, the first member
                     // still waiting.
                     [] {
                       return Btl_GetActiveFighter(0) == &BtlState().PlayerData[2] &&
                              BtlState().PlayerData[2].pos_x != g_partner_staged_x &&
                              (BtlState().PlayerData[0].player_flags & kPairStandbyBit) != 0;
                     },
                     5, 600, nullptr},
        StagedBattle{"full_effect_pool", "demo_a",
                     // Both let go until player 1 stands free to move.
                     [](DemoBattle& b) {
                       for (int32_t f = 0; f < 60; ++f) b.Step(FrameInput{});
                     },
                     // The burst fills the pool in a frame and the sparks
                     // fly on past two checks of the longest rollback, all
                     // 2,000 of them in every frame stepped again (each
                     // full-pool frame is costly under the sanitizers).
                     [](BattleInputs&, int64_t f) { return f < 2 ? Burst() : FrameInput{}; },
                     [] { return BtlState().EffectList.count >= kPlEffectCount; }, 8, 16,
                     // Still all in flight: no spark went out early.
                     [] { return BtlState().EffectList.count >= kPlEffectCount; }}),
    [](const ::testing::TestParamInfo<StagedBattle>& info) { return std::string(info.param.name); });

// A field of one block broken on purpose: after one live frame the test
// writes a value into the battle that no simulated frame writes, as a state
// the image does not carry would. The self-test then steps that frame again
// from the state before it, and its report names the block and the field
// with both values, in the session's error and in the sync logs.
struct BrokenField {
  const char* what;
  void (*breaks)();
  const char* block;
  const char* field;
  const char* original_value;
};

class NetBattleMismatchReport : public ::testing::TestWithParam<BrokenField> {};

TEST_P(NetBattleMismatchReport, NamesTheBlockTheFieldAndBothValues) {
  const BrokenField& c = GetParam();
  const std::string logs = ::testing::TempDir() + "net_battle_report_" + c.what;
  std::filesystem::remove_all(logs);
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  NetBattleStartOptions options;
  options.check_distance = 4;
  options.both_sides_local = true;
  options.sync_log_folder = logs;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  BattleInputs inputs = BattleInputs::FromSeed(57);
  int32_t result = 0;
  for (int64_t f = 0; f < 40 && result == 0; ++f) {
    result = SessionFrame(inputs.At(f));
    if (f == 21) c.breaks();
  }
  const std::string error = NetBattle_SyncError();
  CloseRollbackSession();
  EXPECT_NE(result, 0) << "the self-test found no mismatch";
  const std::string line = std::string("(") + c.block + "), field " + c.field + " ";
  EXPECT_NE(error.find("does not match saved"), std::string::npos) << error;
  EXPECT_NE(error.find(line), std::string::npos) << error;
  EXPECT_NE(error.find(c.original_value), std::string::npos) << error;
  // The sync logs keep the same report beside the two images.
  std::string logged;
  for (const auto& entry : std::filesystem::directory_iterator(logs)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path());
    logged.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(logged.find(line), std::string::npos) << logged;
  std::filesystem::remove_all(logs);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NetBattleMismatchReport,
    ::testing::Values(
        BrokenField{"word", [] { BtlState().PlayerData[1].user_value = 0x4d2; }, "fighters", "fighter 1.user_value",
                    "original 04d2 (1234), replay 0000 (0)"},
        BrokenField{"float", [] { BtlState().PlayerData[0].scale_x = 2.5f; }, "fighters", "fighter 0.scale_x", "(2.5), replay"},
        BrokenField{"nested", [] { BtlState().PlayerData[0].talk.delay = 77; }, "fighters", "fighter 0.talk.delay",
                    "original 0000004"},
        BrokenField{"counter", [] { BtlState().BtlObjectCreateCount += 1000; }, "effect objects", "object_create_count",
                    ""}),
    [](const ::testing::TestParamInfo<BrokenField>& info) { return std::string(info.param.what); });

// What a whole versus session match leaves above the battle when the
// records take it after every displayed frame, as the frame loop does.
struct VersusMatchRecords {
  int32_t matches = 0;
  std::array<int32_t, 2> vs_won{}, vs_played{}, best_counter{};
  int32_t win_counter = 0;
  save::CSaveData_CharaResult::Entry matchup;
  std::vector<uint8_t> counters[2];
  std::string last_match_date;
};

bool operator==(const VersusMatchRecords& a, const VersusMatchRecords& b) {
  return a.matches == b.matches && a.vs_won == b.vs_won && a.vs_played == b.vs_played &&
         a.best_counter == b.best_counter && a.win_counter == b.win_counter &&
         a.matchup.matches == b.matchup.matches && a.matchup.share == b.matchup.share &&
         a.counters[0] == b.counters[0] && a.counters[1] == b.counters[1] && a.last_match_date == b.last_match_date;
}

// Player 1 wins the input file's best-of-3 versus match 2-0 against
// player 2, with the self-test rolling back `distance` frames (0: a plain
// run, the battle stepped as the runner steps it without a session).
VersusMatchRecords PlayVersusMatch(int32_t distance) {
  VersusMatchRecords out;
  save::ResetProfileSlots();
  for (int32_t side = 0; side < 2; ++side) save::GetProfileSlot(side).profile.guest = 1;  // nothing is written
  save::GetCharaResult().Reset();
  save::sysdata::Reset();
  BtlMatch_ClearHandOver();
  const int32_t clock[6] = {2026, 12, 15, 23, 40, 0};
  BtlRound_SetLastMatchClock(clock);
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) info.vs_won = info.vs_played = info.vs_streak = info.best_counter = 0;
  core::g_BtlSetting.SetMode(1, core::kSinglePlayNone);
  BtlState().BtlMatchWords.versus_challenge = 1;
  DemoBattle b;
  EXPECT_TRUE(b.Start());
  EXPECT_EQ(core::g_BtlSetting.GetGameMode(), 1);
  // The sides' characters as the match's end names them, in the chart.
  const int32_t c0 = 3, c1 = 5;
  BtlState().BtlPcInfo[0].chara_no = c0;
  BtlState().BtlPcInfo[1].chara_no = c1;
  for (const int32_t chara : {c0, c1}) save::GetCharaResult().SetRowInUse(chara, true);
  if (distance > 0) {
    NetBattleStartOptions options;
    options.check_distance = distance;
    options.both_sides_local = true;
    const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1),
                                                 Player(rollback::kPlayerRemote, 2)};
    EXPECT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  }
  battle::InputScript script;
  std::string error;
  EXPECT_TRUE(script.Load(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", &error)) << error;
  BattleInputs inputs = BattleInputs::FromScript(std::move(script));
  for (int64_t f = 0; f < inputs.ScriptLength() && !BtlRound_IsMatchOver(); ++f) {
    if (distance > 0) {
      EXPECT_EQ(SessionFrame(inputs.At(f)), 0) << NetBattle_SyncError();
    } else {
      b.Step(inputs.At(f));
    }
    // What the records take after the frame, as the frame loop takes it.
    out.matches += match::RecordBattleResults(battle::BattleView(battle::BtlState()), battle::BtlState());
  }
  if (distance > 0) {
    const auto* self_test = dynamic_cast<rollback::SyncTestBackend*>(NetBattle_Session());
    EXPECT_TRUE(self_test != nullptr && self_test->frames_verified() > 0);
    CloseRollbackSession();
  }
  for (int32_t side = 0; side < 2; ++side) {
    out.vs_won[side] = BtlState().BtlPcInfo[side].vs_won;
    out.vs_played[side] = BtlState().BtlPcInfo[side].vs_played;
    out.best_counter[side] = BtlState().BtlPcInfo[side].best_counter;
    const CPlayerResult& p = save::GetProfileSlot(side).profile;
    out.counters[side].assign(p.block.begin() + profile_block::kCounters, p.block.begin() + profile_block::kMatrix);
  }
  out.win_counter = save::sysdata::Get().win_counter;
  out.matchup = save::GetCharaResult().At(c0, c1);
  out.last_match_date = BtlState().BtlLastMatch[0].date;
  core::g_BtlSetting.SetMode(0, core::kSinglePlayNormal);
  BtlState().BtlMatchWords.versus_challenge = 0;
  BtlRound_SetLastMatchClock(nullptr);
  return out;
}

// The round ends and the decided match are counted in the state image and
// taken once each: the self-test, which steps every frame again after
// loading an earlier state, leaves exactly the records a plain run leaves
// (one match won 2-0: one win in the save data's win counter, one match in
// the matchup chart, the winner's grade points, the versus counts and the
// session streak).
TEST(NetBattleRecords, ASelfTestedMatchIsRecordedAsAPlainRunRecordsIt) {
  const VersusMatchRecords plain = PlayVersusMatch(0);
  EXPECT_EQ(plain.matches, 1);
  EXPECT_EQ(plain.win_counter, 1);
  EXPECT_EQ(plain.vs_won, (std::array<int32_t, 2>{1, 0}));
  EXPECT_EQ(plain.vs_played, (std::array<int32_t, 2>{1, 1}));
  EXPECT_EQ(plain.best_counter, (std::array<int32_t, 2>{1, 0}));
  EXPECT_EQ(plain.matchup.matches, 1);
  EXPECT_EQ(plain.last_match_date, "20261215234000");
  for (const int32_t distance : {1, 3, 8}) {
    SCOPED_TRACE(distance);
    const VersusMatchRecords rolled = PlayVersusMatch(distance);
    EXPECT_EQ(rolled.matches, plain.matches);
    EXPECT_EQ(rolled.win_counter, plain.win_counter);
    EXPECT_EQ(rolled.vs_won, plain.vs_won);
    EXPECT_TRUE(rolled == plain);
  }
}

// A round end taken after its frame and stepped again from the state saved
// before it, as a rollback steps it within a frame, leaves nothing new to
// take.
TEST(NetBattleRecords, ARoundEndSteppedAgainIsNotTakenAgain) {
  BtlMatch_ClearHandOver();
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  battle::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Load(std::string(GAME_SOURCE_DIR) + "/tests/battle/data/match_inputs.txt", &error)) << error;
  BattleInputs inputs = BattleInputs::FromScript(std::move(script));
  std::vector<uint8_t> before;
  int64_t f = 0;
  for (; f < inputs.ScriptLength(); ++f) {
    before = b.Save();
    b.Step(inputs.At(f));
    if (BtlRound_TakeRoundEnds() == 1) break;
  }
  ASSERT_LT(f, inputs.ScriptLength()) << "no round end";
  for (int32_t again = 0; again < 3; ++again) {
    ASSERT_TRUE(b.Load(before));
    b.Step(inputs.At(f));
    EXPECT_EQ(BtlRound_TakeRoundEnds(), 0) << again;
  }
  BtlMatch_ClearHandOver();
}

// The session's input words are what the battle plays: the same frames
// under the self-test with different inputs end in different battles, and
// with the same inputs in the same one.
uint64_t SelfTestChecksumAfter(uint64_t seed, int64_t frames) {
  DemoBattle b;
  EXPECT_TRUE(b.Start());
  NetBattleStartOptions options;
  options.both_sides_local = true;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  EXPECT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  BattleInputs inputs = BattleInputs::FromSeed(seed);
  for (int64_t f = 0; f < frames; ++f) EXPECT_EQ(SessionFrame(inputs.At(f)), 0);
  const uint64_t checksum = b.Checksum();
  CloseRollbackSession();
  return checksum;
}

TEST(NetBattleGlue, TheSessionsInputsDriveTheBattle) {
  const uint64_t a = SelfTestChecksumAfter(11, 240);
  EXPECT_EQ(SelfTestChecksumAfter(11, 240), a);
  EXPECT_NE(SelfTestChecksumAfter(12, 240), a);
}

// A side this machine gives to the computer sends the CPU flag alone in its
// words, whatever its pad holds, and the flag hands that side's fighter to
// the computer (here one that stands still); the other side stays its
// player's. Stepped again under the self-test, the frames come out alike.
TEST(NetBattleGlue, ACpuSidesWordsCarryTheFlagAndHandItsFighterToTheComputer) {
  uint8_t word[kNetBattleInputSize];
  NetBattle_PackInput(6, 0, 3, kNetInputCpuFlag, word);
  EXPECT_EQ(NetBattle_InputFlags(word), kNetInputCpuFlag);
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  ASSERT_EQ(BtlState().PlayerData[0].control_kind, 0);
  NetBattleStartOptions options;
  options.check_distance = 3;
  options.both_sides_local = true;
  options.cpu_sides = 1;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
  FrameInput right;
  right.players[0].direction = right.players[1].direction = 6;
  const int32_t x0 = BtlState().PlayerData[0].pos_x, x1 = BtlState().PlayerData[1].pos_x;
  for (int32_t f = 0; f < 30; ++f) ASSERT_EQ(SessionFrame(right), 0) << "frame " << f << ": " << NetBattle_SyncError();
  CloseRollbackSession();
  EXPECT_EQ(BtlState().PlayerData[0].control_kind, 1);
  EXPECT_EQ(BtlState().PlayerData[1].control_kind, 0);
  EXPECT_EQ(BtlState().PlayerData[0].pos_x, x0) << "the computer's side followed its pad";
  EXPECT_GT(BtlState().PlayerData[1].pos_x, x1) << "the player's side did not";
}

// The battle's sounds and the glue's rollback steps forwarded to the sound
// layer as the battle view forwards them, with a count of what the battle
// asked for and what the sound layer queued, live and re-simulated. The
// lists' elements have no sound file: there is no device to hear them, and
// the request history does not need one.
class SoundHistoryPresenter : public HeadlessPresenter {
 public:
  SoundHistoryPresenter() {
    const std::string list = "SeList_Table <- { Path = [\"se/\"], Status = ["
                             " { file = \"none\", path = 9, type = 1 }, { file = \"none\", path = 9, type = 1 } ] }";
    for (const char* name : {"0", "1"}) {
      EXPECT_TRUE(RunSeListScript(list.data(), list.size(), name));
      SoundEffectManager().LoadPendingList(name);
    }
  }
  ~SoundHistoryPresenter() override {
    SeRollback_SetFrames(false, -1, -1);
    SoundEffectManager().DeleteAllLists();
  }
  void PlaySe(const BtlSoundRequest& request) override {
    const bool queued = PlayKeyedSe(std::to_string(request.list), request.number, request.key.words);
    Count& c = NetBattle_StepMode() == 2 ? resimulated : live;
    ++c.asked;
    c.queued += queued ? 1 : 0;
    asked_frames.push_back(SeCurrentRecordFrame());
  }
  void SetSoundRollbackFrames(bool on, int32_t live_frame, int32_t simulated_frame) override {
    SeRollback_SetFrames(on, live_frame, simulated_frame);
  }
  void RollbackSoundsLoaded(int32_t frame) override { SeRollback_StateLoaded(frame); }
  void RollbackSoundsFinished() override { stopped += SeRollback_Finished(); }
  void DropOldSoundRequests() override {
    SoundEffectManager().DropOldRecords();
    SoundEffectManager().UpdateSoundRequests();
  }

  struct Count {
    int32_t asked = 0;
    int32_t queued = 0;
  };
  Count live, resimulated;
  int32_t stopped = 0;
  std::vector<int32_t> asked_frames;
};

// The fighters' attack shouts and hit grunts under the self-test session:
// every frame is stepped live and then again after a rollback, and each
// sound starts once, from its live frame; the re-simulation's repeats carry
// the same keys and are dropped.
TEST(NetBattleSounds, ReSimulatedFramesStartNoSoundTwice) {
  for (const int32_t distance : {1, 3, 8}) {
    SCOPED_TRACE(distance);
    constexpr int64_t kFrames = 600;
    DemoBattle b;
    ASSERT_TRUE(b.Start());
    SoundHistoryPresenter sounds;
    test_support::UseHost(&battle::BtlHosts::presenter, &sounds);
    NetBattleStartOptions options;
    options.check_distance = distance;
    options.both_sides_local = true;
    const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1),
                                                 Player(rollback::kPlayerRemote, 2)};
    ASSERT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
    BattleInputs inputs = BattleInputs::FromSeed(900);
    for (int64_t f = 0; f < kFrames; ++f) ASSERT_EQ(SessionFrame(inputs.At(f)), 0) << NetBattle_SyncError();
    CloseRollbackSession();
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
    EXPECT_GT(sounds.live.asked, 5);
    EXPECT_EQ(sounds.live.queued, sounds.live.asked);
    // Every live frame was re-simulated once (600 is a multiple of each distance).
    EXPECT_EQ(sounds.resimulated.asked, sounds.live.asked);
    EXPECT_EQ(sounds.resimulated.queued, 0);
    EXPECT_EQ(sounds.stopped, 0);
  }
}

// One displayed frame of a peer-to-peer rollback as the glue runs it,
// played by hand on the demo battle: the frame's live step, a late input
// that loads an earlier state, the re-simulation on the corrected inputs.
class SoundRollbackBattle {
 public:
  explicit SoundRollbackBattle(SoundHistoryPresenter* sounds) : sounds_(sounds) {
    EXPECT_TRUE(battle_.Start());
    test_support::UseHost(&battle::BtlHosts::presenter, sounds_);
    sounds_->SetSoundRollbackFrames(true, 0, 0);
  }
  ~SoundRollbackBattle() { test_support::UseHost(&battle::BtlHosts::presenter, nullptr); }
  void Live(const battle::FrameInput& input) {
    ++frame_;
    sounds_->SetSoundRollbackFrames(true, frame_, frame_);
    battle_.Step(input);
    sounds_->DropOldSoundRequests();
  }
  // Back to the state saved after `saved_frame`, then the frames up to the
  // present again on `input`.
  void Rollback(const std::vector<uint8_t>& image, int32_t saved_frame, const battle::FrameInput& input) {
    ASSERT_TRUE(battle_.Load(image));
    sounds_->RollbackSoundsLoaded(saved_frame);
    for (int32_t f = saved_frame + 1; f <= frame_; ++f) {
      sounds_->SetSoundRollbackFrames(true, frame_, f);
      battle_.Step(input);
    }
    sounds_->RollbackSoundsFinished();
  }
  std::vector<uint8_t> Save() const { return battle_.Save(); }
  int32_t frame() const { return frame_; }

 private:
  DemoBattle battle_;
  SoundHistoryPresenter* sounds_;
  int32_t frame_ = 0;
};

// A punch predicted on a late input: its shout started live. The corrected
// frames without the press stop it; the same frames with the press again
// keep it and start nothing new.
TEST(NetBattleSounds, ASoundOfAFrameThatRolledAwayIsStopped) {
  battle::FrameInput idle;
  battle::FrameInput punch;
  punch.players[0].buttons = battle::kRunnerButtonA;
  for (const bool pressed_again : {false, true}) {
    SCOPED_TRACE(pressed_again);
    SoundHistoryPresenter sounds;
    SoundRollbackBattle b(&sounds);
    for (int32_t f = 0; f < 180; ++f) b.Live(idle);
    ASSERT_EQ(sounds.live.asked, 0);
    const std::vector<uint8_t> image = b.Save();
    const int32_t saved_frame = b.frame();
    for (int32_t f = 0; f < 6; ++f) b.Live(punch);
    ASSERT_EQ(sounds.live.asked, 1) << "the punch's shout";
    EXPECT_GT(sounds.asked_frames.back(), saved_frame);
    b.Rollback(image, saved_frame, pressed_again ? punch : idle);
    EXPECT_EQ(sounds.stopped, pressed_again ? 0 : 1);
    EXPECT_EQ(sounds.live.queued + sounds.resimulated.queued, 1);
  }
}

struct KeyChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

// The key of a sound request names the sound, who asked and at which move
// and frame, so that a re-simulated frame's request matches the first one.
TEST(SoundRequestKeyTest, FilledFromTheRequestingObjectOrZeros) {
  KeyChara c;
  c.player_no = 3;
  c.side = 1;
  c.anim.pattern = 120;
  c.anim.frame = 7;
  SoundRequestKey key;
  InitSoundRequestKey(&key, &c, 45);
  EXPECT_EQ(key.words, (std::array<int32_t, 5>{45, 3, 1, 120, 7}));
  InitSoundRequestKey(&key, nullptr, 9);
  EXPECT_EQ(key.words, (std::array<int32_t, 5>{9, 0, 0, 0, 0}));
  InitSoundRequestKey(nullptr, &c, 1);  // nothing to fill: no crash
}

// Whether side 0 played any input over 90 frames of seeded random play under
// the self-test with this machine's player on side 0 only.
bool LocalSideMovesUnder(int32_t online_mode, int32_t room_seat) {
  DemoBattle b;
  EXPECT_TRUE(b.Start());
  BtlState().BtlSessionWords.network_kind = online_mode;
  BtlState().BtlProc.room_seat = room_seat;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  EXPECT_TRUE(StartRollbackSession(0, players, 0, true, 0, NetBattleStartOptions{}));
  BattleInputs inputs = BattleInputs::FromSeed(21);
  bool moved = false;
  for (int64_t f = 0; f < 90; ++f) {
    EXPECT_EQ(SessionFrame(inputs.At(f)), 0);
    moved = moved || BtlState().SideLines[0].entries[0].direction != 0;
  }
  CloseRollbackSession();
  BtlState().BtlSessionWords.network_kind = 0;
  BtlState().BtlProc.room_seat = 0;
  return moved;
}

TEST(NetBattleGlue, ARoomMemberWhoOnlyWatchesAddsNoInput) {
  EXPECT_TRUE(LocalSideMovesUnder(2, 0));
  EXPECT_TRUE(LocalSideMovesUnder(1, -1)) << "matchmaking has no watching seat";
  EXPECT_FALSE(LocalSideMovesUnder(2, -1));
}

// A host with 3 spectators: 5 records, the spectators' handles 1000-1002
// in peer entries 2-4, each a spectator link.
TEST(NetBattleGlue, HostWithThreeSpectatorsRegistersFiveRecords) {
  storefront::LocalHub hub;
  storefront::Client client(hub.MakeBackend(0x100));
  ASSERT_TRUE(client.Init({}));
  std::mt19937 random(5);
  NetBattleStartOptions options;
  options.environment.storefront = &client;
  options.environment.now_ms = [&hub] { return hub.Now(); };
  options.environment.random = [&random] { return static_cast<uint32_t>(random()); };
  const rollback::RollbackPlayer players[5] = {
      Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2, 0x200),
      Player(rollback::kPlayerSpectator, 3, 0x301), Player(rollback::kPlayerSpectator, 4, 0x302),
      Player(rollback::kPlayerSpectator, 5, 0x303)};
  ASSERT_TRUE(StartRollbackSession(kNetBattleDefaultPort, players, 3, false, 2, options));
  EXPECT_EQ(NetBattle_PeerCount(), 2);
  EXPECT_EQ(NetBattle_LocalHandle(), 1);
  EXPECT_EQ(NetBattle_PeerEntry(0).kind, RollbackPeerEntry::kLocal);
  EXPECT_EQ(NetBattle_PeerEntry(0).progress, 100);
  EXPECT_EQ(NetBattle_PeerEntry(1).kind, RollbackPeerEntry::kRemote);
  EXPECT_EQ(NetBattle_PeerEntry(1).handle, 2);
  EXPECT_EQ(NetBattle_PeerEntry(1).progress, 0);
  for (int32_t i = 0; i < 3; ++i) {
    const RollbackPeerEntry& e = NetBattle_PeerEntry(2 + i);
    EXPECT_EQ(e.in_use, 1) << i;
    EXPECT_EQ(e.kind, RollbackPeerEntry::kSpectatorLink) << i;
    EXPECT_EQ(e.handle, 1000 + i) << i;
    EXPECT_EQ(e.user_id, 0x301u + static_cast<uint64_t>(i)) << i;
  }
  EXPECT_EQ(NetBattle_PeerEntry(5).in_use, 0);
  EXPECT_TRUE(NetBattle_IsSynchronizing());
  // No peer answers: every frame waits and the battle does not move.
  EXPECT_EQ(NetBattle_AddAndSyncInput(), kNetBattleWaiting);
  EXPECT_TRUE(NetBattle_Waiting());
  EXPECT_EQ(NetBattle_BattleFrame(), 0);
  CloseRollbackSession();
  EXPECT_EQ(NetBattle_PeerCount(), 0);
  EXPECT_EQ(NetBattle_LocalHandle(), -1);
  EXPECT_EQ(NetBattle_BattleFrame(), -1);
  EXPECT_EQ(NetBattle_PeerEntry(2).in_use, 0);
}

// A session under the online rules makes the battle an online one (no
// pause) for its length; one that found the battle online already leaves
// it so when it closes, and a session without the rules changes nothing.
TEST(NetBattleGlue, TheOnlineRulesHoldForTheSessionsLength) {
  storefront::LocalHub hub;
  storefront::Client client(hub.MakeBackend(0x100));
  ASSERT_TRUE(client.Init({}));
  std::mt19937 random(5);
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1),
                                               Player(rollback::kPlayerRemote, 2, 0x200)};
  struct Case {
    bool rules;
    uint8_t before;
    uint8_t during;
    uint8_t after;
  };
  for (const Case& c : {Case{true, 0, 1, 0}, Case{true, 1, 1, 1}, Case{false, 0, 0, 0}}) {
    NetBattleStartOptions options;
    options.environment.storefront = &client;
    options.environment.now_ms = [&hub] { return hub.Now(); };
    options.environment.random = [&random] { return static_cast<uint32_t>(random()); };
    options.online_rules = c.rules;
    BtlState().BtlSessionWords.online = c.before;
    ASSERT_TRUE(StartRollbackSession(kNetBattleDefaultPort, players, 0, false, 0, options));
    EXPECT_EQ(BtlState().BtlSessionWords.online, c.during) << c.rules << " " << int{c.before};
    CloseRollbackSession();
    EXPECT_EQ(BtlState().BtlSessionWords.online, c.after) << c.rules << " " << int{c.before};
  }
  BtlState().BtlSessionWords.online = 0;
}

// A matchmaking battle whose link is still synchronising (the other
// machine may still be loading its fighters) counts no missing peer: its
// wait would otherwise leave the session after six seconds and hold the
// battle on this machine alone. Without the link the same frames do.
TEST(NetBattleGlue, ALinkStillSynchronisingCountsNoMissingPeer) {
  storefront::LocalHub hub;
  storefront::Client client(hub.MakeBackend(0x100));
  ASSERT_TRUE(client.Init({}));
  std::mt19937 random(5);
  NetBattleStartOptions options;
  options.environment.storefront = &client;
  options.environment.now_ms = [&hub] { return hub.Now(); };
  options.environment.random = [&random] { return static_cast<uint32_t>(random()); };
  options.online_rules = true;
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1),
                                               Player(rollback::kPlayerRemote, 2, 0x200)};
  BtlState().BtlSessionWords.network_kind = 1;
  BtlState().BtlProc.peer_wait = 0;
  BtlState().BtlProc.leave_reason = 0;
  ASSERT_TRUE(StartRollbackSession(kNetBattleDefaultPort, players, 0, false, 0, options));
  ASSERT_TRUE(NetBattle_IsSynchronizing());
  for (uint32_t frame = 0; frame < 2 * kPeerWaitMatchmaking; ++frame) {
    ASSERT_FALSE(BtlProc_CountPeerWait(NetBattle_AddAndSyncInput())) << frame;
  }
  EXPECT_EQ(BtlState().BtlProc.leave_reason, 0);
  CloseRollbackSession();
  // Online with no link: the peer is missing from the first frame.
  BtlState().BtlSessionWords.online = 1;
  uint32_t fired = 0;
  for (uint32_t frame = 1; frame <= 2 * kPeerWaitMatchmaking && fired == 0; ++frame) {
    if (BtlProc_CountPeerWait(NetBattle_AddAndSyncInput())) fired = frame;
  }
  EXPECT_EQ(fired, kPeerWaitMatchmaking);
  BtlState().BtlSessionWords.online = 0;
  BtlState().BtlSessionWords.network_kind = 0;
  BtlState().BtlProc.peer_wait = 0;
  BtlState().BtlProc.leave_reason = 0;
  BtlState().BtlProc.input_seen = 0;
}

// The member list's session info for a host with 3 spectators starts the
// same registration through StartNetplaySession.
TEST(NetBattleStart, SessionInfoOfAHostWithThreeSpectators) {
  storefront::LocalHub hub;
  storefront::Client client(hub.MakeBackend(0x100));
  ASSERT_TRUE(client.Init({}));
  std::mt19937 random(6);
  NetBattleStartOptions options;
  options.environment.storefront = &client;
  options.environment.now_ms = [&hub] { return hub.Now(); };
  options.environment.random = [&random] { return static_cast<uint32_t>(random()); };
  RollbackSessionConfig config;
  RollbackSessionConfig_Clear(&config);
  EXPECT_FALSE(StartNetplaySession(&config, options)) << "no info, no session";
  EXPECT_TRUE(RollbackSessionConfig_IsPlayer(config));
  CNetPlayerEntry host;
  host.Set("10.0.0.2", 3658, 0x200, 0);
  CNetPlayerEntry watchers[3];
  for (uint32_t i = 0; i < 3; ++i) watchers[i].Set("10.0.0.9", 4000 + static_cast<int32_t>(i), 0x300 + i, 1);
  CNetSessionInfo info;
  info.Set(0, 0, 1, 5, host, watchers, 3);
  EXPECT_EQ(info.local_port, 3658);
  EXPECT_EQ(info.further, 5);
  ASSERT_TRUE(RollbackSessionConfig_StartFrom(&config, &info, options));
  EXPECT_EQ(config.players[1].user_id, 0x200u);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(NetBattle_PeerEntry(2 + i).handle, 1000 + i);
    EXPECT_EQ(NetBattle_PeerEntry(2 + i).kind, RollbackPeerEntry::kSpectatorLink);
    EXPECT_EQ(NetBattle_PeerEntry(2 + i).user_id, (uint64_t{1} << 32) + 0x300u + static_cast<uint64_t>(i));
  }
  EXPECT_EQ(NetBattle_PeerEntry(5).in_use, 0);
  CloseRollbackSession();
  // The test game is a program of its own; other modes start nothing.
  info.mode = 0;
  EXPECT_FALSE(StartNetplaySession(&config, options));
  info.mode = 7;
  EXPECT_FALSE(StartNetplaySession(&config, options));
  // Any other local index watches.
  info.mode = 1;
  info.local_index = 4;
  EXPECT_FALSE(RollbackSessionConfig_IsPlayer(config));
  ASSERT_TRUE(StartNetplaySession(&config, options));
  EXPECT_EQ(NetBattle_PeerEntry(0).kind, RollbackPeerEntry::kSpectatorLink);
  EXPECT_EQ(NetBattle_PeerEntry(0).progress, 100);
  EXPECT_TRUE(NetBattle_IsSynchronizing());
  CloseRollbackSession();
}

TEST(NetBattleStart, SyncWatcherFailsAfter900FramesEvenWhileStillSynchronising) {
  storefront::LocalHub hub;
  storefront::Client client(hub.MakeBackend(0x100));
  ASSERT_TRUE(client.Init({}));
  std::mt19937 random(7);
  NetBattleStartOptions options;
  options.environment.storefront = &client;
  options.environment.now_ms = [&hub] { return hub.Now(); };
  options.environment.random = [&random] { return static_cast<uint32_t>(random()); };
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2, 0x200)};
  ASSERT_TRUE(StartRollbackSession(kNetBattleDefaultPort, players, 0, false, 0, options));
  NetSyncWatcher watcher;
  EXPECT_FALSE(watcher.Query()) << "idle";
  watcher.Start();
  for (int32_t f = 1; f < NetSyncWatcher::kTimeoutFrames; ++f) {
    ASSERT_TRUE(watcher.Query());
    ASSERT_EQ(watcher.state(), NetSyncWatcher::kWaiting) << f;
  }
  EXPECT_TRUE(watcher.Query());
  EXPECT_EQ(watcher.state(), NetSyncWatcher::kFailed);
  EXPECT_TRUE(watcher.sync_failed());
  EXPECT_TRUE(watcher.Query()) << "a failed watcher keeps the screen waiting for the room's error";
  CloseRollbackSession();
  // Without a session there is nothing to wait for.
  watcher.Reset();
  watcher.Arm();
  watcher.StartIfArmed();
  EXPECT_TRUE(watcher.Query());
  EXPECT_EQ(watcher.state(), NetSyncWatcher::kSynchronized);
  EXPECT_FALSE(watcher.Query());
  NetFramePacer pacer;
  pacer.state = 2;
  EXPECT_FALSE(pacer.Wait());
  EXPECT_EQ(pacer.state, 3);
  pacer.state = 1;
  EXPECT_TRUE(pacer.Wait());
}

TEST(NetBattleGlue, WithoutASessionEveryFrameWaits) {
  EXPECT_EQ(NetBattle_AddAndSyncInput(), kNetBattleWaiting);
  EXPECT_FALSE(NetBattle_IsSynchronizing());
  EXPECT_FALSE(NetBattle_IsWaitFrame());
  EXPECT_EQ(NetBattle_GetPeerDropState(1), 0);
}

TEST(NetBattleGlue, NetworkSessionWithoutItsEnvironmentStartsNothing) {
  const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1), Player(rollback::kPlayerRemote, 2)};
  EXPECT_FALSE(StartRollbackSession(kNetBattleDefaultPort, players, 0, false, 0, NetBattleStartOptions()));
  EXPECT_FALSE(NetBattle_SessionActive());
  EXPECT_FALSE(BtlProc_SessionSteps());
}

}  // namespace

namespace {

// A training battle's dummy: side 0's moves recorded into the dummy's log,
// then played back by the dummy on side 1, each half under a self-test
// session of its own (the training menu starts and switches the recorder
// between displayed frames, outside the frames the session steps). A
// rollback that lost the logs' places would record re-simulated frames
// over again and play the recording on from the wrong frame.
struct TrainingRun {
  std::vector<uint16_t> recorded;
  int32_t recorded_frames = 0;
  int32_t played_count = 0;
  // The dummy's input word, place and life after each playback frame (the
  // images themselves differ: a session's carry the frame's input words).
  std::vector<std::array<int64_t, 4>> dummy;
};

void StartDummyLog(int32_t state) {
  BtlState().TrainingRec.slot_state[1] = state;
  InputLog& log = InputLog_Get(kInputLogDummy);
  log.state = state;
  ASSERT_TRUE(InputLog_BeginSegment(kInputLogDummy, 0));
  log.counting = 1;
}

void ClearDummyLogs() {
  for (int32_t id : {kInputLogAssist, kInputLogDummy}) {
    InputLog_Clear(id);
    for (int32_t n = 0; n < kInputLogSlots; ++n) InputLog_ClearSlot(id, n);
  }
  BtlState().TrainingRec = TrainingRecorder{};
}

// distance 0: the battle stepped straight on, without a session.
TrainingRun PlayTrainingDummy(int32_t distance) {
  constexpr int64_t kRecordFrames = 120;
  constexpr int64_t kPlayFrames = 96;
  TrainingRun out;
  ClearDummyLogs();
  DemoBattle b;
  EXPECT_TRUE(b.Start());
  BattleInputs inputs = BattleInputs::FromSeed(4057);
  const auto half = [&](int64_t from, int64_t to, bool dummy_idle) {
    if (distance > 0) {
      NetBattleStartOptions options;
      options.check_distance = distance;
      options.both_sides_local = true;
      const rollback::RollbackPlayer players[2] = {Player(rollback::kPlayerLocal, 1),
                                                   Player(rollback::kPlayerRemote, 2)};
      EXPECT_TRUE(StartRollbackSession(0, players, 0, true, 0, options));
    }
    for (int64_t f = from; f < to; ++f) {
      battle::FrameInput input = inputs.At(f);
      if (dummy_idle) input.players[1] = {};
      if (distance > 0) {
        EXPECT_EQ(SessionFrame(input), 0) << "frame " << f << ": " << NetBattle_SyncError();
      } else {
        b.Step(input);
      }
      const PLAYER_DATA& d = BtlState().PlayerData[1];
      if (!dummy_idle) out.dummy.push_back({InputRecord_Word(d.input_a, 0), d.pos_x, d.pos_y, d.hp});
    }
    if (distance > 0) CloseRollbackSession();
  };
  StartDummyLog(kInputLogRecording);
  half(0, kRecordFrames, true);
  out.recorded_frames = InputLog_SlotFrames(kInputLogDummy, 0);
  for (int32_t f = 0; f < out.recorded_frames; ++f) {
    out.recorded.push_back(InputLog_RecordedInput(kInputLogDummy, 0, f, 0));
  }
  StartDummyLog(kInputLogPlaying);
  half(kRecordFrames, kRecordFrames + kPlayFrames, false);
  out.played_count = InputLog_Get(kInputLogDummy).count;
  ClearDummyLogs();
  return out;
}

class NetBattleTrainingDummy : public ::testing::TestWithParam<int32_t> {};

TEST_P(NetBattleTrainingDummy, RecordsAndPlaysBackAsAStraightRunDoes) {
  static const TrainingRun straight = PlayTrainingDummy(0);
  ASSERT_GT(straight.recorded_frames, 100) << "the dummy recorded the frames played";
  int32_t moves = 0;
  for (uint16_t word : straight.recorded) moves += word != 0 ? 1 : 0;
  ASSERT_GT(moves, 10) << "the recording holds side 0's moves";
  const TrainingRun run = PlayTrainingDummy(GetParam());
  EXPECT_EQ(run.recorded_frames, straight.recorded_frames);
  EXPECT_EQ(run.recorded, straight.recorded);
  EXPECT_EQ(run.played_count, straight.played_count);
  ASSERT_FALSE(straight.dummy.empty());
  int32_t dummy_moves = 0;
  for (const auto& frame : straight.dummy) dummy_moves += frame[0] != 0 ? 1 : 0;
  EXPECT_GT(dummy_moves, 10) << "the dummy plays the moves back";
  EXPECT_EQ(run.dummy, straight.dummy);
}

INSTANTIATE_TEST_SUITE_P(Distances, NetBattleTrainingDummy, ::testing::Values(1, 3, 8));

}  // namespace
