// The menu character picker without a window: the announcer list's reading,
// and the picker's decisions driven by pad 0 over the demo pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/sound_call_log.h"
#include "battle/data/chara_table.h"
#include "core/game_file.h"
#include "customize/customize_menu.h"
#include "customize/menu_character_menu.h"
#include "input/pad_input.h"
#include "save/play_points.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "scene/color_fade.h"

using namespace customize;

namespace {

namespace sd = save::sysdata;

TEST(AnnouncerList, RowsEndAtAnIncompleteRowAndAVoiceOutsideTheFlagsIsLeftOut) {
  AnnounceCharaList_LoadText(
      "name,chara,kind,folder,voice,bundle\r\n"
      "A,0,1,fa,3,-1\r\n"
      "B,1,2,fb,70,-1\r\n"   // 70 would reach past the 64 flags
      "C,2,3,fc,4,5\r\n"
      "D,3,3,,5,5\r\n"       // no folder: the list ends here
      "E,4,3,fe,6,5\r\n",
      "test list");
  ASSERT_EQ(AnnounceCharaList_Count(), 2);
  EXPECT_EQ(AnnounceCharaList_At(0)->name, "A");
  EXPECT_EQ(AnnounceCharaList_At(1)->folder, "fc");
  EXPECT_EQ(AnnounceCharaList_At(1)->voice, 4);
  EXPECT_EQ(AnnounceCharaList_At(2), nullptr);
  // Kind 1 is had only by buying, whatever its bundle; another kind by a
  // bundle 0..33 too.
  const std::unique_ptr<sd::SysSaveData> data = sd::NewRecord();
  AnnouncerEntry e;
  e.voice = 9;
  e.kind = 1;
  e.bundle = 0;
  EXPECT_FALSE(Announcer_IsAvailable(*data, e));
  e.kind = 3;
  EXPECT_TRUE(Announcer_IsAvailable(*data, e));
  e.bundle = 34;
  EXPECT_FALSE(Announcer_IsAvailable(*data, e));
  sd::MarkVoiceOwned(*data, 9);
  EXPECT_TRUE(Announcer_IsAvailable(*data, e));
  EXPECT_FALSE(Announcer_IsAvailable(*sd::NewRecord(), e)) << "owned in that record only";
}

class MenuCharacter : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetDataRoot(GAME_DATA_ROOT);
    battle::BtlCharaTbl_Init();
    input::ResetPadInputState();
    scene::ScreenFade_Stop();
    // The standard voice every player has, one to buy, one not for sale.
    AnnounceCharaList_LoadText(
        "name,chara,kind,folder,voice,bundle\r\n"
        "Standard,50,3,demo_a,50,0\r\n"
        "Demo A,0,1,demo_a,0,-1\r\n"
        "Demo B,1,2,demo_b,1,-1\r\n",
        "test list");
    log_ = std::make_unique<audio::SoundCallLog>();
    menu_ = CreateCustomizeMenu(kMenuMenuCharacter, *data_);
    ASSERT_NE(menu_, nullptr);
    menu_->Init();
    for (int i = 0; i < 60; ++i) Frame();
  }
  void TearDown() override {
    menu_.reset();
    input::ClearScriptedPads();
    input::ResetPadInputState();
    log_.reset();
    AnnounceCharaList_Load();
    core::SetDataRoot(".");
  }
  int32_t Frame(int32_t dir = 5, uint32_t buttons = 0) {
    input::SetScriptedPad(0, dir, buttons);
    input::UpdatePadInputsStep(1);
    const int32_t r = menu_->Update();
    menu_->Draw(0xFFFFFFFFu, 4);
    return r;
  }
  int32_t Press(int32_t dir, uint32_t buttons = 0) {
    const int32_t r = Frame(dir, buttons);
    for (int i = 0; i < 20; ++i) Frame();
    return r;
  }
  static uint32_t Decide() { return 1u << input::kPadFaceA; }
  int32_t Sounds(int32_t se) const {
    int32_t n = 0;
    for (int32_t e : log_->Elements(audio::SoundCall::kStartAtOnce)) n += e == se ? 1 : 0;
    return n;
  }

  // The system data the picker is handed.
  const std::unique_ptr<sd::SysSaveData> data_ = sd::NewRecord();
  std::unique_ptr<CCustomizeMenuBase> menu_;
  std::unique_ptr<audio::SoundCallLog> log_;
};

TEST_F(MenuCharacter, TheLastVoiceStaysABoughtOneJoinsAndOneNotForSaleIsRefused) {
  ASSERT_TRUE(sd::IsVoiceSelected(*data_, 50));
  ASSERT_EQ(sd::SelectedVoiceCount(*data_), 1);
  // The only voice in use: decide keeps it, silently.
  Press(5, Decide());
  EXPECT_TRUE(sd::IsVoiceSelected(*data_, 50));
  EXPECT_EQ(Sounds(kSeDecide), 0);

  // Buying with exactly the price leaves nothing.
  PlayPoints_Set(*data_, 5000);
  Press(6);
  Press(5, Decide());  // the question
  Press(5, Decide());  // yes
  EXPECT_EQ(PlayPoints_Get(), 0u);
  EXPECT_TRUE(sd::IsVoiceOwned(*data_, 0));
  EXPECT_TRUE(sd::IsVoiceSelected(*data_, 0));
  EXPECT_EQ(data_->voice_flags[0], 0) << "in the random pool";
  EXPECT_EQ(data_->settings[sd::kSetSystemVoice], 1);
  EXPECT_FALSE(sd::IsVoiceOwned(sd::Get(), 0)) << "the live record is not the picker's";

  // With two in use, one can go.
  const int32_t decides = Sounds(kSeDecide);
  Press(5, Decide());
  EXPECT_FALSE(sd::IsVoiceSelected(*data_, 0));
  EXPECT_EQ(data_->voice_flags[0], 1);
  EXPECT_EQ(Sounds(kSeDecide), decides + 1);

  // Not for sale: refused, nothing bought.
  const int32_t refusals = Sounds(kSeCancel);
  Press(6);
  Press(5, Decide());
  EXPECT_EQ(Sounds(kSeCancel), refusals + 1);
  EXPECT_FALSE(sd::IsVoiceOwned(*data_, 1));
  // Cancel leaves for the top menu.
  EXPECT_EQ(Press(5, 1u << input::kPadFaceB), kMenuTop);
}

TEST_F(MenuCharacter, TooFewPointsBuyNothing) {
  PlayPoints_Set(*data_, 4999);
  Press(6);
  Press(5, Decide());  // the notice
  Press(5, Decide());  // closed
  EXPECT_EQ(PlayPoints_Get(), 4999u);
  EXPECT_FALSE(sd::IsVoiceOwned(*data_, 0));
}

}  // namespace
