// The title words and their picker: group keys, the table's rows (words
// not offered, special words, the end of the table), and the picker driven
// with a pad as a player drives it: buying one word or all of them, the
// set-title question, the length limit, cancel, and what a title stored
// leaves in the profile and the save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "customize/customize_menu.h"
#include "customize/title_menu.h"
#include "customize/title_words.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "save/play_points.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"

using namespace customize;
namespace sd = save::sysdata;

namespace {

// Other keys go by their first letter in either case, as 10 plus its place in the alphabet counted
// from zero: "ab" gives 10, "others" 10 + 14 = 24 and "Zed" 10 + 25 = 35. A key that starts with a
// digit, or an empty one, gives -1.
TEST(TitleWords, GroupKeys) {
  struct Case {
    const char* key;
    int32_t group;
  };
  // The catch-all words reach group 36 although they begin with a letter;
  // "others" is a word of group O.
  for (const Case c : {Case{"aa", 0}, Case{"ka", 1}, Case{"wa", 9}, Case{"ab", 10}, Case{"Zed", 35},
                       Case{"number", 36}, Case{"numbers", 36}, Case{"other", 36}, Case{"others", 24},
                       Case{"medal", 36}, Case{"special", 36}, Case{"1st", -1}, Case{"", -1}})
    EXPECT_EQ(TitleGroupFromKey(c.key), c.group) << c.key;
}

// A row: number, word, marker, group key, listing value.
std::string TitleRow(int n, const std::string& word, const std::string& marker, const std::string& key, int listing) {
  // The cells count from 0: the key is cell 4, the loop's twelve commas open cells 5 to 16, and
  // the last comma puts the listing value in cell 17.
  std::string row = std::to_string(n) + "," + word + ",," + marker + "," + key;
  for (int c = 5; c < 17; ++c) row += ",";
  return row + "," + std::to_string(listing) + "\r\n";
}

TEST(TitleWords, RowsNotOfferedKeepTheirSlotAndTheTableEndsAtAMissingCell) {
  // Five rows come before the one with the empty key, so "Star" lands in slot 4. "After" is a good
  // row, there to show that nothing past the end is read.
  const std::string text = "header\r\n" + TitleRow(10, "Alpha", "n", "aa", -1) + TitleRow(11, "Hidden", "n", "aa", 0) +
                           TitleRow(12, "Odd", "n", "1x", -1) + TitleRow(9000, "Far", "n", "ka", -1) +
                           TitleRow(13, "Star", "special", "ka", -1) + "14,NoKey,,n,\r\n" +
                           TitleRow(15, "After", "n", "aa", -1);
  const TitleWordTable t = ParseTitleList(text, "TitleList.csv");
  ASSERT_EQ(t.count, 5u) << "the row without a group key ends the table";
  ASSERT_EQ(t.slots.size(), 5u);
  EXPECT_EQ(t.slots[0].text, "Alpha");
  EXPECT_EQ(t.slots[1].slot, 1);
  EXPECT_FALSE(t.slots[1].HasText()) << "a listing value of 0 is not offered";
  EXPECT_FALSE(t.slots[2].HasText()) << "a key of no group";
  EXPECT_FALSE(t.slots[3].HasText()) << "no ownership flag could hold number 9000";
  EXPECT_TRUE(t.slots[4].special);
  EXPECT_EQ(ParseTitleList("header only\r\n", "x").count, 0u);

  const std::unique_ptr<sd::SysSaveData> data = sd::NewRecord();
  TitleWords_Set(t);
  EXPECT_FALSE(IsTitleWordListed(*data, TitleWords().slots[4])) << "a special word waits to be owned";
  // One word costs 50 points and "Alpha" is the one word counted: slots 1 to 3 have no text, and
  // the special word is not yet owned.
  EXPECT_EQ(SumUnownedWordCost(*data), 50u);
  sd::MarkTitleWordOwned(*data, 13);
  EXPECT_TRUE(IsTitleWordListed(*data, TitleWords().slots[4]));
  EXPECT_FALSE(IsTitleWordListed(*sd::NewRecord(), TitleWords().slots[4])) << "owned in that record only";
  EXPECT_EQ(FindTitleWordSlot(13), 4);
  EXPECT_EQ(FindTitleWordSlot(99), -1);
  // The word table is shared by the whole process, so it is emptied again for the tests that
  // follow.
  TitleWords_Set({});
}

// The process id in the name keeps test processes running at the same time out of each other's
// folder.
const std::filesystem::path kTitleRoot =
    std::filesystem::temp_directory_path() / ("title_picker_tests_" + std::to_string(::getpid()));

// Removes the folder when the program exits. The object must stay below kTitleRoot: statics of one
// file are destroyed in reverse order, so the path is still alive here. The error code keeps a
// failed removal from throwing out of a destructor.
struct TitleRootCleanup {
  ~TitleRootCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(kTitleRoot, ec);
  }
} g_title_cleanup;

