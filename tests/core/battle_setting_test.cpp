// The battle settings record: its reset values, the mode set-up words, and
// its 144-byte block of the battle state image (which words go where, and
// which stay out).
#include "core/battle_setting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/byte_order.h"

using namespace core;

namespace {

// Read as signed, so that a stored 0xffffffff compares equal to the -1 in the last start_param
// word.
int32_t WordAt(const std::vector<uint8_t>& image, size_t offset) {
  return static_cast<int32_t>(GetBe32(image.data() + offset));
}

TEST(BattleSetting, ResetAllGivesTheValuesOfANewRun) {
  CBtlSetting s;
  s.game_mode = 3;
  s.single_play_kind = 2;
  s.main_side = 1;
  s.stored_cpu_level = 0;
  s.remember_flag = 1;
  s.table_a[11] = 0;
  // None of these five values is 2 or -1, so the start_param checks below pass only if the reset
  // wrote the fields.
  s.start_param = BtlStartParam{0, 1, 3, 4, 9};
  s.setup_value = 77;  // not the reset's
  CBtlSetting& same = s.ResetAll();
  EXPECT_EQ(&same, &s);
  EXPECT_EQ(s.game_mode, 0);
  EXPECT_EQ(s.single_play_kind, -1);
  EXPECT_EQ(s.remembered_kind, -1);
  EXPECT_EQ(s.main_side, 0);
  EXPECT_EQ(s.stored_cpu_level, 4);
  EXPECT_EQ(s.setup_kind, -1);
  // ResetAll leaves this word as it was, whereas ResetMode sets it to -1 in the next test.
  EXPECT_EQ(s.setup_value, 77);
  EXPECT_EQ(s.remember_flag, 0);
  EXPECT_EQ(s.table_a[11], 12);
  EXPECT_EQ(s.start_param.cpu_level, 2);
  EXPECT_EQ(s.start_param.round_time, 2);
  EXPECT_EQ(s.start_param.fifth, -1);
}

TEST(BattleSetting, ModeSetUpRemembersAndCommitsTheKind) {
  CBtlSetting s;
  s.game_mode = 2;
  s.arcade_variant[1] = 1;
  // The kind given is only remembered: single_play_kind becomes -1, and the flag notes that there
  // is a kind to keep.
  s.ResetMode(kSinglePlaySurvival);
  EXPECT_EQ(s.game_mode, 0);
  EXPECT_EQ(s.single_play_kind, -1);
  EXPECT_EQ(s.remembered_kind, kSinglePlaySurvival);
  EXPECT_EQ(s.remember_flag, 1);
  EXPECT_EQ(s.arcade_variant[1], 0);
  EXPECT_EQ(s.setup_value, -1);
  // The arcade menu makes a kind current; a battle's end moves it back.
  s.single_play_kind = kSinglePlayTimeAttack;
  // With the flag set, the current kind replaces the remembered one (survival gives way to time
  // attack) and the current one is cleared.
  s.CommitRememberedKind();
  EXPECT_EQ(s.remembered_kind, kSinglePlayTimeAttack);
  EXPECT_EQ(s.single_play_kind, -1);
  // A kind of -1 clears the flag, so the next commit still drops the current kind but leaves
  // remembered_kind at -1.
  s.ResetMode(-1);
  EXPECT_EQ(s.remember_flag, 0);
  s.single_play_kind = kSinglePlayScoreAttack;
  s.CommitRememberedKind();
  EXPECT_EQ(s.remembered_kind, -1) << "nothing remembered without the flag";
  EXPECT_EQ(s.single_play_kind, -1);
  s.ResetModeDefault();
  EXPECT_EQ(s.remembered_kind, kSinglePlayNormal);
  EXPECT_EQ(s.remember_flag, 1);
  // The side is reduced to 0 or 1, so 7 gives 1.
  EXPECT_EQ(s.SetMainSide(7), 1);
  EXPECT_EQ(s.SetMainSide(0), 0);
}

TEST(BattleSetting, KindQueriesAskGameModeZero) {
  CBtlSetting s;
  s.SetMode(0, kSinglePlaySurvival);
  EXPECT_TRUE(s.IsSurvival());
  EXPECT_FALSE(s.IsTraining());
  // The kind alone is not enough: the same survival kind under game mode 1 does not count.
  s.SetMode(1, kSinglePlaySurvival);
  EXPECT_FALSE(s.IsSurvival());
  s.SetMode(0, kSinglePlayTrainingAC);
  EXPECT_TRUE(s.IsTrainingAC());
  EXPECT_TRUE(s.IsTraining());
  // Training has two ways in: game mode 3 without a kind, or mode 0 with the kind used above.
  s.SetMode(3, -1);
  EXPECT_TRUE(s.IsTraining());
  s.SetMode(0, kSinglePlayNormal);
  s.arcade_variant[0] = 1;
  EXPECT_EQ(CheckBattleSetupFlags(s), 1);
  // arcade_variant[0] is still 1 here, so it is the change of kind that turns the answer to 0.
  s.single_play_kind = kSinglePlayTimeAttack;
  EXPECT_EQ(CheckBattleSetupFlags(s), 0);
}

TEST(BattleSetting, ImageBlockPlacesEveryWord) {
  CBtlSetting s;
  // Nearly every word gets a value of its own, so a word written to the wrong offset shows up in
  // the table of offsets below.
  for (int32_t i = 0; i < 4; ++i) s.lead[i] = 100 + i;
  s.demo_battle = 104;
  s.flag_word = 105;
  s.word6 = 106;
  for (int32_t i = 0; i < CBtlSetting::kSlots; ++i) {
    // The two tables are interleaved in the image, table_a[i] at 28 + 8 * i and table_b[i] at 32 +
    // 8 * i. Slot 5 lands at 68 and 72, and the next word, at 76, is already word_after_tables, so
    // slots from 6 on are not stored.
    s.table_a[i] = 200 + i;
    s.table_b[i] = 300 + i;
  }
  s.word_after_tables = 400;
  s.word_after_main_side = 401;
  s.game_mode = 5;
  s.arcade_variant[0] = 402;
  s.arcade_variant[1] = 403;
  s.stored_cpu_level = 3;
  s.remember_flag = 1;
  s.word_after_remember = 404;
  for (int32_t i = 0; i < 4; ++i) s.round_settings[i] = 500 + i;
  s.start_param = BtlStartParam{4, 1, 3, 0, -1};
  // Four spare bytes of 0xEE follow the block, to show a write that runs past its end.
  std::vector<uint8_t> image(CBtlSetting::kImageSize + 4, 0xEE);
  ASSERT_EQ(s.SaveState(image.data()), 144);
  EXPECT_EQ(image[144], 0xEE) << "nothing past the block";
  struct At {
    size_t offset;
    int32_t value;
  };
  const At expected[] = {
      {0, 100},   {12, 103},  {16, 104},  {20, 105},  {24, 106},  {28, 200},  {32, 300},  {36, 201},
      {40, 301},  {68, 205},  {72, 305},  {76, 400},  {80, 401},  {84, 5},    {88, 402},  {92, 403},
      {96, 3},    {100, 1},   {104, 404}, {108, 500}, {120, 503}, {124, 4},   {128, 1},   {132, 3},
      {136, 0},   {140, -1},
  };
  for (const At& a : expected) EXPECT_EQ(WordAt(image, a.offset), a.value) << "offset " << a.offset;
  EXPECT_EQ(image[0], 0) << "big-endian";
  EXPECT_EQ(image[3], 100);

  // A load restores the block and leaves the words outside it alone: who
  // plays (the main side), the running kind and the set-up words.
  CBtlSetting t;
  // These values differ from what the load would bring if the words were in the block, for example
  // table_a[6], which is 206 in the saved record and 77 here.
  t.main_side = 1;
  t.single_play_kind = kSinglePlaySurvival;
  t.remembered_kind = 2;
  t.setup_kind = 6;
  t.setup_value = 8;
  t.word_before_remember = 9;
  t.table_a[6] = 77;
  t.table_b[11] = 78;
  ASSERT_EQ(t.LoadState(image.data()), 144);
  EXPECT_EQ(t.main_side, 1);
  EXPECT_EQ(t.single_play_kind, kSinglePlaySurvival);
  EXPECT_EQ(t.remembered_kind, 2);
  EXPECT_EQ(t.setup_kind, 6);
  EXPECT_EQ(t.setup_value, 8);
  EXPECT_EQ(t.word_before_remember, 9);
  EXPECT_EQ(t.table_a[6], 77);
  EXPECT_EQ(t.table_b[11], 78);
  EXPECT_EQ(t.table_b[5], 305);
  EXPECT_EQ(t.game_mode, 5);
  EXPECT_EQ(t.start_param.rounds_to_win, 3);
  EXPECT_EQ(t.round_settings[3], 503);
  std::vector<uint8_t> again(CBtlSetting::kImageSize);
  t.SaveState(again.data());
  // Saving again must give the same 144 bytes. As t differs from s in the words outside the block,
  // this also shows that SaveState keeps them out.
  EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 144), again);
}

}  // namespace
