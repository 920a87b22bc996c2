// Battle state words, their queries, the hold value, side texts and the stage
// music's round hook.
#include "battle/battle_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "battle/battle_setup.h"
#include "battle/objects/battle_stop.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "core/system_text.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

// These tests write words straight into the shared battle state and g_BtlSetting, call the query,
// text and script functions, and compare the answers, mostly row by row from case tables. Because
// that state is global, the fixture resets it before and after each test, and the case loops that
// need a fresh start call Reset themselves. The state image test saves its parts into one buffer
// and must load them in the same order. The stage music test creates its own script VM and
// releases it at the end.
class BattleWordsTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override {
    Reset();
    SetSystemTextTable(nullptr, 0);
  }
  // The system text table is left alone here, so SideTexts can install it once and still reset for
  // each row; TearDown is what removes it.
  static void Reset() {
    BtlState().BtlStateWords = BtlStateWords{};
    BtlState().BtlDrawFocus = BtlDrawFocus{};
    BtlState().BtlHoldWords = BtlHoldWords{};
    BtlState().BtlSessionWords = BtlSessionWords{};
    g_BtlSetting.SetMode(0, 0);
    g_BtlSetting = CBtlSetting{};
    BtlState().BtlPcInfo[0] = BtlState().BtlPcInfo[1] = CBtlPcInfo{};
    StopTimeList_Clear(&BtlState().StopTimeList);
    Btl_ClearSideTexts();
  }
};

TEST_F(BattleWordsTest, FreeRunningAndTimerPredicates) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; they reach the state
    // through globals.
    void (*set)();
    int32_t running_free, count_timer, open, not_finished, call_idle, call_not2, blackout;
  };
  // Each row departs from the reset state in one respect. The special stop row separates the first
  // two predicates: free running drops to 0 while the timer may still count. The blackout row
  // stores 0 and still reads as active, so the idle value of cutin_blackout is not 0.
  const Case cases[] = {
      {"nothing set", [] {}, 1, 1, 1, 1, 1, 1, 0},
      {"round call 1", [] { BtlState().BtlStateWords.round_call_state = 1; }, 0, 0, 0, 1, 0, 1, 0},
      {"round call 2", [] { BtlState().BtlStateWords.round_call_state = 2; }, 0, 0, 0, 1, 0, 0, 0},
      {"finish flag 0", [] { BtlState().BtlStateWords.round_finish[0] = 1; }, 0, 0, 0, 0, 1, 1, 0},
      {"finish flag 1", [] { BtlState().BtlStateWords.round_finish[1] = 1; }, 0, 0, 0, 0, 1, 1, 0},
      {"blackout 0", [] { BtlState().BtlStateWords.cutin_blackout = 0; }, 0, 0, 1, 1, 1, 1, 1},
      {"special stop", [] { BtlState().BtlStateWords.special_stop = 1; }, 0, 1, 1, 1, 1, 1, 0},
      {"settled global stop",
       [] {
         // A stop for everyone takes effect at the next list update. With the update, free running
         // and the timer both read 0; the following row leaves it out and both stay 1.
         Btl_SetStopTimeAll(&BtlState().StopTimeList, 5);
         StopTimeList_Update(&BtlState().StopTimeList);
       },
       0, 0, 1, 1, 1, 1, 0},
      {"new global stop not yet", [] { Btl_SetStopTimeAll(&BtlState().StopTimeList, 5); }, 1, 1, 1, 1, 1, 1, 0},
      {"a named stop is no global stop",
       [] {
         StopTimeList_Set(&BtlState().StopTimeList, StopTimeEntry{0, 7, 0, 5, 0});
       },
       1, 1, 1, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    Reset();
    c.set();
    EXPECT_EQ(Btl_IsRunningFree(), c.running_free) << c.what;
    EXPECT_EQ(Btl_CanCountTimer(), c.count_timer) << c.what;
    EXPECT_EQ(Btl_IsRoundOpen(), c.open) << c.what;
    EXPECT_EQ(Btl_IsRoundNotFinished(), c.not_finished) << c.what;
    EXPECT_EQ(Btl_IsRoundCallIdle(), c.call_idle) << c.what;
    EXPECT_EQ(Btl_IsRoundCallNot2(), c.call_not2) << c.what;
    EXPECT_EQ(Btl_IsBlackoutActive(), c.blackout) << c.what;
  }
}

