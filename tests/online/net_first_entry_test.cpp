// The root menu's one-time level choice in-process: a player the record
// shows no online play for is asked before the first online row is
// entered, the confirmed level is stored and the row goes on; no goes back
// to the choice, back or cancel to the menu without entering the row; a
// player with online history is never asked; a lost session does not wait
// on the answer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "netmenu/net_first_entry.h"
#include "netmenu/net_root_menu.h"
#include "online/net_select_entry.h"
#include "online/online_player_record.h"
#include "net_menu_fake_online.h"

namespace netmenu {
namespace first_entry_test {

struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

struct History final : OnlineHistorySource {
  bool HasOnlineHistory() override {
    ++asked;
    return played;
  }
  bool played = false;
  int asked = 0;
};

scene::MenuInput Keys(uint8_t entered, bool decide = false, bool cancel = false) {
  scene::MenuInput in;
  if (entered != 0) {
    in.all.entered = entered;
    in.all.direction = entered;
  }
  in.all.decide = decide;
  in.all.cancel = cancel;
  return in;
}

struct Rig {
  fake_online::FakeOnline online;
  SoundLog sounds;
  SubMenuRequests requests;
  FirstEntryLevel entry;
  History history;
  NetSubMenuScreen screen{
      NetRootMenuLook{nullptr, nullptr, nullptr, nullptr, &online.dialog, &requests, &entry, &history}, sounds};

