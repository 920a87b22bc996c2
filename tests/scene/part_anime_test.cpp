// Part animation: play through items, easing, jumps, ends, draws.
#include "scene/part_anime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound_call_log.h"
#include "gfx/pat_file.h"
#include "support/pani_recorder.h"

using namespace audio;
using namespace scene;

namespace {

using pani_test::MakeCells;
using pani_test::Recorder;

// Steps and draws single part animations and checks how play moves through their item lists. Items
// are frames, which last for a time, and tags such as jumps, labels, sounds and ends, which are
// passed within the same update that leaves a frame. Update moves the play on and fires the tags;
// Render only looks ahead to the next cell to blend towards it. The tests read the animation's
// public fields directly, draws from rec and sound requests from sounds. The data-set and easing
// tests stand apart and use no fixture.
class PartAnimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data.Adopt(MakeCells({"a", "b", "c", "d"}));
  }
  // Frames per second of play are 60: a frame item of n/60 s lasts n updates.
  static float Frames(int n) { return static_cast<float>(n) * 0.016666668f; }
  Recorder rec;
  SoundCallLog sounds;
  CPaniData data;
};

// Loader threads make data sets while the game thread makes its own: each
// is found by its word as long as it lives, and never after.
TEST(PartAnimeData, DataSetsMadeOnTwoThreadsAtOnceAreEachFoundByTheirWord) {
  constexpr int kEach = 3000;
  // Runs on both threads: makes the sets, checks that each token leads back to its own set while
  // all of them live, then deletes them. One thread may be deleting while the other still creates.
  auto make = [](std::vector<uint32_t>* tokens, bool* found_all) {
    std::vector<scene::CPaniData*> sets;
    for (int i = 0; i < kEach; ++i) {
      sets.push_back(new scene::CPaniData());
      tokens->push_back(sets.back()->StateToken());
    }
    *found_all = true;
    for (size_t i = 0; i < sets.size(); ++i) {
      *found_all = *found_all && scene::CPaniData::FromStateToken((*tokens)[i]) == sets[i];
    }
    // Tokens freed here must not be handed out again, or the duplicate check at the end of the
    // test fails.
    for (scene::CPaniData* d : sets) delete d;
  };
  std::vector<uint32_t> a, b;
  bool found_a = false, found_b = false;
  std::thread loader(make, &a, &found_a);
  make(&b, &found_b);
  loader.join();
  EXPECT_TRUE(found_a);
  EXPECT_TRUE(found_b);
  // Both threads are done and all sets are deleted, so each token must now find nothing.
  for (uint32_t t : a) EXPECT_EQ(scene::CPaniData::FromStateToken(t), nullptr);
  std::vector<uint32_t> all = a;
  all.insert(all.end(), b.begin(), b.end());
  // Sorting puts equal tokens side by side, where adjacent_find can see them.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "no word given twice";
}

