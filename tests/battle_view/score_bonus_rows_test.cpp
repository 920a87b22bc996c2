/*
 * Checks the stage result list from being built to being drawn. BuildStageResultList fills one
 * shared list, ScoreBonus_Update moves it on a frame at a time, and ScoreBonus_Stop empties it;
 * ScoreBonus_Get hands out that same list, so a reference taken once shows later changes. Digits,
 * row look and cells are worked out from a plain number or from the list, and the cells are also
 * compared with the picture they are cut from.
 */
#include "battle_view/score_bonus_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gfx/image_codec.h"

using namespace battle_view;
using namespace battle;

namespace {

std::string Kinds(const ScoreBonusList& l) {
  std::string s;
  for (int32_t i = 0; i < l.rowCount; ++i) s += std::to_string(l.rows[i].kind) + "@" + std::to_string(l.rows[i].delay) + " ";
  return s;
}

TEST(ScoreBonusRows, RowsAndDelays) {
  const int32_t plain[6] = {100, 200, 300, 0, 0, 0};
  ASSERT_EQ(BuildStageResultList(true, plain), 1);
  // The rows start 14 frames apart, but the last one waits 28 after the row before it (56 + 28 =
  // 84). Zeros in the last three amounts leave their rows out, and the last row holds the sum, 100
  // + 200 + 300.
  EXPECT_EQ(Kinds(ScoreBonus_Get()), "1@0 2@14 3@28 4@42 8@56 9@84 ");
  EXPECT_EQ(ScoreBonus_Get().rows[5].value, 600);
  EXPECT_EQ(ScoreBonus_Get().rowsActive, 1);
  EXPECT_EQ(ScoreBonus_Get().rowsDone, 0);
  const int32_t all[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(BuildStageResultList(true, all), 1);
  // The optional rows come in the order 6, 7, 5, not by kind number.
  EXPECT_EQ(Kinds(ScoreBonus_Get()), "1@0 2@14 3@28 4@42 6@56 7@70 5@84 8@98 9@126 ");
  EXPECT_EQ(ScoreBonus_Get().rows[8].value, 21);
  const int32_t finish_only[6] = {1, 2, 3, 0, 0, 6};
  ASSERT_EQ(BuildStageResultList(true, finish_only), 1);
  EXPECT_EQ(Kinds(ScoreBonus_Get()), "1@0 2@14 3@28 4@42 7@56 8@70 9@98 ");
  // With false nothing is listed, and the empty list already counts as done.
  EXPECT_EQ(BuildStageResultList(false, all), 0);
  EXPECT_EQ(ScoreBonus_Get().rowCount, 0);
  EXPECT_EQ(ScoreBonus_Get().rowsDone, 1);
  EXPECT_EQ(ScoreBonus_Get().rowsActive, 0);
}

TEST(ScoreBonusRows, UpdateCountsDelaysThenTimersAndFinishesAfter300Frames) {
  const int32_t plain[6] = {100, 200, 300, 0, 0, 0};
  BuildStageResultList(true, plain);
  ScoreBonus_Update();
  const ScoreBonusList& l = ScoreBonus_Get();
  EXPECT_EQ(l.rows[0].timer, 1);
  EXPECT_EQ(l.rows[1].delay, 13);
  EXPECT_EQ(l.rows[1].timer, 0);
  // A frame lowers a row's delay or raises its timer, not both: 13 of these updates use up the
  // delay and the 14th starts the timer.
  for (int i = 0; i < 14; ++i) ScoreBonus_Update();
  EXPECT_EQ(l.rows[1].delay, 0);
  EXPECT_EQ(l.rows[1].timer, 1);
  // 1 + 14 + 285 makes 300 updates; the list is done only on the one after.
  for (int i = 0; i < 285; ++i) ScoreBonus_Update();
  EXPECT_EQ(l.rowFrames, 300);
  EXPECT_EQ(l.rowsDone, 0);
  ScoreBonus_Update();
  EXPECT_EQ(l.rowsDone, 1);
  ScoreBonus_Stop();
  EXPECT_EQ(l.rowsActive, 0);
  EXPECT_EQ(l.rowCount, 0);
  ScoreBonus_Reset();
  EXPECT_EQ(l.rowsDone, 0);
}

TEST(ScoreBonusRows, AmountPlacesAndGreyLeadingZeros) {
  // Seven digits padded with zeros, then two fixed zeros. Grey counts the leading zeros, and an
  // amount of 0 keeps its last place ungreyed.
  const ScoreBonusDigits d = ScoreBonus_Digits(1234);
  EXPECT_EQ(std::string(d.places, 9), "000123400");
  EXPECT_EQ(d.grey, 3);
  const ScoreBonusDigits zero = ScoreBonus_Digits(0);
  EXPECT_EQ(std::string(zero.places, 9), "000000000");
  EXPECT_EQ(zero.grey, 8);
  const ScoreBonusDigits big = ScoreBonus_Digits(9999999);
  EXPECT_EQ(std::string(big.places, 9), "999999900");
  EXPECT_EQ(big.grey, 0);
}

TEST(ScoreBonusRows, RowsSlideInOverTwentyFrames) {
  EXPECT_EQ(ScoreBonus_RowLook(0).x, 326);
  EXPECT_EQ(ScoreBonus_RowLook(0).alpha, 0);
  EXPECT_EQ(ScoreBonus_RowLook(20).x, 390);
  EXPECT_EQ(ScoreBonus_RowLook(20).alpha, 255);
  // Halfway, a quarter of the way is left: 63750 / 1000 is cut to 63, so alpha is 192.
  EXPECT_EQ(ScoreBonus_RowLook(10).alpha, 255 - 255 * 250 / 1000);
}

}  // namespace

namespace {

// The heading and the separator are cells of the system sheet, which the
// demo data set draws: neither is a plain white quad.
TEST(ScoreBonusRows, TheHeadingAndTheSeparatorAreCellsOfTheSystemSheet) {
  const int32_t plain[6] = {100, 200, 300, 0, 0, 0};
  ASSERT_EQ(BuildStageResultList(true, plain), 1);
  // The last row starts after 84 frames and slides for 20, so at 120 the rows have settled, well
  // before the list ends at 300.
  for (int i = 0; i < 120; ++i) ScoreBonus_Update();
  const std::vector<ScoreBonusCell> cells = ScoreBonus_Cells(ScoreBonus_Get());
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_EQ(std::vector<int32_t>({cells[0].x, cells[0].y, cells[0].w, cells[0].h}), std::vector<int32_t>({390, 188, 128, 40}));
  EXPECT_EQ(std::vector<int32_t>({cells[0].u, cells[0].v, cells[0].uw, cells[0].vh}), std::vector<int32_t>({0, 216, 128, 40}));
  EXPECT_EQ(std::vector<int32_t>({cells[1].x, cells[1].y, cells[1].w, cells[1].h}), std::vector<int32_t>({340, 348, 600, 24}));
  EXPECT_EQ(std::vector<int32_t>({cells[1].u, cells[1].v, cells[1].uw, cells[1].vh}), std::vector<int32_t>({0, 120, 24, 24}));
  ScoreBonus_Stop();
  EXPECT_TRUE(ScoreBonus_Cells(ScoreBonus_Get()).empty());
  // The sheet: both cells hold a picture, and neither is one flat colour.
  std::ifstream in(std::string(GAME_DATA_ROOT) + "/grpdat/System/sys_sprite00.png", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gfx::DecodedImage sheet;
  ASSERT_TRUE(gfx::DecodePng(bytes.data(), bytes.size(), &sheet));
  for (const ScoreBonusCell& c : cells) {
    std::set<uint32_t> colours;
    int32_t seen = 0;
    for (int32_t y = c.v; y < c.v + c.vh; ++y)
      for (int32_t x = c.u; x < c.u + c.uw; ++x) {
        const uint32_t p = sheet.pixels[static_cast<size_t>(y) * sheet.width + static_cast<size_t>(x)];
        colours.insert(p);
        seen += (p >> 24) != 0 ? 1 : 0;
      }
    EXPECT_GT(seen, 0) << c.v;
    // A clear background with one flat colour would already give two values.
    EXPECT_GT(colours.size(), 2u) << c.v;
  }
}

}  // namespace
