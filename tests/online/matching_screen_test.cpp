// The matching screen in-process: the question's answers and the results
// its callers act on, the withdrawn accept, a room of two, the opponent's
// ready sounds, the both-ready test, the confirm window's fade and the lent
// notice bar coming back; then the session wait step's codes and the
// member-row queue's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "netmenu/lobby_match_up.h"
#include "netmenu/matching_screen.h"
#include "netmenu/net_session_wait.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_text_gfx.h"
#include "support/fake_net_fonts.h"

namespace netmenu {
namespace matching_screen_test {

// Keeps the element of each sound in the order it was asked for. A test that only cares about
// sounds after a certain point clears played first.
struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  int Count(int32_t element) const {
    int n = 0;
    for (int32_t e : played) n += e == element ? 1 : 0;
    return n;
  }
  std::vector<int32_t> played;
};

// Takes the place of the real quad drawing and discards it, so the screen's Draw can be called for
// its side effects, or for its text, without a picture.
struct NoQuads : netwidgets::NetQuadSink {
  void Quad(gfx::CDrawList*, gfx::DxTexHandle, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
            uint32_t, int32_t) override {}
};

struct NoDelay : netwidgets::NetInputDelaySource {
  uint8_t InputDelay() const override { return 0; }
};

gfx::DxTexHandle NoSheet() { return nullptr; }

// One matching screen with what it is built from. The members are built in the order they are
// declared, and both lent and screen are built from those above them, so they have to stay last.
// The lent bar is declared before the screen and therefore outlives it.
struct Rig {
  netwidgets::GfxNetTextFonts fonts;
  netwidgets::NetworkText text{fonts};
  netwidgets::NetworkMenuTextCells cells;
  NoQuads quads;
  NoDelay delay;
  SoundLog sounds;
  netwidgets::CNoticeBar lent{text, quads, cells, delay, NoSheet};
  MatchingScreen screen{MatchingScreenParts{NetRootMenuLook{&text, nullptr, &cells, nullptr}, quads, delay, NoSheet,
                                            sounds}};

  // Makes one frame's input. Direction 0 leaves the field at its default. The tests use 2 to move
  // from the first choice to the second, and follow it with an empty frame before they press
  // decide.
  static scene::MenuInput Pad(uint8_t direction, bool decide, bool cancel) {
    scene::MenuInput in;
    if (direction != 0) in.all.direction = direction;
    in.all.decide = decide;
    in.all.cancel = cancel;
    return in;
  }
  void Frame(const scene::MenuInput& in = scene::MenuInput{}) { screen.Update(in); }
  // Frames until the question is asked (at most n).
  bool UntilAsking(int n = 60) {
    for (int i = 0; i < n; ++i) {
      // Both states are needed: the screen's own state alone does not show that its confirm window
      // has come to the question and can take a press. The test comes before the frame, so a
      // screen that already asks uses up no frame, and a question first reached on the n-th frame
      // is reported as false.
      if (screen.state() == MatchingScreen::kAsking &&
          screen.confirm().state == MatchingConfirmWindow::kAsking)
        return true;
      Frame();
    }
    return false;
  }
  bool Until(int32_t state, int n = 120) {
    // Stops on the first frame that shows the state, so callers can check what is true at the
    // moment of entry. Unlike UntilAsking, a state reached on the n-th frame still counts, because
    // the return line looks once more.
    for (int i = 0; i < n && screen.state() != state; ++i) Frame();
    return screen.state() == state;
  }
  void OpenMatchmaking(netwidgets::CNoticeBar* bar = nullptr, int32_t banner = 0) {
    MatchingSideInfo a, b;
    a.card.name = "Local";
    b.card.name = "Opponent";
    screen.OpenMatchmaking(1, a, b, bar, banner);
    // The own player is side 0 in these tests, which makes side 1 the opponent in the SetReady
    // calls.
    screen.set_own_side(0);
  }
  void OpenRoom(int32_t members) {
    MatchingSideInfo a, b;
    screen.Open(2, a, b);
    // The member count decides what the second choice and the cancel key do, so a room test sets
    // it before the first frame runs.
    screen.set_room(MatchingRoomView{members});
    screen.set_own_side(0);
  }
};

// The sides' names are the players' own typing: drawn whole, a '%' in
// them never read as a grade icon or a button glyph.
TEST(MatchingScreen, TheSidesNamesDrawAsTyped) {
  // The fake fonts keep the text of each draw, which Rig's fonts do not offer here, so this test
  // builds its own screen instead of using Rig.
  FakeNetTextFonts fonts;
  netwidgets::NetworkText text{fonts};
  netwidgets::NetworkMenuTextCells cells;
  NoQuads quads;
  NoDelay delay;
  SoundLog sounds;
  MatchingScreen screen{MatchingScreenParts{NetRootMenuLook{&text, nullptr, &cells, nullptr}, quads, delay, NoSheet,
                                            sounds}};
  MatchingSideInfo a, b;
  a.card.name = "%COLOR_A+%";
  b.card.name = "%OK%b";
  screen.OpenMatchmaking(1, a, b, nullptr, 0);
  screen.set_own_side(0);
  for (int i = 0; i < 30; ++i) screen.Update(scene::MenuInput{});
  // Drops what was recorded during the thirty frames, so the names found below come from this one
  // Draw call.
  fonts.draws.clear();
  screen.Draw(0);
  std::vector<std::string> texts;
  for (const FakeDraw& d : fonts.draws) texts.push_back(d.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "%COLOR_A+%"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "%OK%b"), texts.end());
  // Drawing the names must not leave the raw mode switched on in the text object, which the screen
  // shares with its other texts.
  EXPECT_FALSE(text.State().rawText);
}

