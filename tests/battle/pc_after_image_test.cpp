// A fighter's after-image trail: when the character update records an
// entry, what an entry holds, the 60-entry limit, the set and clear rules,
// and the trail in the fighter's state image.
#include <gtest/gtest.h>

#include <vector>

#include "battle/records/battle_state_stream.h"
#include "battle/objects/chara_data.h"
#include "battle/chara_state_image.h"
#include "battle/objects/pc_after_image.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

// Drives one fighter's trail by hand, calling the record step directly. Set gives the trail its
// type, range, delay, blend and colour; Record then ages the stored entries and, on a step that is
// due, copies the owner's position and animation into a new one. The tests share fighter slot 3 of
// the global battle state, so it is released before and after each. The clear calls stop or empty
// the trail, and the last test carries it through save and load into slot 4.
class PcAfterImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    body_ = &BtlState().PlayerData[3];
    body_->ReleaseAll();
    body_->exist = 1;
  }
  void TearDown() override {
    body_->ReleaseAll();
    body_->exist = 0;
  }
  PcAfterImage& trail() { return body_->after_image; }
  PLAYER_DATA* body_ = nullptr;
};

TEST_F(PcAfterImageTest, TypeOneRecordsEveryDelayStepsOtherTypesEveryStep) {
  PcAfterImage_Set(&trail(), 1, 10, 4, 0, 0x80FFFFFFu);
  std::vector<int32_t> recorded_at;
  for (int32_t step = 0; step < 12; ++step) {
    // A changed size marks a recording. This works because three entries stay far below the limit
    // of 60, where a new entry pushes out the oldest and the size stays the same.
    const size_t before = trail().entries.size();
    PcAfterImage_Record(&trail());
    if (trail().entries.size() != before) recorded_at.push_back(step);
  }
  // A delay of 4 first records at step 2, while the delay of 2 in the state image test starts at
  // step 0.
  EXPECT_EQ(recorded_at, (std::vector<int32_t>{2, 6, 10}));
  EXPECT_EQ(trail().count, 12);
  PcAfterImage_Set(&trail(), 2, 10, 4, 0, 0x80FFFFFFu);  // another type starts over
  EXPECT_TRUE(trail().entries.empty());
  for (int32_t step = 0; step < 3; ++step) PcAfterImage_Record(&trail());
  EXPECT_EQ(trail().entries.size(), 3u);
}

TEST_F(PcAfterImageTest, AnEntryIsTheOwnerAsItStoodAndItsLifeRunsDown) {
  body_->pos_x = 1000;
  body_->ofs_x = 24;
  body_->pos_y = -300;
  body_->muki = 1;
  body_->mrv6_layer_mask = 5;
  body_->anim.pattern = 7;
  body_->anim.frame = 2;
  PcAfterImage_Set(&trail(), 1, 6, 1, 1, 0x40112233u);
  PcAfterImage_Record(&trail());
  ASSERT_EQ(trail().entries.size(), 1u);
  const PcAfterImage::Entry& e = trail().entries[0];
  EXPECT_EQ(e.x, 1024);
  EXPECT_EQ(e.y, -300);
  EXPECT_EQ(e.facing, 1);
  EXPECT_EQ(e.life, 7);  // type 1 lives one step longer than its range
  EXPECT_EQ(e.range, 6);
  EXPECT_EQ(e.blend, 1);
  EXPECT_EQ(e.layer_mask, 5);
  EXPECT_EQ(e.colour, 0x40112233u);
  EXPECT_EQ(e.anim[0], 7);
  EXPECT_EQ(e.anim[2], 2);
  PcAfterImage_Record(&trail());
  // The second Record lowers the older entry from 7 to 6 and adds a new one, hence the size of 2
  // below.
  EXPECT_EQ(trail().entries[0].life, 6);
  // Setting type 1 again while type 1 runs keeps the trail.
  PcAfterImage_Set(&trail(), 1, 6, 1, 0, 0xFFFFFFFFu);
  EXPECT_EQ(trail().entries.size(), 2u);
  EXPECT_EQ(trail().count, 0);
}

