// The tag beside a room's fighting slot: it slides 200 pixels in over 7
// frames on the side of its slot, leaves before it comes in on the other
// side, keeps showing its old word while it fades out, and is tinted
// towards white by the slot's tint level.
#include "netwidgets/net_slot_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_quads.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "support/fake_net_fonts.h"

namespace netwidgets {
namespace {

// Kind 0 leaves a slot without a tag; both slots get the same tint.
RoomSlotTagEntries Tags(int32_t left_kind, int32_t right_kind, int32_t tint = 0) {
  RoomSlotTagEntries e;
  e.slots[0].kind = left_kind;
  e.slots[1].kind = right_kind;
  e.slots[0].tint = e.slots[1].tint = tint;
  return e;
}

class SlotTags : public ::testing::Test {
 protected:
  SlotTags() {
    std::string rows;
    // Only two rows matter: the word of kind 1 is read from row 56 and that of kind 2 from row 57.
    // The others are filler that puts those two at their indexes.
    for (int32_t r = 0; r < 65; ++r) rows += r == 56 ? "Ready\r\n" : r == 57 ? "Waiting\r\n" : "row\r\n";
    cells.LoadTableFromImage(kPlayerMatchTable, rows.data(), rows.size());
    tag.Start();
  }
  // Steps until the tag leaves `state` (at most 60); the frames it took.
  int32_t FramesIn(int32_t state, int32_t wanted, const RoomSlotTagEntries& e) {
    // The cap keeps a tag that never changes state from hanging the test: the result is then 60,
    // which fails a check for 7. A tag that is already in another state gives 0.
    int32_t n = 0;
    while (tag.GetState() == state && n < 60) {
      tag.StepSlide(wanted, e);
      ++n;
    }
    return n;
  }
  // The last text the tag draws for these entries, or null when it draws none. The pointer leads
  // into fonts.draws, which the next call clears, so finish reading it before drawing again.
  const FakeDraw* Drawn(const RoomSlotTagEntries& e) {
    fonts.draws.clear();
    tag.Draw(text, cells, e, 300);
    return fonts.draws.empty() ? nullptr : &fonts.draws.back();
  }

  FakeNetTextFonts fonts;
  NetworkText text{fonts};
  NetworkMenuTextCells cells;
  CMoverPair tag;
};

TEST_F(SlotTags, SlidesInOnItsSlotsSideAndOutBeforeTheOtherSide) {
  const RoomSlotTagEntries both = Tags(1, 2);
  tag.StepSlide(0, Tags(0, 2));
  EXPECT_EQ(tag.GetState(), CMoverPair::kHidden) << "the wanted slot has no tag";
  EXPECT_EQ(Drawn(both), nullptr);
  // This step only starts the slide: the tag is still a full slide to the left and transparent,
  // and the seven steps counted below do the moving.
  tag.StepSlide(0, both);
  ASSERT_EQ(tag.GetState(), CMoverPair::kSlidingIn);
  EXPECT_EQ(tag.XOffset(), -kSlotTagSlide);
  EXPECT_EQ(tag.Alpha(), 0);
  EXPECT_EQ(FramesIn(CMoverPair::kSlidingIn, 0, both), 7);
  ASSERT_EQ(tag.GetState(), CMoverPair::kShown);
  EXPECT_EQ(tag.XOffset(), 0);
  EXPECT_EQ(tag.Alpha(), 255);
  const FakeDraw* d = Drawn(both);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text, "Ready");
  // The fake font makes each letter 10 pixels wide, so the 5 letters of "Ready" end 50 pixels
  // after their start.
  EXPECT_EQ(d->x + 10 * 5, kSlotTagLeftEnd) << "the left tag ends at the slot";
  EXPECT_EQ(d->y, kSlotTagY);
  EXPECT_EQ(d->colour, 0xFF00FF00u) << "the first word leans green";
  for (int i = 0; i < 10; ++i) tag.StepSlide(0, both);
  EXPECT_EQ(tag.GetState(), CMoverPair::kShown) << "stays while wanted";