TEST(MatchingScreen, AcceptGivesOneAndOpensTheWait) {
  Rig r;
  r.OpenMatchmaking();
  EXPECT_EQ(r.screen.state(), MatchingScreen::kLoading);
  EXPECT_TRUE(r.screen.running());
  ASSERT_TRUE(r.UntilAsking());
  // Reaching the question sets no result yet; a caller that polls result() sees kNone until the
  // player has chosen.
  EXPECT_EQ(r.screen.result(), MatchingScreen::kNone);
  r.Frame(Rig::Pad(0, true, false));
  // The ready sound belongs to the frame of the press itself, before the question has closed.
  EXPECT_EQ(r.sounds.Count(kMatchSeReady), 1);
  // The first choice closes the question with its animation first.
  ASSERT_TRUE(r.Until(MatchingScreen::kWaiting));
  EXPECT_EQ(r.screen.result(), MatchingScreen::kAccepted);
  // Until stops on the first waiting frame, so the wait window is caught still opening.
  EXPECT_EQ(r.screen.wait().state, MatchingWaitWindow::kOpening);
}

TEST(MatchingScreen, WithdrawAsksAgainWithTheCursorOnTheFirstChoice) {
  Rig r;
  r.OpenMatchmaking();
  ASSERT_TRUE(r.UntilAsking());
  r.Frame(Rig::Pad(0, true, false));
  ASSERT_TRUE(r.Until(MatchingScreen::kWaiting));
  for (int i = 0; i < 20; ++i) r.Frame();
  r.sounds.played.clear();
  // Withdraw works at once: the result, the state and the cancel sound are checked below with no
  // frame in between. The log was cleared just before, so the one cancel sound is this call's.
  r.screen.Withdraw();
  EXPECT_EQ(r.screen.result(), MatchingScreen::kNone);
  EXPECT_EQ(r.screen.state(), MatchingScreen::kWithdrawing);
  EXPECT_EQ(r.sounds.Count(kMatchSeCancel), 1);
  ASSERT_TRUE(r.UntilAsking());
  EXPECT_EQ(r.screen.confirm().cursor.Selected(), 0);
  // A second accept is taken as the first was.
  r.Frame(Rig::Pad(0, true, false));
  ASSERT_TRUE(r.Until(MatchingScreen::kWaiting));
  EXPECT_EQ(r.screen.result(), MatchingScreen::kAccepted);
}

// Tries Withdraw in three states where no accept is being waited on: idle, asking and finished.
// Each must keep its state and play nothing.
TEST(MatchingScreen, WithdrawOutsideTheWaitChangesNothing) {
  Rig r;
  r.screen.Withdraw();
  EXPECT_EQ(r.screen.state(), MatchingScreen::kIdle);
  r.OpenMatchmaking();
  ASSERT_TRUE(r.UntilAsking());
  r.screen.Withdraw();
  EXPECT_EQ(r.screen.state(), MatchingScreen::kAsking);
  // The log has not been cleared since the rig was made, so this also shows that opening the
  // screen up to the question is silent.
  EXPECT_TRUE(r.sounds.played.empty());
  // Moves to the second choice, lets the direction go for a frame, then decides. In matchmaking
  // that declines, which brings the screen to kFinished.
  r.Frame(Rig::Pad(2, false, false));
  r.Frame();
  r.Frame(Rig::Pad(0, true, false));
  ASSERT_TRUE(r.Until(MatchingScreen::kFinished));
  r.sounds.played.clear();
  r.screen.Withdraw();
  EXPECT_EQ(r.screen.state(), MatchingScreen::kFinished);
  EXPECT_TRUE(r.sounds.played.empty());
}

