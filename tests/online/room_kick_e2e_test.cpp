// The room's pop-up menu between two game processes through a
// vrkgame-server this test starts on loopback, its pads scripted: one game
// makes a room of two slots (--room-host 2), a second joins it
// (--room-join). The owner calls up the menu with the start button, offers
// the guest the owner's role (the guest answers the notice), changes the
// room's settings (the guest has the new ones), picks its member actions,
// steps onto the guest's row and answers the question
// "yes": the guest's game says it was taken out (the dialog table's words)
// and its run ends cleanly; the owner's room holds its own member alone.
// The same player joining again is refused by the owner's room. The owner
// then leaves through the same menu (its "close the room" question
// answered yes) and its run ends there, long before its frame limit.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/online_game.h"
#include "support/run_game.h"
#include "support/vrkgame_server_process.h"

namespace online {
namespace room_kick_e2e {

using Clock = std::chrono::steady_clock;

// One press of `input` (a pad script's player 1 field), then a half-second
// wait for the window it opens.
std::string Press(const std::string& input) { return "1 " + input + " 5\n30 5 5\n"; }

TEST(RoomKickEndToEnd, TheOwnerTakesAMemberOutThroughTheMenuAndItCannotComeBack) {
  const std::string root = MakeTempDir("room-kick");
  ASSERT_FALSE(root.empty());
  {
    testsupport::VrkgameServerProcess server(root + "/server");
    VRK_REQUIRE_SERVER(server);
    const auto deadline = Clock::now() + std::chrono::seconds(150);
    // The owner waits 15 seconds for the guest, then: the menu, its
    // member list (where it hands the room over), down onto the guest, the
    // question and "yes" above "no", and cancel twice, out of the list and
    // the menu. Ten seconds on (the guest has answered the offer by then):
    // the menu, down past the training, the room's settings and their
    // change to its member actions, down
    // onto the guest, the question and "yes". 25 seconds on (the guest's
    // second try is over by then) the menu again, up round to "close the
    // room", and "yes".
    const std::string offer = Press("5P") + Press("5A") + Press("2") + Press("5A") + Press("8") + Press("5A") +
                              Press("5B") + Press("5B");
    const std::string kick =
        Press("5P") + Press("2") + Press("2") + Press("2") + Press("2") + Press("5A") + Press("2") + Press("5A") +
        Press("8") + Press("5A");
    const std::string leave = Press("5P") + Press("8") + Press("5A") + Press("8") + Press("5A");
    const std::string owner_pads = root + "/owner_pads.txt";
    // Then the room's settings changed: the menu, down past the training
    // and the settings to the change, the first row's next choice, decide,
    // and the menu closed.
    const std::string change = Press("5P") + Press("2") + Press("2") + Press("2") + Press("5A") + Press("6") +
                               Press("5A") + Press("5B");
    std::ofstream(owner_pads, std::ios::binary)
        << "900 5 5\n" + offer + change + "600 5 5\n" + kick + "1500 5 5\n" + leave;
    // The guest, in the room well before the offer comes and taken out
    // well after: start with up held answers the offer's notice, decide
    // its dialog.
    const std::string guest_pads = root + "/guest_pads.txt";
    std::ofstream(guest_pads, std::ios::binary) << "1150 5 5\n" + Press("8P") + "60 5 5\n" + Press("5A");
    const std::unique_ptr<RunningGame> owner = testsupport::StartNamedOnlineGame(
        server, root + "/owner", "Owner", {"--room-host", "2", "--pads", owner_pads, "--frames", "6000"});
    std::smatch m;
    const std::regex hosting("--room: hosting room ([0-9]+) of 2 slots\n");
    ASSERT_TRUE(owner->WaitForOutput(hosting, deadline)) << owner->Report();
    const std::string said = owner->OutputSoFar();
    ASSERT_TRUE(std::regex_search(said, m, hosting));
    const std::string lobby = m[1];
    const std::vector<std::string> join = {"--room-join", lobby, "--frames", "6000"};
    std::vector<std::string> first_join = join;
    first_join.insert(first_join.end(), {"--pads", guest_pads});
    const std::unique_ptr<RunningGame> guest =
        testsupport::StartNamedOnlineGame(server, root + "/guest", "Guest", first_join);
    ASSERT_TRUE(guest->WaitForOutput(std::regex("--room: in the room in slot 1, owner slot 0, order 0,1\n"), deadline))
        << guest->Report();
    const GameRun out = guest->WaitUntil(deadline);
    EXPECT_EQ(out.exit_code, 0) << out.Ending() << "\n" << out.out << out.err;
    EXPECT_NE(out.out.find("--room: phase -2, error -984\n"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("--room: taken out of the room by its owner: The room's owner took you out of the room.\n"),
              std::string::npos)
        << out.out;
    // Taken out well before its frame limit: the run did not just run out.
    EXPECT_EQ(out.out.find("--room: battle"), std::string::npos) << out.out;
    // Before that the owner offered it the room's owner role: its notice
    // came, was answered and its dialog was read, once; the guest never
    // called its own menu up.
    const size_t offered = out.out.find("--room: room screen: the owner offers its role\n");
    EXPECT_NE(offered, std::string::npos) << out.out;
    EXPECT_EQ(CountOf(out.out, "--room: room screen: the owner offers its role\n"), 1u) << out.out;
    const size_t answered = out.out.find("--room: room screen: the owner's offer answered\n", offered);
    EXPECT_NE(answered, std::string::npos) << out.out;
    EXPECT_NE(out.out.find("--room: room screen: the owner's offer is over\n", answered), std::string::npos)
        << out.out;
    EXPECT_EQ(out.out.find("--room: room screen: menu open"), std::string::npos) << out.out;
    // The owner's change of the room's settings reached it.
    EXPECT_NE(out.out.find("--room: room screen: the room's settings are now the owner's version 1\n"),
              std::string::npos)
        << out.out;

    // The same player (the same save, so the same account) tries again.
    const std::unique_ptr<RunningGame> again = testsupport::StartNamedOnlineGame(server, root + "/guest", "Guest", join);
    const GameRun retry = again->WaitUntil(deadline);
    const GameRun host = owner->WaitUntil(deadline);
    // Its room ends without a slot: refused (or, when the two games' new
    // link is not up within the join's resends, unanswered; the owner's
    // refusal itself is pinned by the room layer's own test).
    EXPECT_NE(retry.exit_code, 0) << retry.out;
    EXPECT_TRUE(retry.out.find("--room: phase -2, error -986\n") != std::string::npos ||
                retry.out.find("--room: phase -2, error -997\n") != std::string::npos)
        << retry.out << retry.err << "\nthe owner:\n"
        << host.out << host.err;
    EXPECT_EQ(retry.out.find("--room: in the room in slot 1"), std::string::npos) << retry.out;

    EXPECT_EQ(host.exit_code, 0) << host.Ending() << "\n" << host.out << host.err;
    const std::string& text = host.out;
    EXPECT_NE(text.find("--room: room screen: menu open\n"), std::string::npos) << text;
    EXPECT_NE(text.find("--room: room screen: member removed\n"), std::string::npos) << text;
    EXPECT_EQ(CountOf(text, "--room: room screen: the room's settings changed\n"), 1u) << text;
    // After the removal the room holds the owner alone, and the owner left
    // it through the menu.
    const size_t removed = text.find("--room: room screen: member removed\n");
    const size_t alone = text.find("--room: in the room in slot 0, owner slot 0, order 0\n", removed);
    EXPECT_NE(alone, std::string::npos) << text;
    EXPECT_NE(text.find("--room: leaving the room at the player's word\n", removed), std::string::npos) << text;
  }
}

}  // namespace room_kick_e2e
}  // namespace online