class TitlePicker : public ::testing::Test {
 protected:
  void SetUp() override {
    input::ResetPadInputState();
    input::ResetKeyboardContext();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    for (int i = 0; i < 4; ++i) input::GetPadConfig(i).ResetToDefaults();
    input::GetSystemPadConfig().ResetToDefaults();
    core::SetDataRoot(kTitleRoot.string());
    std::string rows;
    // Builds 111 text rows, all empty but row 11, which holds the wording the picker takes for no
    // title.
    for (int i = 0; i < 111; ++i) rows += (i == 11 ? "No title" : "") + std::string("\r\n");
    CustomizeText_Set(rows);
    // Numbers unlike the slots: ownership follows the number.
    TitleWordTable t;
    const std::vector<std::string> words = {"Brave ", "Calm ", "Fighter", "Rookie", "Extraordinarily "};
    for (size_t i = 0; i < words.size(); ++i) {
      TitleWordEntry e;
      e.slot = static_cast<int32_t>(i);
      // The five words get the numbers 100, 107, 114, 121 and 128, which the tests use below.
      e.number = 100 + static_cast<int32_t>(i) * 7;
      e.text = words[i];
      t.slots.push_back(e);
    }
    t.count = static_cast<uint32_t>(t.slots.size());
    TitleWords_Set(t);
    // The local player's result outlives a test, so the title and the counter are set afresh each
    // time.
    CPlayerResult& p = PlayerResult_GetLocal();
    p.SetTitle("Old Title");
    PlayerRecord_SetCounter(&p, kCounterSpecialTitle, 0);
  }
  void TearDown() override {
    menu_.reset();
    input::ClearScriptedPads();
    TitleWords_Set({});
    CustomizeText_Clear();
    input::ResetKeyboardContext();
  }

  void Open() {
    // A second call in one test replaces the menu. A failed ASSERT here leaves this helper only;
    // the test itself carries on.
    menu_ = CreateCustomizeMenu(kMenuTitle, *data_);
    ASSERT_NE(menu_, nullptr);
    menu_->Init();
    ASSERT_TRUE(menu_->IsLoaded()) << "loads without its text file";
  }
  // One frame with the pad in `dir` holding `buttons`, then one released.
  int32_t Press(int32_t dir, uint32_t buttons = 0) {
    input::SetScriptedPad(0, dir, buttons);
    input::UpdatePadInputsStep(1);
    const int32_t r = menu_->Update();
    input::SetScriptedPad(0, 5, 0);
    input::UpdatePadInputsStep(1);
    const int32_t after = menu_->Update();
    // The released frame updates the menu too, so a result from the first frame is kept rather
    // than overwritten by the second.
    return r != kMenuStay ? r : after;
  }
  int32_t Button(int32_t b) { return Press(5, 1u << b); }
  // Each Press is two updates, so Wait(12) lets 24 of them pass.
  void Wait(int frames) {
    for (int i = 0; i < frames; ++i) Press(5);
  }
  // Waits out a question's opening, answers it and waits out its closing;
  // a purchase opens on "no", the set-title question on "yes".
  int32_t Answer(bool yes, bool starts_on_no) {
    Wait(12);
    // Equal flags mean that the cursor stands on the other answer: yes with a start on "no" moves
    // up (8), no with a start on "yes" moves down (2). Otherwise the face button alone will do.
    if (yes == starts_on_no) Press(yes ? 8 : 2);
    int32_t r = Button(input::kPadFaceA);
    for (int i = 0; i < 12 && r == kMenuStay; ++i) r = Press(5);
    return r;
  }
  TitleMenuView View() const {
    TitleMenuView v;
    TitleMenu_View(menu_.get(), &v);
    return v;
  }
  void Down(int n) {
    for (int i = 0; i < n; ++i) Press(2);
  }
  void DecideOwned(int32_t index) {
    const int32_t at = View().cursor;
    // Goes down only, relying on five shown words and a cursor that wraps: from 4 to 3 is (3 - 4 +
    // 5) % 5 = 4 presses.
    Down((index - at + 5) % 5);
    Button(input::kPadFaceA);
  }

