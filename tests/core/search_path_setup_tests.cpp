/*
 * Checks how the start-up search paths are built from two CSV lists in the System folder, and how
 * storefront language names map to language kinds. Each path test writes its lists into a
 * temporary folder, calls SetUpStartSearchPaths with a language kind and reads the slots back
 * through free functions. The files must be in place before that call, and the lookups come after
 * it.
 */
#include "core/search_path_setup.h"

#include <gtest/gtest.h>

#include "support/temp_game_folder.h"

using namespace core;

namespace {

// The row number is the language kind: row 1 is English and row 7 German.
const char kLanguageList[] =
    "Japanese,lang_jp/\r\nEnglish,lang_en/\r\nTChinese,lang_tc/\r\nSChinese,lang_sc/\r\nKorean,lang_kr/\r\n"
    "French,lang_fr/\r\nItalian,lang_it/\r\nGerman,lang_de/\r\nSpanish,lang_es/\r\n";

class SearchPathSetupTest : public ::testing::Test {
 protected:
  TempGameFolder folder_;
};

TEST_F(SearchPathSetupTest, ListsPresentOrMissingTable) {
  struct Case {
    const char* name;
    bool languageList;
    bool regionList;
    int languageKind;
    const char* path1;
    const char* path2;
  } cases[] = {
      {"both lists", true, true, 1, "lang_en/", "region_eu/"},
      {"language list only", true, false, 7, "lang_de/", ""},
      {"region list only", false, true, 1, "region_eu/", ""},
      {"neither", false, false, 1, "", ""},
      {"kind outside 0..8", true, true, 9, "", "region_eu/"},
  };
  for (const Case& c : cases) {
    // The cases share one folder, so a list left by the case before would count as present.
    std::filesystem::remove_all(std::filesystem::path(folder_.root()) / "System");
    if (c.languageList) folder_.Put("System/LanguageFirstPathList.csv", kLanguageList);
    if (c.regionList) folder_.Put("System/RegionPathList.csv", "Europe,region_eu/\n");
    SetUpStartSearchPaths(c.languageKind);
    EXPECT_STREQ(GetSearchPath(0), "___Pw/") << c.name;
    // A missing list takes no slot, so the region path moves up to 1. A list that is present keeps
    // its slot even when kind 9 matches no row.
    EXPECT_STREQ(GetSearchPath(1), c.path1) << c.name;
    EXPECT_STREQ(GetSearchPath(2), c.path2) << c.name;
    EXPECT_STREQ(GetSearchPath(3), "") << c.name;
    EXPECT_EQ(GetLanguageSearchPathIndex(), 1) << c.name;
  }
}

TEST_F(SearchPathSetupTest, LanguageTableKeepsEveryRow) {
  // Row b stays as an empty entry; dropping it would move third/ from 2 to 1.
  folder_.Put("System/LanguageFirstPathList.csv", "a,first/\nb\nc,third/\n");
  SetUpStartSearchPaths(1);  // row 1 has no second field: no language path
  EXPECT_EQ(GetLanguagePathEntry(0), "first/");
  EXPECT_EQ(GetLanguagePathEntry(1), "");
  EXPECT_EQ(GetLanguagePathEntry(2), "third/");
  EXPECT_EQ(GetLanguagePathEntry(8), "");
  EXPECT_EQ(GetLanguagePathEntry(9), "");
  EXPECT_FALSE(IsSearchPathSet(1));
}

TEST_F(SearchPathSetupTest, OversizedListsAndEntriesAreIgnored) {
  // The first row is valid, so an unset path shows that the whole 1112-byte file is refused, not
  // cut short.
  std::string big = "x,lang_big/\n" + std::string(1100, '#');
  folder_.Put("System/LanguageFirstPathList.csv", big);
  folder_.Put("System/RegionPathList.csv", "r," + std::string(40, 'r') + "\n");
  testing::internal::CaptureStderr();
  SetUpStartSearchPaths(0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(IsSearchPathSet(1));
  EXPECT_FALSE(IsSearchPathSet(2));
  EXPECT_EQ(GetRegionPath(), "");
  EXPECT_NE(err.find("too large"), std::string::npos) << err;
}

TEST(StorefrontLanguage, NameToKindTable) {
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"japanese", 0}, {"english", 1}, {"tchinese", 2}, {"schinese", 3}, {"koreana", 4},
               {"french", 5},   {"italian", 6}, {"german", 7},   {"spanish", 8},  {"klingon", 1},
               {"", 1},         {"German", 1}};
  // Names match by exact case, and unknown ones fall back to 1: german gives 7 but German gives 1.
  for (const Case& c : cases) EXPECT_EQ(LanguageKindFromStorefrontName(c.name), c.kind) << c.name;
}

}  // namespace
