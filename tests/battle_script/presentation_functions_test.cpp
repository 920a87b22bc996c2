// The effect table's presentation requests (fades, cut-ins, combo rate,
// head-up display, music, counter announcement, start-correction timing) and
// its talk balloon and draw-type calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/headless_hosts.h"
#include "battle/battle_proc.h"
#include "battle/objects/chara_data.h"
#include "battle/data/chara_string.h"
#include "battle/hits/combo_disp.h"
#include "battle/cutin_blackout.h"
#include "battle/battle_state_image.h"
#include "battle/cockpit_feed.h"
#include "battle/records/hit_disp.h"
#include "battle/hit_spark.h"
#include "battle/sound_request_key.h"
#include "battle_script/battle_script.h"
#include "battle_script/script_bindings.h"
#include "script_eval.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

using namespace core;
using namespace battle;

namespace {

using namespace battle_script;

// Evaluates battle script expressions in a freshly built VM and checks what they leave in the
// battle state, in the calling character and in a presenter that records its requests. An
// expression runs either as a character, pushed on the status stack for that one evaluation, or
// with nobody there, which many calls answer differently. The battle state is global, so the
// fixture clears the VM, the stack, the cut-ins and the combo records on both sides of a test,
// while player entries are put back by whoever changes them. The talk balloon tests extend the
// same fixture with a fighter that has its own texts.
struct PresentChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

// What the display and the music were asked for.
class PresentationLog : public HeadlessPresenter {
 public:
  // Requests are kept in the order they arrive, so comparing a whole vector also proves that the
  // calls in between asked for nothing.
  void ShowCockpitView(int32_t view) override { views.push_back(view); }
  void SetCockpitOnTop(bool on) override { on_top.push_back(on ? 1 : 0); }
  void PlayBgm(int32_t number) override { music.push_back(number); }
  void PlaySe(const BtlSoundRequest& request) override { sounds.push_back(request); }
  std::vector<int32_t> views, on_top, music;
  std::vector<BtlSoundRequest> sounds;
};

class PresentationFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old VM goes before the new one is made, so no root slot such as `_result` survives from
    // an earlier test. The tables are bound last because they need the new VM.
    BattleScript_Release();
    BattleScript_CreateVM();
    BindBattleTables(BattleVm());
    // With the stack empty, a plain EvalBattleScript really runs without a current character.
    BtlState().BtlStatusStack.Clear();
    // Gives the three fade slots their default times, which the fade test reads back as 60 in the
    // middle and 6 at the end.
    BtlCutIn_Setup();
    BtlBlackOut_Reset();
    for (CBtlComboDisp& d : BtlState().BtlComboDisp) d.record.Reset();
    // Side 1 decides which combo record, hit display and cut-in side the calls reach, hence the
    // index 1 throughout the tests.
    chara_.side = 1;
    chara_.player_no = 1;
  }
  void TearDown() override {
    // A test's log is a local of its body and already destroyed when TearDown runs, so the host
    // pointer is dropped before the releases below.
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
    BtlState().BtlStatusStack.Clear();
    BtlBlackOut_Reset();
    BtlCutIn_ReleaseResources();
    for (CBtlComboDisp& d : BtlState().BtlComboDisp) d.record.Reset();
    BattleScript_Release();
  }
  // Gives kScriptEvalFailed when the script does not run. Calls written without EXPECT drop that
  // value, so the checks after them are what shows that the script took effect.
  int32_t As(const std::string& expr) { return EvalBattleScriptAs(&chara_, expr); }

  PresentChara chara_;
};