TEST(PartAnimeEase, CurvesAtQuarterAndThreeQuarters) {
  struct Case {
    int32_t kind;
    float at_quarter, at_three_quarters;
  };
  // Accel is t squared and AccelEx t to the fourth; the Decel kinds are the same curves turned
  // round, so Decel at 0.25 is 1 - 0.75 * 0.75 = 0.4375. AtoD speeds up and then slows down: 2 *
  // 0.25 * 0.25 = 0.125. DtoA does the reverse. None and unknown kinds such as 12 give 1 at once.
  const Case cases[] = {
      {kPaniIpNormal, 0.25f, 0.75f},     {kPaniIpAccel, 0.0625f, 0.5625f},   {kPaniIpDecel, 0.4375f, 0.9375f},
      {kPaniIpAccelEx, 0.00390625f, 0.31640625f}, {kPaniIpDecelEx, 0.68359375f, 0.99609375f},
      {kPaniIpAtoD, 0.125f, 0.875f},     {kPaniIpDtoA, 0.375f, 0.625f},      {kPaniIpNone, 1.0f, 1.0f},
      {12, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(PaniEase(c.kind, 0.25f), c.at_quarter) << c.kind;
    EXPECT_FLOAT_EQ(PaniEase(c.kind, 0.75f), c.at_three_quarters) << c.kind;
  }
}

TEST_F(PartAnimeTest, StartWaitHidesForThirtyUpdates) {
  CPaniData_Anime a;
  a.SetCDat(&data);
  a.AddFrame("a", 1.0f);
  a.SetStartWait(0.5f);
  // Half a second is 30 updates of 1/60 s. Rendering comes before the update in each round, so the
  // wait is still running at all 30 renders and is used up by the last update.
  for (int i = 0; i < 30; ++i) {
    a.Render();
    a.Update();
    EXPECT_EQ(a.total_time, 0.0f) << i;
    EXPECT_EQ(a.time_in_item, 0.0f) << i;
  }
  EXPECT_TRUE(rec.Draws().empty());
  // The wait must end at exactly zero, with no remainder left below it or passed on to the play
  // time.
  EXPECT_EQ(a.start_wait, 0.0f);
  a.Render();
  EXPECT_EQ(rec.Draws().size(), 1u);
  a.Update();
  EXPECT_FLOAT_EQ(a.time_in_item, 0.016666668f);
}

TEST_F(PartAnimeTest, NoItemsNeverDrawsButTimeGrows) {
  CPaniData_Anime a;
  a.SetCDat(&data);
  for (int i = 0; i < 5; ++i) {
    a.Update();
    a.Render();
  }
  EXPECT_TRUE(rec.Draws().empty());
  EXPECT_EQ(a.item_index, 0);
  EXPECT_GT(a.total_time, 0.08f);
}

TEST_F(PartAnimeTest, FramesLoopAndBlendTowardTheNextCell) {
  CPaniData_Anime a;
  a.SetCDat(&data);
  a.AddFrame("a", Frames(4));
  a.AddFrame("b", Frames(4));
  std::vector<int32_t> indexes;
  for (int i = 0; i < 10; ++i) {
    a.Update();
    indexes.push_back(a.item_index);
  }
  // The fourth update completes the first item and the eighth wraps back to it. After ten updates
  // the play is two steps into a four-step item, hence the half-way blend below.
  EXPECT_EQ(indexes, (std::vector<int32_t>{0, 0, 0, 1, 1, 1, 1, 0, 0, 0}));
  a.Render();
  ASSERT_EQ(rec.Draws().size(), 1u);
  // Cell 0's part half way to cell 1's place.
  const pani_test::PartDraw d = rec.Draws()[0];
  EXPECT_EQ(d.cell(), 0);
  EXPECT_NEAR(d.left, 0.5f * pani_test::kCellStep, 1e-2f);
}

TEST_F(PartAnimeTest, EasedZeroDrawsTheCellAloneAtItsPriorityAndPlace) {
  CPaniData_Anime a;
  a.SetCDat(&data);
  a.AddFrame("B", 1.0f);  // cell names compare without regard to case
  a.AddFrame("c", 1.0f);
  a.SetPrio(7);
  a.SetPosition(10, 20);
  a.colour = 0x80FFFFFFu;
  // The data set's position is added to the animation's: 100 + 10 = 110 across and 200 + 20 = 220
  // down.
  data.SetPosition(100, 200);
  a.Render();
  ASSERT_EQ(rec.Draws().size(), 1u);
  // Cell 1 alone: at its own place moved by the matrix, nothing of cell 2's.
  const pani_test::PartDraw d = rec.Draws()[0];
  EXPECT_EQ(d.cell(), 1);
  EXPECT_FLOAT_EQ(d.shift(), 110.0f);
  EXPECT_EQ(d.priority, 7);
  EXPECT_EQ(d.colour, 0x80FFFFFFu);
  EXPECT_FLOAT_EQ(d.top, 220.0f);
}

TEST_F(PartAnimeTest, RenderPriorityCases) {
  struct Case {
    int32_t prio, override_prio;
    uint8_t override_flag;
    int32_t render_prio;
    float scale;
    int32_t expected;
  };
  // With a render priority of -1 the animation's own priority counts, replaced by the override
  // only if the flag is set and the override is not 0. A render priority of 0 or more wins over
  // both and is raised by itself times the scale: 10 + 10 * 0.5 = 15. A negative scale adds
  // nothing.
  const Case cases[] = {
      {5, 9, 0, -1, 1.0f, 5},  {5, 9, 1, -1, 1.0f, 9}, {5, 0, 1, -1, 1.0f, 5},
      {5, 9, 1, 10, 0.5f, 15}, {5, 9, 1, 10, -1.0f, 10}, {5, 0, 0, 0, 2.0f, 0},
  };
  for (const Case& c : cases) {
    rec.Clear();
    CPaniData_Anime a;
    a.SetCDat(&data);
    a.AddFrame("a", 1.0f);
    a.priority = c.prio;
    a.priority_override = c.override_prio;
    a.override_flag = c.override_flag;
    a.render_priority = c.render_prio;
    a.render_scale = c.scale;
    a.Render();
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(rec.Draws()[0].priority, c.expected) << c.prio << " " << c.render_prio << " " << c.scale;
  }
}

TEST_F(PartAnimeTest, MissingCellDrawsNothing) {
  CPaniData_Anime a;
  a.SetCDat(&data);
  a.AddFrame("missing", 1.0f);
  a.Render();
  EXPECT_TRUE(rec.Draws().empty());
  // The item stays in the list; the failed lookup shows as index -1, and rendering has to stop
  // there.
  EXPECT_EQ(a.items[0]->GetCellIndex(), -1);
}

TEST_F(PartAnimeTest, ZeroLengthFrameIsLeftAfterOneStep) {
  CPaniData_Anime a;
  a.SetCDat(&data);
  a.AddFrame("a", 0.0f);
  a.AddFrame("b", 0.0f);
  a.AddFrame("c", 1.0f);
  // One update leaves one frame, even when the next has no length either. The linear position must
  // read 0 and not come from a division by the zero length.
  a.Update();
  EXPECT_EQ(a.item_index, 1);
  EXPECT_EQ(a.linear, 0.0f);
  a.Update();
  EXPECT_EQ(a.item_index, 2);
}

TEST_F(PartAnimeTest, EndItemStopsOnThePreviousFrame) {
  for (bool keep : {false, true}) {
    CPaniData_Anime a;
    a.SetCDat(&data);
    a.AddFrame("a", Frames(1));
    a.AddFrame("b", Frames(1));
    a.AddEnd(keep);
    a.AddFrame("c", Frames(1));
    // The first update enters b and the second meets the end item. The remaining three must change
    // nothing, so the index stays on b and never rests on the end item.
    for (int i = 0; i < 5; ++i) a.Update();
    EXPECT_EQ(a.stopped, 1);
    EXPECT_EQ(a.item_index, 1);
    // The argument of AddEnd decides whether the last frame stays on show after the stop.
    EXPECT_EQ(a.visible, keep ? 1 : 0);
    const float t = a.total_time;
    a.Update();
    EXPECT_EQ(a.total_time, t);
    a.ResetPlay();
    EXPECT_EQ(a.stopped, 0);
  }
}

// Drawing looks at the next cell to blend towards; on the last frame that
// look meets the end item, and the look must not end the play: a drawn
// animation and one only stepped (a rollback's re-simulated frames) stop on
// the same frame, shown or hidden alike.
TEST_F(PartAnimeTest, DrawingTheLastFrameDoesNotEndThePlay) {
  CPaniData_Anime drawn, stepped;
  for (CPaniData_Anime* a : {&drawn, &stepped}) {
    a->SetCDat(&data);
    a->AddFrame("a", Frames(1));
    a->AddFrame("b", Frames(2));
    a->AddEnd(false);
  }
  // Update 1 enters b, update 2 is half way through it and update 3 reaches the end. The renders
  // after updates 1 and 2 are the ones that look at the end item early.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    drawn.Update();
    drawn.Render();
    stepped.Update();
    EXPECT_EQ(drawn.stopped, stepped.stopped);
    EXPECT_EQ(drawn.visible, stepped.visible);
    EXPECT_EQ(drawn.item_index, stepped.item_index);
  }
  EXPECT_EQ(drawn.stopped, 1) << "the play itself still ends at the end item";
  EXPECT_EQ(drawn.visible, 0);
}

