// Standard calls: the spawns and bursts, the general operations on the
// character (scale, velocity, combo scaling, facing, flags) and the draws
// and sound latch, run on plain fighters without character data.
#include <gtest/gtest.h>

#include <vector>

#include "battle/headless_hosts.h"
#include "battle/objects/battle_camera.h"
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "chardata/mrv6_file.h"
#include "battle/hits/combo_state.h"
#include "battle/objects/effect_object.h"
#include "battle/effect_step.h"
#include "battle/records/battle_random.h"
#include "battle/battle_fades.h"
#include "battle/sound_request_key.h"
#include "battle/std_call.h"
#include "battle/objects/update_list.h"
#include "hit_frame.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

using namespace chardata;
using namespace battle;

namespace {

class StdCallTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }

  static void Clear() {
    PlEffect_ResetAll();
    UpdateList_Clear();
    for (PLAYER_DATA& p : BtlState().PlayerData) p.Reset(0);
    BtlState().BtlActiveFighter[0] = BtlState().BtlActiveFighter[1] = nullptr;
    BtlState().BtlComboDisp[0].Init(0);
    BtlState().BtlComboDisp[1].Init(1);
    BtlState().StdCallSoundLatch = 0;
    MasterRandSeed(1234);
  }

  static PLAYER_DATA* StdCallFighter(int i, int32_t x_px, uint8_t muki) {
    PLAYER_DATA& f = BtlState().PlayerData[i];
    f.exist = 1;
    f.player = &f;
    f.side = static_cast<uint8_t>(i);
    f.pos_x = x_px * 128;
    f.muki = muki;
    BtlState().BtlActiveFighter[i] = &f;
    return &f;
  }

  static BtlStdCallRecord Make(int32_t type, int32_t no, std::vector<int32_t> params) {
    BtlStdCallRecord r;
    r.type = type;
    r.no = no;
    for (size_t i = 0; i < params.size() && i < 12; ++i) r.p[i] = params[i];
    return r;
  }

  static std::vector<int32_t> SpawnedPatterns() {
    std::vector<int32_t> out;
    int32_t cursor = -1;
    while (PL_EFFECT* e = EffectList_Next(&cursor)) out.push_back(e->anim.pattern);
    return out;
  }
};

TEST_F(StdCallTest, BurstCounts) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  // p5 = 0, p4 = 0: one object of pattern no.
  BtlStdCallRecord call = Make(11, 20, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(PlEffect_RunStdCall(f, &call), 1);
  EXPECT_EQ(SpawnedPatterns(), (std::vector<int32_t>{20}));
  PlEffect_ResetAll();
  // p5 = 0, p4 = 3: patterns no, no + 1, no + 2.
  call = Make(11, 20, {0, 0, 0, 0, 3, 0});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(SpawnedPatterns(), (std::vector<int32_t>{20, 21, 22}));
  PlEffect_ResetAll();
  // p5 = 3, p4 = 5: three objects, each no plus its own draw below 5.
  call = Make(11, 20, {0, 0, 0, 0, 5, 3});
  PlEffect_RunStdCall(f, &call);
  const std::vector<int32_t> patterns = SpawnedPatterns();
  ASSERT_EQ(patterns.size(), 3u);
  for (int32_t p : patterns) {
    EXPECT_GE(p, 20);
    EXPECT_LT(p, 25);
  }
  PlEffect_ResetAll();
  // Type 111 counts from the owner's pattern; a negative count spawns nothing.
  f->anim.pattern = 40;
  call = Make(111, 2, {0, 0, 0, 0, 2, 0});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(SpawnedPatterns(), (std::vector<int32_t>{42, 43}));
  PlEffect_ResetAll();
  call = Make(11, 0, {0, 0, 0, 0, 0, -2});
  PlEffect_RunStdCall(f, &call);
  EXPECT_TRUE(SpawnedPatterns().empty());
}

TEST_F(StdCallTest, BurstsAreTheSameForTheSameSeed) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  const BtlStdCallRecord call = Make(11, 0, {10, 20, 50, 30000, 8, 6, 0, 0, 100, 400});
  auto run = [&] {
    PlEffect_ResetAll();
    MasterRandSeed(99);
    PlEffect_RunStdCall(f, &call);
    std::vector<int32_t> out;
    int32_t cursor = -1;
    while (PL_EFFECT* e = EffectList_Next(&cursor)) {
      out.insert(out.end(), {e->anim.pattern, e->pos_x, e->pos_y, e->angle});
    }
    return out;
  };
  const std::vector<int32_t> first = run();
  EXPECT_EQ(first.size(), 6u * 4u);
  EXPECT_EQ(run(), first);
}