TEST_F(PresentationFunctionsTest, FadeSlotsTakeTheirTimesAndColour) {
  // The answer is 1 even though no slot matches, so a script cannot tell from it whether a fade
  // was set. Only the untouched 60 in each slot shows it.
  EXPECT_EQ(As("BMvEff.FadeProc_Set({ type = 3, time = 40 })"), 1);  // no such slot
  for (const BtlCutInProc& f : BtlState().BtlCutIn.fades) EXPECT_EQ(f.frames[1], 60);
  EXPECT_EQ(As("BMvEff.FadeProc_Set({ type = 1, time = 40, color = 0xFF102030 })"), 1);
  const BtlCutInProc& f = BtlState().BtlCutIn.fades[1];
  // A single number for the time becomes the middle of the three, with both outer times set to 0:
  // 40 gives 0, 40, 0.
  EXPECT_EQ(f.frames[0], 0);
  EXPECT_EQ(f.frames[1], 40);
  EXPECT_EQ(f.frames[2], 0);
  EXPECT_EQ(f.colour, 0xFF102030u);
  EXPECT_EQ(f.side, 1);
  EXPECT_EQ(f.kind, kCutInKindFade0 + 1);  // the slot keeps its kind
  // A shorter array replaces only the times it has.
  EXPECT_EQ(As("BMvEff.FadeProc_Set({ type = 2, time = [3, 9] })"), 1);
  // The array [3, 9] fills the first two places, and the third keeps the 6 it had from the set-up.
  EXPECT_EQ(BtlState().BtlCutIn.fades[2].frames[0], 3);
  EXPECT_EQ(BtlState().BtlCutIn.fades[2].frames[1], 9);
  EXPECT_EQ(BtlState().BtlCutIn.fades[2].frames[2], 6);
  // No character: nothing.
  EXPECT_EQ(EvalBattleScript("BMvEff.FadeProc_Set({ type = 0 })"), 0);
  // An argument that is not a table still answers 1. What turns the answer to 0 is having no
  // character.
  EXPECT_EQ(As("BMvEff.FadeProc_Set(5)"), 1);
}

TEST_F(PresentationFunctionsTest, CutInsJoinTheListForTheCallersSide) {
  EXPECT_EQ(As("BMvEff.CutInProc_Set({ time = 40, cutin_mv = \"Mv_Super\", bgtype = 1 })"), 1);
  ASSERT_EQ(BtlState().BtlCutIn.processes.size(), 1u);
  const BtlCutInProc& p = BtlState().BtlCutIn.processes[0];
  // The same rule as for fades: a single 40 becomes 0, 40, 0.
  EXPECT_EQ(p.frames[0], 0);
  EXPECT_EQ(p.frames[1], 40);
  EXPECT_EQ(p.frames[2], 0);
  EXPECT_EQ(p.move, "Mv_Super");
  // Here `bgtype` becomes the kind, whereas a fade's kind is fixed by its slot.
  EXPECT_EQ(p.kind, 1);
  EXPECT_EQ(p.side, 1);
  // Anything but a table still adds one: default times, no move.
  EXPECT_EQ(As("BMvEff.CutInProc_Set(0)"), 1);
  ASSERT_EQ(BtlState().BtlCutIn.processes.size(), 2u);
  EXPECT_EQ(BtlState().BtlCutIn.processes[1].frames[1], 60);
  EXPECT_TRUE(BtlState().BtlCutIn.processes[1].move.empty());
  EXPECT_EQ(As("BMvEff.CutInProc_SetResourceView({ mode = 1 })"), 1);
  EXPECT_EQ(BtlState().BtlCutIn.bg_visible, 1);
  EXPECT_EQ(As("BMvEff.CutInProc_SetResourceView({ mode = 0 })"), 1);
  EXPECT_EQ(BtlState().BtlCutIn.bg_visible, 0);
  // Unlike CutInProc_Set, this call refuses an argument that is not a table and answers 0.
  EXPECT_EQ(As("BMvEff.CutInProc_SetResourceView(1)"), 0);
  As("BMvEff.FadeProc_SetRenderFlag(0)");
  EXPECT_EQ(BtlState().BtlCutIn.render_flag, 0);
}

