/*
 * Runs a menu of eight rows, a start row and seven match conditions, whose choices are kept in one
 * of two slot tables of the save data. Open loads and bounds the choices and fades the menu in; it
 * then rests in kShown until Activate lets Step read input. Step moves the cursor and the values
 * and keeps the two grade rows consistent. A start or an abort fades out before Finish, while a
 * cancel finishes at once. Finish fills the record and writes the choices back to the same slot
 * table.
 */
#include "netmenu/net_match_condition_menu.h"

#include "gfx/draw_list.h"
#include "netmenu/net_draw_bits.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"

namespace netmenu {

namespace {

// rank_match_setting_menu.csv: the table's index among the menu's text
// tables, and the file row of each menu row (file row 7 is not used).
constexpr int32_t kConditionTable = 3;
constexpr int32_t kConditionFileRow[kConditionRows] = {0, 1, 2, 3, 4, 5, 6, 8};
// Zero options marks the start row, which has no value to change.
constexpr int32_t kConditionOptions[kConditionRows] = {0, 3, 2, 10, 10, 5, 2, 2};
// Row 4 defaults to 9, the last of its ten options, so with row 3 at 0 the default grade range is
// the widest.
constexpr int32_t kConditionDefaults[kConditionRows] = {0, 0, 0, 0, 9, 0, 0, 0};
constexpr int32_t kGradeLowRow = 3;
constexpr int32_t kGradeHighRow = 4;

constexpr int32_t kCondCueMove = 150;
constexpr int32_t kCondCueDecide = 156;
constexpr int32_t kCondCueCancel = 143;

// The rows' layer.
constexpr int32_t kCondLayer = 300;

}  // namespace

// The menu passes its row index as the kind; row 0 gives -1 and so has no slot.
int32_t ConditionSlotOfKind(int32_t kind) {
  switch (kind) {
    case 1: return 9;
    case 2: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    case 7: return 7;
    case 10: return 6;
    case 11: return 8;
    default: return -1;
  }
}

int32_t ConditionOptionCount(int32_t row) { return row >= 0 && row < kConditionRows ? kConditionOptions[row] : 0; }
int32_t ConditionDefault(int32_t row) { return row >= 0 && row < kConditionRows ? kConditionDefaults[row] : 0; }

ConditionMenuInput ConditionMenuInput::FromMenu(const scene::MenuInput& input) {
  ConditionMenuInput in;
  in.direction = input.all.direction;
  in.decide = input.all.decide;
  in.cancel = input.all.cancel;
  return in;
}

// The mode picks the table, so mode_ must be set before this is called.
save::CSaveDataNetwork::SlotTable& MatchConditionMenu::Slots() {
  return mode_ == 1 ? saved_.MemberSlotsB() : saved_.MemberSlotsA();
}

void MatchConditionMenu::Reset() {
  mode_ = -1;
  state_ = kOff;
  finished_ = false;
  result_ = 0;
  exit_ = kExitNone;
  abort_request_ = false;
  own_grade_ = -1;
  cursor_ = 0;
  for (int32_t& c : choice_) c = 0;
  for (int32_t& w : record_) w = 0;
  fade_ = 0;
  row_repeat_ = value_repeat_ = 0;
  visual_.Reset();
}

void MatchConditionMenu::Open(int32_t mode, int32_t own_grade) {
  Reset();
  mode_ = mode == 1 ? 1 : 0;
  // -1 and 1 to 9 are kept; anything else becomes 0. The range code treats -1 as 0 too.
  own_grade_ = own_grade == -1 ? -1 : own_grade >= 1 && own_grade <= 9 ? own_grade : 0;
  record_[0] = 1;
  save::CSaveDataNetwork::SlotTable& slots = Slots();
  for (int32_t row = 0; row < kConditionRows; ++row) {
    choice_[row] = kConditionDefaults[row];
    const int32_t slot = ConditionSlotOfKind(row);
    if (slot < 0) continue;
    // An unset slot leaves the row at its default and is marked set.
    if (save::CSaveDataNetwork::IsSlotUnset(slots, slot)) {
      save::CSaveDataNetwork::MarkSlotSet(&slots, slot);
      continue;
    }
    // A stored choice from the save file is checked against its row: one
    // past the options is the last option, a negative one the first.
    int32_t stored = save::CSaveDataNetwork::SlotValue(slots, slot);
    const int32_t last = kConditionOptions[row] - 1;
    if (stored > last) stored = last;
    if (stored < 0) stored = 0;
    choice_[row] = stored;
  }
  ApplyGradeRange();
  cursor_ = 0;
  fade_ = 0;
  visual_.Setup(0, 1, kCondLayer, 0.5f, 0, false);
  state_ = kOpening;
}

// Keeps the low grade at or below the own grade and the high grade at or above it. With own 5, low
// 7 and high 3, low drops to 3 and high rises to 5. An own grade of 0 holds low at 0.
void MatchConditionMenu::ApplyGradeRange() {
  const int32_t own = own_grade_ < 0 ? 0 : own_grade_;
  const int32_t high = choice_[kGradeHighRow];
  const int32_t low_max = own < high ? own : high;
  if (choice_[kGradeLowRow] > low_max) choice_[kGradeLowRow] = low_max < 0 ? 0 : low_max;
  if (choice_[kGradeHighRow] < own) choice_[kGradeHighRow] = own;
}

// Ignored unless the fade-in is complete. The next Step brightens the menu, and input is read from
// the Step after that.
void MatchConditionMenu::Activate() {
  if (state_ != kShown) return;
  cursor_ = 0;
  state_ = kActivating;
}

// Counts held frames in the caller's counter: true on the first, then at every kRepeatEvery-th
// count past kRepeatAfter. Callers read a count of 1 as a fresh press.
bool MatchConditionMenu::RepeatStep(int32_t& count, bool held) {
  if (!held) {
    count = 0;
    return false;
  }
  ++count;
  return count == 1 || (count > kRepeatAfter && count % kRepeatEvery == 0);
}

void MatchConditionMenu::StartClose(int32_t exit) {
  visual_.Close();
  exit_ = exit;
  state_ = exit == kExitAbort ? kClosingAfterAbort : kClosingAfterStart;
}

// Runs for each kind of exit, so changed choices are stored after a cancel or an abort too.
void MatchConditionMenu::Finish() {
  record_[0] = exit_ == kExitStart ? 2 : exit_ == kExitCancel ? 3 : 4;
  for (int32_t row = 1; row <= 6; ++row) record_[row] = choice_[row];
  record_[7] = 0;
  // Row 7 goes to entry 8, matching its file row; entry 7 stays zero.
  record_[8] = choice_[7];
  record_[9] = 0;
  save::CSaveDataNetwork::SlotTable& slots = Slots();
  for (int32_t row = 0; row < kConditionRows; ++row) {
    const int32_t slot = ConditionSlotOfKind(row);
    if (slot < 0) continue;
    save::CSaveDataNetwork::SetSlotValue(&slots, slot, choice_[row]);
    save::CSaveDataNetwork::MarkSlotSet(&slots, slot);
  }
  finished_ = true;
  result_ = exit_;
}

void MatchConditionMenu::Step(const ConditionMenuInput& input) {
  visual_.Update();
  switch (state_) {
    case kOpening:
      if (++fade_ >= kFadeFrames) state_ = kShown;
      return;
    case kShown:
      // An abort asked for during the fade-in stays set and is served here.
      if (abort_request_) {
        abort_request_ = false;
        StartClose(kExitAbort);
      }
      return;
    case kActivating:
      visual_.SetBright(true);
      state_ = kActive;
      return;
    case kActive: break;
    case kClosingAfterStart:
    case kClosingAfterAbort:
      // An abort overtakes a start that is still fading out; the fade goes on from where it is.
      if (abort_request_ && state_ == kClosingAfterStart) {
        abort_request_ = false;
        exit_ = kExitAbort;
        state_ = kClosingAfterAbort;
      }
      if (--fade_ > 0) return;
      fade_ = 0;
      Finish();
      state_ = state_ == kClosingAfterAbort ? kFinishedAborted : kFinishedClosed;
      return;
    default: return;
  }
  if (abort_request_) {
    abort_request_ = false;
    StartClose(kExitAbort);
    return;
  }
  const bool vertical = input.direction == 2 || input.direction == 8;
  const bool horizontal = input.direction == 4 || input.direction == 6;
  if (RepeatStep(row_repeat_, vertical)) {
    const bool fresh = row_repeat_ == 1;
    const int32_t step = input.direction == 2 ? 1 : -1;
    const int32_t next = cursor_ + step;
    if (next >= 0 && next < kConditionRows) {
      cursor_ = next;
      sounds_.PlayNormal(kCondCueMove);
    } else if (fresh) {
      // Only a fresh press wraps, from row 7 to 0 or back; a held one stops at the end.
      cursor_ = next < 0 ? kConditionRows - 1 : 0;
      sounds_.PlayNormal(kCondCueMove);
    }
  }
  // RepeatStep stands first so that its counter runs and clears on the start row too.
  if (RepeatStep(value_repeat_, horizontal) && kConditionOptions[cursor_] > 0) {
    const bool fresh = value_repeat_ == 1;
    // The grade rows step within the range that holds the own grade.
    const int32_t own = own_grade_ < 0 ? 0 : own_grade_;
    int32_t lo = 0;
    int32_t hi = kConditionOptions[cursor_] - 1;
    // With own grade 4 and high 6, the low row steps within 0 to 4 and the high row within 4 to 9.
    if (cursor_ == kGradeLowRow) hi = own < choice_[kGradeHighRow] ? own : choice_[kGradeHighRow];
    if (cursor_ == kGradeHighRow) lo = own;
    int32_t& c = choice_[cursor_];
    const int32_t before = c;
    const int32_t next = c + (input.direction == 6 ? 1 : -1);
    if (next >= lo && next <= hi) {
      c = next;
    } else if (fresh && hi > lo) {
      c = next < lo ? hi : lo;
    }
    if (c != before) sounds_.PlayNormal(kCondCueMove);
  }
  ApplyGradeRange();
  if (input.decide) {
    // Only the start row takes a decide.
    if (cursor_ == 0) {
      sounds_.PlayNormal(kCondCueDecide);
      fade_ = kFadeFrames;
      StartClose(kExitStart);
    }
    // A decide on another row does nothing, and cancel and extra are not looked at in that frame.
    return;
  }
  if (input.cancel) {
    sounds_.PlayNormal(kCondCueCancel);
    exit_ = kExitCancel;
    Finish();
    state_ = kFinishedClosed;
    return;
  }
  // The extra button starts from whichever row the cursor is on.
  if (input.extra) {
    sounds_.PlayNormal(kCondCueDecide);
    fade_ = kFadeFrames;
    StartClose(kExitStart);
  }
}

void MatchConditionMenu::Draw() const {
  if (state_ < kOpening || state_ > kClosingAfterAbort || state_ == kFinishedClosed) return;
  const int32_t alpha = 255 * fade_ / kFadeFrames;
  netwidgets::NetworkText* text = look_.text;
  netwidgets::NetworkTextState saved;
  // The text state is put back after the rows, so drawing the menu does not change it for later
  // users.
  if (text != nullptr) saved = text->State();
  visual_.DrawWindow(kConditionRows, nullptr, alpha);
  for (int32_t row = 0; row < kConditionRows; ++row) {
    const int32_t file_row = kConditionFileRow[row];
    const char* label = look_.cells != nullptr ? look_.cells->TableCell(kConditionTable, file_row, 0) : nullptr;
    const char* value =
        row == 0 || look_.cells == nullptr ? nullptr : look_.cells->TableCell(kConditionTable, file_row, 1 + choice_[row]);
    MenuPanelRow draw;
    draw.row = row;
    draw.label = label != nullptr ? label : "";
    draw.value = value != nullptr ? value : "";
    draw.render_cursor = row == cursor_ && state_ == kActive;
    draw.alpha = alpha;
    if (row == 0) {
      // The start row: a caption alone, in the top row's colour.
      draw.colour_kind = 1;
    } else {
      const int32_t last = kConditionOptions[row] - 1;
      // Kind 2 marks a choice that differs from its default.
      draw.colour_kind = choice_[row] == kConditionDefaults[row] ? 0 : 2;
      // 0 is for a row with fewer than two options, 2 for the first option, 4 for the last and 3
      // for those between.
      draw.arrow_state = last < 1 ? 0 : choice_[row] <= 0 ? 2 : choice_[row] >= last ? 4 : 3;
    }
    visual_.DrawRow(draw);
  }
  if (text != nullptr) text->State() = saved;
}

}  // namespace netmenu
