// The talk balloon: its timing, its place on the screen, its text field.
#include "battle/objects/btl_talk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

// Drives a talk balloon directly through its countdown, screen clamping, draw decision, text copy
// and change of owner. Most tests need only a local balloon; the last also uses the shared camera,
// which must be reset and updated before it can give screen points.
TEST(BtlTalkTest, DelayFirstThenTheTimeShown) {
  CBtlTalk t;
  t.delay = 3;
  t.remaining = 2;
  std::vector<int32_t> steps;
  for (int i = 0; i < 6; ++i) steps.push_back(t.Step());
  // Step returns what is left of the current phase: the delay runs 2, 1, 0, then the shown time 1,
  // 0. Later steps stay at 0, though elapsed keeps counting.
  EXPECT_EQ(steps, (std::vector<int32_t>{2, 1, 0, 1, 0, 0}));
  EXPECT_EQ(t.elapsed, 6);
}

TEST(BtlTalkTest, TheTextStaysOnTheScreen) {
  // Centring gives 100 - 300 = -200, held at the left margin 48. On the right, 900 is pulled back
  // to 632, so the text ends at 1232; 640 - 50 = 590 fits unchanged.
  EXPECT_EQ(CBtlTalk::LeftEdge(100, 600), 48);
  EXPECT_EQ(CBtlTalk::LeftEdge(1200, 600), 632);
  EXPECT_EQ(CBtlTalk::LeftEdge(640, 100), 590);
}

TEST(BtlTalkTest, DrawsOnlyWithTimeLeftAndWhenAllowed) {
  CBtlTalk t;
  t.SetText("hi", 0);
  EXPECT_FALSE(t.ShouldDraw(true));
  t.SetText("hi", 5);
  EXPECT_TRUE(t.ShouldDraw(true));
  EXPECT_FALSE(t.ShouldDraw(false));
  t.flags = CBtlTalk::kFlagAlwaysShown;
  EXPECT_TRUE(t.ShouldDraw(false));
}

TEST(BtlTalkTest, ALongLineLosesItsEndOnACharacterBoundary) {
  CBtlTalk t;
  std::string line(126, 'a');
  line += "\xC3\xA9\xC3\xA9";  // two two-byte characters: the first would be cut at byte 127
  t.SetText(line.c_str(), 10);
  EXPECT_EQ(std::string(t.text), std::string(126, 'a'));
  t.SetText(std::string(300, 'b').c_str(), 10);
  // Single-byte characters fill all 127 places, whereas the line above stops at 126 to avoid half
  // a character.
  EXPECT_EQ(std::string(t.text).size(), 127u);
  t.SetText(nullptr, 10);
  EXPECT_STREQ(t.text, "");
  EXPECT_EQ(t.font_size, 0);
}

TEST(BtlTalkTest, DetachingKeepsTheBalloonWhereItStands) {
  CBtlCamera_Element::Reset(&BtlState().BtlCamera);
  CBtlCamera_Element::UpdatePosition(BtlState(), &BtlState().BtlCamera);
  PLAYER_DATA& owner = BtlState().PlayerData[3];
  owner.pos_x = 200 * 128;
  owner.pos_y = 0;
  CBtlTalk t;
  t.owner = &owner;
  t.x = 10;
  t.y = -100;
  int32_t sx = 0, sy = 0;
  t.ScreenPos(BtlState().BtlCamera, &sx, &sy);
  t.UpdatePosition(BtlState().BtlCamera, nullptr);
  // Without an owner the offsets become the screen point itself, so the balloon does not jump.
  EXPECT_EQ(t.owner, nullptr);
  EXPECT_EQ(t.x, sx);
  EXPECT_EQ(t.y, sy);
  // And back: offsets from the owner's screen point again.
  t.UpdatePosition(BtlState().BtlCamera, &owner);
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.y, -100);
  // Anchored balloons do not move their offsets.
  t.SetOffsets(5, 6);
  EXPECT_EQ(t.anchored, 1);
  t.UpdatePosition(BtlState().BtlCamera, nullptr);
  EXPECT_EQ(t.owner, &owner);
  // The player data is shared, so the moved position is put back.
  owner.pos_x = 0;
}

}  // namespace