  // The system data the picker is handed.
  const std::unique_ptr<sd::SysSaveData> data_ = sd::NewRecord();
  // Declared after data_, so it is destroyed before the record it was given.
  std::unique_ptr<CCustomizeMenuBase> menu_;
};

TEST_F(TitlePicker, AWordBoughtIsPaidOwnedByItsNumberAndChosen) {
  // Enough for two words at 50 points: 120, then 70, then 20, which is too little for a third.
  PlayPoints_Set(*data_, 120);
  Open();
  Down(2);
  Button(input::kPadFaceA);  // "Fighter", not owned: the question
  ASSERT_TRUE(View().dialog_open);
  Answer(false, true);
  EXPECT_EQ(PlayPoints_Get(), 120u) << "declined";
  EXPECT_EQ(View().chosen, 0);
  Button(input::kPadFaceA);
  Answer(true, true);
  EXPECT_EQ(PlayPoints_Get(), 70u);
  EXPECT_TRUE(sd::IsTitleWordOwned(*data_, 114)) << "the title number, not the slot";
  EXPECT_FALSE(sd::IsTitleWordOwned(*data_, 2));
  EXPECT_EQ(View().composed, "Fighter");
  Down(1);
  Button(input::kPadFaceA);
  Answer(true, true);
  Down(1);
  Button(input::kPadFaceA);  // 20 points left: a notice, nothing bought
  Wait(12);
  Button(input::kPadFaceA);
  Wait(12);
  EXPECT_EQ(PlayPoints_Get(), 20u);
  EXPECT_FALSE(sd::IsTitleWordOwned(*data_, 128));
  // The words are joined as they are; a space appears only where a word's own text ends in one.
  EXPECT_EQ(View().composed, "FighterRookie");
}

TEST_F(TitlePicker, BuyingEverythingWithExactlyItsCostLeavesNothing) {
  // Five words at 50 points each.
  PlayPoints_Set(*data_, 250);
  // Cleared first, so that the pending save checked below can only come from the purchase.
  sd::ClearSavePending();
  Open();
  Button(input::kPadFaceX);
  Answer(true, true);
  EXPECT_EQ(PlayPoints_Get(), 0u);
  for (const TitleWordEntry& e : TitleWords().slots) EXPECT_TRUE(IsTitleWordOwned(*data_, e)) << e.text;
  EXPECT_EQ(sd::SavePending(), 1);
  Button(input::kPadFaceX);  // nothing left: a notice
  ASSERT_TRUE(View().dialog_open);
  Wait(12);
  Button(input::kPadFaceA);
  Wait(12);
  EXPECT_FALSE(View().dialog_open);
  EXPECT_EQ(PlayPoints_Get(), 0u);
}

