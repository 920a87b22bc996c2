#include "netwidgets/net_own_cards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace netwidgets {
namespace {

// A card that is never ready from the caches and records where it was drawn.
class SeenCard final : public NetBoardCard {
 public:
  void Clear() override { info = {}; }
  bool PrepareTextures(bool cache_only) override { return !cache_only; }
  void ReleaseTextures(bool) override {}
  void SetKind(int32_t k) override { kind = k; }
  int32_t Kind() const override { return kind; }
  void SetPart(int32_t slot, int32_t id) override { parts[static_cast<size_t>(slot)] = id; }
  int32_t Part(int32_t slot) const override { return parts[static_cast<size_t>(slot)]; }
  void SetName(const std::string& n) override { name = n; }
  void SetInfo(int32_t line, int32_t k, int32_t a, int32_t b, int32_t c) override {
    info[static_cast<size_t>(line)] = {k, a, b, c};
  }
  void SetLines(const std::string&, const std::string&) override {}
  void Draw(int32_t x, int32_t, int32_t layer, int32_t alpha) override { draws.push_back({x, layer, alpha}); }
  int32_t PictureWidth() const override { return 0; }

  int32_t kind = 0;
  std::array<int32_t, 4> parts{};
  std::array<std::array<int32_t, 4>, 3> info{};
  std::string name;
  std::vector<std::array<int32_t, 3>> draws;
};

NetBoardCardMaker Seen() {
  return [] { return std::make_unique<SeenCard>(); };
}
SeenCard& Card(NetworkBoardTable& table, int32_t id) { return static_cast<SeenCard&>(*table.Item(id).card); }

TEST(OwnCards, TheWarningRule) {
  struct Case {
    int64_t abandoned, matches;
    uint8_t warning;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 0}, {10, 40, 0}, {20, 40, 1}, {20, 100, 1}, {19, 100, 0},
                                         {39, 199, 1}, {37, 199, 0}, {1, 5, 0}})
    EXPECT_EQ(OwnCardWarning(c.abandoned, c.matches), c.warning) << c.abandoned << "/" << c.matches;
}

TEST(OwnCards, FourLayoutsFromTheRecordWithTheSelectedCharactersValues) {
  NetworkBoardTable table(Seen());
  table.ResetPlayerBoardRequests();
  OwnPlayerCardData data;
  data.abandonedCount = 20;
  data.matchCount = 100;
  data.userId = 77;
  data.parts = {1, 2, 3, 4};
  data.infoKinds = {1, 2, 0};
  data.infoValues = {{{5, 6, 7}, {8, 9, 10}, {0, 0, 0}}};
  data.name = "Player";
  data.iconKind = 9;
  data.iconVariant = 1;
  data.characterSelected = true;
  data.selectedCharacter = 4;
  data.characters[4] = {1234, 11, 12, 1650, 21, 22};
  RefreshOwnPlayerCards(table, data);
  const int32_t kinds[4] = {8, 9, 10, 12};
  for (int32_t id = 0; id < 4; ++id) {
    EXPECT_EQ(Card(table, id).kind, kinds[id]) << id;
    EXPECT_EQ(Card(table, id + 4).kind, kinds[id]) << "stand-by " << id;
    EXPECT_EQ(Card(table, id).parts[2], 3);
    EXPECT_EQ(Card(table, id).name, "Player");
    EXPECT_EQ(table.Item(id).warning, 1);
    EXPECT_EQ(table.Item(id).userId, 77u);
    EXPECT_EQ(Card(table, id).info[1], (std::array<int32_t, 4>{2, 8, 9, 10}));
  }
  EXPECT_EQ(Card(table, 0).info[0], (std::array<int32_t, 4>{1, 1234, 1650, 1})) << "the character's rating";
  EXPECT_EQ(Card(table, 2).info[0], (std::array<int32_t, 4>{1, 5, 6, 7})) << "the stored values";
  EXPECT_EQ(table.Loader().PendingCount(), 4u) << "the four asked for";
  EXPECT_EQ(table.Item(1).value1, 1234);
  EXPECT_EQ(table.Item(1).value3, 12);
  EXPECT_EQ(table.Item(2).value2, 21);
  EXPECT_EQ(table.Item(3).value3, 2147483647);
  // A low icon kind hides the rating.
  data.iconKind = 7;
  RefreshOwnPlayerCards(table, data);
  EXPECT_EQ(Card(table, 1).info[0], (std::array<int32_t, 4>{1, 1234, 0, 0}));
  // All characters: the rating shows only when it is known.
  data.iconKind = 9;
  data.selectedCharacter = kOwnCardAllCharacters;
  data.characters[kOwnCardAllCharacters].rating = -1;
  RefreshOwnPlayerCards(table, data);
  EXPECT_EQ(Card(table, 0).info[0][3], 0);
}

