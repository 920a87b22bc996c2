// Part-animation sets: group play, sorted render, state images.
#include "scene/part_anime_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/pat_file.h"
#include "support/pani_recorder.h"

using namespace scene;

namespace {

using pani_test::MakeCells;
using pani_test::Recorder;

// Checks sets of part animations: stepping and drawing them together, looking them up by name, and
// saving them to byte images and back. Most image tests build the same set with Fill, take an
// image through Image, load it with LoadState and compare images byte for byte, so an image
// doubles as the measure of equal state. A full image can rebuild a set from nothing, while a play
// image goes back into a set that already has the same number of animations. LoadState returns the
// bytes it used, or 0 when it refuses the image.
class AnimeSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data.Adopt(MakeCells({"p0", "p1", "p2"}));
  }
  // A set with every item kind and odd field values.
  void Fill(CPaniData_AnimeManager& m) {
    // This animation gets nine items, and PlayImageWithItemsRebuildsThem counts on that number. A
    // new item kind added here must be counted there too.
    CPaniData_Anime* a = m.Add(&data, "first");
    a->AddTag("Loop");
    a->AddFrameEx("p0", 0.25f, kPaniIpDecel);
    a->AddModeTag(3);
    a->AddSe(150);
    a->AddTranslation(1.5f, -2.0f, 0.25f);
    a->AddFrame("p1", 0.5f);
    a->AddModeTagJump("Loop", kPaniJpEqual, 3);
    a->AddModeJump(1, kPaniJpLess, 9);
    a->AddEnd(true);
    a->SetPrio(12);
    a->SetPosition(-30, 44);
    a->x_scale = 1500;
    a->colour = 0x11223344u;
    a->colour2 = 0x55667788u;
    CPaniData_Anime* b = m.Add(&data, "");
    b->AddFrame("p2", 0.1f);
    b->SetStartWait(0.05f);
    b->speed = 2.0f;
    // With no data bound, this third animation proves that an empty binding also survives an
    // image.
    m.Add(nullptr, "unbound");
    m.fade_threshold = 5;
    m.fade_level = 128;
    m.override_byte = 1;
  }
  static std::vector<uint8_t> Image(const CPaniData_AnimeManager& m, bool playOnly) {
    std::vector<uint8_t> out;
    m.SaveState(&out, playOnly);
    return out;
  }
  Recorder rec;
  CPaniData data;
};

TEST_F(AnimeSetTest, FrameCounterWrapsPastItsTop) {
  // A state image may hand back any counter; stepping past the top of the
  // word wraps to its bottom and counts on from there.
  CPaniData_AnimeManager m;
  m.frame_counter = INT32_MAX;
  m.Update();
  EXPECT_EQ(m.frame_counter, INT32_MIN);
  m.Update();
  EXPECT_EQ(m.frame_counter, INT32_MIN + 1);
  // A wrapped counter climbs through the negative numbers, so the step from -1 to 0 must be an
  // ordinary one.
  m.frame_counter = -1;
  m.Update();
  EXPECT_EQ(m.frame_counter, 0);
}

TEST_F(AnimeSetTest, EmptySetImagesAreHeadersOnly) {
  CPaniData_AnimeManager m;
  Fill(m);
  m.Update();
  // Finalize drops the animations and zeroes the counter but leaves the set's fade and override
  // settings alone.
  m.Finalize();
  EXPECT_EQ(m.frame_counter, 0);
  const std::vector<uint8_t> full = Image(m, false);
  ASSERT_EQ(full.size(), 25u);
  // Words are four bytes with the high byte first, so a small value shows in the last byte: the
  // threshold fills bytes 5 to 8 and its 5 is read at byte 8.
  EXPECT_EQ(full[0], 0);
  // fade threshold 5 and level 128, big-endian, kept by Finalize
  EXPECT_EQ(full[8], 5);
  EXPECT_EQ(full[12], 128);
  EXPECT_EQ(full[16], 1);
  // A play image of an empty set is four bytes shorter, the size of the name count that ends a
  // full header.
  EXPECT_EQ(Image(m, true).size(), 21u);
  CPaniData_AnimeManager back;
  EXPECT_EQ(back.LoadState(full.data(), full.size()), 25u);
  EXPECT_EQ(Image(back, false), full);
}