  void Frame(const scene::MenuInput& in = scene::MenuInput{}) { screen.Update(in); }
  void Idle(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Open() {
    screen.Open();
    Idle(2);
  }
  void DecideRow(int32_t row) {
    for (int32_t i = 0; i < row; ++i) {
      Frame(Keys(2));
      Frame();
    }
    Frame(Keys(0, true));
  }
  // The choice faded in and its cursor on `line` (0 .. 3).
  void PickLine(int32_t line) {
    Idle(12);
    for (int32_t i = 0; i <= line; ++i) {
      Frame(Keys(2));
      Frame();
    }
  }
  // Decide on the line, then answer the yes/no window.
  void Confirm(bool yes) {
    Frame(Keys(0, true));
    Idle(12);
    if (yes) {
      Frame(Keys(8));
      Frame();
    }
    Frame(Keys(0, true));
  }
  // Frames until the choice is gone (at most n).
  void RunChoiceOut(int n = 60) {
    for (int i = 0; i < n && screen.state() == NetSubMenuScreen::kFirstEntryChoice; ++i) Frame();
  }
};

TEST(FirstEntryChoice, AConfirmedLevelIsStoredAndTheRowGoesOn) {
  struct Case {
    int32_t row, line, level, state, code;
  };
  const Case cases[] = {
      {0, 0, 0, NetSubMenuScreen::kClosing, 1},
      {1, 1, 2, NetSubMenuScreen::kClosing, 2},
      {2, 2, 4, NetSubMenuScreen::kSubList, 0},
  };
  for (const Case& c : cases) {
    Rig r;
    r.entry.level = 9;
    r.entry.counter = 7;
    r.Open();
    r.DecideRow(c.row);
    ASSERT_EQ(r.screen.state(), NetSubMenuScreen::kFirstEntryChoice) << c.row;
    EXPECT_EQ(r.sounds.played.back(), 156);
    r.PickLine(c.line);
    r.Confirm(true);
    r.RunChoiceOut();
    EXPECT_EQ(r.screen.state(), c.state) << c.row;
    EXPECT_EQ(r.entry.level, c.level) << c.line;
    EXPECT_EQ(r.entry.counter, 0);
    EXPECT_TRUE(r.entry.choice_made);
    if (c.state == NetSubMenuScreen::kClosing) {
      for (int i = 0; i < 30 && !r.screen.result_ready(); ++i) r.Frame();
      EXPECT_EQ(r.screen.result_kind(), NetSubMenuScreen::kDecided);
      EXPECT_EQ(r.screen.result_code(), c.code) << c.row;
    }
  }
}

TEST(FirstEntryChoice, NoAsksAgainAndBackLeavesTheRowUnentered) {
  Rig r;
  r.Open();
  r.DecideRow(1);
  r.PickLine(1);
  r.Confirm(false);
  r.Idle(12);
  // Declined: choosing again, the line kept, nothing stored.
  EXPECT_EQ(r.screen.state(), NetSubMenuScreen::kFirstEntryChoice);
  EXPECT_EQ(r.screen.choice_menu().state, netwidgets::NetChoiceMenu4::kChoosing);
  EXPECT_EQ(r.screen.choice_menu().row, 1);
  EXPECT_FALSE(r.entry.choice_made);
  // Cancel moves to back and leaves; the row is not entered.
  r.Frame(Keys(0, false, true));
  r.RunChoiceOut();
  EXPECT_EQ(r.screen.state(), NetSubMenuScreen::kMainList);
  EXPECT_EQ(r.screen.row(), 1);
  EXPECT_FALSE(r.screen.result_ready());
  EXPECT_FALSE(r.entry.choice_made);
  // The next online row asks again.
  r.Frame();
  r.Frame(Keys(0, true));
  EXPECT_EQ(r.screen.state(), NetSubMenuScreen::kFirstEntryChoice);
}

TEST(FirstEntryChoice, ItIsAskedOnceAndNeverOfAPlayerWithHistory) {
  {
    Rig r;
    r.history.played = true;
    r.Open();
    r.DecideRow(0);
    EXPECT_EQ(r.screen.state(), NetSubMenuScreen::kClosing);
    EXPECT_TRUE(r.entry.choice_made) << "set on the first look";
    EXPECT_EQ(r.history.asked, 1);
    r.screen.Open();
    r.Idle(2);
    r.DecideRow(1);
    EXPECT_EQ(r.screen.state(), NetSubMenuScreen::kClosing);
    EXPECT_EQ(r.history.asked, 1) << "the record is read once";
  }
  {
    // Confirmed once, the next visit's online row is entered at once.
    Rig r;
    r.Open();
    r.DecideRow(0);
    r.PickLine(0);
    r.Confirm(true);
    r.RunChoiceOut();
    ASSERT_TRUE(r.entry.choice_made);
    r.screen.Open();
    r.Idle(2);
    r.Frame(Keys(0, true));
    EXPECT_EQ(r.screen.state(), NetSubMenuScreen::kClosing);
  }
  {
    // The rows that are not online never ask.
    Rig r;
    r.Open();
    r.DecideRow(3);
    EXPECT_EQ(r.screen.state(), NetSubMenuScreen::kClosing);
    EXPECT_EQ(r.history.asked, 0);
  }
}

TEST(FirstEntryChoice, AClosingScreenDoesNotWaitForTheAnswer) {
  Rig r;
  r.Open();
  r.DecideRow(0);
  r.PickLine(0);
  r.screen.RequestClose();
  r.Frame();
  EXPECT_EQ(r.screen.state(), NetSubMenuScreen::kClosing);
  for (int i = 0; i < 30 && !r.screen.result_ready(); ++i) r.Frame();
  EXPECT_TRUE(r.screen.result_ready());
  EXPECT_FALSE(r.entry.choice_made);
}

TEST(FirstEntryChoice, HistoryIsAnyOverallMatchCounter) {
  struct Case {
    const char* name;
    int32_t ranked, casual, player_match;
    bool history;
  };
  const Case cases[] = {
      {"none", 0, 0, 0, false},  {"ranked", 1, 0, 0, true}, {"casual", 0, 3, 0, true},
      {"player match", 0, 0, 2, true}, {"frozen", -1, 0, 0, true},
  };
  for (const Case& c : cases) {
    auto record = std::make_unique<online::OnlinePlayerRecord>();
    record->ResetStats();
    // Counters of one character alone are not the overall ones.
    record->casual[0] = 5;
    record->entries[online::kEntryAll].w[online::kWMatches + online::kEntryAll] = c.ranked;
    record->casual[online::kEntryAll] = c.casual;
    record->player_match[online::kEntryAll][0] = c.player_match;
    EXPECT_EQ(HasOnlineHistory(*record), c.history) << c.name;
  }
}

}  // namespace first_entry_test
}  // namespace netmenu
