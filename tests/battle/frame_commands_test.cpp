// Frame commands on hand-made frames: which pass runs which type, the
// pattern change on hit, the lever test, the projectile give-back, the pull
// of the other side; and the life clamp and knock-out query beside them.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/hits/attack_catch.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_timers.h"
#include "battle/input/command_check.h"
#include "battle/effect_step.h"
#include "battle/frame_commands.h"
#include "battle/battle_result.h"
#include "battle/objects/hantei_rect_sel.h"
#include "battle/std_call.h"
#include "battle/hit_pass.h"
#include "battle/objects/update_list.h"
#include "battle/battle_state.h"

using namespace chardata;
using namespace battle;

namespace {

// Six patterns of six frames; frame 0 of pattern 0 carries the commands
// under test, and every frame a push box, a hurt box and one extra box.
class FrameCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A battle run earlier in the process may end on a knock-out, whose
    // finish holds damage off until the next battle's reset.
    BtlResult_Reset();
    for (int p = 0; p < 6; ++p) {
      Mrv6Pattern& pattern = patterns_.emplace_back();
      for (int f = 0; f < 6; ++f) {
        Mrv6Frame& frame = pattern.frame_store.emplace_back();
        frame.image.duration = 10;
        frame.body_rects = {&push_,  &hurt_,  nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, &extra_, nullptr, nullptr, &reflectable_};
        frame.body_count = 13;
        pattern.frames.push_back(&frame);
      }
      data_.patterns.push_back(&pattern);
    }
    for (int i = 0; i < 2; ++i) {
      PLAYER_DATA& f = BtlState().PlayerData[i];
      f.ReleaseAll();
      f.exist = 1;
      f.side = static_cast<uint8_t>(i);
      f.muki = static_cast<uint8_t>(i);
      f.anim.patterns = &data_;
      f.pattern_data = &data_;
      f.frame = data_.patterns[0]->frames[0];
    }
  }
  void TearDown() override {
    // The fighters must not keep pointers into this fixture's patterns.
    for (int i = 0; i < 2; ++i) {
      PLAYER_DATA& f = BtlState().PlayerData[i];
      f.ReleaseAll();
      f.exist = 0;
      f.anim = CMrv6AnimState{};
      f.pattern_data = nullptr;
      f.frame = nullptr;
      f.capture_chara = nullptr;
    }
  }
  // Puts commands on the fighter's current frame.
  void Give(PLAYER_DATA* o, std::initializer_list<Mrv6ConditionBlock> commands) {
    commands_.assign(commands.begin(), commands.end());
    Mrv6Frame* f = data_.patterns[static_cast<size_t>(o->anim.pattern)]->frames[static_cast<size_t>(o->anim.frame)];
    f->conditions.clear();
    for (Mrv6ConditionBlock& c : commands_) f->conditions.push_back(&c);
    f->condition_count = static_cast<uint8_t>(commands_.size());
    o->frame = f;
  }
  static Mrv6ConditionBlock Cmd(int32_t kind, std::initializer_list<int32_t> params) {
    Mrv6ConditionBlock c;
    c.kind = kind;
    int i = 0;
    for (int32_t v : params) c.params[i++] = v;
    return c;
  }
  Mrv6HitRect push_{-10, -100, 10, 0, 0};
  Mrv6HitRect hurt_{-20, -100, 20, 0, 0};
  Mrv6HitRect extra_{0, -80, 60, -20, 0};
  Mrv6HitRect reflectable_{-5, -60, 5, -40, 0};
  std::deque<Mrv6Pattern> patterns_;
  Mrv6DataList data_;
  std::vector<Mrv6ConditionBlock> commands_;
  PLAYER_DATA& a_ = BtlState().PlayerData[0];
  PLAYER_DATA& t_ = BtlState().PlayerData[1];
};

TEST(FrameCommandPasses, EachTypeRunsInItsPass) {
  const struct {
    int32_t type, pass;
  } cases[] = {{14, kFrameCmdEveryPass}, {51, kFrameCmdEveryPass}, {15, 1}, {19, 1}, {20, 1},
               {3, 0},  {2, 0},  {56, 0}, {0, 0}, {255, 0}};
  for (const auto& c : cases) EXPECT_EQ(FrameCmd_TriggerClass(c.type), c.pass) << c.type;
}

TEST_F(FrameCommandsTest, ACaptureCommandRunsOnlyInPassOne) {
  // The extra box reaches 60 pixels in front; the target's hurt box begins
  // 20 pixels before its origin.
  t_.pos_x = 50 * 128;
  Give(&a_, {Cmd(15, {0, 0, 2, 0})});
  for (int32_t pass : {0, 3}) {
    Chara_RunFrameCommands(&a_, pass);
    EXPECT_EQ(t_.obj_flag_byte, 0) << "pass " << pass;
  }
  Chara_RunFrameCommands(&a_, 1);
  EXPECT_NE(t_.obj_flag_byte, 0);
  EXPECT_EQ(a_.capture_chara, &t_);
  EXPECT_EQ(t_.start_correct[4], 1) << "the contact is counted";
}

