// The player card: its information lines in every kind (values and
// labels), the formatter that fills data formats, the part pictures (the
// caches' borrowed ones, a missing picture's fall-back to picture 0, release
// once) and the part caches' sorted lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cards/card_info_items.h"
#include "cards/card_resources.h"
#include "cards/player_card.h"
#include "gfx/dx_texture.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

using namespace cards;

namespace {

using V = FormatValue;

TEST(CardFormat, EachConversionTakesItsValueAsThatValueIs) {
  struct Case {
    const char* format;
    std::vector<V> values;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"%d matches %d wins (%.1f%%)", {V::Int(3), V::Int(2), V::Number(66.666)}, "3 matches 2 wins (66.7%)"},
      {"%s", {V::Int(1234)}, "1234"},
      {"%d", {V::Text("Brave")}, "Brave"},
      {"%5d|%-4s|", {V::Int(42), V::Text("ab")}, "   42|ab  |"},
      {"%s and %s", {V::Text("one")}, "one and "},
      {"%n%p%*d", {V::Int(7)}, "d"},
      {"%99999999999d", {V::Int(7)}, "7"},
      {"100%", {}, "100"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatWithValues(c.format, c.values), c.out) << c.format;
}

class CardInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<CustomizeInfoItem> items(11);
    const char* formats[11] = {"", "%s", "%d/%d %.0f%%", "%d", "%d", "%.1f%%", "[%s]", "Lv %d", "%d of %d", "%s",
                               "<%s>"};
    for (size_t i = 0; i < items.size(); ++i) {
      items[i].name = "item " + std::to_string(i);
      items[i].texts[1] = "label " + std::to_string(i);
      items[i].texts[2] = formats[i];
    }
    CustomizeInfoItems_Set(items);
  }
  void TearDown() override { CustomizeInfoItems_Set({}); }
};