TEST(MatchingScreen, DeclineAndCancelByVariant) {
  struct Case {
    bool room;
    int32_t members;
    uint8_t direction;
    bool decide, cancel;
    int32_t result;
  };
  // The same press gives different results by variant. Direction 2 and decide declines in
  // matchmaking and in a room of three, but in a room of two it accepts, since the cursor cannot
  // leave the first choice. Cancel gives kDeclined in matchmaking and kCancelledInRoom in a room
  // of two.
  const Case cases[] = {
      {false, 2, 2, true, false, MatchingScreen::kDeclined},         // second choice
      {false, 2, 0, false, true, MatchingScreen::kDeclined},         // cancel key
      {true, 3, 2, true, false, MatchingScreen::kDeclined},          // a room of three declines
      {true, 2, 0, false, true, MatchingScreen::kCancelledInRoom},   // cancel in a room of two
      {true, 2, 2, true, false, MatchingScreen::kAccepted},          // two: the cursor stays on fight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "room " << c.room << " members " << c.members << " cancel " << c.cancel);
    Rig r;
    if (c.room) {
      r.OpenRoom(c.members);
    } else {
      r.OpenMatchmaking();
    }
    ASSERT_TRUE(r.UntilAsking());
    if (c.direction != 0) {
      r.Frame(Rig::Pad(c.direction, false, false));
      r.Frame();
    }
    r.Frame(Rig::Pad(0, c.decide, c.cancel));
    // An accept leads on to the wait for the opponent; the other results end the screen. Waiting
    // for the wrong one would run out of frames and fail here.
    const int32_t end = c.result == MatchingScreen::kAccepted ? MatchingScreen::kWaiting : MatchingScreen::kFinished;
    ASSERT_TRUE(r.Until(end));
    EXPECT_EQ(r.screen.result(), c.result);
  }
}

TEST(MatchingScreen, OpponentReadyPlaysReadyThenCancelOnceEach) {
  Rig r;
  r.OpenMatchmaking();
  ASSERT_TRUE(r.UntilAsking());
  r.sounds.played.clear();
  r.screen.SetReady(1, true);
  // The flag stays set over five frames and five draws, yet only its change may sound. A sound
  // repeated on each frame or from Draw would make the count below larger than 2.
  for (int i = 0; i < 5; ++i) {
    r.Frame();
    r.screen.Draw(600);
  }
  r.screen.SetReady(1, false);
  for (int i = 0; i < 5; ++i) {
    r.Frame();
    r.screen.Draw(600);
  }
  ASSERT_EQ(r.sounds.played.size(), 2u);
  EXPECT_EQ(r.sounds.played[0], kMatchSeReady);
  EXPECT_EQ(r.sounds.played[1], kMatchSeCancel);
  // The own side's flag is not announced.
  r.screen.SetReady(0, true);
  r.Frame();
  EXPECT_EQ(r.sounds.played.size(), 2u);
}

TEST(MatchingScreen, BothReadyAfterElevenMarkedFramesOrThreeHundredAndOne) {
  Rig r;
  r.OpenMatchmaking();
  ASSERT_TRUE(r.UntilAsking());
  r.screen.SetReady(0, true);
  r.screen.SetReady(1, true);
  // Counted from the first frame both marks play their effect.
  int frames = 0;
  bool ready = false;
  // The frame on which the answer turns true is counted as well, provided both marks are playing,
  // so 11 means the eleventh such frame. The limit of 50 keeps a screen that never gets ready from
  // hanging the test.
  for (int i = 0; i < 50 && !ready; ++i) {
    r.Frame();
    ready = r.screen.IsBothReady();
    if (r.screen.vs().IsMarkPlaying(0) && r.screen.vs().IsMarkPlaying(1)) ++frames;
  }
  EXPECT_TRUE(ready);
  EXPECT_EQ(frames, 11);

  // Here only side 0 is ready, and IsBothReady still turns true, on the 301st frame after the flag
  // was set. Callers must therefore not read it as proof that the opponent accepted. Without that
  // time limit the loop would stop at 400 and the check would fail.
  Rig alone;
  alone.OpenMatchmaking();
  ASSERT_TRUE(alone.UntilAsking());
  alone.screen.SetReady(0, true);
  frames = 0;
  ready = false;
  while (!ready && frames < 400) {
    alone.Frame();
    ready = alone.screen.IsBothReady();
    ++frames;
  }
  EXPECT_EQ(frames, 301);
}