TEST_F(BattleWordsTest, RoundLive) {
  struct Case {
    int32_t call, override_word, finish, delay, count, want;
  };
  // Two conditions must hold together: the round call is 0 or overridden, and no delayed finish
  // has run past its limit. With finish and delay both 1, a count of 17 still gives 1 and 18 gives
  // 0.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 1},
      {1, 0, 0, 0, 0, 0},   // the round call holds the round
      {1, 1, 0, 0, 0, 1},   // unless overridden
      {0, 0, 1, 0, 99, 1},  // a finish without the delay flag
      {0, 0, 1, 1, 0, 1},   // the first 17 frames after a finish stay live
      {0, 0, 1, 1, 17, 1},
      {0, 0, 1, 1, 18, 0},
      {0, 0, 0, 1, 99, 1},  // no finish
  };
  for (const Case& c : cases) {
    Reset();
    BtlState().BtlStateWords.round_call_state = c.call;
    BtlState().BtlStateWords.round_call_override = c.override_word;
    // Only the second flag is set, so the query has to look beyond index 0 to see the finish.
    BtlState().BtlStateWords.round_finish[1] = c.finish;
    BtlState().BtlStateWords.finish_delay = c.delay;
    BtlState().BtlStateWords.finish_count = c.count;
    // The first four words print without separators: the row with count 18 shows as "0011 18".
    EXPECT_EQ(Btl_IsRoundLive(), c.want) << c.call << c.override_word << c.finish << c.delay << " " << c.count;
  }
}

TEST_F(BattleWordsTest, CountsVersusStats) {
  struct Case {
    int32_t mode, sub_mode;
    uint8_t stats_off, online;
    int32_t net_kind, replay_mode;
    uint8_t demo;
    int32_t want;
  };
  // Modes 1, 2 and 5 count, 6 does not, and 0 counts only with sub mode 1. Being online excludes a
  // battle only together with network kind 1, and replay mode excludes it at 2 but not at 1.
  const Case cases[] = {
      {1, 0, 0, 0, 0, 0, 0, 1}, {5, 0, 0, 0, 0, 0, 0, 1}, {6, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 1}, {2, 0, 1, 0, 0, 0, 0, 0},
      {2, 0, 0, 1, 1, 0, 0, 0},  // matchmaking
      {2, 0, 0, 1, 2, 0, 0, 1},  // room matches count
      {2, 0, 0, 0, 1, 0, 0, 1},  // network kind without an online battle
      {2, 0, 0, 0, 0, 2, 0, 0},  // replay playback
      {2, 0, 0, 0, 0, 1, 0, 1},  {2, 0, 0, 0, 0, 0, 1, 0},  // demo battle
  };
  for (const Case& c : cases) {
    Reset();
    g_BtlSetting.game_mode = c.mode;
    g_BtlSetting.single_play_kind = c.sub_mode;
    BtlState().BtlSessionWords.stats_off = c.stats_off;
    BtlState().BtlSessionWords.online = c.online;
    BtlState().BtlSessionWords.network_kind = c.net_kind;
    BtlState().BtlSessionWords.replay_mode = c.replay_mode;
    g_BtlSetting.demo_battle = c.demo;
    EXPECT_EQ(Btl_CountsVersusStats(), c.want) << "mode " << c.mode << " sub " << c.sub_mode;
  }
}