TEST_F(TitlePicker, AThirdWordAsksNoDropsItYesStoresTheTitle) {
  for (int32_t n : {100, 107, 114, 121, 128}) sd::MarkTitleWordOwned(*data_, n);
  CPlayerResult& p = PlayerResult_GetLocal();
  PlayerRecord_SetCounter(&p, kCounterSpecialTitle, 1);
  // A count for kind 2 and the special title counter are planted here, so that the zeros checked
  // at the end show a real reset.
  p.SetCountByKind(2, 5);
  Open();
  DecideOwned(0);
  DecideOwned(1);
  DecideOwned(2);  // "Brave Calm Fighter": the question
  ASSERT_TRUE(View().dialog_open);
  EXPECT_EQ(Answer(false, false), kMenuStay);
  EXPECT_EQ(View().composed, "Brave Calm ");
  // "Brave Calm " is 11 bytes and this word 16. The 18 bytes of "Brave Calm Fighter" were accepted
  // above, so the limit lies between the two.
  DecideOwned(4);  // "Extraordinarily " would make 27 bytes
  Wait(12);
  Button(input::kPadFaceA);
  Wait(12);
  EXPECT_EQ(View().composed, "Brave Calm ") << "refused with a notice";
  EXPECT_EQ(p.Title(), "Old Title");
  DecideOwned(3);
  ASSERT_TRUE(View().dialog_open);
  EXPECT_EQ(Answer(true, false), kMenuCardInfo);
  EXPECT_EQ(p.Title(), "Brave Calm Rookie");
  // The card texts keep the words one by one, by their place in the title, beside the joined title
  // in the player's result.
  EXPECT_STREQ(sd::CardText(*data_, 0), "Brave ");
  EXPECT_STREQ(sd::CardText(*data_, 2), "Rookie");
  EXPECT_EQ(PlayerRecord_GetCounter(p, kCounterSpecialTitle), 0);
  EXPECT_EQ(p.GetPartIdByKind(2), 0) << "a special title's card character goes with it";
}

TEST_F(TitlePicker, CancelDropsTheLastWordThenLeavesWithTheTitleUntouched) {
  for (int32_t n : {100, 107}) sd::MarkTitleWordOwned(*data_, n);
  Open();
  DecideOwned(0);
  DecideOwned(1);
  EXPECT_EQ(Button(input::kPadFaceB), kMenuStay);
  EXPECT_EQ(View().composed, "Brave ");
  // This press drops "Brave " and leaves nothing chosen; the next one finds no word to drop and
  // leaves the menu.
  EXPECT_EQ(Button(input::kPadFaceB), kMenuStay);
  EXPECT_EQ(Button(input::kPadFaceB), kMenuCardInfo);
  EXPECT_EQ(PlayerResult_GetLocal().Title(), "Old Title");
}

TEST_F(TitlePicker, SettingNoWordsOrTheNoTitleWordStoresAnEmptyTitle) {
  Open();
  // Start asks the set-title question without waiting for a third word.
  Button(input::kPadStart);
  EXPECT_EQ(Answer(true, false), kMenuCardInfo);
  EXPECT_EQ(PlayerResult_GetLocal().Title(), "");
  // A word that reads as the no-title word is no title either.
  TitleWordTable t = TitleWords();
  // Must match text row 11 from SetUp exactly.
  t.slots[0].text = "No title";
  TitleWords_Set(t);
  sd::MarkTitleWordOwned(*data_, 100);
  // The first half left the title empty, so without this the last check would pass even if nothing
  // were stored.
  PlayerResult_GetLocal().SetTitle("Old Title");
  Open();
  DecideOwned(0);
  Button(input::kPadStart);
  EXPECT_EQ(Answer(true, false), kMenuCardInfo);
  EXPECT_EQ(PlayerResult_GetLocal().Title(), "");
}

TEST_F(TitlePicker, AnEmptyGroupAndTheOwnedFilterIgnoreDecide) {
  PlayPoints_Set(*data_, 500);
  Open();
  Button(input::kPadFaceY);  // owned only: nothing owned yet
  EXPECT_EQ(View().shown, 0);
  // With no word shown there is no row under the cursor, so neither deciding nor moving may open a
  // question.
  Button(input::kPadFaceA);
  Press(2);
  EXPECT_FALSE(View().dialog_open);
  Button(input::kPadFaceY);
  EXPECT_EQ(View().shown, 5);
  Button(input::kPadRightShoulder);  // group 1 has no words
  EXPECT_EQ(View().group, 1);
  Button(input::kPadFaceA);
  EXPECT_FALSE(View().dialog_open);
  // Two presses: from group 1 to 0, then round to 36.
  Button(input::kPadLeftShoulder);
  Button(input::kPadLeftShoulder);
  EXPECT_EQ(View().group, 36) << "before the first group comes the last";
}

}  // namespace
