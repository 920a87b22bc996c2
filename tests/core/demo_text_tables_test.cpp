// The text tables of the demo data set, loaded the way start-up loads them.
#include <gtest/gtest.h>

#include <string>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/text_filter.h"
#include "core/text_reader.h"

using namespace core;

namespace {

// The data root, save root, text filters and UTF-8 table are all global, so the fixture saves or
// clears them around each test. Without that, a table or root left by one test would decide the
// result of the next.
class DemoTextTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_data_ = GetDataRoot();
    old_save_ = GetSaveRoot();
    SetDataRoot(GAME_DATA_ROOT);
    SetSaveRoot(GAME_DATA_ROOT);
    ResetTextFilters();
  }
  void TearDown() override {
    ResetTextFilters();
    GetUtf8TextData().table.Clear();
    SetDataRoot(old_data_);
    SetSaveRoot(old_save_);
  }
  // The strings in this source are UTF-8, while the filters work on game text, so the test words
  // are converted first.
  static std::string Sjis(const std::string& utf8) {
    std::string out;
    Utf8ToGameText(0, utf8, &out);
    return out;
  }
  std::string old_data_;
  std::string old_save_;
};

TEST_F(DemoTextTablesTest, Utf8TableHoldsTheFirstCells) {
  GetUtf8TextData().table.LoadUtf8Table();
  ASSERT_GE(GetUtf8TextData().table.GetCount(), 2u);
  EXPECT_STREQ(GetUtf8TextData().table.Get(1), "Ready?");
}

TEST_F(DemoTextTablesTest, FiltersCatchTheirWordsInEveryWriting) {
  SetUpTextFilters();
  ASSERT_GT(GetBannedWordCount(), 0u);
  struct Case {
    std::string utf8;
    bool clean;
  };
  const Case cases[] = {
      {"hello there", true},
      {"ngword", false},
      {"ｎｇｗｏｒｄ", false},          // full-width lower case
      {"すぱむ", false},                 // hiragana for a katakana word
      {"ダメワ－ド", false},             // a look-alike for the long vowel mark
      {"ダメ", true},
  };
  for (const Case& c : cases) {
    std::string text = Sjis(c.utf8);
    // CheckAndMaskText gets a writable pointer and no length. The text is therefore padded with
    // zeros to kFilterTextCapacity, the same count as the marks array.
    text.resize(kFilterTextCapacity, '\0');
    uint32_t marks[kFilterTextCapacity];
    EXPECT_EQ(CheckAndMaskText(false, text.data(), marks), c.clean) << c.utf8;
  }
  // Ten full-width digits in groups of 3, 4 and 3 are expected to give 0, while eight ASCII digits
  // split by a space give 1.
  const std::string nine = Sjis("０９０-１２３４-５６７");
  EXPECT_EQ(CheckPhoneNumberText(nine.data(), static_cast<uint32_t>(nine.size())), 0);
  const std::string eight = Sjis("ID 1234 5678");
  EXPECT_EQ(CheckPhoneNumberText(eight.data(), static_cast<uint32_t>(eight.size())), 1);
}

}  // namespace