TEST_F(BattleWordsTest, HoldKind) {
  struct Case {
    int32_t pause, net;
    uint8_t seek, tutorial;
    int32_t want;
  };
  // The strongest hold wins and the values are not summed: with all four words set the answer is
  // 100, not 111 or 112. Seek and tutorial share the value 1, and a pause of 3 counts the same as
  // 1.
  const Case cases[] = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 100}, {0, 1, 1, 0, 10}, {0, 0, 1, 0, 1},
                        {0, 0, 0, 1, 1}, {3, 0, 0, 0, 100}};
  for (const Case& c : cases) {
    // The whole struct is replaced for each row, so this loop needs no Reset.
    BtlState().BtlHoldWords = BtlHoldWords{c.pause, c.net, 0, c.seek, c.tutorial};
    EXPECT_EQ(Btl_GetHoldKind(), c.want);
  }
  // Only the current network hold counts, not the request.
  BtlState().BtlHoldWords = BtlHoldWords{};
  BtlState().BtlHoldWords.net_hold_request = 1;
  EXPECT_EQ(Btl_GetHoldKind(), 0);
}

TEST_F(BattleWordsTest, Accessors) {
  Btl_SetRoundCallState(2);
  EXPECT_EQ(Btl_GetRoundCallState(), 2);
  // The stored word means "off", so a freshly reset state answers that the view is on.
  EXPECT_EQ(Btl_IsCharaViewOn(), 1);
  Btl_SetCharaViewOff(1);
  EXPECT_EQ(Btl_IsCharaViewOn(), 0);
  // Any nonzero value is stored or reported as 1: 5 goes in and 1 comes back.
  Btl_SetSkipDraw(5);
  EXPECT_EQ(Btl_GetSkipDraw(), 1);
  Btl_SetSkipDraw(0);
  EXPECT_EQ(Btl_GetSkipDraw(), 0);
}

// Saves, clears, loads and saves again. Comparing the two images covers the fields that are not
// checked by name after the load.
TEST_F(BattleWordsTest, StateImagePartsRoundTrip) {
  // Four different bytes make the byte order visible: the image must begin 1, 2, 3, 4, highest
  // byte first.
  BtlState().BtlStateWords.round_call_state = 0x01020304;
  BtlState().BtlStateWords.chara_view_off = 1;
  BtlState().BtlStateWords.cutin_serial = -7;
  BtlState().BtlDrawFocus = BtlDrawFocus{1, 1, 3};
  BtlState().BtlStateWords.round_finish[0] = 1;
  BtlState().BtlStateWords.finish_delay = 1;
  BtlState().BtlStateWords.finish_count = 17;
  BtlState().BtlStateWords.cutin_blackout = 2;
  BtlState().BtlStateWords.special_stop = 1;
  BtlState().BtlStateWords.round_call_override = 4;
  BtlState().BtlStateWords.std_switch = 1;

  uint8_t image[128];
  int32_t n = 0;
  n += Btl_SaveRoundCallState(image + n);
  EXPECT_EQ(n, 4);
  const uint8_t head[4] = {1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(image, head, 4), 0);
  n += Btl_SaveCharaViewOff(image + n);
  n += Btl_SaveCutInSerial(image + n);
  // Each save returns the bytes it wrote, which places the next part: 4 + 4 + 4 = 12, then 12 for
  // the draw focus and 32 for the round words, 56 in all.
  EXPECT_EQ(n, 12);
  n += BtlDrawFocus_Save(image + n);
  EXPECT_EQ(n, 24);
  n += BtlRoundWords_Save(image + n);
  EXPECT_EQ(n, 56);

  // Without this the checks below would pass on the old values even if a load did nothing.
  Reset();
  int32_t m = 0;
  m += Btl_LoadRoundCallState(image + m);
  m += Btl_LoadCharaViewOff(image + m);
  m += Btl_LoadCutInSerial(image + m);
  m += BtlDrawFocus_Load(image + m);
  m += BtlRoundWords_Load(image + m);
  EXPECT_EQ(m, n);
  EXPECT_EQ(BtlState().BtlStateWords.cutin_serial, -7);
  EXPECT_EQ(BtlState().BtlStateWords.cutin_blackout, 2);
  EXPECT_EQ(BtlState().BtlDrawFocus.mode, 3);
  EXPECT_EQ(BtlState().BtlStateWords.std_switch, 1);

  uint8_t again[128];
  int32_t k = 0;
  k += Btl_SaveRoundCallState(again + k);
  k += Btl_SaveCharaViewOff(again + k);
  k += Btl_SaveCutInSerial(again + k);
  k += BtlDrawFocus_Save(again + k);
  k += BtlRoundWords_Save(again + k);
  ASSERT_EQ(k, n);
  // Only the first n bytes are compared, since the rest of both buffers is never written.
  EXPECT_EQ(std::memcmp(image, again, static_cast<size_t>(n)), 0);
}