TEST(OwnCards, ASwitchAskedWhileSlidingInWaitsThenSlidesOutAndInOverSevenFramesEach) {
  NetworkBoardTable table(Seen());
  CPlayerBoardSwitcher sw(table);
  sw.Start(5);  // slot 0
  EXPECT_EQ(sw.CurrentSlot(), 0);
  EXPECT_EQ(sw.RequestLayout(9), 0);  // the slot already shown: no request
  sw.Update();
  EXPECT_EQ(sw.RequestLayout(1), 1);
  int frames = 1;
  while (sw.Slot(0).state != CardSwitchSlot::kShown && frames < 100) {
    sw.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 7) << "arrives first";
  int out = 0;
  while (sw.Slot(0).state != CardSwitchSlot::kHidden && out < 100) {
    sw.Update();
    ++out;
  }
  EXPECT_EQ(sw.CurrentSlot(), 1);
  // One frame to see it arrived, one to take the switch, seven out.
  EXPECT_EQ(out, 2 + 7);
  int in = 0;
  while (sw.GetState() != CPlayerBoardSwitcher::kShown && in < 100) {
    sw.Update();
    ++in;
  }
  EXPECT_EQ(sw.Slot(1).state, CardSwitchSlot::kShown);
  // Seven in (the first on the frame the old one is seen hidden), one to
  // see it arrived.
  EXPECT_EQ(in, 7 + 1);
  // Drawn as the stand-by card (its pictures are not ready), own, at x 755.
  sw.Draw(100);
  ASSERT_EQ(Card(table, 5).draws.size(), 1u);
  EXPECT_EQ(Card(table, 5).draws[0], (std::array<int32_t, 3>{755, 100, 255}));
  EXPECT_TRUE(Card(table, 1).draws.empty());
  EXPECT_EQ(table.Item(5).ownCard, 1);
  // Closing leaves nothing to draw.
  sw.RequestClose();
  for (int i = 0; i < 30; ++i) sw.Update();
  EXPECT_EQ(sw.GetState(), CPlayerBoardSwitcher::kClosed);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(sw.Slot(i).state == CardSwitchSlot::kIdle || sw.Slot(i).state == CardSwitchSlot::kHidden) << i;
  }
}

// The follower lays the card out for the selection it starts on, asks
// for another layout only when the selection's slot changes, is drawn a
// layer above its owner, and after a close stays closed until cleared.
TEST(OwnCards, TheFollowerLaysTheCardOutForEachNewSelection) {
  NetworkBoardTable table(Seen());
  table.ResetPlayerBoardRequests();
  CPlayerBoardFollower follower(table);
  follower.FollowSelection();
  follower.Draw(100);
  EXPECT_EQ(follower.GetState(), CPlayerBoardFollower::kIdle);
  OwnPlayerCardData data;
  data.name = "Player";
  follower.Start(1, data);
  EXPECT_TRUE(follower.Started());
  EXPECT_EQ(follower.Switcher().CurrentSlot(), 1);
  EXPECT_EQ(Card(table, 1).name, "Player") << "the cards are filled";
  for (int i = 0; i < 10; ++i) follower.FollowSelection();
  ASSERT_EQ(follower.Switcher().GetState(), CPlayerBoardSwitcher::kShown);
  // A selection of the same slot (anything but 0..2 is slot 0, as is 7)
  // changes nothing; a selection of another slot switches.
  follower.SetSelection(1);
  follower.FollowSelection();
  EXPECT_EQ(follower.Switcher().GetState(), CPlayerBoardSwitcher::kShown);
  follower.SetSelection(2);
  for (int i = 0; i < 30; ++i) follower.FollowSelection();
  EXPECT_EQ(follower.Switcher().CurrentSlot(), 2);
  follower.Draw(100);
  ASSERT_FALSE(Card(table, 6).draws.empty());
  EXPECT_EQ(Card(table, 6).draws.back()[1], 101) << "a layer above its owner";

  follower.Close();
  EXPECT_FALSE(follower.Started());
  for (int i = 0; i < 30; ++i) follower.FollowSelection();
  EXPECT_EQ(follower.GetState(), CPlayerBoardFollower::kClosing);
  EXPECT_EQ(follower.Switcher().GetState(), CPlayerBoardSwitcher::kClosed);
  const size_t drawn = Card(table, 5).draws.size() + Card(table, 6).draws.size();
  follower.Draw(100);
  EXPECT_EQ(Card(table, 5).draws.size() + Card(table, 6).draws.size(), drawn) << "nothing drawn once closed";
  follower.Clear();
  EXPECT_EQ(follower.GetState(), CPlayerBoardFollower::kIdle);
  EXPECT_EQ(follower.Switcher().GetState(), CPlayerBoardSwitcher::kIdle);
}

}  // namespace
}  // namespace netwidgets