TEST(MatchingScreen, FadeClimbsByTwentySevenToOneEightyNine) {
  Rig r;
  r.OpenMatchmaking();
  r.Frame();  // opens the windows
  std::vector<int32_t> fades;
  // Ten frames go past the seven the climb needs (7 x 27 = 189), so the last three show that the
  // fade does not run over its maximum.
  for (int i = 0; i < 10; ++i) {
    r.Frame();
    fades.push_back(r.screen.confirm().fade);
  }
  // 27, 54, ..., 189 on the window's seventh frame.
  EXPECT_EQ(fades[0], 27);
  EXPECT_EQ(fades[5], 162);
  EXPECT_EQ(fades[6], 189);
  for (int32_t f : fades) EXPECT_LE(f, kMatchFadeMax);
  // Declining closes it while asked to: down to 0, never below.
  ASSERT_TRUE(r.UntilAsking());
  r.Frame(Rig::Pad(0, false, true));
  // Forty frames are more than the fade needs to reach 0, so the rest of them check that it stays
  // there and does not go negative.
  for (int i = 0; i < 40; ++i) {
    r.Frame();
    EXPECT_GE(r.screen.confirm().fade, 0);
  }
  EXPECT_EQ(r.screen.confirm().fade, 0);
}

TEST(MatchingScreen, BannerStatusAndGradeMappings) {
  // The strip is held to 0 .. 31: 90 comes down to 31, -4 comes up to 0, and 17 passes unchanged.
  EXPECT_EQ(MatchBannerStrip(90), 31);
  EXPECT_EQ(MatchBannerStrip(-4), 0);
  EXPECT_EQ(MatchBannerStrip(17), 17);
  EXPECT_EQ(MatchStatusLevel(1), 0);
  EXPECT_EQ(MatchStatusLevel(6), 6);
  // This is not a clamp like the banner's: 6 stays 6, while the larger 9 falls back to 5.
  EXPECT_EQ(MatchStatusLevel(9), 5);
  EXPECT_EQ(MatchGradeIconKind(5), 4);
  // The grade icons do not follow the grade's order either: 5 gives 4, 0 gives 5 and a negative
  // grade gives 7.
  EXPECT_EQ(MatchGradeIconKind(-1), 7);
  EXPECT_EQ(MatchGradeIconKind(0), 5);
}

TEST(MatchingScreen, TheLentBarComesBackOnceFinished) {
  Rig r;
  r.OpenMatchmaking(&r.lent);
  ASSERT_TRUE(r.UntilAsking());
  // The question has it now, showing message 59.
  EXPECT_EQ(r.screen.borrowed_bar(), nullptr);
  // The bar is held in one place at a time. While the question shows, the confirm window has the
  // pointer and the screen's own is null; after the finish it is the other way round, and the
  // lender can take its bar back.
  EXPECT_EQ(r.screen.confirm().borrowedNoticeBar, &r.lent);
  EXPECT_EQ(r.lent.kind(), kMatchNoticeQuestion);
  r.Frame(Rig::Pad(0, false, true));
  ASSERT_TRUE(r.Until(MatchingScreen::kFinished));
  EXPECT_EQ(r.screen.borrowed_bar(), &r.lent);
  EXPECT_EQ(r.screen.confirm().borrowedNoticeBar, nullptr);
}


// Plays the session's part. The test writes view by hand to say what the session knows, and reads
// back from answers and leave_asks what LobbyMatchUp asked of it.
struct FakeAnswers : MatchAnswerLink {
  MatchUpView MatchUp() override { return view; }
  void LeaveAnswerToPlayer() override { ++leave_asks; }
  void Answer(bool accept) override { answers.push_back(accept); }
  MatchUpView view;
  int leave_asks = 0;
  std::vector<bool> answers;
};