TEST_F(StdCallTest, SharedEffectSpawnsNeedTheCommonEffectData) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  f->anim.pattern = 5;
  PlEffect_SetSharedEffectData(nullptr);
  BtlStdCallRecord call = Make(8, 2, {});
  EXPECT_EQ(PlEffect_RunStdCall(f, &call), 1);
  EXPECT_TRUE(SpawnedPatterns().empty());

  CCharaDataSet shared;
  shared.set.list = Mrv6DataList_New();
  PlEffect_SetSharedEffectData(&shared);
  PlEffect_RunStdCall(f, &call);
  call = Make(108, 2, {});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(SpawnedPatterns(), (std::vector<int32_t>{2, 7}));
  int32_t cursor = -1;
  while (PL_EFFECT* e = EffectList_Next(&cursor)) {
    EXPECT_EQ(e->object_no, kObjectKindSharedData);
    EXPECT_EQ(e->anim.patterns, shared.set.list);
  }
  PlEffect_ResetAll();
  PlEffect_SetSharedEffectData(nullptr);
  FreeMrv6Data(shared.set.list);
  shared.set.list = nullptr;
}

TEST_F(StdCallTest, GeneralOperations) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  // no 22, p5 = 2, p0 = 15,000: both scales 1.5.
  BtlStdCallRecord call = Make(6, 22, {15000, 0, 0, 0, 0, 2});
  EXPECT_EQ(PlEffect_RunStdCall(f, &call), 1);
  EXPECT_FLOAT_EQ(f->scale_x, 1.5f);
  EXPECT_FLOAT_EQ(f->scale_y, 1.5f);
  call = Make(6, 22, {2500, 0, 0, 0, 0, 10});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(f->angle, 2500);

  // no 19: a scale of 0 first becomes 100; p1 = 1 multiplies, p1 = 0 takes
  // the smaller.
  Btl_GetComboRecord(0).combo_point = 0;
  call = Make(6, 19, {50, 1});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(Btl_GetComboRecord(0).combo_point, 50);
  Btl_GetComboRecord(0).combo_point = 0;
  call = Make(6, 19, {150, 0});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(Btl_GetComboRecord(0).combo_point, 100);
  EXPECT_EQ(Btl_GetComboRecord(0).last_combo_point, 150);

  // no 6, p11 = 2: an arc of p0 frames to the root owner, T = 10 for 4
  // frames and 14 for 5.
  PL_EFFECT* e = PlEffect_SpawnStdCall(Make(1, 0, {}), f);
  ASSERT_NE(e, nullptr);
  e->pos_x = -4 * 128;
  e->pos_y = 0;
  call = Make(6, 6, {4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->vec.words[0], 128);         // (0 - -512) / 4
  EXPECT_EQ(e->vec.words[2], -10 * 2 / 4);  // (0 - 10 x 2 - 0) / 4
  EXPECT_EQ(e->vec.words[3], 2);
  call.p[0] = 5;
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->vec.words[2], -14 * 2 / 5);

  // no 1100 mirrors; no 106 sets and clears flags; no 5 turns.
  e->vec.words[0] = 300;
  e->vec.words[1] = -5;
  call = Make(6, 1100, {0});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->vec.words[0], -300);
  EXPECT_EQ(e->vec.words[1], 5);
  call = Make(6, 106, {0x40, 1});
  PlEffect_RunStdCall(e, &call);
  EXPECT_NE(e->object_flags & 0x40u, 0u);
  call = Make(6, 106, {0x40, 2});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->object_flags & 0x40u, 0u);
  call = Make(6, 5, {5});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(f->muki, 1);
  call = Make(6, 5, {0});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(f->muki, 0);
}

// Type 6 no 254 and 255 mark the owning fighter's round start and round
// end, for its effect objects too; a character without a fighter is left
// alone.
TEST_F(StdCallTest, RoundFlowBitsOfTheOwningFighter) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  f->round_move_flags = 0;
  BtlStdCallRecord call = Make(6, 254, {});
  EXPECT_EQ(PlEffect_RunStdCall(f, &call), 1);
  EXPECT_EQ(f->round_move_flags, kRoundMoveEntranceDone);
  PL_EFFECT effect;
  effect.owner = f;
  call = Make(6, 255, {});
  PlEffect_RunStdCall(&effect, &call);
  EXPECT_EQ(f->round_move_flags, kRoundMoveEntranceDone | kRoundMoveResultDone);
  PL_EFFECT orphan;
  EXPECT_EQ(PlEffect_RunStdCall(&orphan, &call), 1);  // nothing to mark
}

TEST_F(StdCallTest, PairStateByteOfTheRootFighter) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  f->pair_state = 0;
  BtlStdCallRecord call = Make(6, 252, {0x301});
  EXPECT_EQ(PlEffect_RunStdCall(f, &call), 1);
  EXPECT_EQ(f->pair_state, 1) << "the low byte";
  PL_EFFECT effect;
  effect.root = f;
  call = Make(6, 252, {0});
  PlEffect_RunStdCall(&effect, &call);
  EXPECT_EQ(f->pair_state, 0) << "an effect sets its fighter's";
  f->pair_state = 0;
}

