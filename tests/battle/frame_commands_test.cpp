// Frame commands on hand-made frames: which pass runs which type, the
// pattern change on hit, the lever test, the projectile give-back, the pull
// of the other side; and the life clamp and knock-out query beside them.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "battle/attack_catch.h"
#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "battle/frame_commands.h"
#include "battle/hit_pass.h"

namespace {

// Six patterns of six frames; frame 0 of pattern 0 carries the commands
// under test, and every frame a push box, a hurt box and one extra box.
class FrameCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int p = 0; p < 6; ++p) {
      Mrv6Pattern& pattern = patterns_.emplace_back();
      for (int f = 0; f < 6; ++f) {
        Mrv6Frame& frame = pattern.frame_store.emplace_back();
        frame.image.duration = 10;
        frame.body_rects = {&push_, &hurt_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &extra_};
        frame.body_count = 10;
        pattern.frames.push_back(&frame);
      }
      data_.patterns.push_back(&pattern);
    }
    for (int i = 0; i < 2; ++i) {
      PLAYER_DATA& f = g_PlayerData[i];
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
      PLAYER_DATA& f = g_PlayerData[i];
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
  std::deque<Mrv6Pattern> patterns_;
  Mrv6DataList data_;
  std::vector<Mrv6ConditionBlock> commands_;
  PLAYER_DATA& a_ = g_PlayerData[0];
  PLAYER_DATA& t_ = g_PlayerData[1];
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

}  // namespace
