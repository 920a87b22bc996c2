// The board-list pickers of the card's parts: which items decide puts on
// the card, offers or refuses; buying one, buying everything (only what a
// purchase grants is charged) and the notices when points are short; the
// answers given through the yes/no question as a player gives them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_call_log.h"
#include "core/game_file.h"
#include "customize/board_list_menu.h"
#include "customize/customize_items.h"
#include "customize/customize_menu.h"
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

// Virtual key codes: 0x26 and 0x28 are the up and down arrows, and a letter key's code is its
// capital letter.
constexpr int kBoardUp = 0x26, kBoardDown = 0x28, kBoardDecide = 'X', kBoardCancel = 'Z';

// Replaces the state of the whole keyboard, so a key not listed counts as released and an empty
// list lets go of everything. The pad step afterwards turns that state into the input the menus
// read.
void BoardKeys(std::initializer_list<int> keys) {
  uint8_t bytes[256] = {};
  for (int k : keys) bytes[k & 0xFF] = 0x80;
  vrk::InputDeviceManager::Instance().GetKeyboard()->SetState(1, bytes);
  input::UpdatePadInputsStep(1);
}

CustomizeItemRow Item(int32_t id, int32_t cost, int32_t unlock_index, int32_t group) {
  CustomizeItemRow r;
  r.id = id;
  r.name = "item " + std::to_string(id);
  r.cost = cost;
  r.unlock_index = unlock_index;
  r.unlock_group = group;
  return r;
}

// The unlock index decides the state: free is selectable, a negative index is for sale until
// owned, and an index from 0 up stays locked until its condition's flag is set in the record.
TEST(BoardListItems, DecideSelectsOwnedFreeAndUnlockedItemsAndOffersTheRest) {
  const std::unique_ptr<sd::SysSaveData> data = sd::NewRecord();
  CustomizeItemTable t;
  t.rows = {Item(7, 0, kUnlockFree, -1), Item(8, 50, 3, 2), Item(9, 50, kUnlockBought, -1), Item(10, 50, -2, -1)};
  CustomizeItems_Set(kItemFrame, t);
  EXPECT_EQ(CustomizeItemState(*data, t.rows[0], kLetterD, false), kItemSelectable);
  EXPECT_EQ(CustomizeItemState(*data, t.rows[1], kLetterD, false), kItemLocked);
  EXPECT_EQ(CustomizeItemState(*data, t.rows[2], kLetterD, false), kItemPurchasable);
  EXPECT_EQ(CustomizeItemState(*data, t.rows[2], kLetterD, true), kItemSelectable) << "owned";
  EXPECT_EQ(CustomizeItemState(*data, t.rows[3], kLetterD, false), kItemPurchasable) << "any negative index is sold";
  t.rows[1].unlock_group = 2;
  CustomizeItems_Set(kItemFrame, t);
  // The arguments are group 2, then index 3, matching row 1. The frame table has to be set
  // beforehand, because an unlock that no row carries leaves its flag clear.
  CustomizeItems_Unlock(*data, kLetterD, 2, 3);
  EXPECT_EQ(CustomizeItemState(*data, t.rows[1], kLetterD, false), kItemSelectable);
  EXPECT_EQ(CustomizeItemState(*sd::NewRecord(), t.rows[1], kLetterD, false), kItemLocked)
      << "another record's flag stays clear";
  // The item tables are shared by the whole program, so they are released before another test
  // runs.
  CustomizeItems_ReleaseAll();
}

TEST(BoardListItems, BuyingEverythingChargesOnlyWhatItGrants) {
  const std::unique_ptr<sd::SysSaveData> data = sd::NewRecord();
  CustomizeItemTable t;
  // Item 0 is owned by every new profile; item 2 is free anyway and item 3
  // waits for its condition: buying everything grants neither.
  t.rows = {Item(0, 100, kUnlockBought, -1), Item(1, 200, kUnlockBought, -1), Item(2, 300, kUnlockFree, -1),
            Item(3, 400, 0, 0), Item(4, 50, -2, -1)};
  // Items 1 and 4 count: 200 + 50 = 250. Once item 1 is on the owned list its 200 drops out and 50
  // remains.
  EXPECT_EQ(BuyEverythingCost(*data, t, kItemPanel), 250u);
  sd::AppendUnlockList(*data, kLetterC, 1);
  EXPECT_EQ(BuyEverythingCost(*data, t, kItemPanel), 50u);
}

// The process id keeps test programs running at the same time from sharing a folder.
const std::filesystem::path kBoardRoot =
    std::filesystem::temp_directory_path() / ("board_list_tests_" + std::to_string(::getpid()));