TEST(LobbyMatchUp, AnAcceptAsksTheSessionToStartOnceAndAWithdrawAsksAgain) {
  Rig r;
  FakeAnswers link;
  LobbyMatchUp up(link, r.screen);
  scene::MenuInput none;
  // Nobody known yet: the agreement is told to wait for the player.
  up.Step(none, nullptr);
  EXPECT_FALSE(r.screen.running());
  EXPECT_EQ(link.leave_asks, 1);
  link.view.known = true;
  // Side 1 is the own one, so the opponent's name has to land on side 0, as checked below.
  link.view.local_side = 1;
  link.view.local_name = "Me";
  link.view.opponent_name = "Them";
  for (int i = 0; i < 40; ++i) up.Step(none, nullptr);
  ASSERT_EQ(r.screen.state(), MatchingScreen::kAsking);
  EXPECT_EQ(r.screen.own_side(), 1);
  EXPECT_EQ(r.screen.side(0).card.name, "Them");
  up.Step(Rig::Pad(0, true, false), nullptr);
  // The accept passes through the question's closing animation before it reaches the link. The
  // surplus steps show that it is sent once and not again on each later step.
  for (int i = 0; i < 30; ++i) up.Step(none, nullptr);
  ASSERT_EQ(link.answers, std::vector<bool>{true});
  // The session takes the accept in, then back (its cancel while waiting).
  link.view.local_ready = true;
  for (int i = 0; i < 5; ++i) up.Step(none, nullptr);
  // The change of local_ready from true to false is what counts as the session's withdrawal. It
  // has to have been seen true first, hence the five steps above; a single step then puts the
  // screen into kWithdrawing.
  link.view.local_ready = false;
  up.Step(none, nullptr);
  EXPECT_EQ(r.screen.state(), MatchingScreen::kWithdrawing);
  for (int i = 0; i < 30; ++i) up.Step(none, nullptr);
  ASSERT_EQ(r.screen.state(), MatchingScreen::kAsking);
  up.Step(Rig::Pad(0, true, false), nullptr);
  for (int i = 0; i < 30; ++i) up.Step(none, nullptr);
  // The second accept must be sent too, so whatever kept the first from repeating has to be
  // cleared by the withdrawal.
  EXPECT_EQ(link.answers, (std::vector<bool>{true, true}));
  // The match goes before the start: the screen is reset.
  link.view.known = false;
  up.Step(none, nullptr);
  EXPECT_FALSE(r.screen.running());
}

TEST(LobbyMatchUp, ADeclineGivesTheMatchUp) {
  Rig r;
  FakeAnswers link;
  LobbyMatchUp up(link, r.screen);
  link.view.known = true;
  link.view.local_side = 0;
  scene::MenuInput none;
  for (int i = 0; i < 40; ++i) up.Step(none, nullptr);
  up.Step(Rig::Pad(0, false, true), nullptr);
  // The decline, like the accept, reaches the link once, however many steps follow the finished
  // screen.
  for (int i = 0; i < 40; ++i) up.Step(none, nullptr);
  EXPECT_EQ(link.answers, std::vector<bool>{false});
  EXPECT_EQ(r.screen.result(), MatchingScreen::kDeclined);
}