TEST_F(CardInfo, ValuesByKind) {
  struct Case {
    int32_t kind, a, b, c;
    const char* out;
  };
  const Case cases[] = {
      {0, 1, 2, 3, ""},
      {1, 1500, 0, 0, "Rating 1,500"},
      {1, 1500, -1, 1, "Rating 1,500   IR -,---"},
      {2, 4, 3, 0, "4/3 75%"},
      {2, 0, 0, 0, "0/0 0%"},
      {5, 8, 2, 0, "25.0%"},
      {6, 0x39, 0, 0, "[WLD]"},  // codes 1, 2, 3, then 0s, from the lowest bits
      {7, 12, 0, 0, "Lv 12"},
      {8, 10, 4, 0, "4 of 10"},
      {9, 0, 0, 0, "--'--\"--"},
      {9, 360001, 0, 0, "99'59\"99"},
      {10, 0, 0, 0, "<Brave Fighter>"},
      {11, 5, 0, 0, ""},
      {-1, 5, 0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatInfoLine(true, c.kind, c.a, c.b, c.c, "Brave Fighter"), c.out) << c.kind << " " << c.a;
  // A kind the table has no format for prints as "%s".
  CustomizeInfoItems_Set({});
  EXPECT_EQ(FormatInfoLine(true, 3, 77, 0, 0, ""), "77");
}

TEST_F(CardInfo, LabelsAndTheTitleWordsOfThePreview) {
  EXPECT_EQ(FormatInfoLine(false, 3, 77, 0, 0, "x"), "label 3");
  EXPECT_EQ(FormatInfoLine(false, 10, 0, 0, 0, "x"), "label 10") << "no words: the label";
  CustomizeInfoItems_Set(std::vector<CustomizeInfoItem>(10));
  EXPECT_EQ(FormatInfoLine(false, 10, 0, 0, 0, "x"), "") << "a table without the title's row";
  const std::unique_ptr<save::sysdata::SysSaveData> chosen = save::sysdata::NewRecord();
  save::sysdata::SetCardText(*chosen, 0, "Iron ");
  save::sysdata::SetCardText(*chosen, 2, "Rookie");
  EXPECT_EQ(FormatInfoLine(false, 10, 0, 0, 0, "x"), "") << "no record of chosen words";
  EXPECT_EQ(FormatInfoLine(false, 10, 0, 0, 0, "x", chosen.get()), "Iron Rookie");
}

// A preview card shows the lines and title words chosen in the record it
// is handed, read as it draws: an editor changes them between draws.
TEST_F(CardInfo, APreviewShowsTheLinesChosenInItsRecord) {
  const std::unique_ptr<save::sysdata::SysSaveData> chosen = save::sysdata::NewRecord();
  save::sysdata::SetCardInfoKind(*chosen, 0, 3);
  save::sysdata::SetCardInfoKind(*chosen, 1, 5);
  save::sysdata::SetCardInfoKind(*chosen, 2, 10);
  save::sysdata::SetCardText(*chosen, 0, "Iron ");
  CPlayerBoard card;
  card.SetKind(1);
  card.Draw();
  for (int32_t line = 0; line < 3; ++line) EXPECT_EQ(card.InfoText(line), "") << "no record: no lines";
  card.ShowChosenLines(*chosen);
  card.Draw();
  EXPECT_EQ(card.InfoText(0), "label 3");
  EXPECT_EQ(card.InfoText(1), "label 5");
  EXPECT_EQ(card.InfoText(2), "Iron ");
  save::sysdata::PreviewCardInfoKind(*chosen, 1, 7);
  card.Draw();
  EXPECT_EQ(card.InfoText(1), "label 7") << "read at each draw";
}

// Fake pictures: the loader finds the files the test names, each a handle
// of its own that DeleteDxTexture frees (twice would be caught).
std::vector<std::string>& Present() {
  static std::vector<std::string> names;
  return names;
}
int g_loaded = 0;
gfx::DxTexHandle FakeLoader(const char* name) {
  for (const std::string& p : Present())
    if (p == name) {
      ++g_loaded;
      return new gfx::CDxTex*(nullptr);
    }
  return nullptr;
}

class CardParts : public ::testing::Test {
 protected:
  void SetUp() override {
    Present() = {"./grpdat/Customize/plate/fr_0000", "./grpdat/Customize/plate/pa_0002",
                 "./grpdat/Customize/plate/ch_0000", "./grpdat/Customize/plate/ba_0001"};
    g_loaded = 0;
    SetCardPictureLoader(FakeLoader);
  }
  void TearDown() override {
    PlayerBoardParts_ReleaseAll();
    SetCardPictureLoader(nullptr);
  }
};

TEST_F(CardParts, AMissingPictureIsPictureZeroAndTheCardFreesOnlyWhatItLoaded) {
  // The cache's rows keep their ids; a row without a picture holds picture
  // 0 of its part.
  const int32_t frames[] = {9, 0, 5};
  PlayerBoardParts_SetIds(kTableFrames, frames, 3, true);
  EXPECT_EQ(g_loaded, 3);
  EXPECT_EQ(PlayerBoardParts_FindIndex(kTableFrames, 9), 2);
  {
    CPlayerBoard card;
    card.SetKind(0);
    card.SetParts(9, 2, 4, 1);
    EXPECT_TRUE(card.PrepareTextures());
    EXPECT_EQ(card.Part(0), 9);
    EXPECT_FALSE(card.OwnsTexture(0)) << "borrowed from the cache";
    EXPECT_EQ(card.Part(1), 2);
    EXPECT_TRUE(card.OwnsTexture(1));
    EXPECT_EQ(card.Part(2), 0) << "character picture 4 has no picture: the card shows picture 0";
    EXPECT_TRUE(card.OwnsTexture(2));
    card.ReleaseTextures(false);
    card.ReleaseTextures(false);
    EXPECT_EQ(card.Texture(1), nullptr);
    EXPECT_NE(PlayerBoardParts_FindTexture(kTableFrames, 9), nullptr) << "the cache keeps its picture";
  }
  // Cache only: a part neither its id nor 0 has in the cache fails.
  CPlayerBoard cached;
  cached.SetKind(7);
  cached.SetParts(9, 3, 0, 0);
  EXPECT_FALSE(cached.PrepareTextures(true));
  EXPECT_EQ(cached.Part(0), 9);
  EXPECT_NE(cached.Texture(0), nullptr);
  EXPECT_EQ(cached.Part(1), 0);
  EXPECT_EQ(cached.Texture(1), nullptr);
  // Kinds that draw no parts need none.
  CPlayerBoard text_only;
  text_only.SetKind(6);
  EXPECT_TRUE(text_only.PrepareTextures(true));
}

TEST_F(CardParts, TheCachesSortTheirIdsAndFindOnlyWhatTheyHold) {
  const int32_t ids[] = {40, 3, 17, 3, 8};
  PlayerBoardParts_SetIds(kTablePlates, ids, 5, false);
  EXPECT_EQ(PlayerBoardParts_Count(kTablePlates), 5);
  EXPECT_EQ(PlayerBoardParts_FindIndex(kTablePlates, 8), 2);
  EXPECT_GE(PlayerBoardParts_FindIndex(kTablePlates, 3), 0);
  EXPECT_EQ(PlayerBoardParts_FindIndex(kTablePlates, 5), -1);
  EXPECT_EQ(PlayerBoardParts_FindIndex(kTablePlates, kPartCacheEmptyId), -1);
  IdList list;
  std::string rows = "header\r\n";
  for (int i = 0; i < 300; ++i) rows += std::to_string(i) + ",x\r\n";
  ReadIdColumn(rows, 0, 1, kPartCacheSlots, false, &list);
  EXPECT_EQ(list.count, kPartCacheSlots);
  PlayerBoardParts_ReleaseAll();
  EXPECT_EQ(PlayerBoardParts_Count(kTablePlates), 0);
  EXPECT_EQ(PlayerBoardParts_FindIndex(kTablePlates, 8), -1);
}

}  // namespace