// ---- side texts ----

const char* const* Texts() {
  // Static storage keeps the array alive after the return, while the tests use it as the text
  // table. Entries not set below are null.
  static const char* texts[200] = {};
  texts[152] = "WIN";
  texts[153] = "WINS";
  texts[162] = "CHALLENGER";
  return texts;
}

TEST_F(BattleWordsTest, SideTexts) {
  SetSystemTextTable(Texts(), 200);
  struct Case {
    const char* what;
    int32_t mode;
    uint8_t online, stats_off;
    int32_t replay_mode;
    int32_t streak, won, played, mode_streak;
    const char* want;
  };
  // Modes 1 and 2 give the versus form when offline with stats on; otherwise mode_streak is used,
  // and 0 there gives the challenger text. The plural starts at 2, so 0 takes "WIN". Each number
  // is capped separately, 12345 becoming 9999. Replay mode 2 empties the text in either form.
  const Case cases[] = {
      {"versus, streak 0", 1, 0, 0, 0, 0, 3, 10, 0, "0 WIN (3/10)"},
      {"versus, streak 1", 2, 0, 0, 0, 1, 4, 11, 0, "1 WIN (4/11)"},
      {"versus, streak 2", 2, 0, 0, 0, 2, 5, 12, 0, "2 WINS (5/12)"},
      {"versus, capped", 1, 0, 0, 0, 12345, 12345, 99999, 0, "9999 WINS (9999/9999)"},
      {"arcade, no wins", 0, 0, 0, 0, 5, 5, 5, 0, "CHALLENGER"},
      {"arcade, one win", 0, 0, 0, 0, 0, 0, 0, 1, "1 WIN"},
      {"arcade, capped", 0, 0, 0, 0, 0, 0, 0, 12345, "9999 WINS"},
      {"versus online is not the versus form", 1, 1, 0, 0, 3, 3, 3, 0, "CHALLENGER"},
      {"versus with stats off", 1, 0, 1, 0, 3, 3, 3, 2, "2 WINS"},
      {"replay playback", 1, 0, 0, 2, 3, 3, 3, 2, ""},
      {"replay playback outside versus", 0, 0, 0, 2, 3, 3, 3, 2, ""},
  };
  for (const Case& c : cases) {
    Reset();
    g_BtlSetting.game_mode = c.mode;
    BtlState().BtlSessionWords.online = c.online;
    BtlState().BtlSessionWords.stats_off = c.stats_off;
    BtlState().BtlSessionWords.replay_mode = c.replay_mode;
    CBtlPcInfo& info = BtlState().BtlPcInfo[1];
    info.vs_streak = c.streak;
    info.vs_won = c.won;
    info.vs_played = c.played;
    info.mode_streak = c.mode_streak;
    // The old text proves that the replay rows really write an empty string instead of leaving the
    // field untouched.
    BtlState().BtlSideInfo[1].text = "old";
    Btl_MakeSideTexts();
    EXPECT_EQ(BtlState().BtlSideInfo[1].text, c.want) << c.what;
  }
}

TEST_F(BattleWordsTest, SideTextsWithoutTheTextTable) {
  // A missing text shows as nothing rather than as "(null)".
  static const char* few[1] = {"x"};
  // With one entry, the ids used for the words lie outside the table.
  SetSystemTextTable(few, 1);
  g_BtlSetting.game_mode = 1;
  Btl_MakeSideTexts();
  // The two spaces are those on either side of the missing word; the numbers still appear.
  EXPECT_EQ(BtlState().BtlSideInfo[0].text, "0  (0/0)");
  g_BtlSetting.game_mode = 0;
  Btl_MakeSideTexts();
  EXPECT_EQ(BtlState().BtlSideInfo[0].text, "");
}