// A fade set while its slot runs starts over as a new process; the slot's
// priority and move stay. A cut-in joining an empty list takes the base
// priority and starts the fade-in count again.
TEST_F(PresentationFunctionsTest, FadesRestartTheirSlotAndCutInsJoinTheList) {
  // The reference stays valid through the restarts because a fade is rewritten in its own slot.
  // The list used by cut-ins grows instead.
  BtlCutInProc& slot = BtlState().BtlCutIn.fades[1];
  // The script calls below pass no move, so this mark shows whether a restart wipes the field.
  slot.move = "Mv_SlotOwn";
  ASSERT_EQ(As("BMvEff.FadeProc_Set({ type = 1, time = [0, 5, 4] })"), 1);
  // The serial is what tells one run of a slot from the next, since the slot itself is reused.
  const int32_t first_serial = slot.serial;
  // With times 0, 5, 4 the fade-in has no length, so three updates land inside the five-frame
  // hold.
  for (int i = 0; i < 3; ++i) BtlCutInProc_Update(&slot, false);
  EXPECT_EQ(slot.state, BtlCutInProc::kHold);
  // A value the restart has to overwrite. Finding 1 afterwards proves the field was set again and
  // not just left alone.
  slot.erase_type = 9;
  ASSERT_EQ(As("BMvEff.FadeProc_Set({ type = 1, time = [2, 5, 4], color = 0xFF0000FF })"), 1);
  EXPECT_NE(slot.serial, first_serial);
  EXPECT_EQ(slot.state, BtlCutInProc::kFadeIn);
  // The counter is loaded with the first of the new times, 2 from [2, 5, 4], and not with 0.
  EXPECT_EQ(slot.counter, 2);
  EXPECT_EQ(slot.finished, 0);
  EXPECT_EQ(slot.start_pending, 1);
  EXPECT_EQ(slot.level, 0.0f);
  EXPECT_EQ(slot.hold_level, 0.0f);
  EXPECT_EQ(slot.erase_type, 1);
  EXPECT_EQ(slot.colour, 0xFF0000FFu);
  EXPECT_EQ(slot.priority, 101);
  EXPECT_EQ(slot.move, "Mv_SlotOwn");
  // A kind outside the three slots changes none of them.
  BtlCutInProc other = slot;
  // Colour 1 marks the copy, so a slot that wrongly took it would be recognised below.
  other.colour = 1;
  // The slots answer to kCutInKindFade0 plus 0, 1 or 2, so plus 3 is the first kind past the end.
  BtlCutIn_RestartFade(kCutInKindFade0 + 3, other);
  BtlCutIn_RestartFade(kCutInKindCutIn, other);
  for (const BtlCutInProc& f : BtlState().BtlCutIn.fades) EXPECT_NE(f.colour, 1u);

  // Set to a value other than 0 so that the reset by the first process is visible. It is set again
  // before the second one, which has to leave it.
  BtlState().BtlCutIn.fade_in_count = 4;
  BtlState().BtlCutIn.base_priority = 300;
  BtlCutInProc p = BtlCutInProc_Init(0);
  // The process's own priority is not kept: 5 is replaced by the base priority of 300.
  p.priority = 5;
  BtlCutIn_AddProcess(p);
  EXPECT_EQ(BtlState().BtlCutIn.fade_in_count, 0);
  BtlState().BtlCutIn.fade_in_count = 4;
  BtlCutIn_AddProcess(p);
  EXPECT_EQ(BtlState().BtlCutIn.fade_in_count, 4) << "only a first process restarts the count";
  ASSERT_EQ(BtlState().BtlCutIn.processes.size(), 2u);
  // The second entry has the base priority as well, though the list was no longer empty when it
  // joined.
  EXPECT_EQ(BtlState().BtlCutIn.processes[1].priority, 300);
}

TEST_F(PresentationFunctionsTest, ComboRateByType) {
  // Record 1 belongs to the side of `chara_`. Holding a reference lets the test set the combo's
  // state directly.
  ComboRecord& r = BtlState().BtlComboDisp[1].record;
  struct Case {
    const char* call;
    int32_t rate;
  };
  // All three start from a rate of 90. Type 1 scales it by the value as a percentage (90 * 80 /
  // 100 = 72), type 2 subtracts the value (90 - 80 = 10) and type 0 replaces it with 80.
  const Case cases[] = {
      {"{ val = 80, type = 1 }", 72},
      {"{ val = 80, type = 2 }", 10},
      {"{ val = 80, type = 0 }", 80},
  };
  for (const Case& c : cases) {
    // Both fields are written again for each case, because the call before has changed the rate
    // that the next one would start from.
    r.running = 1;
    r.combo_rate = 90;
    EXPECT_EQ(As(std::string("BMvEff.ComboView_Set(") + c.call + ")"), c.rate) << c.call;
    // The given value is stored here as it came, whichever way the type applied it to the rate.
    EXPECT_EQ(r.rate_factor, 80) << c.call;
    EXPECT_EQ(As("BMvEff.ComboView_Get()"), c.rate) << c.call;
  }
  r.combo_rate = 100;
  // 100 - 200 would be negative, and the rate stops at 1.
  EXPECT_EQ(As("BMvEff.ComboView_Set({ val = 200, type = 2 })"), 1);
  // Outside a combo the rate still changes, and the answer is 100.
  r.running = 0;
  r.combo_rate = 50;
  EXPECT_EQ(As("BMvEff.ComboView_Set({ val = 50, type = 1 })"), 100);
  // 50 * 50 / 100 = 25 is stored although the call answered 100, so the answer and the record may
  // differ when no combo runs.
  EXPECT_EQ(r.combo_rate, 25);
  EXPECT_EQ(As("BMvEff.ComboView_Get()"), 100);
  EXPECT_EQ(EvalBattleScript("BMvEff.ComboView_Get()"), 100);
}