TEST_F(StdCallTest, QuakeAndUnknownTypes) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  CBtlCamera_Element::Reset(&BtlState().BtlCamera);
  BtlStdCallRecord call = Make(6, 1, {20, 0, 0, 0, 1, 0});
  PlEffect_RunStdCall(f, &call);
  int32_t frames = 0;
  for (const BtlQuakeSlot& slot : BtlState().BtlCamera.quakes) frames += slot.frames;
  EXPECT_EQ(frames, 20);
  call = Make(6, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  PlEffect_RunStdCall(f, &call);
  for (const BtlQuakeSlot& slot : BtlState().BtlCamera.quakes) EXPECT_EQ(slot.frames, 0);
  CBtlCamera_Element::Reset(&BtlState().BtlCamera);

  call = Make(7, 0, {});
  EXPECT_EQ(PlEffect_RunStdCall(f, &call), 0);
  EXPECT_EQ(PlEffect_RunStdCall(f, nullptr), 0);
  call = Make(6, 9999, {});
  EXPECT_EQ(PlEffect_RunStdCall(f, &call), 1);  // a known type with an unknown number: nothing
}

// Type 6 no 15 mutes the music (p0 = 0) and gives it its whole stored
// volume back (p0 nonzero) at once: a fade of no frames in the battle's
// record, the same with and without a presentation.
TEST_F(StdCallTest, MusicVolumeMutesAndRestores) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  BtlState().sound_fades = BtlSoundFades{};
  const core::PercentFade& music = BtlState().sound_fades.music;
  BtlStdCallRecord call = Make(6, 15, {0});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(music.target, 0);
  EXPECT_EQ(music.total_frames, 0);
  BtlState().sound_fades.Step();
  EXPECT_EQ(music.current, 0) << "muted at once";
  call = Make(6, 15, {7});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(music.target, 100);
  BtlState().sound_fades.Step();
  EXPECT_EQ(music.current, 100);
  EXPECT_EQ(BtlState().sound_fades.effects[0], core::PercentFade{}) << "the music alone";
  BtlState().sound_fades = BtlSoundFades{};
}

// Type 6's plain writes: two bytes (no 2), the owner's display switch (9),
// the battle switch (302), a byte counter that adds (102) and takes away down to 0
// (103); the motion set aside and put back (111) and the brake (115).
TEST_F(StdCallTest, BytesMotionAsideAndBrake) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  PL_EFFECT* e = PlEffect_SpawnStdCall(Make(1, 0, {}), f);
  ASSERT_NE(e, nullptr);
  BtlStdCallRecord call = Make(6, 2, {0x1234, 0x1FF});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->std_bytes[0], 0x34);
  EXPECT_EQ(e->std_bytes[1], 0xFF);
  call = Make(6, 9, {5});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(f->display_switch, 1) << "the owner's switch";
  EXPECT_EQ(e->display_switch, 0);
  call = Make(6, 302, {-3});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(BtlState().BtlStateWords.std_switch, 1);
  call = Make(6, 302, {0});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(BtlState().BtlStateWords.std_switch, 0);
  call = Make(6, 102, {0x305});
  PlEffect_RunStdCall(e, &call);
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->byte_counter, 10);
  call = Make(6, 103, {4});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->byte_counter, 6);
  call = Make(6, 103, {20});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->byte_counter, 0) << "not below 0";

  // no 111: aside and stopped, the fall replaced while not moving; back.
  e->vec.words[0] = 300;
  e->vec.words[2] = -50;
  e->vec.words[3] = 0;
  call = Make(6, 111, {0, 1, 40});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->vec.words[0], 0);
  EXPECT_EQ(e->vec.words[2], 0);
  EXPECT_EQ(e->vec_saved.words[0], 300);
  EXPECT_EQ(e->vec_saved.words[3], 40);
  call = Make(6, 111, {1});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->vec.words[0], 300);
  EXPECT_EQ(e->vec.words[2], -50);
  EXPECT_EQ(e->vec.words[3], 40);

  // no 115: the brake takes the motion and slows x over p0 frames.
  e->vec.words[1] = 3;
  e->vec.words[4] = 12;
  call = Make(6, 115, {4});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->vec_brake.words[0], 300);
  EXPECT_EQ(e->vec_brake.words[1], -75);
  EXPECT_EQ(e->vec_brake.words[3], 0);
  EXPECT_EQ(e->vec.words[0], 0);
  EXPECT_EQ(e->vec.words[1], 0);
  EXPECT_EQ(e->vec.words[4], 0);
  EXPECT_EQ(e->vec.words[2], -50) << "y keeps moving";
  call = Make(6, 115, {0});
  e->vec.words[0] = 9;
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(e->vec_brake.words[1], -9) << "0 frames count as 1";
}

TEST_F(StdCallTest, SoundLatchAndDraws) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  // The first call with p6 = 2 sets the latch; the second draws nothing.
  BtlStdCallRecord call = Make(9, 0, {3, 0, 4, 0, 0, 255, 2});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(BtlState().StdCallSoundLatch, 1);
  MasterRandSeed(5);
  const int32_t next = MasterRandStep();
  MasterRandSeed(5);
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(MasterRandStep(), next);
  // A draw below 0 is 0, still one draw.
  MasterRandSeed(5);
  EXPECT_EQ(StdCall_RandBelow(0), 0);
  EXPECT_NE(MasterRandStep(), next);
}

}  // namespace