TEST_F(PartAnimeTest, JumpsByModeAndLabel) {
  struct Case {
    int32_t flag, value, mode;
    int32_t expected_index;  // after leaving frame 0
  };
  // Items: 0 frame a, 1 jump to "L" (flag, value), 2 frame b, 3 label "L", 4 frame c.
  const Case cases[] = {
      {0, 0, 0, 4},  {kPaniJpEqual, 3, 3, 4}, {kPaniJpEqual, 3, 2, 2}, {kPaniJpGreater, 3, 2, 4},
      {kPaniJpGreater, 3, 3, 2}, {kPaniJpLess, 3, 4, 4}, {kPaniJpLess, 3, 3, 2}, {9, 0, 5, 4},
  };
  // Index 4 means the jump was taken and the label passed; index 2 means play fell through to
  // frame b. The value is compared with the mode in that order, so Greater with value 3 jumps at
  // mode 2 and not at mode 3. Flag 0 jumps whatever the mode, and so does the unknown flag 9.
  for (const Case& c : cases) {
    CPaniData_Anime a;
    a.SetCDat(&data);
    a.AddFrame("a", Frames(1));
    a.AddModeTagJump("L", c.flag, c.value);
    a.AddFrame("b", Frames(1));
    a.AddTag("L");
    a.AddFrame("c", Frames(1));
    a.SetMode(c.mode);
    a.Update();
    EXPECT_EQ(a.item_index, c.expected_index) << c.flag << " " << c.value << " " << c.mode;
  }
}