// The view the scripts ask of the head-up display is the battle's: 0
// hides, 1 shows, 2 leaves the balloons, other modes only ask; a script
// reads the same answers with a display and without one, and the display
// is shown each view the battle takes.
TEST_F(PresentationFunctionsTest, HeadUpDisplayAndMusicGoThroughThePresenter) {
  struct Case {
    const char* call;
    int32_t answer, view_after;
  };
  // The rows run in order and each starts from the view the row before left. Mode 7 answers 0 only
  // because mode 0 has just hidden the display, and mode -1 answers 2 because mode 2 came before
  // it.
  const Case cases[] = {
      {"BMvEff.Cockpit_SetView({ mode = 5 })", 1, kCockpitViewShown},
      {"BMvEff.Cockpit_SetView({ mode = 0 })", 0, kCockpitViewHidden},
      {"BMvEff.Cockpit_SetView({ mode = 7 })", 0, kCockpitViewHidden},
      {"BMvEff.Cockpit_SetView({ mode = 2 })", 2, kCockpitViewBalloonsOnly},
      {"BMvEff.Cockpit_SetView({ mode = -1 })", 2, kCockpitViewBalloonsOnly},
      {"BMvEff.Cockpit_SetView({})", 1, kCockpitViewShown},  // mode 1 unless given
      {"BMvEff.Cockpit_SetView(2)", 0, kCockpitViewShown},   // not a table: not asked
  };
  // Declared outside the loop because it is read after it. It is installed only in the second
  // pass, so it holds the views of one pass.
  PresentationLog log;
  for (const bool display : {false, true}) {
    SCOPED_TRACE(display ? "with a display" : "headless");
    test_support::UseHost(&battle::BtlHosts::presenter, display ? &log : nullptr);
    // Each pass has to start from the shown view, or its first row would see what the last pass
    // left.
    BtlCockpit_ResetView();
    for (const Case& c : cases) {
      EXPECT_EQ(As(c.call), c.answer) << c.call;
      EXPECT_EQ(BtlCockpit_View(), c.view_after) << c.call;
    }
  }
  // Seven rows leave three entries: modes 5, 7 and -1 only ask, and the call without a table does
  // nothing. The reset is not passed on either, as the list opens with the hidden view.
  EXPECT_EQ(log.views, (std::vector<int32_t>{kCockpitViewHidden, kCockpitViewBalloonsOnly, kCockpitViewShown}));
  BtlCockpit_ResetView();
  EXPECT_EQ(As("BMvEff.Cockpit_SetPrioU(1)"), 0);
  As("BMvEff.Cockpit_SetPrioU(0)");
  EXPECT_EQ(log.on_top, (std::vector<int32_t>{1, 0}));
  // Neither number 0 nor a table without a number reaches the presenter, so 12 is the only entry.
  As("BMvEff.BGM_Set({ num = 0 })");
  As("BMvEff.BGM_Set({})");
  As("BMvEff.BGM_Set({ num = 12 })");
  EXPECT_EQ(log.music, (std::vector<int32_t>{12}));
}

