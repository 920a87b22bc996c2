// The invitation window over the network menu: what opens and closes it,
// its cursor, and who is invited to which lobby (and when nobody can be);
// and the question an invitation to the player asks before anything is
// joined.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "gfx/draw_list.h"
#include "net_menu_picture_kit.h"
#include "netmenu/net_invite_overlay.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace netmenu {
namespace {

// Plays the online side for the overlay. A test sets the fields as input, calls Update, and then
// reads sent and accepted to see what the overlay asked for.
struct FakeInvites : InviteOverlayLink {
  // Hands the keys over and clears them, so a push set by a test reaches one Update only. Without
  // this a held toggle would open and close the window on alternate frames.
  InviteKeys Keys() override { return std::exchange(keys, InviteKeys{}); }
  bool TakeDialogAsk() override { return std::exchange(asked, false); }
  uint64_t CurrentLobby() override { return lobby; }
  std::vector<InviteFriend> Friends() override { return friends; }
  // Only late_id can be looked up, and it gives an empty name until the test fills late_name, as
  // when a name arrives after the window has opened.
  std::string NameOf(uint64_t user) override { return user == late_id ? late_name : std::string(); }
  // The attempt is recorded even when service_up makes it fail, which lets a test tell a failed
  // invitation from one that was never sent.
  bool Invite(uint64_t in_lobby, uint64_t user) override {
    sent.push_back({in_lobby, user});
    return service_up;
  }
  // Gives out the waiting invitations oldest first, each once. With none waiting, the outputs are
  // left untouched.
  bool TakeInvitation(uint64_t* to, InviteFriend* from) override {
    if (waiting.empty()) return false;
    *to = waiting.front().first;
    *from = waiting.front().second;
    waiting.pop_front();
    return true;
  }
  void AcceptInvitation(uint64_t to, uint64_t inviter) override { accepted.push_back({to, inviter}); }

  InviteKeys keys;
  bool asked = false;
  // Tests set this to 0 to stand for a player who is in no lobby.
  uint64_t lobby = 77;
  // The third friend has no name at first; its id matches late_id, so NameOf can supply one later.
  std::vector<InviteFriend> friends = {{11, "Aoi"}, {12, "Ben"}, {13, ""}};
  uint64_t late_id = 13;
  std::string late_name;
  bool service_up = true;
  std::vector<std::pair<uint64_t, uint64_t>> sent;
  std::deque<std::pair<uint64_t, InviteFriend>> waiting;
  std::vector<std::pair<uint64_t, uint64_t>> accepted;
};

// Builds a frame's input with a single key pushed, chosen by a pointer to member so that the case
// tables can name the key.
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
    // Update returns whether the overlay holds the input for this frame; the caller may pass input
    // to the game only on false.
    EXPECT_FALSE(overlay.Update()) << c.name << ": closed, the game keeps its input";
    link.keys.toggle = c.hotkey;
    link.asked = c.asked;
    EXPECT_TRUE(overlay.Update()) << c.name << ": the frame it opens";
    EXPECT_TRUE(overlay.shown()) << c.name;
    EXPECT_EQ(overlay.friends().size(), 3u) << c.name;
    EXPECT_TRUE(overlay.Update()) << c.name;
    link.keys = Key(c.closer);
    // Still true although the window is shut by the end of this call: the push that closes it must
    // not reach the game as well.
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
  // From row 0, up wraps to 2, the last of three rows. The two pushes down then lead through 0 to
  // 1, which is Ben, id 12.
  EXPECT_EQ(overlay.cursor(), 2);
  link.keys = Key(&InviteKeys::down);
  overlay.Update();
  // The previous Update consumed the key, so a second step needs a second push.
  link.keys = Key(&InviteKeys::down);
  overlay.Update();
  EXPECT_EQ(overlay.cursor(), 1);
  link.keys = Key(&InviteKeys::invite);
  overlay.Update();
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_EQ(link.sent[0], (std::pair<uint64_t, uint64_t>{77, 12}));
  // The mark belongs to the row that was invited, not to the whole list.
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
    // The lobby is cleared after the window has opened, so the overlay has to ask for it when
    // inviting; an id kept from the opening would still be 77 and send an invitation.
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
    // The invitation was attempted but the service refused it, so the row stays unmarked.
    EXPECT_EQ(link.sent.size(), 1u);
    EXPECT_FALSE(overlay.invited(0));
  }
  {
    FakeInvites link;
    link.friends.clear();
    InviteOverlay overlay(link);
    link.keys.toggle = true;
    overlay.Update();
    // With no rows there is nothing to wrap around: the cursor must stay at 0, and the invite key
    // that follows must not read a friend.
    link.keys = Key(&InviteKeys::down);
    overlay.Update();
    link.keys = Key(&InviteKeys::invite);
    overlay.Update();
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(overlay.cursor(), 0);
  }
}