TEST_F(PartAnimeTest, JumpToMissingLabelGoesToFirstItem) {
  CPaniData_Anime a;
  a.SetCDat(&data);
  a.AddFrame("a", Frames(1));
  a.AddFrame("b", Frames(1));
  a.AddTagJump("nowhere");
  a.AddFrame("c", Frames(1));
  a.Update();
  EXPECT_EQ(a.item_index, 1);
  // This update meets the jump at item 2. With no such label it goes to item 0 and does not fall
  // through to c.
  a.Update();
  EXPECT_EQ(a.item_index, 0);
}

TEST_F(PartAnimeTest, NegativeJumpTargetIsTheItemLastWhenAdded) {
  CPaniData_Anime a;
  a.AddFrame("a", 1.0f);
  a.AddFrame("b", 1.0f);
  // Two items are present, so the target is fixed as 1 when the jump is added. An empty list has
  // no last item, and the target becomes 0.
  a.AddJump(-1);
  EXPECT_EQ(a.items[2]->GetJumpTarget(), 1);
  CPaniData_Anime empty;
  empty.AddJump(-5);
  EXPECT_EQ(empty.items[0]->GetJumpTarget(), 0);
}

TEST_F(PartAnimeTest, TagsFireOnceWhenPassed) {
  CPaniData_Anime a;
  a.SetCDat(&data);
  a.AddFrame("a", Frames(1));
  a.AddModeTag(4);
  a.AddSe(17);
  a.AddTranslation(3.0f, 5.0f, 0.0f);
  a.AddFrame("b", Frames(2));
  // A single update leaves frame a and passes items 1, 2 and 3, firing each, before it comes to
  // rest on frame b at index 4.
  a.Update();
  EXPECT_EQ(a.item_index, 4);
  EXPECT_EQ(a.GetMode(), 4);
  EXPECT_EQ(sounds.Elements(SoundCall::kQueue), std::vector<int32_t>{17});
  // Keyed as a part animation's request, so a rollback does not start it twice.
  EXPECT_EQ(sounds.Calls()[0].key, (std::array<int32_t, 5>{5, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(a.matrix.m[12], 3.0f);
  EXPECT_FLOAT_EQ(a.matrix.m[13], 5.0f);
  // Rendering looks ahead without firing.
  a.Render();
  EXPECT_EQ(sounds.Calls().size(), 1u);
}

TEST_F(PartAnimeTest, TagRingsDoNotHang) {
  CPaniData_Anime a;
  a.SetCDat(&data);
  a.AddFrame("a", Frames(1));
  a.AddTag("x");
  a.AddJump(3);  // 2 -> 3
  a.AddJump(1);  // 3 -> 1 -> 2 -> 3 ...
  a.Update();
  a.Render();
  CPaniData_Anime tags_only;
  tags_only.AddTag("x");
  tags_only.AddTag("y");
  // A list of tags alone has no frame to stop on, so the search must give up by itself.
  tags_only.SkipTagItems();
  tags_only.Update();
  // Getting here is the whole check: a search without a limit would circle through items 1, 2 and
  // 3 for good.
  SUCCEED();
}

// A state image or a jump can leave the index far past the list; the next
// step wraps to the start instead of stepping past the largest int.
TEST_F(PartAnimeTest, IndexFarPastTheListWrapsToTheStart) {
  for (const int32_t index : {4, 1000, 0x7FFFFFFF}) {
    CPaniData_Anime a;
    a.SetCDat(&data);
    a.AddFrame("a", Frames(1));
    a.AddFrame("b", Frames(1));
    a.item_index = index;
    a.Update();
    EXPECT_EQ(a.item_index, 0) << index;
  }
}

TEST_F(PartAnimeTest, FrameSequenceNamesAndFrameByTag) {
  CPaniData_Anime a;
  // The numbers are first index, count and step, so 5, 2, 5 below gives x005 and x010. The null
  // entry in the expected names is the label between the two runs.
  a.AddFrameSequence("loading", 0, 3, 1, 0, 0.5f);
  a.AddTag("T");
  a.AddFrameSequence("x", 5, 2, 5, 0, 0.5f);
  const char* expected[] = {"loading000", "loading001", "loading002", nullptr, "x005", "x010"};
  ASSERT_EQ(a.items.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    if (expected[i]) {
      EXPECT_STREQ(a.items[i]->GetCellName(), expected[i]);
    }
  }
  a.SetFrameByTag("T");
  // The label is item 3, and play is set to the frame after it. An unknown label falls back to
  // item 0.
  EXPECT_EQ(a.item_index, 4);
  a.SetFrameByTag("absent");
  EXPECT_EQ(a.item_index, 0);
}

}  // namespace
