// Language fonts and text resources read from a scratch data root.
#include "gfx/language_font.h"

#include <gtest/gtest.h>

#include <string>

#include "core/search_path_setup.h"
#include "gfx/bmfont.h"
#include "support/temp_game_folder.h"

using namespace core;

namespace gfx {
namespace {

// Builds the bytes of a font with the single glyph A. The name is stored inside the file, so a
// test can tell from a loaded slot which file it came from.
std::vector<uint8_t> FontFile(const std::string& name, uint16_t line_height) {
  BMFontFileData f;
  f.font_name = name;
  f.line_height = line_height;
  f.pages = {"none.png"};
  BMFontCharRecord r;
  r.id = 'A';
  r.width = 5;
  r.height = 5;
  r.xadvance = 6;
  f.chars.push_back(r);
  return WriteBMFontFile(f);
}

class LanguageFontTest : public ::testing::Test {
 protected:
  // The path list is written before the search paths are set up. Its english row names lang_en/,
  // the only folder that gets a NewCezanne-B_16 file.
  void SetUp() override {
    folder_.Put("System/LanguageFirstPathList.csv", "japanese,\r\nenglish,lang_en/\r\n");
    SetUpStartSearchPaths(0);
    const char* jp[] = {"NewCezanne-B_18", "NewCezanne-B_22", "NewCezanne-B_30", "RodinCattleya-B_16"};
    for (const char* n : jp) folder_.PutBytes(std::string("grpdat/Font/") + n + ".fnt", FontFile(n, 20));
    // The inner name differs from the file name here, unlike in the four Japanese fonts, so the
    // English font cannot be mistaken for one of them.
    folder_.PutBytes("lang_en/grpdat/Font/NewCezanne-B_16.fnt", FontFile("english 16", 20));
    LanguageFontSize_Reset();
  }
  // Fonts, size rows, replace words and messages are reached through free functions and outlive
  // the fixture, so each test has to clear them for the next.
  void TearDown() override {
    UnloadAllFonts();
    LanguageFontSize_Reset();
    ReplaceSystemWord_Release();
    ReleaseSystemMessages();
  }
  // An empty slot gives a readable word instead of a null dereference, so a missing font shows up
  // as a plain mismatch.
  static std::string Name(int slot) { return GetBMFont(slot) ? GetBMFont(slot)->File().font_name : "(empty)"; }
  TempGameFolder folder_;
};

TEST_F(LanguageFontTest, EnglishPutsItsOwnFontInSlotZero) {
  // Counting rows from 0, English slots 0 to 3 use rows 4 to 7. The scale is a percentage of the
  // line height of 20: 30 wide gives 30 * 100 / 20 = 150, and 10 wide gives 50.
  folder_.Put("System/str_jp/LanguageFontSize.csv",
              "n,name,w,h\r\n1,a,0,0\r\n2,b,0,0\r\n3,c,0,0\r\n4,d,0,0\r\n5,e,30,40\r\n6,f,40,40\r\n"
              "7,g,10,20\r\n8,h,0,5\r\n");
  ASSERT_TRUE(LanguageFontSize_Load());
  SetFontLanguage(1);
  EXPECT_EQ(Name(0), "english 16");
  EXPECT_EQ(GetBMFont(0)->kind_, 1);
  EXPECT_EQ(Name(1), "NewCezanne-B_22");
  EXPECT_EQ(Name(2), "NewCezanne-B_30");
  EXPECT_EQ(Name(3), "RodinCattleya-B_16");
  EXPECT_EQ(GetBMFont(0)->base_scale_x, 150);  // size row 4 on line height 20
  EXPECT_EQ(GetBMFont(0)->base_scale_y, 200);
  EXPECT_EQ(GetBMFont(1)->base_scale_x, 200);
  EXPECT_EQ(GetBMFont(2)->base_scale_x, 50);
  EXPECT_EQ(GetBMFont(2)->base_scale_y, 100);
  EXPECT_EQ(GetBMFont(3)->base_scale_x, 100) << "a width of 0 leaves the scale alone";
  EXPECT_EQ(GetBMFont(4), nullptr);
  EXPECT_EQ(GetLanguageSpacingD(), 6);
}

TEST_F(LanguageFontTest, JapaneseIsLoadedOnceAndShared) {
  SetFontLanguage(0);
  CBMFont* first = GetBMFont(4);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsLoaded());
  // With Japanese active, slots 0 to 3 point at the fonts owned by slots 4 to 7, so the pointers
  // themselves must be equal.
  EXPECT_EQ(GetBMFont(0), first);
  EXPECT_EQ(Name(7), "RodinCattleya-B_16");
  SetFontLanguage(1);
  EXPECT_EQ(GetBMFont(4), first) << "the Japanese set stays across a switch";
  SetFontLanguage(0);
  EXPECT_EQ(GetBMFont(4), first);
  EXPECT_EQ(GetBMFont(3), GetBMFont(7));
  EXPECT_EQ(GetLanguageSpacingD(), 2);
  EXPECT_EQ(GetLanguageSpacingB(), 3);
  UnloadActiveFonts();
  EXPECT_EQ(GetBMFont(0), nullptr);
  EXPECT_EQ(GetBMFont(4), first) << "freeing a sharing slot leaves the owner";
  EXPECT_EQ(GetLanguageSpacingB(), 0);
}

TEST_F(LanguageFontTest, MissingFontFilesLeaveEmptyFonts) {
  // No font files exist for this language. The slot still gets an object, so callers may measure
  // text without a null check and get 0.
  SetFontLanguage(2);
  ASSERT_NE(GetBMFont(0), nullptr);
  EXPECT_FALSE(GetBMFont(0)->IsLoaded());
  EXPECT_EQ(GetBMFont(0)->GetTextWidth("A"), 0u);
  // Font 8 is in neither folder and its path falls back to the plain root, while font 4 is found
  // under lang_en.
  EXPECT_EQ(LanguageFontPath(8), "./grpdat/Font/NotoSansCJKtc-Bold_18.fnt");
  EXPECT_EQ(LanguageFontPath(4), "./lang_en/grpdat/Font/NewCezanne-B_16.fnt");
}

TEST_F(LanguageFontTest, ReplaceWordListsStopAtTheFirstIncompleteRow) {
  // Row E has an empty second cell, so reading ends there with four pairs, and F is left out
  // although it is complete.
  folder_.Put("System/str_jp/global_replace_word.csv", "A,1\r\nB,2\r\nC,3\r\nD,4\r\nE,\r\nF,6\r\n");
  folder_.Put("System/str_jp/key_guide_replace_word.csv", "BTN,Button\r\n");
  EXPECT_TRUE(LoadReplaceWordLists());
  EXPECT_EQ(GetGlobalReplaceWords().PairCount(), 4u);
  EXPECT_STREQ(GetGlobalReplaceWords().Find("C"), "3");
  EXPECT_EQ(GetGlobalReplaceWords().Find("c"), nullptr) << "keys match exactly";
  EXPECT_EQ(GetKeyGuideReplaceList(), &GetKeyGuideReplaceWords());
  int32_t consumed = 0;
  EXPECT_STREQ(GetKeyGuideReplaceWords().ReplaceTag("<BTN>x", &consumed), "Button");
  // The count covers both brackets: <BTN> is 5 characters, and the x after it is left for the
  // caller.
  EXPECT_EQ(consumed, 5);
  EXPECT_EQ(GetKeyGuideReplaceWords().ReplaceTag("<>x", &consumed), nullptr);
  EXPECT_EQ(GetKeyGuideReplaceWords().ReplaceTag("<BTN", &consumed), nullptr);
  std::string long_key = "<" + std::string(2000, 'k') + ">";
  EXPECT_EQ(GetKeyGuideReplaceWords().ReplaceTag(long_key.c_str(), &consumed), nullptr);
  // A nonzero switch hides even stored words. It is a global, so it goes back to 0 before the
  // lookups that follow.
  g_ReplaceSwitch = 1;
  EXPECT_EQ(GetGlobalReplaceWords().Find("A"), nullptr);
  g_ReplaceSwitch = 0;
  // A failed load must not leave the words of the previous one behind, hence the count of 0 below.
  std::filesystem::remove(std::filesystem::path(folder_.root()) / "System/str_jp/global_replace_word.csv");
  EXPECT_FALSE(LoadReplaceWordLists());
  EXPECT_EQ(GetGlobalReplaceWords().PairCount(), 0u);
}

TEST_F(LanguageFontTest, SystemMessagesAndGlyphImageList) {
  EXPECT_FALSE(LoadSystemMessages());
  // An empty text and a blank line both read as null, yet the blank line still takes up index 2,
  // so the last row is found at 3.
  folder_.Put("System/str_jp/SystemMessage.csv", "0,first\r\n1,\r\n\r\n3,fourth\r\n");
  ASSERT_TRUE(LoadSystemMessages());
  EXPECT_STREQ(GetSystemMessage(0), "first");
  EXPECT_EQ(GetSystemMessage(1), nullptr);
  EXPECT_EQ(GetSystemMessage(2), nullptr);
  EXPECT_STREQ(GetSystemMessage(3), "fourth");
  EXPECT_EQ(GetSystemMessage(4), nullptr);
  EXPECT_EQ(GetSystemMessage(9), nullptr);
  std::string list;
  // Ten rows meet an array of eight entries: the load has to stop at set7 rather than write past
  // the end.
  for (int i = 0; i < 10; ++i) list += "24,set" + std::to_string(i) + ",2\r\n";
  folder_.Put("grpdat/FontEx/FontExList.csv", list);
  FontExListEntry e[8];
  EXPECT_EQ(LoadFontExList(e), 8);
  EXPECT_STREQ(e[7].name, "set7");
  EXPECT_EQ(e[7].page_count, 2);
  // The second row lacks its page count and ends the list, so the complete third row is not
  // counted.
  folder_.Put("grpdat/FontEx/FontExList.csv", "24,a,1\r\n32,b\r\n40,c,1\r\n");
  EXPECT_EQ(LoadFontExList(e), 1);
}

TEST_F(LanguageFontTest, ApplicationVersionText) {
  struct Case {
    const char* text;
    const char* version;
    bool valid;
  };
  // One or two leading digits are accepted and the text after them is ignored. A third digit, or
  // no digit at the start, leaves the version empty and invalid.
  const Case cases[] = {{"12abc", "12", true}, {"7\r\n", "7", true}, {"123", "", false}, {"x1", "", false}};
  for (const Case& c : cases) {
    folder_.Put("grpdat/Network/csv/ver_app_steam.txt", c.text);
    InitVersionInfo(1, 0, 5);
    EXPECT_EQ(GetAppVersion(), c.version) << c.text;
    EXPECT_EQ(IsAppVersionValid(), c.valid) << c.text;
  }
  // The file's number is kept as text, so its leading zero survives: 1, then 0 and 5 joined, then
  // 09.
  folder_.Put("grpdat/Network/csv/ver_app_steam.txt", "09");
  InitVersionInfo(1, 0, 5);
  EXPECT_EQ(JoinThreePartName(), "1.05.09");
}

}  // namespace
}  // namespace gfx
