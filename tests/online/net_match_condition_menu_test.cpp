// The ranked search's condition menu in-process, over a network save block:
// a mode's first opening shows the defaults and a finish stores every
// choice; the grade range always holds the player's own grade; a stored
// choice past its row is clamped; start, cancel and abort finish with
// their results and record words; only the start row takes a decide.
#include <gtest/gtest.h>

#include <vector>

#include "netmenu/net_match_condition_menu.h"
#include "save/save_data_network.h"

namespace netmenu {
namespace condition_menu_test {

struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

ConditionMenuInput Dir(uint8_t d) {
  ConditionMenuInput in;
  in.direction = d;
  return in;
}

struct Rig {
  save::CSaveDataNetwork saved;
  SoundLog sounds;
  MatchConditionMenu menu{ConditionMenuLook{}, saved, sounds};

  void Step(const ConditionMenuInput& in = ConditionMenuInput{}) { menu.Step(in); }
  void Press(uint8_t d) {
    Step(Dir(d));
    Step();
  }
  // Opened and made active.
  void OpenActive(int32_t mode, int32_t grade) {
    menu.Open(mode, grade);
    for (int i = 0; i < 5 && menu.state() != MatchConditionMenu::kShown; ++i) Step();
    ASSERT_EQ(menu.state(), MatchConditionMenu::kShown);
    menu.Activate();
    Step();
    ASSERT_EQ(menu.state(), MatchConditionMenu::kActive);
  }
  void ToRow(int32_t row) {
    while (menu.row() != row) Press(2);
  }
  void Cancel() {
    ConditionMenuInput in;
    in.cancel = true;
    Step(in);
  }
};

TEST(MatchConditionMenu, AFirstOpeningShowsTheDefaultsAndAFinishStoresEveryChoice) {
  Rig r;
  r.OpenActive(0, -1);
  for (int32_t row = 1; row < kConditionRows; ++row) EXPECT_EQ(r.menu.choice(row), ConditionDefault(row)) << row;
  EXPECT_EQ(r.menu.choice(4), 9);
  const save::CSaveDataNetwork::SlotTable& slots = r.saved.MemberSlotsA();
  for (const int32_t slot : {9, 0, 1, 2, 3, 4, 7}) EXPECT_FALSE(save::CSaveDataNetwork::IsSlotUnset(slots, slot)) << slot;
  // Row 1 to its third option, row 7 to its second, then cancel.
  r.ToRow(1);
  r.Press(6);
  r.Press(6);
  r.ToRow(7);
  r.Press(6);
  r.Cancel();
  EXPECT_TRUE(r.menu.finished());
  EXPECT_EQ(r.menu.result(), MatchConditionMenu::kExitCancel);
  EXPECT_EQ(r.menu.state(), MatchConditionMenu::kFinishedClosed) << "a cancel finishes at once";
  const int32_t* w = r.menu.record();
  EXPECT_EQ(std::vector<int32_t>(w, w + kConditionRecordWords), (std::vector<int32_t>{3, 2, 0, 0, 9, 0, 0, 0, 1, 0}));
  // Stored by slot: kinds 1..7 in slots 9, 0, 1, 2, 3, 4, 7.
  EXPECT_EQ(save::CSaveDataNetwork::SlotValue(slots, 9), 2);
  EXPECT_EQ(save::CSaveDataNetwork::SlotValue(slots, 2), 9);
  EXPECT_EQ(save::CSaveDataNetwork::SlotValue(slots, 7), 1);
  // The next opening of the mode restores them; the other mode has its own.
  Rig again;
  again.saved = r.saved;
  again.OpenActive(0, -1);
  EXPECT_EQ(again.menu.choice(1), 2);
  EXPECT_EQ(again.menu.choice(7), 1);
  again.OpenActive(1, -1);
  EXPECT_EQ(again.menu.choice(1), 0);
}

TEST(MatchConditionMenu, TheGradeRangeHoldsTheOwnGrade) {
  {
    Rig r;
    r.OpenActive(0, 5);
    r.ToRow(3);
    for (int i = 0; i < 80; ++i) r.Step(Dir(6));
    EXPECT_EQ(r.menu.choice(3), 5) << "the lowest grade stops at the own grade";
    r.ToRow(4);
    for (int i = 0; i < 80; ++i) r.Step(Dir(4));
    EXPECT_EQ(r.menu.choice(4), 5) << "the highest grade stops at the own grade";
    EXPECT_LE(r.menu.choice(3), r.menu.choice(4));
  }
  {
    // A stored range that leaves the own grade out is pulled round it:
    // the lowest down to the highest as stored, the highest up to the own.
    Rig r;
    save::CSaveDataNetwork::SlotTable& slots = r.saved.MemberSlotsA();
    save::CSaveDataNetwork::SetSlotValue(&slots, 1, 8);
    save::CSaveDataNetwork::MarkSlotSet(&slots, 1);
    save::CSaveDataNetwork::SetSlotValue(&slots, 2, 2);
    save::CSaveDataNetwork::MarkSlotSet(&slots, 2);
    r.OpenActive(0, 5);
    EXPECT_EQ(r.menu.choice(3), 2);
    EXPECT_EQ(r.menu.choice(4), 5);
  }
  for (const int32_t grade : {0, -1, 12}) {
    // No usable grade: the lowest stays at the first option, the highest
    // has no lower bound.
    Rig r;
    r.OpenActive(0, grade);
    r.ToRow(3);
    r.Press(6);
    EXPECT_EQ(r.menu.choice(3), 0) << grade;
    r.ToRow(4);
    for (int i = 0; i < 80; ++i) r.Step(Dir(4));
    EXPECT_EQ(r.menu.choice(4), 0) << grade;
  }
}

TEST(MatchConditionMenu, AStoredChoicePastItsRowIsClamped) {
  Rig r;
  save::CSaveDataNetwork::SlotTable& slots = r.saved.MemberSlotsB();
  for (const int32_t slot : {9, 0, 3, 7}) {
    save::CSaveDataNetwork::SetSlotValue(&slots, slot, slot == 0 ? -4 : 99);
    save::CSaveDataNetwork::MarkSlotSet(&slots, slot);
  }
  r.OpenActive(1, -1);
  EXPECT_EQ(r.menu.choice(1), 2);
  EXPECT_EQ(r.menu.choice(2), 0);
  EXPECT_EQ(r.menu.choice(5), 4);
  EXPECT_EQ(r.menu.choice(7), 1);
}

TEST(MatchConditionMenu, StartAbortAndADecideOnASettingRow) {
  {
    Rig r;
    r.OpenActive(0, -1);
    r.ToRow(2);
    ConditionMenuInput decide;
    decide.decide = true;
    r.Step(decide);
    EXPECT_EQ(r.menu.state(), MatchConditionMenu::kActive) << "a setting row takes no decide";
    r.ToRow(0);
    r.Step(decide);
    EXPECT_EQ(r.menu.state(), MatchConditionMenu::kClosingAfterStart);
    EXPECT_FALSE(r.menu.finished()) << "the start closes over its fade first";
    for (int i = 0; i < 10 && !r.menu.finished(); ++i) r.Step();
    EXPECT_EQ(r.menu.state(), MatchConditionMenu::kFinishedClosed);
    EXPECT_EQ(r.menu.result(), MatchConditionMenu::kExitStart);
    EXPECT_EQ(r.menu.record()[0], 2);
  }
  {
    Rig r;
    r.OpenActive(0, -1);
    ConditionMenuInput extra;
    extra.extra = true;
    r.Step(extra);
    EXPECT_EQ(r.menu.state(), MatchConditionMenu::kClosingAfterStart) << "the extra button starts from any row";
  }
  {
    Rig r;
    r.menu.Open(0, 3);
    for (int i = 0; i < 5; ++i) r.Step();
    r.menu.Abort();
    for (int i = 0; i < 10 && !r.menu.finished(); ++i) r.Step();
    EXPECT_EQ(r.menu.state(), MatchConditionMenu::kFinishedAborted);
    EXPECT_EQ(r.menu.result(), MatchConditionMenu::kExitAbort);
    EXPECT_EQ(r.menu.record()[0], 4);
  }
}

TEST(MatchConditionMenu, RowKindsMapToTheirSlots) {
  const int32_t slots[] = {-1, 9, 0, 1, 2, 3, 4, 7, -1, -1, 6, 8, -1};
  for (int32_t kind = 0; kind <= 12; ++kind) EXPECT_EQ(ConditionSlotOfKind(kind), slots[kind]) << kind;
}

// The rows' look opens with the menu, stays dim while it is only shown and
// is made bright once the menu is activated; a start closes it.
TEST(MatchConditionMenu, ItsRowsAreDimUntilTheMenuIsActivated) {
  Rig rig;
  rig.menu.Open(0, 3);
  EXPECT_EQ(rig.menu.visual().state(), CMenuItemVisual::kOpening);
  EXPECT_TRUE(rig.menu.visual().dim());
  for (int i = 0; i < 5 && rig.menu.state() != MatchConditionMenu::kShown; ++i) rig.Step();
  EXPECT_EQ(rig.menu.visual().state(), CMenuItemVisual::kShown);
  EXPECT_TRUE(rig.menu.visual().dim()) << "shown, not yet taking input";
  rig.menu.Activate();
  rig.Step();
  ASSERT_EQ(rig.menu.state(), MatchConditionMenu::kActive);
  EXPECT_FALSE(rig.menu.visual().dim());
  ConditionMenuInput start;
  start.decide = true;
  rig.Step(start);
  EXPECT_EQ(rig.menu.visual().state(), CMenuItemVisual::kClosing);
}

}  // namespace condition_menu_test
}  // namespace netmenu