TEST_F(AnimeSetTest, FullImageRoundTripsAtEveryStepOfPlay) {
  CPaniData_AnimeManager m;
  Fill(m);
  // The first frame lasts 0.25 s, about 15 updates, so 40 steps carry the play across the mode,
  // sound and translation items and into the second frame.
  for (int step = 0; step < 40; ++step) {
    const std::vector<uint8_t> first = Image(m, false);
    CPaniData_AnimeManager copy;
    ASSERT_EQ(copy.LoadState(first.data(), first.size()), first.size()) << step;
    EXPECT_EQ(Image(copy, false), first) << step;
    EXPECT_EQ(copy.names, m.names);
    EXPECT_EQ(copy.At(0)->data, &data);
    EXPECT_EQ(copy.At(2)->data, nullptr);
    // The copy plays on exactly as the original does.
    copy.Update();
    m.Update();
    EXPECT_EQ(Image(copy, false), Image(m, false)) << step;
  }
}

TEST_F(AnimeSetTest, PlayImageRestoresPlayStateIntoTheSameSet) {
  CPaniData_AnimeManager m;
  Fill(m);
  for (int i = 0; i < 7; ++i) m.Update();
  const std::vector<uint8_t> saved = Image(m, true);
  const std::vector<uint8_t> savedFull = Image(m, false);
  // The play is moved on and its mode changed so that the load has something to undo. Comparing
  // the full image as well shows that nothing outside the play image was left altered.
  for (int i = 0; i < 13; ++i) m.Update();
  m.SetMode(77);
  ASSERT_EQ(m.LoadState(saved.data(), saved.size()), saved.size());
  EXPECT_EQ(Image(m, true), saved);
  EXPECT_EQ(Image(m, false), savedFull);
}

TEST_F(AnimeSetTest, PlayImageWithItemsRebuildsThem) {
  CPaniData_AnimeManager m;
  Fill(m);
  // This flag puts the item list into the play image. Without it the load below could not bring
  // back the nine items after the list is cut to one.
  m.At(0)->items_in_state = 1;
  m.Update();
  const std::vector<uint8_t> saved = Image(m, true);
  m.At(0)->ClearFrame();
  m.At(0)->AddSe(1);
  ASSERT_EQ(m.LoadState(saved.data(), saved.size()), saved.size());
  EXPECT_EQ(Image(m, true), saved);
  EXPECT_EQ(m.At(0)->items.size(), 9u);
}

TEST_F(AnimeSetTest, ShortOrBrokenImagesChangeNothing) {
  CPaniData_AnimeManager m;
  Fill(m);
  m.At(0)->items_in_state = 1;
  m.Update();
  for (bool playOnly : {false, true}) {
    const std::vector<uint8_t> image = Image(m, playOnly);
    CPaniData_AnimeManager target;
    Fill(target);
    const std::vector<uint8_t> before = Image(target, false);
    // Each cut of the image, from no bytes to one byte short, must be refused before the target is
    // touched, so a load happens whole or not at all.
    for (size_t n = 0; n < image.size(); ++n) {
      EXPECT_EQ(target.LoadState(image.data(), n), 0u) << n;
      ASSERT_EQ(Image(target, false), before) << playOnly << " " << n;
    }
  }
  // A play image does not fit a set of another size; a bad item kind is refused.
  std::vector<uint8_t> play = Image(m, true);
  // This set holds one animation and the play image describes three.
  CPaniData_AnimeManager other;
  other.Add(&data, "x");
  EXPECT_EQ(other.LoadState(play.data(), play.size()), 0u);
  std::vector<uint8_t> full = Image(m, false);
  const size_t kinds = 25 + 88 + 4;  // first block's kind list
  // The kind list starts at 25 + 88 + 4 = 117. Byte 120 is the low byte of its first word, so the
  // first item's kind reads as 9.
  full[kinds + 3] = 9;
  CPaniData_AnimeManager bad;
  EXPECT_EQ(bad.LoadState(full.data(), full.size()), 0u);
  EXPECT_EQ(bad.Count(), 0u);
}

TEST_F(AnimeSetTest, HugeCountsAreRefusedByTheBytesThereAre) {
  std::vector<uint8_t> image(25, 0);
  // Byte 17 is the high byte of the count, which then reads 0x7F000000, over two billion
  // animations in a 25-byte image. The count has to be checked against the bytes left before room
  // is made for it.
  image[17] = 0x7F;  // animation count
  CPaniData_AnimeManager m;
  EXPECT_EQ(m.LoadState(image.data(), image.size()), 0u);
  // The first count goes back to zero so that the second refusal can come only from the name
  // count.
  image[17] = 0;
  image[21] = 0x7F;  // name count
  EXPECT_EQ(m.LoadState(image.data(), image.size()), 0u);
}