// The view rides in the battle state image and in the rollback snapshot: a
// battle rolled back to before a script hid the display answers as it did
// then. Shown, it leaves the image as it was before the battle kept it.
TEST_F(PresentationFunctionsTest, TheScriptsCockpitViewComesBackWithTheBattle) {
  BtlCockpit_ResetView();
  // The buffers start at full capacity and are then cut to the size the save returns, so later
  // comparisons cover just the bytes written. A save that returns 0 leaves an empty vector, which
  // the assertions catch.
  std::vector<uint8_t> shown(kBtlStateBufferSize), shown_snapshot(kBtlStateBufferSize);
  shown.resize(BtlState_Save(false, shown.data(), shown.size()));
  shown_snapshot.resize(BtlSnapshot_Save(false, shown_snapshot.data(), shown_snapshot.size()));
  ASSERT_FALSE(shown.empty());
  ASSERT_FALSE(shown_snapshot.empty());
  EXPECT_EQ(As("BMvEff.Cockpit_SetView({ mode = 0 })"), 0);
  std::vector<uint8_t> hidden(kBtlStateBufferSize), hidden_snapshot(kBtlStateBufferSize);
  hidden.resize(BtlState_Save(false, hidden.data(), hidden.size()));
  hidden_snapshot.resize(BtlSnapshot_Save(false, hidden_snapshot.data(), hidden_snapshot.size()));
  // The script call is all that happened between the two saves, so the view must be part of the
  // image for them to differ.
  EXPECT_NE(hidden, shown);
  // Mode 5 asks without changing, so it reveals what a load restored. The four loads alternate
  // between shown and hidden, and none can pass on the view left by the one before.
  ASSERT_TRUE(BtlState_Load(false, shown.data(), shown.size()));
  EXPECT_EQ(As("BMvEff.Cockpit_SetView({ mode = 5 })"), 1);
  ASSERT_TRUE(BtlState_Load(false, hidden.data(), hidden.size()));
  EXPECT_EQ(As("BMvEff.Cockpit_SetView({ mode = 5 })"), 0);
  ASSERT_TRUE(BtlSnapshot_Load(false, shown_snapshot.data(), shown_snapshot.size()));
  EXPECT_EQ(As("BMvEff.Cockpit_SetView({ mode = 5 })"), 1);
  ASSERT_TRUE(BtlSnapshot_Load(false, hidden_snapshot.data(), hidden_snapshot.size()));
  EXPECT_EQ(As("BMvEff.Cockpit_SetView({ mode = 5 })"), 0);
  // A new round starts shown.
  BtlCockpit_ResetView();
  std::vector<uint8_t> again(kBtlStateBufferSize);
  again.resize(BtlState_Save(false, again.data(), again.size()));
  // Byte for byte the first image, after four loads and a reset, so nothing else in it drifted on
  // the way.
  EXPECT_EQ(again, shown);
}

TEST_F(PresentationFunctionsTest, CounterAnnouncementStartsOnTheOwnersSideWithItsCall) {
  PresentationLog log;
  test_support::UseHost(&battle::BtlHosts::presenter, &log);
  // The hit display is picked by the caller's side, which is 1 here.
  CBtlHitDisp& d = BtlState().BtlHitDisp[1];
  // Both fields start with values the call has to replace, so a call that did nothing would fail
  // the checks.
  d.announce.kind = -1;
  d.announce.restart = 5;
  As("BMvEff.SetCounterAnnounce()");
  EXPECT_EQ(d.announce.kind, kHitAnnounceCounter);
  EXPECT_EQ(d.announce.active, 1);
  EXPECT_EQ(d.announce.restart, -1);
  // One announcement asks for exactly one sound, through the same presenter that shows the
  // display.
  ASSERT_EQ(log.sounds.size(), 1u);
  EXPECT_EQ(log.sounds[0].list, kBtlSoundNormalList);
  EXPECT_EQ(log.sounds[0].number, kSeCounterHit);
  EXPECT_EQ(log.sounds[0].key.words[0], kSoundRequestCounter);
}

TEST_F(PresentationFunctionsTest, StartCorrectionTiming) {
  // `state` is kept in start_correct[1] and `value` in start_correct[0], the reverse of the order
  // here.
  struct Case {
    int16_t state, value;
    const char* call;
    int16_t want_state, want_value;
  };
  // The plain call moves state 0 to -1 and clears the value, but leaves -2 and -3 alone. The Plus
  // call moves -2 to -3, keeps the value of 7, and leaves -1 alone.
  const Case cases[] = {
      {0, 7, "ChangeStartCorrectTiming", -1, 0},
      {-2, 7, "ChangeStartCorrectTiming", -2, 7},
      {-3, 7, "ChangeStartCorrectTiming", -3, 7},
      {-2, 7, "ChangeStartCorrectTimingPlus", -3, 7},
      {-1, 7, "ChangeStartCorrectTimingPlus", -1, 7},
  };
  for (const Case& c : cases) {
    chara_.start_correct[1] = c.state;
    chara_.start_correct[0] = c.value;
    As(std::string("BMvEff.") + c.call + "()");
    EXPECT_EQ(chara_.start_correct[1], c.want_state) << c.call << " from " << c.state;
    EXPECT_EQ(chara_.start_correct[0], c.want_value) << c.call << " from " << c.state;
  }
}