// A standard call (type 6 no 14) changes the life of whoever the
// character's extra box touches: within 0 and its maximum, and not while
// the battle holds damage off.
TEST_F(FrameCommandsTest, AStdCallChangesTheLifeOfWhatItsBoxTouches) {
  t_.pos_x = 50 * 128;
  t_.hp = 100;
  BtlStdCallRecord call;
  call.type = 6;
  call.no = 14;
  call.p[0] = 2;  // the target's hurt boxes
  call.p[1] = -30;
  EXPECT_EQ(PlEffect_RunStdCall(&a_, &call), 1);
  EXPECT_EQ(t_.hp, 70);
  BtlResult_Get().gauge_freeze = 255;
  call.p[1] = 40;
  PlEffect_RunStdCall(&a_, &call);
  EXPECT_EQ(t_.hp, 70) << "damage held off";
  BtlResult_Get().gauge_freeze = 0;
  t_.pos_x = 200 * 128;
  PlEffect_RunStdCall(&a_, &call);
  EXPECT_EQ(t_.hp, 70) << "out of the box's reach";
  t_.pos_x = 50 * 128;
  PlEffect_RunStdCall(&a_, &call);
  EXPECT_EQ(t_.hp, 110);
  call.p[1] = -500;
  PlEffect_RunStdCall(&a_, &call);
  EXPECT_EQ(t_.hp, 0) << "not below 0";
}

