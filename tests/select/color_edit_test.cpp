// The colour edit preview: the hand-over between the game thread and its
// loader (states 4, 3, 0, 1, 2, 3; the newest request wins; a colour alone
// runs one empty pass), the swatch colours it reports, the pointer lines'
// pieces, and the part views it reads from the colour edit information.
#include "select/color_edit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "select/color_edit_info.h"

using namespace selection;

namespace {

// A palette file of the new form: two colours, palette i both halves of
// colour i; colour 0's entry 7 is (10, 20, 30, 255) and colour 1's entry 7
// (1, 2, 3, 255).
std::vector<uint8_t> TwoColourFile() {
  std::vector<uint8_t> f(16 + 2 * 1024, 0);
  const uint32_t head[4] = {0xFFFF, 0, 0, 2};
  std::memcpy(f.data(), head, sizeof head);
  const uint8_t first[4] = {10, 20, 30, 255}, second[4] = {1, 2, 3, 255};
  std::memcpy(f.data() + 16 + 7 * 4, first, 4);
  std::memcpy(f.data() + 16 + 1024 + 7 * 4, second, 4);
  return f;
}

std::atomic<int32_t> g_loads{0};
std::atomic<int32_t> g_last_load{-1};
std::atomic<bool> g_hold{false};

bool FakeLoad(int32_t chara, chardata::CCharaPalette* out) {
  while (g_hold.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ++g_loads;
  g_last_load = chara;
  if (chara == 9) return false;  // a character whose files do not load
  const std::vector<uint8_t> f = TwoColourFile();
  out->Release();
  for (int32_t part = 0; part < 8; ++part) out->ParsePaletteData(f.data(), f.size(), part);
  out->SetCurrent(0, 0);
  return true;
}

class ColorEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_loads = 0;
    g_last_load = -1;
    g_hold = false;
    ASSERT_TRUE(ColorEditInfo_LoadText(
        "coloreditinfo <- { chara63 = [ {}, { ViewNo = [7, 0, 300], Position0 = [], Position1 = [10, 20, 30, 40],"
        " Position2 = [5], List_p0 = [7] }, { ViewNo = 7 } ] };"));
    edit_.SetLoader(&FakeLoad);
  }
  void TearDown() override {
    g_hold = false;
    edit_.Release();
    ColorEditInfo_LoadText("coloreditinfo <- {};");
  }
  // Waits (bounded) for the worker to finish its pass.
  void AwaitLoaded() {
    for (int i = 0; i < 5000 && edit_.State() == CColorEdit::kLoading; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(edit_.State(), CColorEdit::kLoaded);
  }
  CColorEdit edit_;
};

TEST_F(ColorEditTest, ARequestWalksFromIdleThroughTheLoaderToReadyAndIdle) {
  EXPECT_EQ(edit_.State(), CColorEdit::kNotStarted);
  edit_.Update();  // not started: nothing
  EXPECT_EQ(edit_.State(), CColorEdit::kNotStarted);
  edit_.StartLoadThread();
  EXPECT_EQ(edit_.State(), CColorEdit::kIdle);
  edit_.RequestCharacter(70);
  edit_.RequestCharacter(71);  // the newest request wins
  edit_.Update();
  AwaitLoaded();
  EXPECT_EQ(g_loads.load(), 1);
  EXPECT_EQ(g_last_load.load(), 71);
  edit_.Update();
  EXPECT_EQ(edit_.State(), CColorEdit::kReady);
  edit_.Update();
  EXPECT_EQ(edit_.State(), CColorEdit::kIdle);
  EXPECT_EQ(edit_.LoadedChara(), 71);
  // Character 71 reads entry 63: position 0 was empty, so position 1's
  // points came first; a lone value is a point at (5, 0).
  EXPECT_EQ(edit_.GetEntryCount(1, 0), 2);
  EXPECT_EQ(edit_.GetEntryCount(1, 1), 1);
  EXPECT_EQ(edit_.GetEntryCount(1, 2), 0);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(edit_.GetEntryPair(1, 0, 1, &x, &y));
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_FALSE(edit_.GetEntryPair(1, 0, 2, &x, &y));
}

TEST_F(ColorEditTest, ARequestDuringALoadWaitsForTheLoaderToFinish) {
  edit_.StartLoadThread();
  g_hold = true;
  edit_.RequestCharacter(3);
  edit_.Update();
  EXPECT_EQ(edit_.State(), CColorEdit::kLoading);
  edit_.RequestCharacter(4);
  edit_.RequestCharacter(5);
  for (int i = 0; i < 3; ++i) edit_.Update();  // the loader's state: not taken over
  EXPECT_EQ(edit_.State(), CColorEdit::kLoading);
  g_hold = false;
  AwaitLoaded();
  EXPECT_EQ(g_last_load.load(), 3);
  edit_.Update();  // a newer request: handed over instead of becoming ready
  AwaitLoaded();
  EXPECT_EQ(g_last_load.load(), 5);
  EXPECT_EQ(g_loads.load(), 2);
  // A character that does not load leaves the preview empty.
  edit_.Update();
  edit_.Update();
  edit_.RequestCharacter(9);
  edit_.Update();
  AwaitLoaded();
  EXPECT_EQ(edit_.LoadedChara(), -1);
  EXPECT_EQ(edit_.GetEntryCount(1, 0), 0);
  EXPECT_FALSE(ColorEdit_GetEntryColor(edit_, 1, 0).has_value());
}

TEST_F(ColorEditTest, AColourAloneIsAppliedAtOnceAndTheLoaderRunsOneEmptyPass) {
  edit_.StartLoadThread();
  edit_.RequestCharacter(63);
  edit_.Update();
  AwaitLoaded();
  edit_.Update();
  edit_.Update();
  ASSERT_EQ(edit_.State(), CColorEdit::kIdle);
  // The swatch reads palette entry 7 of the built palette 0: R, G, B, A
  // bytes 10, 20, 30, 255.
  EXPECT_EQ(ColorEdit_GetEntryColor(edit_, 1, 0), 0xFF0A141Eu);
  EXPECT_FALSE(ColorEdit_GetEntryColor(edit_, 1, 1).has_value());  // index 0
  EXPECT_FALSE(ColorEdit_GetEntryColor(edit_, 1, 2).has_value());  // index 300
  EXPECT_FALSE(ColorEdit_GetEntryColor(edit_, 1, 3).has_value());  // no such swatch
  EXPECT_EQ(ColorEdit_GetEntryColor(edit_, 2, 0), 0xFF0A141Eu);     // one integer
  // Part 1 takes colour 1: its listed entry 7 comes from colour 1.
  const int32_t row[8] = {0, 1, 0, 0, 0, 0, 0, 0};
  edit_.SetPendingColor(row);
  edit_.Update();
  EXPECT_EQ(edit_.State(), CColorEdit::kLoading);
  AwaitLoaded();
  EXPECT_EQ(g_loads.load(), 1);  // nothing was loaded again
  EXPECT_EQ(ColorEdit_GetEntryColor(edit_, 1, 0), 0xFF010203u);
  edit_.Update();
  EXPECT_EQ(edit_.State(), CColorEdit::kReady);
  edit_.Update();
  EXPECT_EQ(edit_.State(), CColorEdit::kIdle);
  EXPECT_EQ(ColorEdit_GetEntryColor(edit_, 1, 0), 0xFF010203u);
}

TEST(ColorEditPointer, ATwentyPixelLineIsThreePiecesAndThePulseIsWhite) {
  std::vector<ColorEditSegment> pieces;
  EXPECT_EQ(ColorEdit_PointerSegments(100.0f, 50.0f, 120.0f, 50.0f, 0, 1, &pieces), 3);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_FLOAT_EQ(pieces[0].x1 - pieces[0].x0, 8.0f);
  EXPECT_FLOAT_EQ(pieces[1].x1 - pieces[1].x0, 8.0f);
  EXPECT_FLOAT_EQ(pieces[2].x1 - pieces[2].x0, 4.0f);
  EXPECT_EQ(pieces[1].colour, 0xFFFFFFFFu);
  EXPECT_EQ(pieces[0].colour, ColorEdit_SegmentColour(1));
  EXPECT_EQ(pieces[2].colour, ColorEdit_SegmentColour(1));
  // The 0.8 mix of white and amber, red and green rounded down per term;
  // five counts away and more, amber.
  EXPECT_EQ(ColorEdit_SegmentColour(1), 0xFFFEFACCu);
  EXPECT_EQ(ColorEdit_SegmentColour(5), 0xFFFFE800u);
  EXPECT_EQ(ColorEdit_SegmentColour(40), 0xFFFFE800u);
  // The counter goes on from where the line before ended.
  pieces.clear();
  EXPECT_EQ(ColorEdit_PointerSegments(0.0f, 0.0f, 0.0f, 16.0f, 3, 3, &pieces), 5);
  EXPECT_EQ(pieces[0].colour, 0xFFFFFFFFu);
}

}  // namespace