TEST_F(PresentationFunctionsTest, SmallQueries) {
  EXPECT_EQ(As("BMvEff.GetEntranceCallCount()"), 0);
  EXPECT_EQ(As("BMvEff.IsReplayEntrance()"), 0);
  EXPECT_EQ(As("BMvEff.GetSeType()"), -1);  // no fighter
  PLAYER_DATA& p = BtlState().PlayerData[1];
  p.se_type = 4;
  // This character has no fighter of its own, so the sound type can only come through its parent.
  PresentChara effect;
  PresentChara parent;
  parent.player = &p;
  effect.parent = &parent;
  EXPECT_EQ(EvalBattleScriptAs(&effect, "BMvEff.GetSeType()"), 4);  // its parent's fighter
  // Player entries outlive the test and the fixture does not reset them, so the 4 is taken out by
  // hand.
  p.se_type = -1;
  EXPECT_EQ(EvalBattleScript("BMvEff.GetSeType()"), -1);
}

// ---- talk balloons and drawing settings ----

class MessageFunctionsTest : public PresentationFunctionsTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it builds the VM the balloon calls run in.
    PresentationFunctionsTest::SetUp();
    // Reset precedes the assignments, which describe a live fighter to the calls.
    fighter_.Reset(0);
    fighter_.exist = 1;
    // The fighter is its own player, so a call that goes from the character to its fighter arrives
    // back at this entry.
    fighter_.player = &fighter_;
    fighter_.player_no = 2;
    // The slot matches the fighter's player_no. Entry 001 is left out so that a lookup without a
    // text can be tested.
    BtlPcString_OfSlot(2)->LoadText("[data]\r\n000=first\r\n002=third line\r\n");
  }
  void TearDown() override {
    BtlPcString_OfSlot(2)->Clear();
    fighter_.player = nullptr;
    fighter_.Reset(0);
    PresentationFunctionsTest::TearDown();
  }
  // Bound to an entry of the global player table, so TearDown has to undo every change. Entry 2
  // keeps clear of entry 1, which a test of the base fixture uses.
  PLAYER_DATA& fighter_ = BtlState().PlayerData[2];
};

TEST_F(MessageFunctionsTest, AMessageShowsAtItsPointForItsTime) {
  // The arguments are x, y, text, time and a sound number, where -1 asks for no sound.
  EXPECT_EQ(EvalBattleScriptAs(&fighter_, "BMvEff.Chara_SetMessage(300, 200, \"hello\", 90, -1)"), 1);
  const CBtlTalk& t = fighter_.talk;
  EXPECT_STREQ(t.text, "hello");
  EXPECT_EQ(t.owner, nullptr);
  EXPECT_EQ(t.x, 300);
  EXPECT_EQ(t.y, 200);
  EXPECT_EQ(t.time, 90);
  EXPECT_EQ(t.remaining, 90);
  EXPECT_EQ(t.flags, 0);
  EvalBattleScriptAs(&fighter_, "BMvEff.Chara_SetMessageBattle(10, 20, \"again\", 30, -1)");
  // `t` still refers to the same balloon: a new message replaces the old one. The Battle form
  // differs in setting flags to 3, where the plain one leaves 0.
  EXPECT_EQ(t.flags, 3);
  EvalBattleScriptAs(&fighter_, "BMvEff.Chara_SetMessageDelay(4)");
  EvalBattleScriptAs(&fighter_, "BMvEff.Chara_SetMessageFontSize(24)");
  EXPECT_EQ(t.delay, 4);
  EXPECT_EQ(t.font_size, 24);
}

TEST_F(MessageFunctionsTest, AtCNamesAnEntryOfTheFightersTexts) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // The number after @C is matched by value, so 2 finds the entry written as 002. A number without
  // an entry and a negative one both show an empty text, while another letter after @ is no
  // reference and is shown as written.
  const Case cases[] = {{"@C2", "third line"}, {"@C0", "first"}, {"@C1", ""}, {"@C-1", ""}, {"@X2", "@X2"}};
  for (const Case& c : cases) {
    EXPECT_EQ(EvalBattleScriptAs(&fighter_, std::string("BMvEff.Chara_SetMessagePC(0, 0, \"") + c.text + "\", 10, -1)"),
              1);
    EXPECT_STREQ(fighter_.talk.text, c.shown) << c.text;
  }
}