namespace {

// Type 14 on a fighter holding another: the target turns away, hangs at
// (p0, p1) pixels in front of the holder, and with p3 bit 0 is let go.
TEST_F(StdCallTest, CapturedTargetIsPlacedThenReleased) {
  PLAYER_DATA* holder = StdCallFighter(0, 100, 0);
  PLAYER_DATA* target = StdCallFighter(1, 140, 0);
  holder->pos_y = -256;
  holder->capture_chara = target;
  BtlStdCallRecord call = Make(14, 0, {40, -20, 0, 0, 0, 0});
  EXPECT_EQ(PlEffect_RunStdCall(holder, &call), 1);
  EXPECT_EQ(target->muki, 1);  // facing the holder
  EXPECT_EQ(target->ofs_x, holder->pos_x);
  EXPECT_EQ(target->ofs_y, holder->pos_y);
  EXPECT_EQ(target->pos_x, 40 * 128);
  EXPECT_EQ(target->pos_y, -20 * 128);

  UpdateList_Clear();
  call = Make(14, 0, {40, -20, 0, 1, 3, 0});  // p3 bit 0: place and release with vector 3
  PlEffect_RunStdCall(holder, &call);
  EXPECT_EQ(target->ofs_x, 0);
  EXPECT_EQ(target->ofs_y, 0);
  EXPECT_EQ(target->pos_x, holder->pos_x + 40 * 128);
  EXPECT_EQ(target->pos_y, -256 - 20 * 128);
  EXPECT_EQ(target->capture_rec.words[CHARA_STATUS_REC::kPending], 1);
  ASSERT_EQ(BtlState().BtlUpdateList.count, 1);  // back on the update list
  EXPECT_EQ(BtlState().BtlUpdateList.entries[0].object, target);

  // A hold pose whose frame carries point 17 + p4 pivots the target about
  // it, and the target hangs that far off the hold.
  Mrv6HitRect body{-8, -30, 8, 0, 0}, hold{6, -30, 6, -30, 0};
  Mrv6Frame pose;
  pose.body_rects.assign(20, nullptr);
  pose.body_rects[0] = &body;
  pose.body_rects[19] = &hold;
  pose.body_count = 20;
  Mrv6Pattern held;
  held.frames.push_back(&pose);
  Mrv6DataList list;
  list.patterns.assign(kMrv6Patterns, nullptr);
  list.patterns[0] = &held;
  target->anim.patterns = &list;
  target->pattern_data = &list;
  holder->capture_chara = target;
  call = Make(14, 0, {40, -20, 0, 0, 2, 0});
  PlEffect_RunStdCall(holder, &call);
  EXPECT_EQ(target->rot_cx, 6);
  EXPECT_EQ(target->rot_cy, -30);
  EXPECT_EQ(target->pos_x, (40 + 6) * 128);  // the target faces left: its point's x turns
  EXPECT_EQ(target->pos_y, (-20 + 30) * 128);
  call.p[4] = 3;  // point 20: none in this frame
  PlEffect_RunStdCall(holder, &call);
  EXPECT_EQ(target->rot_cx, 0);
  EXPECT_EQ(target->pos_x, 40 * 128);
  target->anim.patterns = nullptr;
  target->pattern_data = nullptr;

  // Nothing to place without a captured target.
  holder->capture_chara = nullptr;
  target->pos_x = 7;
  PlEffect_RunStdCall(holder, &call);
  EXPECT_EQ(target->pos_x, 7);
}

TEST_F(StdCallTest, ThrowReleaseKeepsTheTargetOnOrAboveTheGround) {
  PLAYER_DATA* thrower = StdCallFighter(0, 0, 0);
  PLAYER_DATA* target = StdCallFighter(1, 0, 1);
  target->ofs_x = 1000;
  target->ofs_y = 0;
  target->pos_x = 50;
  target->pos_y = 900;  // below the ground once folded in
  ReactionParams record;
  record.vector = 2;
  Throw_Release(thrower, target, record, 1);
  EXPECT_EQ(target->pos_x, 1050);
  EXPECT_EQ(target->pos_y, 0);
  EXPECT_EQ(target->ofs_x, 0);
}

TEST_F(StdCallTest, FocusNearTheCharacter) {
  PLAYER_DATA* f = StdCallFighter(0, 100, 0);
  BtlStdCallRecord call = Make(6, 301, {20, -50, 30, 1, 2, 15000, 0});
  PlEffect_RunStdCall(f, &call);
  const CBtlFocusCamera_Element& focus = BtlState().BtlCamera.focus[0];
  EXPECT_EQ(focus.state, CBtlFocusCamera_Element::kStart);
  EXPECT_EQ(focus.x, 120 * 128);
  EXPECT_EQ(focus.y, -50 * 128);
  EXPECT_FLOAT_EQ(focus.zoom, 1.5f);
  EXPECT_EQ(focus.in_frames, 30);
  EXPECT_EQ(focus.in_kind, 1);
  EXPECT_EQ(focus.out_kind, 2);
  BtlState().BtlCamera.focus[0].Init();
}

}  // namespace