TEST(InviteOverlay, AnInvitationToThePlayerIsJoinedOnlyOnceThePlayerAcceptsIt) {
  struct Case {
    const char* name;
    bool InviteKeys::*answer;
    bool accepted;
  };
  const Case cases[] = {
      {"return accepts", &InviteKeys::invite, true},
      {"escape declines", &InviteKeys::close, false},
      {"the hotkey declines", &InviteKeys::toggle, false},
  };
  for (const Case& c : cases) {
    FakeInvites link;
    InviteOverlay overlay(link);
    link.waiting.push_back({900, {31, ""}});
    // Points the name lookup at the inviter, who arrives without a name just like the third friend
    // in the list.
    link.late_id = 31;
    // No key and no ask is set here; the waiting invitation alone opens the window.
    EXPECT_TRUE(overlay.Update()) << c.name << ": the question opens by itself";
    EXPECT_TRUE(overlay.asking()) << c.name;
    EXPECT_EQ(overlay.inviter().id, 31u) << c.name;
    // Other keys neither answer nor invite; a name that arrives late shows.
    link.late_name = "Dai";
    link.keys = Key(&InviteKeys::down);
    EXPECT_TRUE(overlay.Update()) << c.name << ": the game's input is held back";
    EXPECT_TRUE(overlay.asking()) << c.name;
    EXPECT_EQ(overlay.inviter().name, "Dai") << c.name;
    EXPECT_TRUE(link.accepted.empty()) << c.name << ": nothing joined before the answer";
    link.keys = Key(c.answer);
    EXPECT_TRUE(overlay.Update()) << c.name << ": the frame it closes";
    EXPECT_FALSE(overlay.shown()) << c.name;
    EXPECT_FALSE(overlay.asking()) << c.name;
    if (c.accepted) {
      ASSERT_EQ(link.accepted.size(), 1u) << c.name;
      EXPECT_EQ(link.accepted[0], (std::pair<uint64_t, uint64_t>{900, 31})) << c.name;
    } else {
      EXPECT_TRUE(link.accepted.empty()) << c.name;
    }
    // The key that accepts is also the one that invites from the list, so a single push must not
    // do both.
    EXPECT_TRUE(link.sent.empty()) << c.name << ": the answer invites nobody";
    EXPECT_FALSE(overlay.Update()) << c.name;
  }
}

TEST(InviteOverlay, InvitationsWaitTheirTurnAndComeBeforeTheHotkeysList) {
  FakeInvites link;
  InviteOverlay overlay(link);
  link.waiting.push_back({900, {31, "Dai"}});
  link.waiting.push_back({901, {32, "Emi"}});
  // The toggle would decline a question that is already open. Pushed in the frame the question
  // opens, it is used up without answering it.
  link.keys.toggle = true;
  overlay.Update();
  EXPECT_TRUE(overlay.asking()) << "the hotkey's push goes to the question";
  EXPECT_EQ(overlay.inviter().name, "Dai");
  link.keys = Key(&InviteKeys::close);
  overlay.Update();
  // Emi's invitation is already waiting, but the window stays shut for the frame that ends Dai's
  // question; the next Update opens hers.
  EXPECT_FALSE(overlay.shown());
  overlay.Update();
  EXPECT_TRUE(overlay.asking());
  EXPECT_EQ(overlay.inviter().name, "Emi");
  link.keys = Key(&InviteKeys::invite);
  overlay.Update();
  ASSERT_EQ(link.accepted.size(), 1u);
  // Lobby and inviter both come from the second invitation, so nothing of the declined one, 900
  // and 31, is left over.
  EXPECT_EQ(link.accepted[0], (std::pair<uint64_t, uint64_t>{901, 32}));
  // None left: the hotkey opens the friends' list again.
  link.keys.toggle = true;
  // The answered question has closed and the queue is empty, so this push is free to open the
  // list.
  overlay.Update();
  EXPECT_TRUE(overlay.shown());
  EXPECT_FALSE(overlay.asking());
  EXPECT_EQ(overlay.friends().size(), 3u);
}

// The question an invitation asks, as the invited player sees it over a
// plain backdrop, drawn with the demo data set's font. After a meant
// change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='InviteOverlayPicture*'
class InviteOverlayPicture : public gfx::GfxDeviceTest {};

TEST_F(InviteOverlayPicture, TheQuestionNamesWhoInvitesThePlayer) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1}));
  FakeInvites link;
  link.waiting.push_back({900, {31, "Dai"}});
  InviteOverlay overlay(link);
  // The question is taken from the link by Update, so this has to come before Draw. The name is
  // given up front, which keeps the picture independent of the late lookup.
  ASSERT_TRUE(overlay.Update());
  ASSERT_TRUE(overlay.asking());
  // Empties the draw list first, so that the shot holds only the backdrop and the overlay. The
  // backdrop is added before the window so that it lies beneath it.
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  overlay.Draw(&kit.set.text);
  const std::vector<uint32_t> shot = RenderScreen();
  // The shot is reduced before it is compared, so the stored picture has to be of the reduced size
  // too. A result of 0 means they match.
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot),
                                      std::string(GAME_SOURCE_DIR) + "/tests/online/data/invitation_question.png"),
            0);
}

}  // namespace
}  // namespace netmenu