TEST_F(MessageFunctionsTest, ANegativeTimeClearsAndStillSpeaks) {
  PresentationLog log;
  test_support::UseHost(&battle::BtlHosts::presenter, &log);
  // Puts a text in the balloon so that there is something to clear. Its -1 asks for no sound,
  // which is why one request is counted below.
  EvalBattleScriptAs(&fighter_, "BMvEff.Chara_SetMessage(0, 0, \"hi\", 10, -1)");
  EXPECT_EQ(EvalBattleScriptAs(&fighter_, "BMvEff.Chara_SetMessage(0, 0, \"hi\", -1, 5)"), 1);
  EXPECT_STREQ(fighter_.talk.text, "");
  EXPECT_EQ(fighter_.talk.remaining, 0);
  ASSERT_EQ(log.sounds.size(), 1u);
  EXPECT_EQ(log.sounds[0].list, 2);  // the fighter's own list
  EXPECT_EQ(log.sounds[0].number, 5);
  // Without a fighter nothing shows, and the call says it did its part.
  PresentChara loose;
  EXPECT_EQ(EvalBattleScriptAs(&loose, "BMvEff.Chara_SetMessage(0, 0, \"x\", 10, -1)"), 1);
  EXPECT_EQ(EvalBattleScript("BMvEff.Chara_SetMessage(0, 0, \"x\", 10, -1)"), 0);
}

TEST_F(MessageFunctionsTest, JoinNeedsACharacter) {
  PresentChara loose;  // a character without a fighter: nothing to pin, still done
  struct Case {
    // Null means that no character is current at all, which is not the same as `loose`, a
    // character without a fighter.
    CHARA_DATA* as;
    const char* call;
    int32_t result;
  };
  const Case cases[] = {{&fighter_, "BMvEff.Chara_JoinMessage(1)", 1},
                        {&fighter_, "BMvEff.Chara_JoinMessage(0)", 1},
                        {&loose, "BMvEff.Chara_JoinMessage(1)", 1},
                        {nullptr, "BMvEff.Chara_JoinMessage(1)", 0},
                        {nullptr, "BMvEff.Chara_JoinMessage(0)", 0}};
  for (const Case& c : cases) {
    // A null is not pushed on the stack. The expression runs on an empty one, as a script without
    // a character would.
    const int32_t got = c.as != nullptr ? EvalBattleScriptAs(c.as, c.call) : EvalBattleScript(c.call);
    EXPECT_EQ(got, c.result) << c.call << (c.as != nullptr ? "" : " without a character");
  }
}

TEST_F(MessageFunctionsTest, ClearAllEmptiesEveryLiveFightersBalloon) {
  EvalBattleScriptAs(&fighter_, "BMvEff.Chara_SetMessage(0, 0, \"hi\", 10, -1)");
  EvalBattleScriptAs(&fighter_, "BMvEff.Chara_ClearMessageAll()");
  // The same end state as after a negative time: nothing remaining and no text.
  EXPECT_EQ(fighter_.talk.remaining, 0);
  EXPECT_STREQ(fighter_.talk.text, "");
}

TEST_F(MessageFunctionsTest, DrawTypeAndExtendedDrawing) {
  EXPECT_EQ(As("BMvEff.SetCharaDrawType({ type = 3 })"), 1);
  EXPECT_EQ(chara_.draw_type, 3);
  // The answer is 1 whether or not anything was set, so the field has to be checked as well.
  EXPECT_EQ(As("BMvEff.SetCharaDrawType(9)"), 1);  // not a table: unchanged
  EXPECT_EQ(chara_.draw_type, 3);
  EXPECT_EQ(EvalBattleScript("BMvEff.SetCharaDrawType({ type = 1 })"), 0);
  chara_.ext_effect_draw = 1;
  As("BMvEff.SetDefaultExtendedEffectDrawing(0)");
  EXPECT_EQ(chara_.ext_effect_draw, 0);
  As("BMvEff.SetDefaultExtendedEffectDrawing(5)");
  // The setting is stored as 0 or 1, so 5 becomes 1.
  EXPECT_EQ(chara_.ext_effect_draw, 1);
}

}  // namespace