  // The right slot wanted: the left tag leaves first, then the right one
  // comes in from the right.
  tag.StepSlide(1, both);
  ASSERT_EQ(tag.GetState(), CMoverPair::kSlidingOut);
  EXPECT_EQ(FramesIn(CMoverPair::kSlidingOut, 1, both), 7);
  EXPECT_EQ(tag.GetState(), CMoverPair::kHidden);
  EXPECT_EQ(tag.ShownSlot(), -1);
  // The hidden tag has let go of its slot and needs one more step to take the new one. A change of
  // side is therefore 1 step to start leaving, 7 to leave, 1 to start coming in and 7 to arrive,
  // 16 in all.
  tag.StepSlide(1, both);
  ASSERT_EQ(tag.GetState(), CMoverPair::kSlidingIn);
  EXPECT_EQ(tag.XOffset(), kSlotTagSlide);
  FramesIn(CMoverPair::kSlidingIn, 1, both);
  d = Drawn(both);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text, "Waiting");
  // The right tag is placed by its start, so the width of its word plays no part.
  EXPECT_EQ(d->x, kSlotTagRightStart);
  EXPECT_EQ(d->colour, 0xFFFF0000u) << "the second word leans red";
}

TEST_F(SlotTags, AGoneTagFadesOutWithItsOldWord) {
  const RoomSlotTagEntries shown = Tags(2, 0, 255);
  tag.StepSlide(0, shown);
  FramesIn(CMoverPair::kSlidingIn, 0, shown);
  const FakeDraw* d = Drawn(shown);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->colour, 0xFFFFFFFFu) << "full tint is white";
  // Neither slot has a tag now, so the word seen from here on can only be the one the tag kept for
  // itself.
  const RoomSlotTagEntries gone = Tags(0, 0);
  tag.StepSlide(0, gone);
  ASSERT_EQ(tag.GetState(), CMoverPair::kSlidingOut);
  // One above full alpha, so the first frame may still be at 255 while each later one has to be
  // lower than the one before.
  int32_t last_alpha = 256;
  for (int i = 0; i < 6; ++i) {
    tag.StepSlide(0, gone);
    d = Drawn(gone);
    ASSERT_NE(d, nullptr) << "frame " << i;
    EXPECT_EQ(d->text, "Waiting") << "frame " << i;
    EXPECT_LT(tag.Alpha(), last_alpha);
    last_alpha = tag.Alpha();
  }
  // The seventh step of the slide hides the tag, and from then on it draws nothing.
  tag.StepSlide(0, gone);
  EXPECT_EQ(tag.GetState(), CMoverPair::kHidden);
  EXPECT_EQ(Drawn(gone), nullptr);
}

}  // namespace
}  // namespace netwidgets