TEST_F(AnimeSetTest, EmptyNameIsAFourByteZeroCount) {
  CPaniData_AnimeManager m;
  m.Add(&data, "");
  const std::vector<uint8_t> image = Image(m, false);
  ASSERT_GE(image.size(), 4u);
  // Names are written last, so the image's final four bytes are this name's zero length, with no
  // text after it.
  EXPECT_EQ(std::vector<uint8_t>(image.end() - 4, image.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST_F(AnimeSetTest, SameInputsGiveSameImages) {
  CPaniData_AnimeManager x, y;
  Fill(x);
  Fill(y);
  for (int i = 0; i < 100; ++i) {
    x.Update();
    y.Update();
    if (i == 50) {
      x.SetMode(3);
      y.SetMode(3);
    }
  }
  EXPECT_EQ(Image(x, true), Image(y, true));
}

TEST_F(AnimeSetTest, SortedRenderOrdersDarkensAndRestores) {
  CPaniData_AnimeManager m;
  const int32_t prios[] = {1, 9, 5};
  for (int32_t p : prios) {
    CPaniData_Anime* a = m.Add(&data, "x");
    a->AddFrame("p0", 1.0f);
    a->SetPrio(p);
    a->colour = 0xFF808080u;
  }
  // The flag keeps the third animation out of the render, which is why two draws are expected from
  // three animations.
  m.At(2)->render_flags = 1;
  m.fade_threshold = 4;
  m.fade_level = 128;
  m.RenderSorted(-1.0f, 100);
  ASSERT_EQ(rec.Draws().size(), 2u);
  // Priority 9 is above the threshold of 4, so each colour byte goes from 0x80 to 0x40 at level
  // 128, with alpha left at 0xFF. Priority 1 is below it and keeps its colour.
  EXPECT_EQ(rec.Draws()[0].colour, 0xFF404040u);  // priority 9 first, darkened
  EXPECT_EQ(rec.Draws()[1].colour, 0xFF808080u);
  EXPECT_EQ(rec.Draws()[0].priority, 100);
  EXPECT_EQ(m.At(1)->priority, 9);
  EXPECT_EQ(m.At(1)->colour, 0xFF404040u);  // the darkening stays
  rec.Clear();
  m.RenderSorted(0.5f, 10);
  ASSERT_EQ(rec.Draws().size(), 2u);
  EXPECT_EQ(rec.Draws()[0].priority, 15);  // list order, bucket raised by 10 x 0.5
}

TEST_F(AnimeSetTest, NamesDummyAndBuilders) {
  CPaniData_AnimeManager m;
  CPaniData_Anime* a = AddNamedAnime(&m, &data, "menu", 12);
  EXPECT_GE(a->items.capacity(), 12u);
  // The numbers are first index, count and updates per frame: 4, 3 and 6 give menu_bg004 to
  // menu_bg006 at 0.1 s each. A count of 0 adds nothing.
  AddAnimeFramesByFormat(a, "menu_bg%03d", 4, 3, 6);
  AddAnimeFramesByFormat(a, "never%d", 0, 0, 6);
  ASSERT_EQ(a->items.size(), 3u);
  EXPECT_STREQ(a->items[2]->GetCellName(), "menu_bg006");
  EXPECT_FLOAT_EQ(a->items[0]->GetLength(), 6 * 0.016666668f);
  EXPECT_EQ(GetCAnime(&m, "menu"), a);
  // A name that is not found gives the shared dummy instead of a null pointer, so callers can go
  // on calling methods on the result.
  CPaniData_Anime* dummy = GetCAnime(&m, "nothing");
  EXPECT_EQ(dummy, GetDummyAnime());
  EXPECT_TRUE(dummy->IsNull());
  dummy->SetView(1);
  dummy->Render();
  EXPECT_TRUE(rec.Draws().empty());
  a->SetPosition(3, 4);
  a->SetMode(2);
  PaniSet_ResetKeepPosition(&m, 0);
  EXPECT_EQ(a->position_x, 3);
  EXPECT_EQ(a->GetMode(), 0);
  PaniSet_SetVisible(&m, 0, false);
  EXPECT_EQ(a->visible, 0);
  // Neither 5 nor -1 is an index in this set of one; the calls only have to return.
  PaniSet_SetVisible(&m, 5, true);
  PaniSet_ResetKeepPosition(&m, -1);
}

}  // namespace