TEST_F(FrameCommandsTest, PatternOnHitTakesAPatternOrAFrame) {
  const struct {
    int32_t p1;
    uint32_t hit_status;
    int32_t pattern, frame;
  } cases[] = {
      {10005, 0x2, 5, 0},  // pattern 5 from its first frame
      {5, 0x2, 0, 5},      // frame 5 of the current pattern
      {10005, 0x1, 0, 0},  // a guard is not a hit (P2 0 asks for bit 0x2)
      {10005, 0x0, 0, 0},  // nothing happened
  };
  for (const auto& c : cases) {
    a_.anim.pattern = a_.anim.frame = 0;
    a_.attack_active = 0;
    a_.hit_status = c.hit_status;
    Give(&a_, {Cmd(3, {c.p1, 0, 0})});
    Chara_RunFrameCommands(&a_, 0);
    EXPECT_EQ(a_.anim.pattern, c.pattern) << c.p1 << " " << c.hit_status;
    EXPECT_EQ(a_.anim.frame, c.frame) << c.p1 << " " << c.hit_status;
  }
  // While the attack can still land a hit, the command waits.
  a_.anim.pattern = a_.anim.frame = 0;
  a_.hit_status = 0x2;
  a_.attack_active = 1;
  Give(&a_, {Cmd(3, {10005, 0, 0})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.anim.pattern, 0);
}

TEST_F(FrameCommandsTest, AnyLeverButForwardJumps) {
  // Type 6, direction 6 inverted, buttons ignored: every lever but 6.
  for (int32_t dir = 0; dir <= 9; ++dir) {
    InputRecord_SetDirection(a_.input_a, dir);
    EXPECT_EQ(Chara_CheckInputCondition(&a_, 6, 255, 0x1), dir != 6) << dir;
  }
  InputRecord_SetDirection(a_.input_a, 4);
  a_.anim.frame = 0;
  Give(&a_, {Cmd(6, {6, 255, 3, 0x1})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.anim.frame, 3);
}

TEST_F(FrameCommandsTest, ButtonsMatchExactlyOrAny) {
  const struct {
    uint32_t held;
    int32_t want, flags;
    bool pass;
  } cases[] = {
      {0x3, 0x3, 0, true},    {0x1, 0x3, 0, false},  {0x1, 0x3, 0x4, true}, {0x0, 0x3, 0x4, false},
      {0x5, 0x1, 0, true},    {0x0, 0x0, 0, true},   {0x1, 0x3, 0x1, true}, {0x3, 0x3, 0x1, false},
      {0x2, 0x1, 0x5, true},  {0x1, 0x1, 0x5, false},
  };
  for (const auto& c : cases) {
    InputRecord_SetWord(a_.input_a, 2, c.held);
    EXPECT_EQ(Chara_CheckInputCondition(&a_, 255, c.want, c.flags), c.pass) << c.held << " " << c.want << " " << c.flags;
  }
}

TEST_F(FrameCommandsTest, GiveBackLowersTheOwnersCounter) {
  const struct {
    int32_t code;
    uint8_t before, after;
  } cases[] = {{23, 5, 2}, {23, 3, 0}, {23, 2, 0}, {0, 5, 5}, {-23, 5, 5}, {123, 5, 2}};
  for (const auto& c : cases) {
    a_.fireball_limit[2] = c.before;
    Chara_GiveBackFireball(&a_, c.code);
    EXPECT_EQ(a_.fireball_limit[2], c.after) << c.code;
  }
}

// After resolution the move hears of a contact only once its attack is
// spent (or has landed one of several); until then the first-update bit
// stays for the pass that will tell it.
TEST_F(FrameCommandsTest, TheHitInterruptWaitsForTheAttackToBeSpent) {
  const BtlHoldWords saved = BtlState().BtlHoldWords;
  BtlState().BtlHoldWords = BtlHoldWords{};
  const struct {
    uint8_t hits_left, bound;
    bool told;
  } cases[] = {{1, 0, false}, {1, 1, false}, {0, 0, true}, {1, 2, true}};
  for (const auto& c : cases) {
    a_.hit_status = 0x2002;
    a_.attack_active = c.hits_left;
    a_.attack_active2 = c.bound;
    Chara_RunHitInterrupt(&a_, kHitTriggerResolved);
    EXPECT_EQ((a_.hit_status & kHitStatusFirstUpdate) == 0, c.told) << int(c.hits_left) << " " << int(c.bound);
  }
  a_.hit_status = 0x2002;
  a_.attack_active = 0;
  Chara_RunHitInterrupt(&a_, kHitTriggerDetect);
  EXPECT_NE(a_.hit_status & kHitStatusFirstUpdate, 0u) << "only after resolution";
  BtlState().BtlHoldWords.pause_state = 1;
  Chara_RunHitInterrupt(&a_, kHitTriggerResolved);
  EXPECT_NE(a_.hit_status & kHitStatusFirstUpdate, 0u) << "not while paused";
  BtlState().BtlHoldWords = saved;
}

// Both interrupt passes run the current frame's commands of their trigger,
// for a fighter and for an effect object of the list; a frame without
// commands and a held or slow-motion frame run none.
TEST_F(FrameCommandsTest, TheInterruptPassesRunTheFramesCommands) {
  const BtlHoldWords saved = BtlState().BtlHoldWords;
  BtlState().BtlHoldWords = BtlHoldWords{};
  // A full-chance branch to frame 3, a pass-0 command.
  Give(&a_, {Cmd(8, {3, 512, 0, 0})});
  Chara_RunHitInterrupt(&a_, kHitTriggerDetect);
  EXPECT_EQ(a_.anim.frame, 0) << "not its pass";
  Chara_RunHitInterrupt(&a_, kHitTriggerResolved);
  EXPECT_EQ(a_.anim.frame, 3) << "a fighter";

  PL_EFFECT& e = BtlState().PlEffect[0];
  e.Reset(battle::BtlState(), 0);
  e.exist = 1;
  e.object_no = 240;
  e.anim.patterns = &data_;
  e.frame = data_.patterns[0]->frames[0];
  PL_EFFECT* const link = BtlState().EffectList.links[0];
  BtlState().EffectList.links[0] = &e;
  const auto run = [&e](auto change) {
    e.anim.frame = 0;
    change();
    PlEffect_RunHitInterrupts(kHitTriggerResolved);
    return e.anim.frame;
  };
  EXPECT_EQ(run([] {}), 3) << "an effect object";
  EXPECT_EQ(run([] { BtlState().BtlHoldWords.pause_state = 1; }), 0) << "paused";
  BtlState().BtlHoldWords = BtlHoldWords{};
  EXPECT_EQ(run([] { BtlState().BtlHoldWords.tutorial_hold = 1; }), 0) << "held";
  BtlState().BtlHoldWords = BtlHoldWords{};
  const int32_t tick = BtlState().SlowMotionList.tick;
  EXPECT_EQ(run([] { BtlState().SlowMotionList.tick = 1; }), 0) << "a slow-motion hold frame";
  BtlState().SlowMotionList.tick = tick;
  EXPECT_EQ(run([&e] { e.frame = nullptr; }), 0) << "no frame";
  EXPECT_EQ(run([&e, this] {
              e.frame = data_.patterns[0]->frames[1];
            }),
            0)
      << "a frame without commands";

  BtlState().EffectList.links[0] = link;
  e.Reset(battle::BtlState(), 0);
  BtlState().BtlHoldWords = saved;
}

TEST_F(FrameCommandsTest, ARandomBranchOfFullChanceAlwaysJumps) {
  Give(&a_, {Cmd(8, {3, 0, 0, 0})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.anim.frame, 0) << "no chance";
  Give(&a_, {Cmd(8, {3, 512, 0, 0})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.anim.frame, 3);
  EXPECT_EQ(a_.anim.pattern, 0);
  Give(&a_, {Cmd(8, {2, 600, 1, 0})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.anim.pattern, 2) << "mode 1: a pattern from its frame 0";
  EXPECT_EQ(a_.anim.frame, 0);
}

TEST_F(FrameCommandsTest, AScreenXLimitFromAUserParameter) {
  a_.user_params[0] = 100;
  const struct {
    int32_t limit, side, x, want;
  } cases[] = {
      {-30000, 0, -300 * 128, -220 * 128},  // at screen x 20, left of 100: held at it
      {-30000, 0, 0, 0},                    // screen x 320 is right of it
      {-30000, 1, 0, -220 * 128},           // the other side's limit
      {400, 0, 0, 80 * 128},                // a limit given outright
  };
  for (const auto& c : cases) {
    a_.pos_x = c.x;
    Give(&a_, {Cmd(29, {0, c.limit, c.side})});
    Chara_RunFrameCommands(&a_, 0);
    EXPECT_EQ(a_.pos_x, c.want) << c.limit << " " << c.side << " " << c.x;
  }
}

TEST_F(FrameCommandsTest, EnoughContactsGiveBackTheCounter) {
  a_.fireball_limit[1] = 4;
  a_.hit_status = 0x2;
  a_.start_correct[4] = 1;
  Give(&a_, {Cmd(17, {0, 2, 12})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.fireball_limit[1], 4) << "one contact of two";
  a_.start_correct[4] = 2;
  a_.work_byte_17 = 1;
  a_.pos_y = -300;
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.fireball_limit[1], 2);
  EXPECT_EQ(a_.pos_y, 0) << "the landing frame puts it on the ground";
}

TEST_F(FrameCommandsTest, PullFallsOffWithDistance) {
  t_.pos_x = 50 * 128;
  Give(&a_, {Cmd(56, {256, 100, 1})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(t_.pos_x, 50 * 128 - 128) << "half the step at half the range";
  t_.pos_x = 100;
  Give(&a_, {Cmd(56, {256, 0, 0})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(t_.pos_x, 0) << "a pull never carries past the puller";
}

TEST_F(FrameCommandsTest, UserParameterOnHitKeepsInsideTheTable) {
  a_.hit_status = 0x2;
  Give(&a_, {Cmd(38, {7, 0, 0, 3, 10}), Cmd(38, {5, 0, 0, 3, 11}), Cmd(38, {9, 0, 0, 16, 10})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.user_params[3], 12);
  for (int i = 0; i < 16; ++i) {
    if (i != 3) {
      EXPECT_EQ(a_.user_params[i], 0) << i;
    }
  }
}

TEST_F(FrameCommandsTest, AReflectedObjectChangesSidesAndFliesBack) {
  t_.pos_x = 30 * 128;
  t_.vec.words[0] = -1000;
  t_.vec.words[1] = 8;
  Give(&a_, {Cmd(19, {128})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(t_.side, 1) << "pass 1 only";
  Chara_RunFrameCommands(&a_, 1);
  EXPECT_EQ(t_.side, 0);
  EXPECT_EQ(t_.muki, 0);
  EXPECT_EQ(t_.vec.words[0], 500) << "back at half the speed";
  EXPECT_EQ(t_.vec.words[1], -8);
  EXPECT_EQ(t_.start_correct[4], 1);
}

TEST_F(FrameCommandsTest, AnObjectPastTheScreenGoesBackAlongItsPath) {
  const int32_t left = Btl_GetCameraRectPart(0);
  a_.pos_x = left - 1280;
  a_.pos_y = -5000;
  a_.vec.words[0] = -256;  // it came in from the right, falling
  a_.vec.words[2] = 128;
  Give(&a_, {Cmd(70, {-1, -1, 0, -1})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.pos_x, left);
  EXPECT_EQ(a_.pos_y, -5000 - 640);
  // Without sideways speed its path cannot be followed back: it stays.
  a_.pos_x = left - 1280;
  a_.vec.words[0] = 0;
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.pos_x, left - 1280);
}

// A fighter with a command table whose records 4, 7 and 9 name moves; the
// records in `entered` match the fighter's input.
class FrameCommandTakingTest : public FrameCommandsTest {
 protected:
  void SetUp() override {
    FrameCommandsTest::SetUp();
    a_.player = &a_;
    BtlState().BtlActiveFighter[0] = &a_;
    a_.cmd_table = std::make_unique<CmdCheckTable>();
    for (int32_t number : {4, 7, 9}) {
      CBtlCmdRecord& r = a_.cmd_table->records.emplace_back();
      r.number = number;
      r.move_template.name = "Mv_" + std::to_string(number);
      r.input_check = [this, number](const PLAYER_DATA*, int32_t, int32_t*) {
        return entered_.count(number) != 0 ? 0 : -1;
      };
    }
  }
  void TearDown() override {
    // The table's checks name this fixture: it goes with it.
    a_.cmd_table.reset();
    BtlState().BtlActiveFighter[0] = nullptr;
    a_.player = nullptr;
    a_.control_kind = 0;
    a_.cmd_state.input_lock = 0;
    FrameCommandsTest::TearDown();
  }
  std::string Reserved() const { return a_.next_move.name; }
  std::set<int32_t> entered_;
};

TEST_F(FrameCommandTakingTest, ACommandAfterAContactStartsItsMove) {
  const struct {
    uint32_t hit_status;
    int32_t kind, flags, input_lock;
    const char* move;
  } cases[] = {
      {0x2, 2, 0, 0, "Mv_7"},  {0x1, 2, 0, 0, ""},      {0x1, 3, 0, 0, "Mv_7"}, {0x8, 3, 0, 0, ""},
      {0x8, 1, 0, 0, "Mv_7"},  {0x0, 0, 0, 0, "Mv_7"},  {0x2, 2, 1, 0, ""},     {0x12, 2, 1, 0, "Mv_7"},
      {0x12, 2, 2, 0, ""},     {0x22, 2, 2, 0, "Mv_7"}, {0x2, 2, 0, 1, ""},
  };
  entered_ = {7};
  for (const auto& c : cases) {
    a_.next_move.Init();
    a_.hit_status = c.hit_status;
    a_.cmd_state.input_lock = static_cast<uint8_t>(c.input_lock);
    Give(&a_, {Cmd(11, {7, c.kind, 0, c.flags})});
    Chara_RunFrameCommands(&a_, 0);
    EXPECT_EQ(Reserved(), c.move) << c.hit_status << " kind " << c.kind << " flags " << c.flags;
  }
  // Start flag -1 finds the command but starts nothing.
  a_.next_move.Init();
  a_.hit_status = 0x2;
  a_.cmd_state.input_lock = 0;
  Give(&a_, {Cmd(11, {7, 2, -1, 0})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(Reserved(), "");
}

TEST_F(FrameCommandTakingTest, TheFirstEnteredOfFourCommandsIsTaken) {
  entered_ = {4, 9};
  a_.hit_status = 0x12;
  // Kind 2 in the low byte, "on the ground" in the second.
  Give(&a_, {Cmd(35, {2 | (1 << 8), 3, 0, 9, 4})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(Reserved(), "Mv_9") << "3 is not in the table, 0 is skipped";
  a_.next_move.Init();
  a_.hit_status = 0x2;
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(Reserved(), "") << "the other party was not on the ground";
}

TEST_F(FrameCommandTakingTest, TheComputerTakesCommandsWithoutInput) {
  a_.control_kind = 1;
  int32_t numbers[4] = {3, 9, 0, 4};
  const CBtlCmdRecord* r = Chara_TryCommands(&a_, numbers, 4, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->number == 9 || r->number == 4) << r->number;
  EXPECT_EQ(Reserved(), r->move_template.name);
  // The drawn order is a reordering of the same numbers.
  std::multiset<int32_t> after(numbers, numbers + 4);
  EXPECT_EQ(after, (std::multiset<int32_t>{0, 3, 4, 9}));
  // No player link: no fighter to take commands for.
  a_.player = nullptr;
  EXPECT_EQ(Chara_TryCommands(&a_, numbers, 4, 0), nullptr);
}

TEST_F(FrameCommandTakingTest, AnEnteredCommandSetsAUserParameter) {
  entered_ = {7};
  a_.input_history.entries.resize(InputHistory::kEntries);
  a_.input_history.entries[0].words[0] = 5;
  Give(&a_, {Cmd(31, {7, 3, 42}), Cmd(31, {7, 16, 43}), Cmd(31, {4, 5, 44})});
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.user_params[3], 42);
  EXPECT_EQ(a_.user_params[5], 0) << "command 4 was not entered";
  EXPECT_EQ(a_.input_history.entries[0].words[0], 123456) << "the command is used up";
  EXPECT_EQ(Reserved(), "") << "the command starts no move";
}

TEST_F(FrameCommandsTest, HomingAimsAtTheOtherSide) {
  BtlState().BtlActiveFighter[1] = &t_;
  const struct {
    int32_t tx, ty, flags, vx, vy;
  } cases[] = {
      {12800, 4096, 0, 500, 0},         // straight ahead (the aim is 32 pixels above the feet)
      {0, 4096 + 4000, 0, 0, 500},      // straight below
      {12800, 4096, 0x2, 77, 0},        // x kept
      {12800, 4096, 0x2 | 0x8, 0, 0},   // x cleared
      {12800, 4096, 0x4, 500, 77},      // y kept: nothing after x
  };
  for (const auto& c : cases) {
    a_.vec = CHARA_VECTOR_SET{{77, 3, 77, 3, 9, 9}};
    t_.pos_x = c.tx;
    t_.pos_y = c.ty;
    Give(&a_, {Cmd(34, {0, 500, 0, 0, c.flags, 0, 0, 0})});
    Chara_RunFrameCommands(&a_, 0);
    EXPECT_EQ(a_.vec.words[0], c.vx) << c.tx << "," << c.ty << " flags " << c.flags;
    EXPECT_EQ(a_.vec.words[2], c.vy) << c.tx << "," << c.ty << " flags " << c.flags;
  }
  EXPECT_EQ(a_.vec.words[1], 0);
  BtlState().BtlActiveFighter[1] = nullptr;
}

TEST_F(FrameCommandsTest, HomingMakesForAPointBesideTheTarget) {
  BtlState().BtlActiveFighter[1] = &t_;
  t_.muki = 1;  // the point 100 pixels in front of it is on its left
  t_.pos_x = t_.pos_y = 0;
  a_.pos_x = 50 * 128;
  a_.pos_y = 0;
  const struct {
    int32_t p3, p4, flags, vx, vy;
    uint8_t muki;
  } cases[] = {
      {0, 10, 0, -1920, 0, 0},       // 150 pixels in ten frames
      {20000, 10, 0, -19200, 0, 0},  // close enough: onto the point
      {100, 10, 0x1, -1920, 0, 1},   // not close: in ten frames, turned to it
      {0, 0, 0, 77, 77, 0},          // no frame count: the motion stays
  };
  for (const auto& c : cases) {
    a_.vec = CHARA_VECTOR_SET{{77, 3, 77, 3, 9, 9}};
    a_.muki = 0;
    Give(&a_, {Cmd(34, {100, 0, c.p3, c.p4, c.flags, 0, 0, 1})});
    Chara_RunFrameCommands(&a_, 0);
    EXPECT_EQ(a_.vec.words[0], c.vx) << c.p3 << " " << c.p4;
    EXPECT_EQ(a_.vec.words[2], c.vy) << c.p3 << " " << c.p4;
    EXPECT_EQ(a_.muki, c.muki) << c.p3 << " " << c.p4;
  }
  // On the point itself every speed stops.
  a_.pos_x = -100 * 128;
  Chara_RunFrameCommands(&a_, 0);
  EXPECT_EQ(a_.vec.words[0], 0);
  EXPECT_EQ(a_.vec.words[4], 0);
  BtlState().BtlActiveFighter[1] = nullptr;
}

TEST_F(FrameCommandsTest, LifeIsClampedToTheStatusTotal) {
  a_.status = new CHARA_STATUS();
  a_.status->words[CHARA_STATUS::kLifeBase] = 400;
  const struct {
    int32_t hp, source, want_hp, want_source;
  } cases[] = {{500, 300, 400, 400}, {-5, -5, 0, 0}, {200, 100, 200, 200}, {200, 300, 200, 300}};
  for (const auto& c : cases) {
    a_.hp = c.hp;
    a_.hp_source = c.source;
    Chara_ClampLife(&a_);
    EXPECT_EQ(a_.hp, c.want_hp) << c.hp << " " << c.source;
    EXPECT_EQ(a_.hp_source, c.want_source) << c.hp << " " << c.source;
  }
}

TEST_F(FrameCommandsTest, NoKoScriptCountsAsAKnockOut) { EXPECT_EQ(Chara_RunKoScript(&a_), 1); }

// The target's frame (pattern 1) carries an attack that reaches 10 pixels
// behind it; it stands 50 pixels in front of the catcher, facing it, so the
// attack lies inside the catcher's extra box.
class AttackCatchTest : public FrameCommandsTest {
 protected:
  void SetUp() override {
    FrameCommandsTest::SetUp();
    Mrv6Frame* f = data_.patterns[1]->frames[0];
    f->attack = &attack_;
    f->attack_rects = {&strike_};
    f->attack_rect_count = 1;
    t_.anim.pattern = 1;
    t_.frame = f;
    t_.pos_x = 50 * 128;
    t_.attack_active = 1;
    UpdateList_Clear();
    UpdateList_AddChara(&a_, false);
    UpdateList_AddChara(&t_, false);
  }
  void TearDown() override {
    UpdateList_Clear();
    FrameCommandsTest::TearDown();
  }
  // A window on extra box 0 taking plain attacks.
  void Open(int32_t time, uint32_t success) {
    a_.atk_catch = CHARA_ATK_CATCH{};
    a_.atk_catch.kind = 0;
    a_.atk_catch.time = time;
    a_.atk_catch.value = kAtkCatchNoHeightPlain;
    a_.atk_catch.words[0] = static_cast<int32_t>(success);
  }
  Mrv6AttackBlock attack_;
  Mrv6HitRect strike_{0, -60, 10, -40, 0};
};

TEST_F(AttackCatchTest, AOneFrameWindowCatchesAndTheNextTickClosesIt) {
  Open(1, _CatchSuccess_HitSub_Enemy | _CatchSuccess_FlagHit_Enemy);
  // No script: the character-level "CheckAttackCatch" accepts.
  ASSERT_EQ(CheckAttackCatch(BtlState(), &a_.atk_catch, &a_), 1);
  EXPECT_EQ(a_.hit_status & 0x800Fu, 0x800Fu);
  EXPECT_EQ(t_.hit_status & 0x400Fu, 0x400Fu);
  EXPECT_EQ(a_.last_catch_chara, &t_);
  EXPECT_EQ(t_.attack_active, 0) << "the caught attack loses a hit";
  EXPECT_EQ(a_.muteki_dage, 2);
  EXPECT_EQ(a_.muteki_nage, 2);
  EXPECT_EQ(Btl_GetParamChara(), nullptr) << "the caught object is named only while the script decides";

  EXPECT_EQ(AtkCatch_Tick(&a_.atk_catch), 0);
  EXPECT_EQ(a_.atk_catch.kind, 0);
  EXPECT_EQ(a_.atk_catch.mode, 0);
  EXPECT_EQ(a_.atk_catch.value, kAtkCatchNoHeightPlain) << "what it may catch stays";
  t_.attack_active = 1;
  EXPECT_EQ(CheckAttackCatch(BtlState(), &a_.atk_catch, &a_), 0);
}

TEST_F(AttackCatchTest, WhatTheCatchDoesFollowsItsSuccessFlags) {
  const struct {
    uint32_t success;
    int32_t catcher_hits, target_hits;
    uint8_t muteki;
  } cases[] = {
      {0, 0, 2, 2},                                   // the catcher's attack is spent
      {_CatchSuccess_HitSub, 2, 2, 2},                // or loses one hit
      {_CatchSuccess_HitSub_None, 3, 2, 2},           // or keeps them all
      {_CatchSuccess_HitSub_Enemy, 0, 1, 2},          // the caught attack loses one
      {_CatchSuccess_NoMuteki | _CatchSuccess_HitSub_None, 3, 2, 0},
  };
  for (const auto& c : cases) {
    Open(5, c.success);
    a_.attack_active = 3;
    a_.muteki_dage = 0;
    t_.attack_active = 2;
    t_.hit_status = 0;
    ASSERT_EQ(CheckAttackCatch(BtlState(), &a_.atk_catch, &a_), 1) << c.success;
    EXPECT_EQ(a_.attack_active, c.catcher_hits) << c.success;
    EXPECT_EQ(t_.attack_active, c.target_hits) << c.success;
    EXPECT_EQ(a_.muteki_dage, c.muteki) << c.success;
    EXPECT_EQ(t_.hit_status, 0u) << "the caught side is told only when asked";
  }
}

TEST_F(AttackCatchTest, NothingIsCaughtWithoutAnOpenWindowOrAnOverlap) {
  Open(0, 0);
  EXPECT_EQ(CheckAttackCatch(BtlState(), &a_.atk_catch, &a_), 0) << "closed";
  Open(5, 0);
  a_.atk_catch.kind = -1;
  EXPECT_EQ(CheckAttackCatch(BtlState(), &a_.atk_catch, &a_), 0) << "no box";
  Open(5, 0);
  t_.pos_x = 70 * 128;  // the attack now starts at the box's far edge
  EXPECT_EQ(CheckAttackCatch(BtlState(), &a_.atk_catch, &a_), 0) << "touching is not overlapping";
  t_.pos_x = 50 * 128;
  t_.side = 0;
  EXPECT_EQ(CheckAttackCatch(BtlState(), &a_.atk_catch, &a_), 0) << "same side";
  EXPECT_EQ(a_.hit_status, 0u);
}

TEST(AttackCatchSlot, AWindowUntilAnEventDoesNotCountDown) {
  CHARA_ATK_CATCH s;
  s.kind = 2;
  s.time = 9999;
  s.mode = kTimedEndMoveChange;
  s.value = 0x8;
  s.words[0] = 1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AtkCatch_Tick(&s), 9999);
  s.mode = 0;  // without an ending event 9999 is a plain count
  EXPECT_EQ(AtkCatch_Tick(&s), 9998);
  s.time = -1;
  EXPECT_EQ(AtkCatch_Tick(&s), -1) << "a negative time never runs";
  AtkCatch_Clear(&s);
  EXPECT_EQ(s.kind, 0);
  EXPECT_EQ(s.value, 0u);
  EXPECT_EQ(s.words[0], 0);
  EXPECT_EQ(s.time, 0);
}

TEST(CharaSmallRecords, ARampClimbsAfterSixStepsAndEndsAtAHundred) {
  CharaRampCounter idle;
  CharaRamp_Step(&idle);
  EXPECT_EQ(idle.value, 0) << "a ramp that was never started stays still";
  EXPECT_EQ(idle.sub_count, 0);
  CharaRampCounter r{1, 0};
  std::vector<int32_t> values;
  for (int i = 0; i < 8; ++i) {
    CharaRamp_Step(&r);
    values.push_back(r.value);
  }
  EXPECT_EQ(values, (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 2, 3}));
  r = CharaRampCounter{98, 10};
  CharaRamp_Step(&r);
  EXPECT_EQ(r.value, 99);
  CharaRamp_Step(&r);
  EXPECT_EQ(r.value, 0) << "a hundred ends it";
  EXPECT_EQ(r.sub_count, 0);
}

TEST(CharaSmallRecords, AScaledSettingScalesByWhatItHolds) {
  struct Case { int32_t held, sub, a, want; };
  const Case cases[] = {{0, 5, 40, 40}, {50, 5, 40, 20}, {1, 0, 40, 1}, {3, 0, 10, 1}, {200, 1, 300, 600}};
  for (const Case& c : cases) {
    CharaScaledSetting s{c.held, c.sub};
    CharaScaled_Set(&s, c.a);
    EXPECT_EQ(s.value, c.want) << c.held << " x " << c.a;
    EXPECT_EQ(s.sub_count, 0);
  }
}

TEST_F(FrameCommandsTest, AnEventEndsACatchWindowThatWaitsForIt) {
  a_.atk_catch.kind = 1;
  a_.atk_catch.time = 9999;
  a_.atk_catch.mode = kTimedEndMoveChange;
  Chara_StepTimedFlags(&a_);
  EXPECT_EQ(a_.atk_catch.time, 9999);
  Chara_ClearTimersByMask(&a_, kTimedEndNewFrame);
  EXPECT_EQ(a_.atk_catch.time, 9999) << "another event";
  Chara_ClearTimersByMask(&a_, kTimedEndMoveChange);
  EXPECT_EQ(a_.atk_catch.time, 0);
  EXPECT_EQ(a_.atk_catch.kind, 0);
}

TEST_F(FrameCommandsTest, LifeRecoversByItsStepAfterTheDelay) {
  // A battle running freely (a battle earlier in the process may have left
  // its round finished).
  const BtlStateWords saved = BtlState().BtlStateWords;
  BtlState().BtlStateWords = BtlStateWords{};
  a_.status = new CHARA_STATUS();
  a_.status->words[CHARA_STATUS::kLifeBase] = 1000;
  a_.status->words[CHARA_STATUS::kRegenAmount] = 4;
  a_.hp = 90;
  a_.hp_source = 100;
  a_.hp_regen_wait = 2;
  std::vector<int32_t> life;
  for (int i = 0; i < 6; ++i) {
    Chara_RecoverLife(BtlState(), &a_);
    life.push_back(a_.hp);
  }
  // Two frames of delay, three steps of 4 (the last one past the
  // recoverable life), then nothing.
  EXPECT_EQ(life, (std::vector<int32_t>{90, 90, 94, 98, 102, 102}));
  EXPECT_EQ(a_.hp_regen_wait, 0);

  a_.hp = 998;
  a_.hp_source = 1000;
  Chara_RecoverLife(BtlState(), &a_);
  EXPECT_EQ(a_.hp, 1000) << "never past the life total";

  a_.hp = 50;
  BtlState().BtlStateWords.cutin_blackout = 0;
  Chara_RecoverLife(BtlState(), &a_);
  EXPECT_EQ(a_.hp, 50) << "not during a cut-in blackout";
  BtlState().BtlStateWords.cutin_blackout = -1;
  Chara_ResetLifeRecoveryDelay(&a_);
  EXPECT_EQ(a_.hp_regen_wait, 0);
  a_.status->words[CHARA_STATUS::kRegenDelay] = 30;
  Chara_ResetLifeRecoveryDelay(&a_);
  EXPECT_EQ(a_.hp_regen_wait, 30);
  BtlState().BtlStateWords = saved;
}

}  // namespace