namespace {

// A frozen (captured) character and a fast-forwarded battle ask for no
// sound draws; a frozen character keeps its frame's calls for later.
TEST_F(StdCallTest, FrozenOrFastForwardedSoundsDrawNothing) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  const BtlStdCallRecord call = Make(9, 0, {3, 100, 4});
  const auto draws_of = [&] {
    MasterRandSeed(9);
    PlEffect_RunStdCall(f, &call);
    const int32_t after = MasterRandStep();
    MasterRandSeed(9);
    return after != MasterRandStep();
  };
  EXPECT_TRUE(draws_of());
  f->obj_flag_byte = 1;
  EXPECT_FALSE(draws_of());
  f->obj_flag_byte = 0;
  BtlState().BtlProc.fast_forward = 1;
  EXPECT_FALSE(draws_of());
  BtlState().BtlProc.fast_forward = 0;

  f->work_byte_6 = 1;
  f->obj_flag_byte = 1;
  Chara_RunFrameStdCalls(f);
  EXPECT_EQ(f->work_byte_6, 1);  // still pending
  f->obj_flag_byte = 0;
  Chara_RunFrameStdCalls(f);
  EXPECT_EQ(f->work_byte_6, 0);
}

}  // namespace

// Type 6 no 105: a local word of the fighter playing for the owner's side,
// or (p2 / 10 not 0) for the character's own side.
TEST_F(StdCallTest, LocalWordsOfASidesFighter) {
  PLAYER_DATA* a = StdCallFighter(0, 0, 0);
  PLAYER_DATA* b = StdCallFighter(1, 100, 1);
  PL_EFFECT* e = PlEffect_SpawnStdCall(Make(1, 0, {}), a);
  ASSERT_NE(e, nullptr);
  e->side = 1;  // an object fighting for the other side
  BtlStdCallRecord call = Make(6, 105, {12, 40, 0});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(a->work_list_b[2], 40);
  call = Make(6, 105, {12, -5, 1});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(a->work_list_b[2], 35);
  call = Make(6, 105, {3, 9, 10});
  PlEffect_RunStdCall(e, &call);
  EXPECT_EQ(b->work_list_a[3], 9);
  EXPECT_EQ(a->work_list_a[3], 0);
  // Outside the twenty words, or an unknown mode: nothing.
  for (const std::vector<int32_t>& p : {std::vector<int32_t>{20, 1, 0}, {-1, 1, 0}, {3, 1, 2}, {3, 1, -1}}) {
    call = Make(6, 105, p);
    PlEffect_RunStdCall(e, &call);
  }
  EXPECT_EQ(b->work_list_a[3], 9);
  EXPECT_EQ(a->work_list_a[3], 0);
}

// Type 6 no 8 pushes towards the owner's opponent, 32 pixels above its
// feet; no 300 sets or adds the camera shift, mirrored for a character
// facing left unless asked not to.
TEST_F(StdCallTest, AimAtTheOpponentAndShiftTheCamera) {
  PLAYER_DATA* a = StdCallFighter(0, 0, 0);
  StdCallFighter(1, 100, 1);
  a->vec.words[1] = 5;
  a->vec.words[3] = 6;
  BtlStdCallRecord call = Make(6, 8, {0, 1000, 0});
  PlEffect_RunStdCall(a, &call);
  // Towards (12800, -4096): cos 0.9524, sin -0.3048.
  EXPECT_EQ(a->vec.words[0], 952);
  EXPECT_EQ(a->vec.words[2], -304);
  EXPECT_EQ(a->vec.words[1], 0);
  EXPECT_EQ(a->vec.words[3], 0);

  a->muki = 1;
  const struct {
    int32_t p0, p1, p10, p11, x, y;
  } steps[] = {{300, 0, 1, 0, -300, 0}, {300, 0, 5, 1, 0, 0}, {50, -70, 3, 0, -50, -70}, {10, 10, 3, 1, -60, -60},
               {10, 10, 3, 2, -60, -60}, {10, 10, 0, 0, -60, -60}};
  for (const auto& s : steps) {
    call = Make(6, 300, {s.p0, s.p1, 0, 0, 0, 0, 0, 0, 0, 0, s.p10, s.p11});
    PlEffect_RunStdCall(a, &call);
    EXPECT_EQ(a->cam_shift_x, s.x) << s.p10 << " " << s.p11;
    EXPECT_EQ(a->cam_shift_y, s.y) << s.p10 << " " << s.p11;
  }
}

