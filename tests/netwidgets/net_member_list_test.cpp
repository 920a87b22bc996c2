// The room's member list panel: its cursor skips empty slots, decide opens
// the member's board, the action button opens the action menu (or, on the
// player's own row, the shared dialog), and it slides in and out.
#include "netwidgets/net_member_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_sounds.h"
#include "netwidgets/net_widget_set.h"

namespace netwidgets {
namespace {

struct FakeRoom final : NetMemberListHost {
  bool InputBlocked() override { return blocked; }
  int32_t MemberOfSlot(int32_t slot) override { return slot; }
  bool IsOwnMember(int32_t member) override { return member == own; }
  bool IsBoardOpen() override { return boardOpen; }
  void OpenMemberBoard(int32_t member) override {
    boards.push_back(member);
    boardOpen = true;
  }
  void OpenDialog(int32_t message, int32_t id) override { dialogs.push_back({message, id}); }
  void OpenActionMenu(int32_t member) override { menus.push_back(member); }
  bool StepActionMenu() override { return actionDone; }
  void PanelOpened() override { ++opened; }
  void PanelClosed() override { ++closed; }
  bool blocked = false, boardOpen = false, actionDone = false;
  int32_t own = 3, opened = 0, closed = 0;
  std::vector<int32_t> boards, menus;
  std::vector<std::pair<int32_t, int32_t>> dialogs;
};

class NetMemberListTest : public ::testing::Test {
 protected:
  NetMemberListTest() { occupied = {true, false, false, true, true, false, false, false, false}; }
  void Frame(uint8_t direction = 0, bool decide = false, bool cancel = false, bool action = false) {
    NetMemberListPad pad;
    pad.direction.direction = direction;
    pad.decide = decide;
    pad.cancel = cancel;
    pad.button9 = action;
    list.Update(occupied, pad);
  }
  void OpenToSelecting() {
    list.Open(true);
    list.RequestOpen();
    for (int i = 0; i < 30 && list.GetState() != NetMemberList::kSelecting; ++i) Frame();
    ASSERT_EQ(list.GetState(), NetMemberList::kSelecting);
  }
  // A fresh press: a frame without the direction first.
  void Press(uint8_t direction) {
    Frame();
    Frame(direction);
  }

  AudioMenuMusic music;
  NetworkWidgetSet set{music};
  FakeRoom room;
  CountingSounds sounds;
  NetMemberList list{room, set.resources, sounds};
  std::array<bool, kNetMemberRows> occupied{};
};

TEST_F(NetMemberListTest, TheCursorSkipsEmptySlots) {
  OpenToSelecting();
  EXPECT_EQ(list.Selected(), 0);
  struct Step {
    uint8_t direction;
    int32_t selected;
  } steps[] = {{2, 3}, {2, 4}, {8, 3}, {8, 0}};
  for (const Step& s : steps) {
    Press(s.direction);
    EXPECT_EQ(list.Selected(), s.selected) << int(s.direction);
  }
  EXPECT_EQ(sounds.played, std::vector<int32_t>(4, 150));
  // Held down at row 4: the blocked steps turn it back to an occupied row.
  Press(2);
  for (int i = 0; i < 60; ++i) Frame(2);
  EXPECT_TRUE(occupied[static_cast<size_t>(list.Selected())]) << list.Selected();
  // With nobody in the room the cursor moves freely.
  occupied.fill(false);
  Press(8);
  Press(8);
  EXPECT_FALSE(occupied[static_cast<size_t>(list.Selected())]);
}

TEST_F(NetMemberListTest, ButtonsOpenTheBoardTheMenuOrTheOwnRowDialog) {
  OpenToSelecting();
  Frame(0, false, false, true);  // row 0: another member
  EXPECT_EQ(list.GetState(), NetMemberList::kAction);
  EXPECT_EQ(room.menus, std::vector<int32_t>{0});
  EXPECT_TRUE(room.dialogs.empty());
  Frame();
  EXPECT_EQ(list.GetState(), NetMemberList::kAction);
  room.actionDone = true;
  Frame();
  EXPECT_EQ(list.GetState(), NetMemberList::kSelecting);
  EXPECT_EQ(room.closed, 1);
  room.actionDone = false;
  Press(2);
  ASSERT_EQ(list.Selected(), 3);
  Frame(0, false, false, true);  // row 3: the player himself
  EXPECT_EQ(room.dialogs, (std::vector<std::pair<int32_t, int32_t>>{{76, 1126}}));
  EXPECT_EQ(room.menus.size(), 1u);
  room.actionDone = true;
  Frame();
  Frame(0, true);
  EXPECT_EQ(list.GetState(), NetMemberList::kBoard);
  EXPECT_EQ(room.boards, std::vector<int32_t>{3});
  // While the board is open the cursor does not move.
  Press(2);
  EXPECT_EQ(list.Selected(), 3);
  room.boardOpen = false;
  Frame();
  EXPECT_EQ(list.GetState(), NetMemberList::kSelecting);
  // No button while the room is busy.
  room.blocked = true;
  Frame(0, true);
  EXPECT_EQ(list.GetState(), NetMemberList::kSelecting);
}

TEST_F(NetMemberListTest, SlidesInAndOutInTenFrames) {
  list.Open(true);
  EXPECT_EQ(list.GetState(), NetMemberList::kClosed);
  list.RequestClose();  // read only while selecting
  list.RequestOpen();
  Frame();
  EXPECT_EQ(list.GetState(), NetMemberList::kSlidingIn);
  EXPECT_TRUE(list.Shown());
  int frames = 0;
  while (list.GetState() == NetMemberList::kSlidingIn && frames < 30) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 11) << "ten frames of slide, then one that no longer moves";
  EXPECT_EQ(list.XOffset(), 0);
  Frame();  // the early close request is read now
  EXPECT_EQ(list.GetState(), NetMemberList::kClosing);
  for (int i = 0; i < 30 && list.GetState() == NetMemberList::kClosing; ++i) Frame();
  EXPECT_EQ(list.GetState(), NetMemberList::kClosed);
  EXPECT_FALSE(list.Shown());
}

}  // namespace
}  // namespace netwidgets
