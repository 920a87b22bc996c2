/*
 * Checks how a selector turns a box kind, start and count into a range of a frame's box table, how
 * boxes come out by facing and position, and when a catch accepts an attack. The fixture builds
 * one small pattern by hand and points two fighters at it, so a case can alter a box, the frame or
 * the attack in place and see the effect at the next call.
 */
#include "battle/objects/hantei_rect_sel.h"

#include <gtest/gtest.h>

#include <memory>

#include "battle/objects/chara_data.h"
#include "chardata/mrv6_file.h"

using namespace chardata;

namespace {

// The body table holds box 0 for Kasanari, 1 to 8 for Kurai and 9 to 24 for Etc; attack boxes 0 to
// 7 have their own table. A count of zero or less takes the rest of the range, and a large one is
// cut: Kurai start 3 gives box 4 and the 5 left. A start outside the range falls back to its first
// box.
TEST(HanteiRectSel, KindsSelectTheirRanges) {
  struct Case {
    int32_t start, count, kind;
    int32_t table, first, n;
  };
  const Case cases[] = {
      {0, -1, battle::_Hantei_Attack, 1, 0, 8},  {3, 0, battle::_Hantei_Kurai, 0, 4, 5},  {0, 5, battle::_Hantei_Kasanari, 0, 0, 1},
      {-2, 3, battle::_Hantei_Kurai, 0, 1, 3},   {8, 2, battle::_Hantei_Kurai, 0, 1, 2},   {15, 4, battle::_Hantei_Etc, 0, 24, 1},
      {16, 1, battle::_Hantei_Etc, 0, 9, 1},     {2, 100, battle::_Hantei_Attack, 1, 2, 6},
  };
  for (const Case& c : cases) {
    battle::CHanteiRectSel sel;
    sel.SetType(c.start, c.count, c.kind);
    EXPECT_EQ(sel.table, c.table) << c.start << "," << c.count << "," << c.kind;
    EXPECT_EQ(sel.first, c.first) << c.start << "," << c.count << "," << c.kind;
    EXPECT_EQ(sel.count, c.n) << c.start << "," << c.count << "," << c.kind;
  }
  battle::CHanteiRectSel sel;
  sel.SetType(1, 1, 1);
  sel.SetType(0, 1, 4);  // no such kind: nothing changes
  EXPECT_EQ(sel.first, 2);
}

// A fighter on pattern 0, frame 0: ten body boxes (box 9 the catch box),
// two attack boxes, the second empty.
struct CatchFixture : ::testing::Test {
  void SetUp() override {
    // Sized once here, since the frame keeps pointers into this vector that a later growth would
    // leave dangling.
    boxes.resize(12);
    // Each body box starts at its own index, so x0 tells which box a call returned.
    for (int i = 0; i < 10; ++i) boxes[static_cast<size_t>(i)] = Mrv6HitRect{int16_t(i), -20, int16_t(i + 10), 0, 0};
    boxes[10] = Mrv6HitRect{5, -30, 40, -10, 0};
    boxes[11] = Mrv6HitRect{7, -30, 7, -10, 0};  // x0 == x1: no box
    frame.body_count = 10;
    for (int i = 0; i < 10; ++i) frame.body_rects.push_back(&boxes[static_cast<size_t>(i)]);
    frame.attack_rect_count = 2;
    frame.attack_rects = {&boxes[10], &boxes[11]};
    frame.attack = &attack;
    pattern = std::make_unique<Mrv6Pattern>();
    pattern->frames.push_back(&frame);
    list.patterns.resize(1000, nullptr);
    list.patterns[0] = pattern.get();
    for (battle::PLAYER_DATA* p : {&catcher, &target}) {
      p->pattern_data = &list;
      p->anim.patterns = &list;
      p->anim.pattern = 0;
      p->anim.frame = 0;
      p->frame = &frame;
    }
    catcher.side = 0;
    target.side = 1;
    target.attack_active = 1;
    catch_rec.kind = 0;
    catch_rec.time = 10;
  }
  std::vector<Mrv6HitRect> boxes;
  Mrv6Frame frame;
  Mrv6AttackBlock attack;
  std::unique_ptr<Mrv6Pattern> pattern;
  Mrv6DataList list;
  battle::PLAYER_DATA catcher, target;
  battle::CHARA_ATK_CATCH catch_rec;
};

// Mirroring negates both x edges and swaps them, 5 to 40 becoming -40 to -5, so x0 stays the
// smaller.
TEST_F(CatchFixture, RectsComeOutMirroredForTheLeftFacing) {
  battle::CHanteiRectSel sel;
  sel.chara = &catcher;
  sel.SetFrame(0, 0);
  sel.SetType(0, 0, battle::_Hantei_Attack);
  battle::HanteiRect r;
  ASSERT_EQ(sel.GetRect(0, &r, false), 1);
  EXPECT_EQ(r.x0, 5);
  EXPECT_EQ(r.x1, 40);
  ASSERT_EQ(sel.GetRect(0, &r, true), 1);
  EXPECT_EQ(r.x0, -40);
  EXPECT_EQ(r.x1, -5);
  EXPECT_EQ(r.y0, -30);
  EXPECT_EQ(r.y1, -10);
  EXPECT_EQ(sel.GetRect(1, &r, false), 0) << "an empty box is no box";
  EXPECT_EQ(sel.GetRect(2, &r, false), 0) << "past the frame's table";
  sel.SetType(0, 0, battle::_Hantei_Kurai);
  // The index counts within the selected range, so 7 from Kurai's first box, 1, is box 8.
  ASSERT_EQ(sel.GetRect(7, &r, false), 1);
  EXPECT_EQ(r.x0, 8);
  sel.SetFrame(0, 5);
  EXPECT_EQ(sel.frame, nullptr);
  EXPECT_EQ(sel.GetRect(0, &r, false), 0);
}

// Box edges are scaled by 128, then position plus offset, 1000 + 24, is added: 9 * 128 + 1024 =
// 2176. The record's kind counts from box 9.
TEST_F(CatchFixture, CatchBoxInWorldUnits) {
  catcher.pos_x = 1000;
  catcher.pos_y = -256;
  catcher.ofs_x = 24;
  battle::HanteiRect r;
  ASSERT_EQ(battle::Chara_GetAtkCatchRect(catch_rec, &catcher, &r), 1);
  EXPECT_EQ(r.x0, 9 * 128 + 1024);
  EXPECT_EQ(r.x1, 19 * 128 + 1024);
  EXPECT_EQ(r.y0, -20 * 128 - 256);
  EXPECT_EQ(r.y1, -256);
  catcher.muki = 1;
  // The output may be null when only the answer is wanted.
  ASSERT_EQ(battle::Chara_GetAtkCatchRect(catch_rec, &catcher, nullptr), 1);
  ASSERT_EQ(battle::Chara_GetAtkCatchRect(catch_rec, &catcher, &r), 1);
  EXPECT_EQ(r.x0, -19 * 128 + 1024);
  catch_rec.kind = 1;  // box 10 is not in the frame
  EXPECT_EQ(battle::Chara_GetAtkCatchRect(catch_rec, &catcher, &r), 0);
  catch_rec.kind = -1;
  EXPECT_EQ(battle::Chara_GetAtkCatchRect(catch_rec, &catcher, &r), 0);
  catch_rec.kind = 0;
  catch_rec.time = 0;
  EXPECT_EQ(battle::Chara_GetAtkCatchRect(catch_rec, &catcher, &r), 0);
  // A box index past the range is no box, not the range's first box.
  catch_rec.time = 5;
  catch_rec.kind = 16;
  EXPECT_EQ(battle::Chara_GetAtkCatchRect(catch_rec, &catcher, &r), 0);
  // The frame points at this box, so writing it here empties the catch box in place.
  boxes[9] = Mrv6HitRect{3, -5, 3, 5, 0};
  catch_rec.kind = 0;
  EXPECT_EQ(battle::Chara_GetAtkCatchRect(catch_rec, &catcher, &r), 0) << "x0 == x1";
}

// Catch bits 0x100, 0x200 and 0x400 pair with attack attributes 0x10, 0x20 and 0x40, while catch
// bits 0x20 and 0x40 ask for a standing or airborne catcher. An attribute match comes before bit
// 0x10000 can refuse a 0x4000 attack, so 0x4040 is caught by 0x10400.
TEST_F(CatchFixture, CatchRules) {
  struct Case {
    int32_t attack_flags;  // the attack's attribute word
    uint8_t secondary;
    int32_t override_flags;
    uint32_t catch_flags;
    int32_t want;
  };
  const Case cases[] = {
      {0x1, 0, 0, 0x1, 1},            // the height class matches
      {0x1, 0, 0, 0x2, 0},            // another class
      {0x1, 0, 0x2, 0x2, 1},          // the override adds a class
      {0x0, 0, 0, 0x8, 1},            // no height, secondary byte 0
      {0x0, 3, 0, 0x8, 0},
      {0x0, 3, 0, 0x10, 1},
      {0x4001, 0, 0, 0x10001, 0},     // not attacks with 0x4000
      {0x10, 0, 0, 0x100, 1},         // attribute 0x10 by itself
      {0x80010, 0, 0, 0x100, 0},      // ... unless 0x80000
      {0x20, 0, 0, 0x200, 1},
      {0x40, 0, 0, 0x400 | 0x20, 1},  // the catcher stands
      {0x40, 0, 0, 0x400 | 0x40, 0},  // only in the air
      {0x4040, 0, 0, 0x10400, 1},     // the attribute match skips the 0x4000 test
  };
  for (const Case& c : cases) {
    attack.atgd = c.attack_flags;
    attack.atkk = c.secondary;
    target.atk_guard_flag.value = c.override_flags;
    target.atk_guard_flag.time = c.override_flags != 0 ? 5 : 0;
    catch_rec.value = c.catch_flags;
    EXPECT_EQ(battle::AtkCatch_CanCatch(catch_rec, &catcher, &target), c.want)
        << std::hex << c.attack_flags << " " << c.catch_flags;
  }
  attack.atgd = 0x1;
  catch_rec.value = 0x7 | 0x8 | 0x10;
  // The refusals below each change one thing from this accepted case, so it has to hold first.
  ASSERT_EQ(battle::AtkCatch_CanCatch(catch_rec, &catcher, &target), 1);
  target.attack_active = 0;
  EXPECT_EQ(battle::AtkCatch_CanCatch(catch_rec, &catcher, &target), 0) << "no hits left";
  target.attack_active = 1;
  target.side = 0;
  EXPECT_EQ(battle::AtkCatch_CanCatch(catch_rec, &catcher, &target), 0) << "same side";
  target.side = 1;
  EXPECT_EQ(battle::AtkCatch_CanCatch(catch_rec, &catcher, &catcher), 0);
  // Both fighters share this frame; it needs no restoring, as each test gets a fresh fixture.
  frame.attack = nullptr;
  EXPECT_EQ(battle::AtkCatch_CanCatch(catch_rec, &catcher, &target), 0) << "no attack data";
}

}  // namespace