namespace {

class StdCallSoundLog : public HeadlessPresenter {
 public:
  void PlaySe(const BtlSoundRequest& request) override { numbers.push_back(request.number); }
  std::vector<int32_t> numbers;
};

// Type 9 with p6 set and p5 not 255 is a line for one rival: it plays only
// while the other side's fighter is in the fight and plays character p5.
TEST_F(StdCallTest, RivalLinePlaysOnlyAgainstThatCharacter) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  PLAYER_DATA* rival = StdCallFighter(1, 100, 1);
  const int32_t saved_chara = BtlState().BtlPcInfo[1].chara_no;
  BtlState().BtlPcInfo[1].chara_no = 7;
  StdCallSoundLog log;
  test_support::UseHost(&battle::BtlHosts::presenter, &log);
  struct Case {
    int32_t p5, p6;
    bool rival_out;
    bool plays;
  };
  const Case cases[] = {
      {7, 1, false, true},   {8, 1, false, false}, {255, 1, false, true},
      {8, 0, false, true},   {7, 1, true, false},  {7, 2, false, true},
  };
  for (const Case& c : cases) {
    log.numbers.clear();
    BtlState().StdCallSoundLatch = 0;
    rival->out_flag = c.rival_out ? 1 : 0;
    const BtlStdCallRecord call = Make(9, 0, {3, 0, 0, 0, 0, c.p5, c.p6});
    PlEffect_RunStdCall(f, &call);
    EXPECT_EQ(log.numbers, c.plays ? std::vector<int32_t>{3} : std::vector<int32_t>{})
        << "p5 " << c.p5 << " p6 " << c.p6 << " out " << c.rival_out;
  }
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
  BtlState().BtlPcInfo[1].chara_no = saved_chara;
}

}  // namespace

// Type 6 no 117: the character heads for a point that the current frame of
// one of its root owner's objects carries, the first such object in the
// effect list; objects of another owner, and frames without the point, are
// passed over.
TEST_F(StdCallTest, HeadsForAPointOfAnOwnedObject) {
  // Pattern 0 carries no points; pattern 1 carries point 9 at (10, -20) and
  // point 10 at (-6, 4) (a box of no size each, past empty hurt slots).
  Mrv6HitRect points[2] = {{10, -20, 10, -20, 0}, {-6, 4, -6, 4, 0}};
  Mrv6HitRect body{-8, -30, 8, 0, 0};
  Mrv6Frame plain, pointed;
  plain.body_rects = {&body};
  plain.body_count = 1;
  pointed.body_rects.assign(11, nullptr);
  pointed.body_rects[0] = &body;
  pointed.body_rects[9] = &points[0];
  pointed.body_rects[10] = &points[1];
  pointed.body_count = 11;
  Mrv6Pattern without, with;
  without.frames.push_back(&plain);
  with.frames.push_back(&pointed);
  Mrv6DataList list;
  list.patterns.assign(kMrv6Patterns, nullptr);
  list.patterns[0] = &without;
  list.patterns[1] = &with;

  struct Case {
    const char* what;
    int32_t p0, p1, p4;
    uint8_t object_muki;
    int32_t vx, vy, angle;  // kKeep: left as it was
  };
  constexpr int32_t kKeep = 77;
  // The fighter stands at (100, 0) px, the objects at (300, -50) px.
  const Case cases[] = {
      {"point 9 in four frames", 0, 4, 0, 0, 210 * 128 / 4, -70 * 128 / 4, kKeep},
      {"no frames count as one", 0, 0, 0, 0, 210 * 128, -70 * 128, kKeep},
      {"point 10", 1, 2, 0, 0, 194 * 128 / 2, -46 * 128 / 2, kKeep},
      {"facing left mirrors the point", 0, 1, 0, 1, 190 * 128, -70 * 128, kKeep},
      {"bit 0 keeps x", 0, 1, 1, 0, kKeep, -70 * 128, kKeep},
      {"bit 1 keeps y", 0, 1, 2, 0, 210 * 128, kKeep, kKeep},
      {"no such point", 5, 1, 0, 0, kKeep, kKeep, kKeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    PLAYER_DATA* f = StdCallFighter(0, 100, 0);
    PLAYER_DATA* rival = StdCallFighter(1, 0, 0);
    // In list order: the rival's pointed object, one of ours without the
    // point, then ours with it.
    PL_EFFECT* objects[3] = {PlEffect_SpawnStdCall(Make(1, 0, {}), rival), PlEffect_SpawnStdCall(Make(1, 0, {}), f),
                             PlEffect_SpawnStdCall(Make(1, 0, {}), f)};
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(objects[i], nullptr);
      objects[i]->anim.patterns = &list;
      objects[i]->anim.pattern = i == 1 ? 0 : 1;
      objects[i]->anim.frame = 0;
      objects[i]->pos_x = 300 * 128;
      objects[i]->pos_y = -50 * 128;
      objects[i]->muki = c.object_muki;
    }
    objects[0]->pos_x = 900 * 128;  // the rival's object would pull the other way
    for (int w = 0; w < 6; ++w) f->vec.words[w] = kKeep;
    f->angle = kKeep;
    BtlStdCallRecord call = Make(6, 117, {c.p0, c.p1, 0, 0, c.p4});
    EXPECT_EQ(PlEffect_RunStdCall(f, &call), 1);
    EXPECT_EQ(f->vec.words[0], c.vx);
    EXPECT_EQ(f->vec.words[4], c.vx);  // the first further motion word follows x
    EXPECT_EQ(f->vec.words[2], c.vy);
    EXPECT_EQ(f->vec.words[5], c.vy);
    EXPECT_EQ(f->vec.words[1], kKeep);  // accelerations stay
    EXPECT_EQ(f->vec.words[3], kKeep);
    EXPECT_EQ(f->angle, c.angle);
  }

  // Bit 2 turns the character to face along the way to the point, in
  // tenths of a thousandth of a turn clockwise from straight up.
  const struct {
    int32_t dx_px, dy_px, angle;
  } turns[] = {{0, -10, 0}, {10, 0, 2500}, {0, 10, 5000}, {-10, 0, 7500}};
  for (const auto& t : turns) {
    Clear();
    PLAYER_DATA* f = StdCallFighter(0, 0, 0);
    PL_EFFECT* o = PlEffect_SpawnStdCall(Make(1, 0, {}), f);
    ASSERT_NE(o, nullptr);
    o->anim.patterns = &list;
    o->anim.pattern = 1;
    o->anim.frame = 0;
    o->pos_x = (t.dx_px - 10) * 128;  // less the point's own offset
    o->pos_y = (t.dy_px + 20) * 128;
    o->muki = 0;
    BtlStdCallRecord call = Make(6, 117, {0, 1, 0, 0, 4});
    PlEffect_RunStdCall(f, &call);
    EXPECT_EQ(f->angle, t.angle) << t.dx_px << "," << t.dy_px;
  }
  PlEffect_ResetAll();
}