TEST_F(BattleWordsTest, ClearSideTexts) {
  BtlState().BtlSideInfo[0].text = "a";
  BtlState().BtlSideInfo[1].text = "b";
  g_BtlSetting.game_mode = 1;
  Btl_ClearPlayerSideText();  // only in single play
  EXPECT_EQ(BtlState().BtlSideInfo[0].text, "a");
  g_BtlSetting.game_mode = 0;
  // The main side picks which text is cleared, so side 0 keeps its "a".
  g_BtlSetting.main_side = 1;
  Btl_ClearPlayerSideText();
  EXPECT_EQ(BtlState().BtlSideInfo[0].text, "a");
  EXPECT_EQ(BtlState().BtlSideInfo[1].text, "");
  BtlState().BtlSideInfo[1].text = "b";
  Btl_ClearSideTexts();
  EXPECT_EQ(BtlState().BtlSideInfo[0].text, "");
  EXPECT_EQ(BtlState().BtlSideInfo[1].text, "");
}

// ---- stage music hook ----

int32_t ReadRootInt(const char* table, const char* key) {
  HSQUIRRELVM v = BattleScript_GetVM()->GetVM();
  const SQInteger top = sq_gettop(v);
  // Stays -1 when the table or key is missing, which keeps that apart from a real count of 0.
  SQInteger value = -1;
  sq_pushroottable(v);
  sq_pushstring(v, table, -1);
  // A successful get replaces the key with the value, so the table found here sits at -2 once the
  // next key is pushed.
  if (SQ_SUCCEEDED(sq_get(v, -2))) {
    sq_pushstring(v, key, -1);
    if (SQ_SUCCEEDED(sq_get(v, -2))) sq_getinteger(v, -1, &value);
  }
  // The paths above leave different numbers of values behind; restoring the saved top drops them
  // all.
  sq_settop(v, top);
  return static_cast<int32_t>(value);
}

TEST_F(BattleWordsTest, StageInitRoundRunsWithTheTableAsEnvironment) {
  Btl_CallStageInitRound();  // no VM yet: nothing happens
  BattleScript_CreateVM();
  CSquirrel* vm = BattleScript_GetVM();
  ASSERT_NE(vm, nullptr);
  Btl_CallStageInitRound();  // no table: nothing happens
  // The size passed on leaves out the terminating zero that sizeof counts.
  const char kNoFunction[] = "stage_bgm <- { calls = 0 };";
  ASSERT_TRUE(RunScriptBuffer(vm->GetVM(), kNoFunction, sizeof kNoFunction - 1));
  Btl_CallStageInitRound();
  EXPECT_EQ(ReadRootInt("stage_bgm", "calls"), 0);
  // The slot is replaced, so calls starts again at 0. The bare name in calls++ resolves through
  // the function's environment, so the count rises only if the hook runs with stage_bgm as its
  // this.
  const char kScript[] = "stage_bgm <- { calls = 0, function initround() { calls++; } };";
  ASSERT_TRUE(RunScriptBuffer(vm->GetVM(), kScript, sizeof kScript - 1));
  Btl_CallStageInitRound();
  Btl_CallStageInitRound();
  EXPECT_EQ(ReadRootInt("stage_bgm", "calls"), 2);
  // A failing hook leaves the VM's stack as it was.
  const char kFailing[] = "stage_bgm <- { function initround() { throw \"no music\"; } };";
  ASSERT_TRUE(RunScriptBuffer(vm->GetVM(), kFailing, sizeof kFailing - 1));
  // Taken after the script has run, so the comparison covers the hook call alone.
  const SQInteger top = sq_gettop(vm->GetVM());
  Btl_CallStageInitRound();
  EXPECT_EQ(sq_gettop(vm->GetVM()), top);
  // Reset does not touch the script VM, so the test gives it back itself.
  BattleScript_Release();
}

}  // namespace