class BoardListPicker : public ::testing::Test {
 protected:
  // Input, pad settings, the profile's parts and the item tables outlive a test, so they are put
  // into a known state here before a picker is opened.
  void SetUp() override {
    input::ResetPadInputState();
    input::ResetKeyboardContext();
    vrk::InputDeviceManager::Instance().CreateKeyboard();
    for (int i = 0; i < 4; ++i) input::GetPadConfig(i).ResetToDefaults();
    input::GetSystemPadConfig().ResetToDefaults();
    core::SetDataRoot(kBoardRoot.string());
    CPlayerResult& p = PlayerResult_GetLocal();
    for (int32_t k = 0; k < 4; ++k) p.SetCountByKind(k, 0);
    CustomizeItemTable t;
    // The tests step through these rows by position: free, 500 points, locked behind a condition,
    // 300 points. Changing the order or a cost changes what the key presses and point totals below
    // mean.
    t.rows = {Item(0, 0, kUnlockFree, -1), Item(1, 500, kUnlockBought, -1), Item(2, 0, 0, 0),
              Item(3, 300, kUnlockBought, -1)};
    CustomizeItems_Set(kItemFrame, t);
    log_ = std::make_unique<audio::SoundCallLog>();
  }
  void TearDown() override {
    CustomizeItems_ReleaseAll();
    log_.reset();
    input::ResetKeyboardContext();
  }
  std::unique_ptr<CCustomizeMenuBase> Open() {
    std::unique_ptr<CCustomizeMenuBase> m = CreateCustomizeMenu(kMenuFrame, *data_);
    m->Init();
    return m;
  }
  // Runs two updates: one with the keys down, whose answer is returned, and one with them
  // released, whose answer is dropped. Without the release, pressing the same key again would look
  // like holding it. An empty list gives two idle updates.
  static int32_t Press(CCustomizeMenuBase& m, std::initializer_list<int> keys) {
    BoardKeys(keys);
    const int32_t r = m.Update();
    BoardKeys({});
    m.Update();
    return r;
  }
  // Waits out the question's opening, answers it (the cursor starts on
  // "no") and waits out its closing.
  static void Answer(CCustomizeMenuBase& m, bool yes) {
    // Twelve empty presses make 24 idle updates.
    for (int i = 0; i < 12; ++i) Press(m, {});
    if (yes) Press(m, {kBoardUp});
    Press(m, {kBoardDecide});
    for (int i = 0; i < 12; ++i) Press(m, {});
  }
  static void Down(CCustomizeMenuBase& m, int times) {
    for (int i = 0; i < times; ++i) Press(m, {kBoardDown});
  }
  std::unique_ptr<audio::SoundCallLog> log_;
  // The system data the picker is handed, as the shell hands it the run's.
  const std::unique_ptr<sd::SysSaveData> data_ = sd::NewRecord();
};

TEST_F(BoardListPicker, AnItemBoughtIsPaidOwnedAndOnTheCard) {
  // 600 points pay for item 1 at 500 and leave 100, too few for item 3 at 300. The spent total is
  // cleared after the points are set, because lowering the points counts as spending. The save
  // request is cleared last, so that the checks below see what the picker asks for.
  PlayPoints_Set(*data_, 600);
  data_->total_c = 0;
  sd::ClearSavePending();
  std::unique_ptr<CCustomizeMenuBase> picker = Open();
  EXPECT_EQ(Press(*picker, {kBoardDecide}), kMenuStay) << "the free item, already on the card";
  EXPECT_EQ(sd::SavePending(), 0) << "an unchanged part asks for no save";
  Down(*picker, 1);
  Press(*picker, {kBoardDecide});
  Answer(*picker, false);
  EXPECT_EQ(PlayPoints_Get(), 600u) << "declined";
  // Declining leaves the cursor on item 1, so the same key asks again.
  Press(*picker, {kBoardDecide});
  Answer(*picker, true);
  EXPECT_EQ(PlayPoints_Get(), 100u);
  EXPECT_EQ(data_->total_c, 500u);
  EXPECT_TRUE(CustomizeItems_IsOwned(*data_, kItemFrame, 1));
  EXPECT_EQ(PlayerResult_GetLocal().GetPartIdByKind(0), 1);
  EXPECT_EQ(sd::SavePending(), 1);
  // The locked item does nothing; the one too dear for 100 points gets a
  // notice and no question.
  Down(*picker, 1);
  Press(*picker, {kBoardDecide});
  EXPECT_EQ(PlayerResult_GetLocal().GetPartIdByKind(0), 1);
  Down(*picker, 1);
  Press(*picker, {kBoardDecide});
  // Answers as if there were a question: had one opened, this "yes" would have tried to buy item
  // 3. Unchanged points and an unowned item show that nothing was sold.
  Answer(*picker, true);
  EXPECT_EQ(PlayPoints_Get(), 100u);
  EXPECT_FALSE(CustomizeItems_IsOwned(*data_, kItemFrame, 3));
  // Cancel returns the menu to go to next instead of kMenuStay.
  EXPECT_EQ(Press(*picker, {kBoardCancel}), kMenuCardPlate);
}

TEST_F(BoardListPicker, BuyingEverythingWithExactlyItsCostLeavesNothing) {
  // Exactly 500 + 300 for items 1 and 3; the free item and the locked one add nothing. This is the
  // boundary where the points equal the cost, which must still be enough.
  PlayPoints_Set(*data_, 800);
  std::unique_ptr<CCustomizeMenuBase> picker = Open();
  Press(*picker, {'C'});  // the first button: buy everything
  Answer(*picker, true);
  EXPECT_EQ(PlayPoints_Get(), 0u);
  EXPECT_TRUE(CustomizeItems_IsOwned(*data_, kItemFrame, 1));
  EXPECT_TRUE(CustomizeItems_IsOwned(*data_, kItemFrame, 3));
  EXPECT_FALSE(CustomizeItems_IsOwned(*data_, kItemFrame, 2)) << "a condition's item is not sold";
  EXPECT_FALSE(CustomizeItems_IsOwned(sd::Get(), kItemFrame, 1)) << "the live record is not the picker's";
}

}  // namespace