namespace {

// Type 6 no 5 with p0 2 and 3 turns round by the stick: 2 when it is held
// back (1, 4 or 7), 3 when held forwards (3, 6 or 9); the captured target
// turns too unless p1 is set.
TEST_F(StdCallTest, TurnsRoundByTheStick) {
  struct Case {
    int32_t p0, stick, p1;
    uint8_t muki_after, target_muki_after;
  };
  const Case cases[] = {
      {2, 4, 0, 1, 0}, {2, 1, 0, 1, 0}, {2, 7, 1, 1, 1}, {2, 6, 0, 0, 1}, {2, 0, 0, 0, 1},
      {3, 6, 0, 1, 0}, {3, 9, 1, 1, 1}, {3, 3, 0, 1, 0}, {3, 4, 0, 0, 1}, {3, 5, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Clear();
    PLAYER_DATA* f = StdCallFighter(0, 0, 0);
    PLAYER_DATA* target = StdCallFighter(1, 50, 1);
    f->capture_chara = target;
    InputRecord_SetWord(f->input_a, 0, static_cast<uint32_t>(c.stick) << 24);
    const BtlStdCallRecord call = Make(6, 5, {c.p0, c.p1});
    PlEffect_RunStdCall(f, &call);
    EXPECT_EQ(f->muki, c.muki_after) << "p0 " << c.p0 << " stick " << c.stick;
    EXPECT_EQ(target->muki, c.target_muki_after) << "p0 " << c.p0 << " stick " << c.stick;
  }
}

// Type 5 no 1 with p3 plays that sound of "normal_se" as it deals the damage.
TEST_F(StdCallTest, TargetDamagePlaysItsSound) {
  PLAYER_DATA* f = StdCallFighter(0, 0, 0);
  PLAYER_DATA* target = StdCallFighter(1, 50, 1);
  target->hp = 1000;
  StdCallSoundLog log;
  test_support::UseHost(&battle::BtlHosts::presenter, &log);
  f->capture_chara = target;
  BtlStdCallRecord call = Make(5, 1, {100, 0, 0, 12});
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(log.numbers, std::vector<int32_t>{12});
  call.p[3] = 0;
  PlEffect_RunStdCall(f, &call);
  EXPECT_EQ(log.numbers, std::vector<int32_t>{12});
  EXPECT_EQ(target->hp, 800);
  test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
}

// Type 14: the first turn of the target is a quick one (no turn delay);
// with p6 bit 0 the holder moves so that the target, where it stands, is
// (p0 + mx, p1 + my) pixels from it in the target's facing, and the target
// keeps its place (the holder not below the ground).
TEST_F(StdCallTest, HolderMovesToTheCapturedTarget) {
  struct Case {
    uint8_t holder_muki;
    int32_t target_y;
    int32_t holder_x, holder_y;
  };
  // The target at x 200 px faces away from the holder: left for a holder
  // facing right, so the holder stands (40 + 0) px to its left.
  const Case cases[] = {
      {0, -1000 * 128, (200 - 40) * 128, (-1000 + 20) * 128},
      {1, -1000 * 128, (200 + 40) * 128, (-1000 + 20) * 128},
      {0, 0, (200 - 40) * 128, 0},  // would be below the ground
  };
  for (const Case& c : cases) {
    Clear();
    PLAYER_DATA* holder = StdCallFighter(0, 0, c.holder_muki);
    PLAYER_DATA* target = StdCallFighter(1, 200, c.holder_muki);
    target->pos_y = c.target_y;
    holder->capture_chara = target;
    const BtlStdCallRecord call = Make(14, 0, {40, -20, 0, 0, 0, 0, 1});
    PlEffect_RunStdCall(holder, &call);
    EXPECT_EQ(target->muki, c.holder_muki == 0 ? 1 : 0);
    EXPECT_EQ(target->turn_wait, 0);  // a quick turn
    EXPECT_EQ(holder->pos_x, c.holder_x) << int{c.holder_muki} << " " << c.target_y;
    EXPECT_EQ(holder->pos_y, c.holder_y) << int{c.holder_muki} << " " << c.target_y;
    EXPECT_EQ(target->ofs_x + target->pos_x, 200 * 128);  // where it stood
    EXPECT_EQ(target->ofs_y + target->pos_y, c.target_y);
    EXPECT_EQ(target->ofs_x, holder->pos_x);
  }
}

}  // namespace

// Type 6 no 12 (p11 = 0) with p10: every horizontal move stops where the
// mover's body (20 pixels wide, 100 high, about its origin) meets another
// body in its way, from either facing; a move that falls short, a move
// away, a body on the same side, a body out of reach in height, and p10 = 0
// leave the move as it is; a mover already inside a body goes no deeper.
TEST_F(StdCallTest, PositionMovesStopAtBodiesInTheWay) {
  const hit_test::HitFrame body(false);
  struct Case {
    const char* what;
    int32_t mover_x;
    uint8_t mover_muki;
    int32_t other_x, other_y;
    uint8_t other_side;
    int32_t p0, p1, p2, p4, p10, camera_x, x, y;  // pixels
  };
  const Case cases[] = {
      {"into a body facing right", 0, 0, 100, 0, 1, 200, 0, 0, 0, 1, 0, 80, 0},
      {"into a body facing left", 100, 1, 0, 0, 1, 200, 0, 0, 0, 1, 0, 20, 0},
      {"to the body's very edge", 0, 0, 100, 0, 1, 80, 0, 0, 0, 1, 0, 80, 0},
      {"short of the body", 0, 0, 100, 0, 1, 50, 0, 0, 0, 1, 0, 50, 0},
      {"p10 = 0 passes through", 0, 0, 100, 0, 1, 200, 0, 0, 0, 0, 0, 200, 0},
      {"away from the body", 0, 0, 100, 0, 1, -200, 0, 0, 0, 1, 0, -200, 0},
      {"always rightward while facing left", 0, 1, 100, 0, 1, 200, 0, 0, 0x10, 1, 0, 80, 0},
      {"already inside goes no deeper", 0, 0, 15, 0, 1, 50, 0, 0, 0, 1, 0, 0, 0},
      {"already inside backs out", 0, 0, 15, 0, 1, -50, 0, 0, 0, 1, 0, -50, 0},
      {"a body on the same side", 0, 0, 100, 0, 0, 200, 0, 0, 0, 1, 0, 200, 0},
      {"a body high above", 0, 0, 100, -200, 1, 200, 0, 0, 0, 1, 0, 200, 0},
      {"rising over the body", 0, 0, 100, 0, 1, 200, -150, 0, 0, 1, 0, 200, -150},
      {"y kept, the body stops it", 0, 0, 100, 0, 1, 200, -150, 0, 0x8, 1, 0, 80, 0},
      {"x kept", 0, 0, 100, 0, 1, 200, 0, 0, 0x4, 1, 0, 0, 0},
      {"to the camera centre across", 0, 0, 100, 0, 1, 0, 0, 1, 0, 1, 300, 80, 0},
      {"to the camera centre, p10 = 0", 0, 0, 100, 0, 1, 0, 0, 1, 0, 0, 300, 300, 0},
      // At the enemy's x, then moved back by 30: both moves stop at bodies.
      {"to the enemy, then back", 0, 0, 100, 0, 1, -30, 0, 0, 0x1, 1, 0, 50, 0},
      {"to the enemy, p10 = 0", 0, 0, 100, 0, 1, -30, 0, 0, 0x1, 0, 0, 70, 0},
  };
  const int32_t camera_x = BtlState().BtlCamera.display.x;
  for (const Case& t : cases) {
    Clear();
    PLAYER_DATA* m = StdCallFighter(0, t.mover_x, t.mover_muki);
    PLAYER_DATA* o = StdCallFighter(1, t.other_x, 0);
    o->side = t.other_side;
    o->pos_y = t.other_y * 128;
    m->frame = o->frame = &body.frame;
    ASSERT_TRUE(UpdateList_AddChara(m, false));
    ASSERT_TRUE(UpdateList_AddChara(o, false));
    BtlState().BtlCamera.display.x = t.camera_x * 128;
    BtlStdCallRecord call = Make(6, 12, {t.p0, t.p1, t.p2, 1, t.p4, 0, 0, 0, 0, 0, t.p10, 0});
    PlEffect_RunStdCall(m, &call);
    EXPECT_EQ(m->pos_x, t.x * 128) << t.what;
    EXPECT_EQ(m->pos_y, t.y * 128) << t.what;
    EXPECT_EQ(o->pos_x, t.other_x * 128) << t.what << ": the body in the way stays";
  }
  BtlState().BtlCamera.display.x = camera_x;
}