namespace netwidgets {
namespace {

struct PlateNames final : NetPersonaNames {
  std::string PersonaName(uint64_t id) override { return id == 101 ? "Aki" : id == 102 ? "Bruno" : ""; }
};

// An id of 0 makes an invalid member, which is how these tests describe an empty slot.
SlotPlateMember Member(uint64_t id) {
  SlotPlateMember m;
  m.valid = id != 0;
  m.userId = id;
  return m;
}

// Frames until the plate leaves `state` (at most 60), with the alpha of
// every frame.
int32_t PlateFramesIn(SlotNamePlate& plate, int32_t state, const SlotPlateMember& m, std::vector<int32_t>* alphas) {
  // The alpha is read after each update, so the last entry belongs to the update that left the
  // state. The cap of 60 ends the loop if the plate never does.
  int32_t n = 0;
  while (plate.GetState() == state && n < 60) {
    plate.Update(m);
    if (alphas != nullptr) alphas->push_back(plate.Alpha());
    ++n;
  }
  return n;
}

TEST(SlotNamePlate, TheFirstMemberShowsAfterAnUnseenFadeAndAChangeFadesOutAndIn) {
  SlotNamePlate plate;
  plate.Open(0);
  plate.Update(Member(0));
  EXPECT_EQ(plate.GetState(), SlotNamePlate::kWaiting) << "no member, no fade";
  const SlotPlateMember aki = Member(101);
  plate.Update(aki);
  ASSERT_EQ(plate.GetState(), SlotNamePlate::kFadingIn);
  std::vector<int32_t> alphas;
  // One vector gathers the alphas of all three phases. Aki is passed in throughout, yet the plate
  // has to run through the whole round unseen and be back at waiting before his name can show.
  PlateFramesIn(plate, SlotNamePlate::kFadingIn, aki, &alphas);
  PlateFramesIn(plate, SlotNamePlate::kShown, aki, &alphas);
  PlateFramesIn(plate, SlotNamePlate::kFadingOut, aki, &alphas);
  for (int32_t a : alphas) EXPECT_EQ(a, 0) << "the first fade is not seen";
  ASSERT_EQ(plate.GetState(), SlotNamePlate::kWaiting);
  plate.Update(aki);
  EXPECT_EQ(plate.Current().userId, 101u);
  alphas.clear();
  // The alpha is full after the seventh update (alphas[6]); the eighth only moves the plate on to
  // kShown.
  EXPECT_EQ(PlateFramesIn(plate, SlotNamePlate::kFadingIn, aki, &alphas), 8) << "seven frames, then still";
  EXPECT_EQ(alphas[6], 255);
  for (int i = 0; i < 10; ++i) plate.Update(aki);
  EXPECT_EQ(plate.GetState(), SlotNamePlate::kShown);

  // Bruno takes the slot: Aki fades out over 7 frames, Bruno fades in.
  const SlotPlateMember bruno = Member(102);
  plate.Update(bruno);
  ASSERT_EQ(plate.GetState(), SlotNamePlate::kFadingOut);
  alphas.clear();
  PlateFramesIn(plate, SlotNamePlate::kFadingOut, bruno, &alphas);
  // Bruno was passed in on each update of the fade, but the plate must hold on to Aki until it is
  // over, or the name would switch while still visible.
  EXPECT_EQ(plate.Current().userId, 101u) << "the old name fades";
  EXPECT_EQ(alphas[6], 0);
  for (size_t i = 1; i < 7; ++i) EXPECT_LT(alphas[i], alphas[i - 1]) << i;
  // A single update in the waiting state both takes over the new member and starts his fade.
  plate.Update(bruno);
  EXPECT_EQ(plate.Current().userId, 102u);
  EXPECT_EQ(plate.GetState(), SlotNamePlate::kFadingIn);
}

TEST(SlotNamePlate, TheLeftPlateEndsAtItsSlotAndTheRightOneStartsThere) {
  FakeNetTextFonts fonts;
  NetworkText text{fonts};
  // No sheet is put into these slots and the sink is not looked at: the test reads only the text
  // draws, and the right name must leave room for its icon all the same.
  NetResourceSlots slots;
  FakeQuadSink sink;
  NetSheetPainter sheets(slots, sink);
  PlateNames persona;
  NetNameDrawer names(text, sheets, persona);
  for (int32_t side : {0, 1}) {
    SlotNamePlate plate;
    plate.Open(side);
    const SlotPlateMember aki = Member(101);
    // Enough updates for both the unseen round and the visible fade; the state check after the
    // loop fails if they were not.
    for (int i = 0; i < 40; ++i) plate.Update(aki);
    ASSERT_EQ(plate.GetState(), SlotNamePlate::kShown) << side;
    fonts.draws.clear();
    plate.Draw(names, 912, 2, 1);
    ASSERT_FALSE(fonts.draws.empty()) << side;
    const FakeDraw& name = fonts.draws.back();
    EXPECT_EQ(name.y, kSlotPlateY);
    EXPECT_EQ(name.colour >> 24, 255u);
    // The left name is checked by its end, 3 letters of 10 pixels before 912, and the right one by
    // its start, 912 + 34 = 946.
    if (side == 0)
      EXPECT_EQ(name.x + 30, 912) << "\"Aki\" ends at the slot";
    else
      EXPECT_EQ(name.x, 912 + 34) << "the icon first, then the name";
  }
}

}  // namespace
}  // namespace netwidgets
