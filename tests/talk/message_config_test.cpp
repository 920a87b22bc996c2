// The message configuration store and the talk's interface texts.
#include <gtest/gtest.h>

#include <string>

#include "talk/message_config.h"
#include "talk_fixture.h"

namespace {

using namespace talk;

// Checks the store that keeps message configuration files in numbered slots, the position formulas
// that read its current slot, the interface text table and the font draw table. The fixture writes
// an arcade file with many keys and a story file with one, then empties the process-wide store so
// that each case starts with nothing loaded. The slot cases use a store of their own, while the
// accessor case goes through the shared one.
class MessageConfigTest : public talktest::TalkDataTest {
 protected:
  void SetUp() override {
    TalkDataTest::SetUp();
    Write(kArcadeMessageConfigPath,
          "[CHARACTER]\nTALK_CHARA_IN_DEF_OFFSET_POS_X=200\nTALK_CHARA_OUT_DEF_OFFSET_POS_X=300\n"
          "TALK_CHARA_BACK_OFFSET_POS_X=100\nTALK_CHARA_FRONT_OFFSET_POS_X=40\nDEF_YURE_SIZE_H=12\n"
          "[NAME]\nNORMAL_FONT_H=28\nTALK_CHARA_NAME_LR_SPACE_W=90\nTALK_CHARA_NAME_DEF_POS_Y_BASE=500\n"
          "[MESSAGE]\nNORMAL_FONT_H=30\nRUBY_FONT_H=10\nCORRECT_ADD_LINE_H=4\nTALK_MESSAGE_DEF_POS_X=abc\n");
    // The one key here is also in the arcade file with another value, 250 against 200, so a single
    // read tells which slot is current.
    Write(kStoryMessageConfigPath, "// the story's\n[CHARACTER]\nTALK_CHARA_IN_DEF_OFFSET_POS_X=250\n");
    UnloadAllMessageConfigs();
  }
};

TEST_F(MessageConfigTest, SlotsLoadSelectAndUnload) {
  CTalkMessageConfig store;
  EXPECT_EQ(store.Current(), -1);
  ASSERT_TRUE(store.Load(kArcadeMessageConfigPath));
  ASSERT_TRUE(store.Load(kStoryMessageConfigPath));
  EXPECT_EQ(store.FindSlot(kArcadeMessageConfigPath), 0);
  EXPECT_EQ(store.FindSlot(kStoryMessageConfigPath), 1);
  EXPECT_EQ(store.Current(), 1);
  EXPECT_EQ(store.GetInt(kCfgCharacter, kKeyCharaInOffsetX), 250);
  EXPECT_EQ(store.Select(kArcadeMessageConfigPath), 0);
  EXPECT_EQ(store.GetInt(kCfgCharacter, kKeyCharaInOffsetX), 200);
  // A name no slot holds leaves the current slot.
  EXPECT_EQ(store.Select("BattleRes/talk/script/Other.ini"), -1);
  EXPECT_EQ(store.Current(), 0);
  // Loading a held file again keeps one slot for it and makes it current.
  ASSERT_TRUE(store.Load(kStoryMessageConfigPath));
  EXPECT_EQ(store.FindSlot(kStoryMessageConfigPath), 1);
  EXPECT_EQ(store.Current(), 1);

  // Unloading drops the values but not the file names or the current index, so a later load of
  // either file finds its old slot again.
  store.UnloadAll();
  EXPECT_TRUE(store.HoldsFile(kArcadeMessageConfigPath));
  EXPECT_TRUE(store.HoldsFile(kStoryMessageConfigPath));
  EXPECT_EQ(store.Current(), 1);
  // Starts as true so that the false below can only have come from the call.
  bool present = true;
  EXPECT_EQ(store.GetInt(kCfgCharacter, kKeyCharaInOffsetX, &present), 0);
  EXPECT_FALSE(present);
  ASSERT_TRUE(store.Load(kArcadeMessageConfigPath));
  ASSERT_TRUE(store.Load(kStoryMessageConfigPath));
  EXPECT_EQ(store.FindSlot(kArcadeMessageConfigPath), 0);
  EXPECT_EQ(store.FindSlot(kStoryMessageConfigPath), 1);
}

TEST_F(MessageConfigTest, ANinthFileAndAnUnreadableOneFail) {
  CTalkMessageConfig store;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "BattleRes/talk/script/cfg" + std::to_string(i) + ".ini";
    Write(name, "[MESSAGE]\nNORMAL_FONT_H=" + std::to_string(i) + "\n");
    ASSERT_TRUE(store.Load(name)) << i;
  }
  // Slots 0 to 7 are taken, so this file has nowhere to go; the refused load must leave slot 7
  // current.
  Write("BattleRes/talk/script/cfg8.ini", "[MESSAGE]\nNORMAL_FONT_H=8\n");
  EXPECT_FALSE(store.Load("BattleRes/talk/script/cfg8.ini"));
  EXPECT_EQ(store.Current(), 7);
  store.Unload("BattleRes/talk/script/cfg3.ini");
  // A load that fails because the file is missing must not move the current slot either, and its
  // value of 7 still reads.
  EXPECT_FALSE(store.Load("BattleRes/talk/script/missing.ini"));
  EXPECT_EQ(store.Current(), 7);
  EXPECT_EQ(store.GetInt(kCfgMessage, kKeyMsgNormalFontH), 7);
}