TEST_F(PcAfterImageTest, TheTrailKeepsTheNewestSixty) {
  PcAfterImage_Set(&trail(), 0, 10, 0, 0, 0xFFFFFFFFu);  // a delay of 0 is stored as 1
  EXPECT_EQ(trail().delay, 1);
  for (int32_t step = 0; step < 75; ++step) {
    body_->pos_x = step;
    PcAfterImage_Record(&trail());
  }
  ASSERT_EQ(trail().entries.size(), 60u);
  // The 75 entries had x 0 to 74, so the oldest 15 are gone. The range of 10 does not shorten the
  // list: the front entry is 59 steps older than the last and is still held.
  EXPECT_EQ(trail().entries.front().x, 15);
  EXPECT_EQ(trail().entries.back().x, 74);
}

TEST_F(PcAfterImageTest, ClearingEndsTheTrailUnlessAskedToKeepIt) {
  PcAfterImage_Set(&trail(), 1, 10, 1, 1, 0x80000000u);
  PcAfterImage_Record(&trail());
  // Keeping the trail leaves type and entries alone but resets delay and colour. Set turns a delay
  // of 0 into 1, so the 0 left here means stopped, not every step.
  PcAfterImage_ClearEx(&trail(), 1);
  EXPECT_EQ(trail().type, 1);
  EXPECT_EQ(trail().entries.size(), 1u);
  EXPECT_EQ(trail().delay, 0);  // without a delay nothing more is recorded
  EXPECT_EQ(trail().colour, 0xFFFFFFFFu);
  PcAfterImage_Record(&trail());
  EXPECT_EQ(trail().entries.size(), 1u);
  PcAfterImage_ClearEx(&trail(), 0);
  EXPECT_EQ(trail().type, -1);
  EXPECT_TRUE(trail().entries.empty());
  PcAfterImage_Set(&trail(), 2, 10, 1, 1, 0x80000000u);
  PcAfterImage_Record(&trail());
  PcAfterImage_Clear(&trail());
  EXPECT_EQ(trail().type, -1);
  EXPECT_EQ(trail().blend, 0);
  EXPECT_TRUE(trail().entries.empty());
}

TEST_F(PcAfterImageTest, TheTrailTravelsInTheFightersStateImage) {
  PcAfterImage_Set(&trail(), 1, 9, 2, 1, 0x80102030u);
  for (int32_t step = 0; step < 7; ++step) {
    body_->pos_x = step * 100;
    body_->anim.frame = step;
    PcAfterImage_Record(&trail());
  }
  ASSERT_EQ(trail().entries.size(), 4u);  // steps 0, 2, 4 and 6
  std::vector<uint8_t> image(1 << 16);
  BtlStateWriter w(image.data(), image.size());
  ASSERT_GT(PLAYER_DATA_SaveState(w, *body_), 0u);
  image.resize(w.size());
  PLAYER_DATA& copy = BtlState().PlayerData[4];
  copy.ReleaseAll();
  BtlStateReader r(image.data(), image.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(r, &copy), image.size());
  const PcAfterImage& t = copy.after_image;
  EXPECT_EQ(t.type, 1);
  EXPECT_EQ(t.range, 9);
  EXPECT_EQ(t.delay, 2);
  EXPECT_EQ(t.count, 7);
  ASSERT_EQ(t.entries.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t.entries[i].x, trail().entries[i].x);
    EXPECT_EQ(t.entries[i].life, trail().entries[i].life);
    EXPECT_EQ(t.entries[i].anim[2], trail().entries[i].anim[2]);
    EXPECT_EQ(t.entries[i].colour, 0x80102030u);
  }
  // TearDown releases only slot 3, so the copy's slot is released here.
  copy.ReleaseAll();
}

}  // namespace
