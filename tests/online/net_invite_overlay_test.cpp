// The invitation window over the network menu: what opens and closes it,
// its cursor, and who is invited to which lobby (and when nobody can be).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "netmenu/net_invite_overlay.h"

namespace netmenu {
namespace {

struct FakeInvites : InviteOverlayLink {
  InviteKeys Keys() override { return std::exchange(keys, InviteKeys{}); }
  bool TakeDialogAsk() override { return std::exchange(asked, false); }
  uint64_t CurrentLobby() override { return lobby; }
  std::vector<InviteFriend> Friends() override { return friends; }
  std::string NameOf(uint64_t user) override { return user == late_id ? late_name : std::string(); }
  bool Invite(uint64_t in_lobby, uint64_t user) override {
    sent.push_back({in_lobby, user});
    return service_up;
  }

  InviteKeys keys;
  bool asked = false;
  uint64_t lobby = 77;
  std::vector<InviteFriend> friends = {{11, "Aoi"}, {12, "Ben"}, {13, ""}};
  uint64_t late_id = 13;
  std::string late_name;
  bool service_up = true;
  std::vector<std::pair<uint64_t, uint64_t>> sent;
};

InviteKeys Key(bool InviteKeys::*which) {
  InviteKeys k;
  k.*which = true;
  return k;
}

TEST(InviteOverlay, TheHotkeyOrAScreensAskOpensItAndItHoldsTheInputUntilItHasClosed) {
  struct Case {
    const char* name;
    bool hotkey, asked;
    bool InviteKeys::*closer;
  };
  const Case cases[] = {
      {"hotkey, closed by escape", true, false, &InviteKeys::close},
      {"hotkey, closed by the hotkey", true, false, &InviteKeys::toggle},
      {"a screen's ask, closed by escape", false, true, &InviteKeys::close},
  };
  for (const Case& c : cases) {
    FakeInvites link;
    InviteOverlay overlay(link);
    EXPECT_FALSE(overlay.Update()) << c.name << ": closed, the game keeps its input";
    link.keys.toggle = c.hotkey;
    link.asked = c.asked;
    EXPECT_TRUE(overlay.Update()) << c.name << ": the frame it opens";
    EXPECT_TRUE(overlay.shown()) << c.name;
    EXPECT_EQ(overlay.friends().size(), 3u) << c.name;
    EXPECT_TRUE(overlay.Update()) << c.name;
    link.keys = Key(c.closer);
    EXPECT_TRUE(overlay.Update()) << c.name << ": the frame it closes";
    EXPECT_FALSE(overlay.shown()) << c.name;
    EXPECT_FALSE(overlay.Update()) << c.name;
    EXPECT_TRUE(link.sent.empty()) << c.name;
  }
}

TEST(InviteOverlay, ReturnInvitesTheHighlightedFriendToThePlayersLobby) {
  FakeInvites link;
  InviteOverlay overlay(link);
  link.keys.toggle = true;
  overlay.Update();
  // Up from the first row wraps to the last; down from the last to the first.
  link.keys = Key(&InviteKeys::up);
  overlay.Update();
  EXPECT_EQ(overlay.cursor(), 2);
  link.keys = Key(&InviteKeys::down);
  overlay.Update();
  link.keys = Key(&InviteKeys::down);
  overlay.Update();
  EXPECT_EQ(overlay.cursor(), 1);
  link.keys = Key(&InviteKeys::invite);
  overlay.Update();
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], (std::pair<uint64_t, uint64_t>{77, 12}));
  EXPECT_TRUE(overlay.invited(1));
  EXPECT_FALSE(overlay.invited(0));
  // A name that was not known when the window opened shows once it arrives.
  EXPECT_EQ(overlay.friends()[2].name, "");
  link.late_name = "Chie";
  overlay.Update();
  EXPECT_EQ(overlay.friends()[2].name, "Chie");
}

TEST(InviteOverlay, NobodyIsInvitedWithoutALobbyAndAFailedInvitationIsNotMarked) {
  {
    FakeInvites link;
    link.lobby = 0;
    InviteOverlay overlay(link);
    link.keys.toggle = true;
    overlay.Update();
    link.keys = Key(&InviteKeys::invite);
    overlay.Update();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_FALSE(overlay.invited(0));
  }
  {
    // The room was left while the window was up.
    FakeInvites link;
    InviteOverlay overlay(link);
    link.keys.toggle = true;
    overlay.Update();
    link.lobby = 0;
    link.keys = Key(&InviteKeys::invite);
    overlay.Update();
    EXPECT_TRUE(link.sent.empty());
  }
  {
    FakeInvites link;
    link.service_up = false;
    InviteOverlay overlay(link);
    link.keys.toggle = true;
    overlay.Update();
    link.keys = Key(&InviteKeys::invite);
    overlay.Update();
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_FALSE(overlay.invited(0));
  }
  {
    FakeInvites link;
    link.friends.clear();
    InviteOverlay overlay(link);
    link.keys.toggle = true;
    overlay.Update();
    link.keys = Key(&InviteKeys::down);
    overlay.Update();
    link.keys = Key(&InviteKeys::invite);
    overlay.Update();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(overlay.cursor(), 0);
  }
}

}  // namespace
}  // namespace netmenu