TEST_F(MessageConfigTest, AccessorsFollowTheCurrentSlot) {
  // Nothing loaded: every key reads as missing and the formulas give their
  // bare values.
  EXPECT_EQ(GetTalkCharaRightInX(), 1280);
  EXPECT_EQ(GetTalkCharaStandY(), 720);
  EXPECT_EQ(GetTalkMessageLineHeight(), 0);
  LoadStartUpMessageConfigs();
  EXPECT_EQ(TalkMessageConfig().Current(), TalkMessageConfig().FindSlot(kArcadeMessageConfigPath));
  EXPECT_EQ(GetTalkCharaLeftInX(), 200);
  // Right-hand positions are measured back from the 1280 width: 1280 - 200 = 1080. The front
  // offset moves a character further in, giving 200 + 40 = 240 on the left and 1280 - 240 = 1040
  // on the right.
  EXPECT_EQ(GetTalkCharaRightInX(), 1080);
  EXPECT_EQ(GetTalkCharaLeftFrontX(), 240);
  EXPECT_EQ(GetTalkCharaRightFrontX(), 1040);
  EXPECT_EQ(GetTalkCharaLeftBackX(), 100);
  EXPECT_EQ(GetTalkCharaRightBackX(), 1180);
  // The out positions lie beyond the screen's edges: 0 - 300 on the left and 1280 + 300 on the
  // right.
  EXPECT_EQ(GetTalkCharaLeftOutX(), -300);
  EXPECT_EQ(GetTalkCharaRightOutX(), 1580);
  EXPECT_EQ(GetTalkCharaLeftBackOutX(), -400);
  EXPECT_EQ(GetTalkCharaRightBackOutX(), 1480);
  EXPECT_EQ(GetTalkCharaCenterX(), 640);
  EXPECT_EQ(GetTalkCharaCenterLeftX(), 540);
  EXPECT_EQ(GetTalkCharaCenterRightX(), 740);
  // The base of 720 plus DEF_YURE_SIZE_H, 12.
  EXPECT_EQ(GetTalkCharaStandY(), 732);
  EXPECT_EQ(GetTalkNameLeftX(), 90);
  EXPECT_EQ(GetTalkNameRightX(), 1190);
  // The font table is process-wide and not reset in this case, so its entry is read here and not
  // written as a number.
  EXPECT_EQ(GetTalkNamePlateBaseY(), TalkFontDrawInfo(13) + 500);
  // The message font, ruby font and added line height together: 30 + 10 + 4.
  EXPECT_EQ(GetTalkMessageLineHeight(), 44);
  // The same key name in two sections is two values; a value that is no
  // number reads 0.
  EXPECT_EQ(GetTalkConfigInt(kCfgName, kKeyNameNormalFontH), 28);
  EXPECT_EQ(GetTalkConfigInt(kCfgMessage, kKeyMsgNormalFontH), 30);
  EXPECT_EQ(GetTalkConfigInt(kCfgMessage, kKeyMsgPosX), 0);
  UnloadAllMessageConfigs();
  EXPECT_EQ(GetTalkCharaRightInX(), 1280);
}

TEST_F(MessageConfigTest, InterfaceTextsByRow) {
  Write(kTalkTextTablePath, "t0\nt1\n\nt3\nt4\nt5\nFast\nt7\nt8\nt9\n");
  LoadTalkTextTable();
  EXPECT_STREQ(GetTalkText(0), "t0");
  EXPECT_EQ(GetTalkText(2), nullptr);  // an empty row
  EXPECT_STREQ(GetTalkText(6), "Fast");
  EXPECT_STREQ(GetTalkText(9), "t9");
  // The file has ten rows, 0 to 9, so this is the first index past its end.
  EXPECT_EQ(GetTalkText(10), nullptr);
  EXPECT_EQ(GetTalkText(38), nullptr);
  EXPECT_EQ(GetTalkText(39), nullptr);
  EXPECT_EQ(GetTalkText(-1), nullptr);
  // Loading again with the file gone must also drop the rows held from before.
  Remove(kTalkTextTablePath);
  LoadTalkTextTable();
  EXPECT_EQ(GetTalkText(0), nullptr);
  ReleaseTalkTextTable();
}

TEST_F(MessageConfigTest, FontDrawInfoBySectionOfTheLanguage) {
  ResetTalkFontDrawInfo();
  const int32_t defaults[] = {24, 11, 5, -4, 100, 100, 100, 100, 4, 24, 22, 11, 0, 0, 0, 0};
  EXPECT_FALSE(LoadTalkFontDrawInfo(0));  // no file: the defaults stay
  for (int32_t i = 0; i < kTalkFontDrawInfoCount; ++i) EXPECT_EQ(TalkFontDrawInfo(i), defaults[i]) << i;
  std::string text = "jp\n";
  // Each section is a language line and sixteen rows. The numbers carry both section and index, so
  // 113 can only be row 13 of the first section and 200 row 0 of the second.
  for (int i = 0; i < 16; ++i) text += "v," + std::to_string(100 + i) + "\n";
  text += "us\n";
  for (int i = 0; i < 16; ++i) text += "v," + std::to_string(200 + i) + "\n";
  text += "-1\n";
  Write("BattleRes/talk/script/talk_font_draw_info.csv", text);
  ASSERT_TRUE(LoadTalkFontDrawInfo(1));
  EXPECT_EQ(TalkFontDrawInfo(0), 200);
  EXPECT_EQ(TalkFontDrawInfo(15), 215);
  // An unknown language reads the first kind's section; a language whose
  // section is missing keeps the defaults.
  ASSERT_TRUE(LoadTalkFontDrawInfo(42));
  EXPECT_EQ(TalkFontDrawInfo(13), 113);
  // The failed load also puts the defaults back over what the load before it left: entry 13 goes
  // from 113 to 0.
  EXPECT_FALSE(LoadTalkFontDrawInfo(4));
  EXPECT_EQ(TalkFontDrawInfo(13), 0);
  EXPECT_EQ(TalkFontDrawInfo(0), 24);
  // Leaves the defaults in the shared table for the cases that run after this one.
  ResetTalkFontDrawInfo();
}

}  // namespace
