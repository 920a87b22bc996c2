// The picture parameter records' digits, and where the name plate and the
// easy message are placed.
#include <gtest/gtest.h>

#include <string>

#include "talk/message_config.h"
#include "talk/talk_params.h"
#include "talk/talk_simple_text.h"
#include "talk_fixture.h"

namespace {

using namespace talk;

// Each preset is a key that picks a five-digit string, read from the left as ten-thousands down to
// units. Preset 110 gives "02102", so units 2, tens 0, hundreds 1, thousands 2 and ten-thousands
// 0. A preset missing from the table, such as 3, yields zeros instead of an error.
TEST(TalkParams, EntranceAndExitPresetsSplitIntoTheirDigits) {
  struct Case {
    int32_t preset;
    int32_t units, tens, hundreds, thousands, ten_thousands;
  };
  // "01101", "11111", "02102", "11100", "02011", "02101", "01102",
  // "02012", and a preset the table does not hold.
  const Case in[] = {{0, 1, 0, 1, 1, 0},   {2, 1, 1, 1, 1, 1},   {110, 2, 0, 1, 2, 0}, {20, 0, 0, 1, 1, 1},
                     {1, 1, 1, 0, 2, 0},   {10, 1, 0, 1, 2, 0},  {100, 2, 0, 1, 1, 0}, {101, 2, 1, 0, 2, 0},
                     {3, 0, 0, 0, 0, 0}};
  for (const Case& c : in) {
    const TalkParamCharaIn r = TalkParamCharaIn::FromPreset(1, c.preset);
    EXPECT_EQ(r.side, 1);
    EXPECT_EQ(r.units, c.units) << c.preset;
    EXPECT_EQ(r.tens, c.tens) << c.preset;
    EXPECT_EQ(r.hundreds, c.hundreds) << c.preset;
    EXPECT_EQ(r.thousands, c.thousands) << c.preset;
    EXPECT_EQ(r.tenThousands, c.ten_thousands) << c.preset;
  }
  // "10000", "20000", and an unknown exit.
  const Case out[] = {{0, 0, 0, 0, 0, 1}, {2, 0, 0, 0, 0, 2}, {7, 0, 0, 0, 0, 0}};
  // Rows list the units first, so the leading digit of an exit string sits in the last column:
  // preset 2 is "20000" and its row ends in 2.
  for (const Case& c : out) {
    const TalkParamCharaOut r = TalkParamCharaOut::FromPreset(0, c.preset);
    EXPECT_EQ(r.units, c.units) << c.preset;
    EXPECT_EQ(r.hundreds, c.hundreds) << c.preset;
    EXPECT_EQ(r.tenThousands, c.ten_thousands) << c.preset;
  }
}

TEST(TalkParams, EventCodesFlagsAndPairs) {
  struct Case {
    int32_t code, frame, size;
  };
  // The tens digit becomes the frame digit and the units digit the size, and each falls to 0 on
  // its own when it is not accepted: 73 loses the 7 but keeps the 3, while 154 keeps the 5 and
  // loses the 4. A negative code gives 0 for both.
  const Case cases[] = {{42, 4, 2}, {61, 6, 1}, {73, 0, 3}, {7, 0, 0}, {154, 5, 0}, {-42, 0, 0}};
  for (const Case& c : cases) {
    const TalkParamEventCode e = TalkParamEventCode::FromCode(c.code);
    EXPECT_EQ(e.frameDigit, c.frame) << c.code;
    EXPECT_EQ(e.sizeCode, c.size) << c.code;
    EXPECT_EQ(e.reserved, 0);
  }
  EXPECT_EQ(TalkParamDigit::FromFlag(0).Get(), 0);
  // The flag is compared with 1 and not just tested for non-zero, as 2 gives 0 again.
  EXPECT_EQ(TalkParamDigit::FromFlag(1).Get(), 4);
  EXPECT_EQ(TalkParamDigit::FromFlag(2).Get(), 0);
  EXPECT_EQ(TalkParamPair::FromPreset(3).first, 3);
  EXPECT_EQ(TalkParamPair::FromPreset(4).first, 0);
  const TalkParamPair plate = TalkParamPair::NamePlate();
  EXPECT_EQ(plate.first, 0);
  EXPECT_EQ(plate.second, 1);
}

TEST(TalkParams, NamePlatesSitAtTheirSidesAnchor) {
  // Spacing 120, base line 520, a name 200 wide and 32 high.
  struct Case {
    int32_t side, kind, x, y;
  };
  // y is the base line less the name's height, 520 - 32 = 488. Kind 0 skips that sum too and
  // leaves both coordinates at 0.
  const Case cases[] = {
      {0, 1, 120, 488},          // side 0: left edge at the spacing
      {1, 1, 1280 - 120 - 200, 488},  // side 1: right edge at 1280 - spacing
      {1, 2, 120, 488},          // the other side's anchor
      {0, 3, 640 - 100, 488},    // centred
      {0, 9, 120, 488},          // other kinds: the left anchor
      {1, 0, 0, 0},              // kind 0: no place
  };
  for (const Case& c : cases) {
    const TalkPoint p = TalkNamePlatePositionFor(c.side, c.kind, 200, 32, 120, 520);
    EXPECT_EQ(p.x, c.x) << c.side << "," << c.kind;
    EXPECT_EQ(p.y, c.y) << c.side << "," << c.kind;
  }
}

TEST(TalkParams, EasyMessagePlacements) {
  // At (100, 50), 300 wide, line offset 10.
  struct Case {
    int32_t placement, side, x, y;
  };
  // Placements 101, 102 and 103 take x as the text's left edge, right edge and middle: 100, 100 -
  // 300 = -200 and 100 - 150 = -50. 111 to 113 do the same, but side 1 mirrors the box across the
  // 1280 wide screen, so 113 gives 1280 - 100 - 150 = 1030. y is 50 + 10 = 60, except for the
  // unknown placement 5, which yields 0 for both.
  const Case cases[] = {
      {1, 0, 250, 60},   {3, 0, 100, 60},   {101, 1, 100, 60},  {102, 0, -200, 60},
      {103, 0, -50, 60}, {111, 0, 100, 60}, {111, 1, 880, 60},  {112, 0, -200, 60},
      {112, 1, 1180, 60}, {112, 2, 100, 60}, {113, 1, 1030, 60}, {5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TalkPoint p = TalkEasyMessagePosition(c.placement, 100, 50, 300, 10, c.side);
    EXPECT_EQ(p.x, c.x) << c.placement << " side " << c.side;
    EXPECT_EQ(p.y, c.y) << c.placement << " side " << c.side;
  }
}

class TalkSimpleTextTest : public talktest::TalkDataTest {
 protected:
  // The base must run first: it sets root_, without which Write would put its files below the
  // working directory.
  void SetUp() override {
    talktest::TalkDataTest::SetUp();
    UnloadAllMessageConfigs();
    ResetTalkFontDrawInfo();
  }
  // Configurations outlive a case, so they are dropped here before the base restores the roots and
  // deletes the folder.
  void TearDown() override {
    UnloadAllMessageConfigs();
    talktest::TalkDataTest::TearDown();
  }
};

TEST_F(TalkSimpleTextTest, TextsAreLaidOutOnlyIntoACreatedTexture) {
  CTalkSimpleTextMessage m;
  EXPECT_FALSE(m.ClearText());
  m.DrawText("Ardo");
  EXPECT_TRUE(m.Lines().empty());
  m.CreateTexture(512, 100);
  m.PrepareTexture(0, 40);
  EXPECT_TRUE(m.ClearText());
  m.DrawText("One\nTwo");
  ASSERT_EQ(m.Lines().size(), 2u);
  EXPECT_EQ(m.Lines()[1].screenY, 40);
  // Apart in the texture by the spare room, together on the screen.
  m.ClearText();
  // The spare room widens only the step between lines in the texture, 40 + 16 = 56.
  m.SetLineSpare(16);
  m.DrawText("One\nTwo");
  ASSERT_EQ(m.Lines().size(), 2u);
  EXPECT_EQ(m.Lines()[1].y, 56);
  EXPECT_EQ(m.Lines()[1].screenY, 40);
  // An easy message laid out before its set-up shows nothing.
  CTalkEasyMessage easy;
  easy.Layout("Hello", 101, 10, 10, 0);
  EXPECT_TRUE(easy.Lines().empty());
}

TEST_F(TalkSimpleTextTest, ASecondNamePlateSetUpKeepsItsTexture) {
  Write("BattleRes/talk/script/a.ini", "[NAME]\nNORMAL_FONT_H=20\nSUB_FONT_H=4\nTALK_CHARA_NAME_LR_SPACE_W=100\n"
                                       "TALK_CHARA_NAME_DEF_POS_Y_BASE=500\n");
  Write("BattleRes/talk/script/b.ini", "[NAME]\nNORMAL_FONT_H=40\nSUB_FONT_H=8\n");
  ASSERT_TRUE(TalkMessageConfig_Load("BattleRes/talk/script/a.ini"));
  ASSERT_TRUE(TalkMessageConfig_Load("BattleRes/talk/script/b.ini"));
  // Setup takes no configuration argument and works from the selected one, so a.ini has to be
  // selected after both are loaded.
  ASSERT_NE(SelectMessageConfig("BattleRes/talk/script/a.ini"), -1);
  CTalkCharaName plate;
  plate.Setup();
  EXPECT_EQ(plate.TextureWidth(), 512);
  EXPECT_EQ(plate.TextureHeight(), 24);
  // Placed by kind 1 of the record {0, 1}: left edge at the spacing, above
  // the base line by the text's height.
  EXPECT_EQ(plate.Layout("Ardo", 1, TalkParamPair::NamePlate()), 500 - 24);
  EXPECT_EQ(plate.X(), 100);
  ASSERT_NE(SelectMessageConfig("BattleRes/talk/script/b.ini"), -1);
  plate.Setup();
  // The texture keeps the 20 + 4 = 24 rows of the first set-up, while the text height follows
  // b.ini, 40 + 8 = 48.
  EXPECT_EQ(plate.TextureHeight(), 24);
  EXPECT_EQ(plate.TextHeight(), 48);
}

}  // namespace