TEST(SessionWaitStep, EndReasonsAndErrorsGiveTheirCodes) {
  struct Host : NetSessionWaitHost {
    void BeginSessionWait(int32_t kind, bool write) override {
      ++begun;
      last_kind = kind;
      wrote = write;
    }
    int begun = 0;
    int32_t last_kind = 0;
    bool wrote = false;
  };
  struct Case {
    SessionTickView tick;
    int32_t state, code, detail;
    bool goes_on;
  };
  // Each row is one tick: state, end reason, error code and whether the session is present. In
  // state 10 with a session, reasons 2 to 6 give the codes -995 to -991, that is reason - 997.
  // Presence decides reasons 0 and 7: without a session 0 is a plain end and 7 waits again, with
  // one they fail with -990 and -996. An error of -997 keeps its code, while -991 is reported as
  // -996 with the raw value left in detail.
  const Case cases[] = {
      {{9, 0, 0, true}, NetSessionWaitStep::kInSession, 0, 0, false},
      {{10, 0, 0, true}, NetSessionWaitStep::kFailed, -990, 0, false},
      {{10, 0, 0, false}, NetSessionWaitStep::kEnded, 0, 0, false},
      {{10, 1, 0, true}, NetSessionWaitStep::kEndedByOther, 0, 0, false},
      {{10, 2, 0, true}, NetSessionWaitStep::kFailed, -995, 0, false},
      {{10, 3, 0, true}, NetSessionWaitStep::kFailed, -994, 0, false},
      {{10, 4, 0, true}, NetSessionWaitStep::kFailed, -993, 0, false},
      {{10, 5, 0, true}, NetSessionWaitStep::kFailed, -992, 0, false},
      {{10, 6, 0, true}, NetSessionWaitStep::kFailed, -991, 0, false},
      {{10, 7, 0, false}, NetSessionWaitStep::kWaitingAgain, 0, 0, true},
      {{10, 7, 0, true}, NetSessionWaitStep::kFailed, -996, 0, false},
      {{10, 12, 0, true}, NetSessionWaitStep::kWaiting, 0, 0, true},
      {{4, 0, -997, true}, NetSessionWaitStep::kFailed, -997, -997, false},
      {{4, 0, -991, true}, NetSessionWaitStep::kFailed, -996, -991, false},
      {{4, 0, 0, true}, NetSessionWaitStep::kWaiting, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.tick.state << " reason " << c.tick.end_reason << " error "
                                    << c.tick.error_code << " present " << c.tick.session_present);
    Host host;
    NetSessionWaitStep step;
    step.Begin(host, 1, true);
    EXPECT_EQ(host.begun, 1);
    EXPECT_EQ(step.state(), NetSessionWaitStep::kWaiting);
    // Step returns true while the wait goes on and false on the tick that settles it.
    EXPECT_EQ(step.Step(c.tick), c.goes_on);
    EXPECT_EQ(step.state(), c.state);
    EXPECT_EQ(step.code(), c.code);
    EXPECT_EQ(step.detail(), c.detail);
    // A final state only reports.
    if (!c.goes_on) {
      // State 9 would lead a waiting step to kInSession, so a failed or ended one must ignore it.
      // The call returns true although nothing is being waited for any more: the outcome has to be
      // read from state().
      EXPECT_TRUE(step.Step(SessionTickView{9, 0, 0, true}));
      EXPECT_EQ(step.state(), c.state);
    }
  }
}

TEST(MemberRowQueue, PairsWaitForTheMemberAndTheRingIsBounded) {
  struct Info : MemberInfoSource {
    // The byte is filled in even while complete is false, so a queue that ignored the return value
    // would add a row early and be caught.
    bool MemberInfoComplete(int32_t slot, uint8_t* byte) override {
      *byte = 7;
      return complete;
    }
    void FillMemberRow(int32_t slot, int32_t a, int32_t b, uint8_t byte) override {
      rows.push_back({slot, a, b, byte});
    }
    bool complete = false;
    std::vector<std::vector<int32_t>> rows;
  };
  NetMemberRowQueues queues;
  queues.InitAll();
  // Slots from the wire outside 0 .. 8 are ignored.
  queues.Push(9, 1, 1);
  queues.Push(-1, 1, 1);
  for (int32_t s = 0; s < kMemberRowSlots; ++s) EXPECT_EQ(queues.at(s).write_index(), 0);
  // 64 pairs fill the ring; the 65th finds its entry taken and is dropped.
  for (int32_t i = 0; i < kMemberRowEntries + 1; ++i) queues.Push(3, i, -i);
  EXPECT_EQ(queues.at(3).write_index(), 0);
  EXPECT_EQ(queues.at(3).entry(0).a, 0);
  Info info;
  // The first step only brings slot 3 to kWaitInfo. The second asks again, finds the member's
  // information incomplete and must hold the pair back instead of dropping it.
  queues.StepAll(info);
  EXPECT_EQ(queues.at(3).state(), NetMemberRowQueue::kWaitInfo);
  queues.StepAll(info);
  EXPECT_TRUE(info.rows.empty());
  info.complete = true;
  queues.StepAll(info);
  queues.StepAll(info);
  // Two steps with complete information yield one row, not two: slot 3, the pair 0, 0 and the byte
  // 7. The read index moves on by one, which frees entry 0 while the other 63 pairs stay queued.
  ASSERT_EQ(info.rows.size(), 1u);
  EXPECT_EQ(info.rows[0], (std::vector<int32_t>{3, 0, 0, 7}));
  EXPECT_EQ(queues.at(3).read_index(), 1);
  // The freed entry takes the next pair.
  queues.Push(3, 100, 200);
  EXPECT_EQ(queues.at(3).write_index(), 1);
  EXPECT_EQ(queues.at(3).entry(0).a, 100);
}

}  // namespace matching_screen_test
}  // namespace netmenu
