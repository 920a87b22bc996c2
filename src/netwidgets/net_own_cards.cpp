/*
 * Fills the board table's cards from the player's record and runs the slides that swap one card
 * for another. RefreshOwnPlayerCards writes the table; the switcher owns four slots, each with its
 * own movers and small state; the follower turns selection changes into switcher requests.
 * Requests are only flags, acted on when the switcher is next updated in a state that looks at
 * them. Each update steps the switcher's state before the slots, so the switcher sees a slot
 * arrive or hide one update later.
 */
#include "netwidgets/net_own_cards.h"

namespace netwidgets {

namespace {

// The index is the card id, and the stand-by card at id + 4 is given the same kind.
constexpr int32_t kOwnCardKinds[kOwnCardLayouts] = {8, 9, 10, 12};
constexpr int32_t kPlainCount = 2147483647;
// Icon kinds below this show no rating on the own card.
constexpr int32_t kRatedIconKind = 8;

// Restarts a slot whatever it was doing. With x at 755 the card slides from 855 to 755 while its
// alpha goes from 0 to 255 over the same 7 frames.
void SlideInPart_Start(CardSwitchSlot& slot, int32_t x, int32_t y, int32_t card, int32_t standby,
                       NetworkBoardTable& table) {
  slot.xMover.Clear();
  slot.alphaMover.Clear();
  slot.state = CardSwitchSlot::kIdle;
  slot.leave = slot.switchLeave = 0;
  slot.x = x;
  slot.y = y;
  slot.cardId = card;
  slot.standbyId = standby;
  table.SetBoardItemUserId(nullptr, standby);
  slot.xMover.SetTargetInt(x + CPlayerBoardSwitcher::kSlideDistance, x, CPlayerBoardSwitcher::kSlideFrames, 0.9f);
  slot.alphaMover.SetTargetInt(0, 255, CPlayerBoardSwitcher::kSlideFrames, 1.0f);
  slot.state = CardSwitchSlot::kSlidingIn;
}

// Both movers turn round together, and UpdateSlots hides the slot only once both report kStopped,
// not kArrived.
void StartBack(CardSwitchSlot& slot) {
  slot.xMover.StartBack();
  slot.alphaMover.StartBack();
  slot.state = CardSwitchSlot::kSlidingOut;
}

// Card 0 with stand-by 4 is a usable pair, so it is the idle state, not the ids, that keeps a
// cleared slot from being drawn.
void ClearSlot(CardSwitchSlot& slot) {
  slot.state = CardSwitchSlot::kIdle;
  slot.cardId = 0;
  slot.standbyId = 4;
  slot.x = slot.y = 0;
  slot.leave = slot.switchLeave = 0;
  slot.xMover.Clear();
  slot.alphaMover.Clear();
}

}  // namespace

uint8_t OwnCardWarning(int64_t abandoned, int64_t matches) {
  if (abandoned == 0) return 0;
  // The division drops the last digit: 109 matches give a limit of 20 and 199 give 38. At exactly
  // 100 the limit is 20, the same as below 100.
  if (matches >= 100) return abandoned >= 2 * (matches / 10) ? 1 : 0;
  return abandoned >= 20 ? 1 : 0;
}

int32_t OwnCardSlotOf(int32_t selection) {
  switch (selection) {
    case 0: return 3;
    case 1: return 1;
    case 2: return 2;
    default: return 0;
  }
}

// With no character selected, or an index outside the table, the character values stay 0 and no
// rating is shown.
void RefreshOwnPlayerCards(NetworkBoardTable& table, const OwnPlayerCardData& data) {
  const uint8_t warning = OwnCardWarning(data.abandonedCount, data.matchCount);
  int32_t points = 0, counter1 = 0, counter2 = 0, rating = 0, value_a = 0, value_b = 0;
  bool rating_shown = false;
  if (data.characterSelected && data.selectedCharacter >= 0 && data.selectedCharacter < kOwnCardCharacters) {
    const int32_t c = data.selectedCharacter;
    const OwnPlayerCardData::Character& entry = data.characters[static_cast<size_t>(c)];
    points = entry.points;
    counter1 = entry.counter1;
    counter2 = entry.counter2;
    rating = entry.rating;
    value_a = entry.valueA;
    value_b = entry.valueB;
    if (data.iconKind >= kRatedIconKind) {
      // The all-characters entry shows its rating only when it is 0 or more; the other entries do
      // not test theirs.
      rating_shown = c != kOwnCardAllCharacters || data.characters[kOwnCardAllCharacters].rating >= 0;
    }
  }
  for (int32_t id = 0; id < kOwnCardLayouts; ++id) {
    table.ClearBoardItem(id);
    table.SetBoardItemKind(kOwnCardKinds[id], id);
    for (int32_t slot = 0; slot < 4; ++slot) table.SetBoardItemPartId(slot, data.parts[static_cast<size_t>(slot)], id);
    for (int32_t line = 0; line < 3; ++line) {
      const int32_t kind = data.infoKinds[static_cast<size_t>(line)];
      const std::array<int32_t, 3>& v = data.infoValues[static_cast<size_t>(line)];
      // On cards 0 and 1 a line of kind 1 shows the selected character's points and rating; on
      // cards 2 and 3 it takes the record's own line values.
      if (kind == 1 && id < 2) {
        table.SetBoardItemInfoLine(line, kind, points, rating_shown ? rating : 0, rating_shown ? 1 : 0, id);
      } else {
        table.SetBoardItemInfoLine(line, kind, v[0], v[1], v[2], id);
      }
    }
    table.SetBoardItemName(id, data.name.c_str());
    table.SetBoardItemUserId(&data.userId, id);
    table.SetBoardItemWarning(warning, id);
    table.SetBoardItemIcon(data.iconKind, data.iconVariant, id);
    table.QueuePlayerBoardTexture(id);
    table.SetBoardItemKind(kOwnCardKinds[id], id + kOwnCardLayouts);
  }
  // These follow the loop because it clears each card before filling it. Card 0 gets no such
  // values.
  table.SetBoardItemValue1(points, 1);
  table.SetBoardItemValue2(counter1, 1);
  table.SetBoardItemValue3(counter2, 1);
  table.SetBoardItemValue2(value_a, 2);
  table.SetBoardItemValue3(kPlainCount, 2);
  table.SetBoardItemValue2(value_b, 3);
  table.SetBoardItemValue3(kPlainCount, 3);
}

void CPlayerBoardSwitcher::Init() {
  for (CardSwitchSlot& slot : slots_) ClearSlot(slot);
}

// The current slot and the position are left alone; Start sets them before a slot uses them.
void CPlayerBoardSwitcher::Reset() {
  state_ = kIdle;
  Init();
  next_ = -1;
  switchRequested_ = 0;
  previous_ = -1;
  closeRequested_ = 0;
}

void CPlayerBoardSwitcher::StartSlot(int32_t slot) {
  SlideInPart_Start(slots_[static_cast<size_t>(slot)], x_, y_, slot, slot + kOwnCardLayouts, table_);
}

void CPlayerBoardSwitcher::Start(int32_t selection) {
  Init();
  Reset();
  x_ = kX;
  y_ = kY;
  current_ = OwnCardSlotOf(selection);
  StartSlot(current_);
  state_ = kSlidingIn;
}

// The request waits until the current card is fully shown. A later request for another slot
// replaces it, so quick selection changes skip the layouts between.
int32_t CPlayerBoardSwitcher::RequestLayout(int32_t selection) {
  const int32_t slot = OwnCardSlotOf(selection);
  if (slot != current_) {
    next_ = slot;
    switchRequested_ = 1;
  }
  return slot;
}

void CPlayerBoardSwitcher::UpdateSlots() {
  for (CardSwitchSlot& slot : slots_) {
    switch (slot.state) {
      case CardSwitchSlot::kSlidingIn:
        if (slot.leave != 0) {
          slot.leave = 0;
          StartBack(slot);
        } else {
          slot.xMover.Update();
          slot.alphaMover.Update();
          if (slot.xMover.state == CPosMoverBase::kArrived && slot.alphaMover.state == CPosMoverBase::kArrived)
            slot.state = CardSwitchSlot::kShown;
        }
        break;
      case CardSwitchSlot::kShown:
        // This flag stays set until the slot is started or cleared again; once the slot slides out
        // nothing reads it.
        if (slot.switchLeave != 0) {
          StartBack(slot);
        } else if (slot.leave != 0) {
          slot.leave = 0;
          StartBack(slot);
        }
        break;
      case CardSwitchSlot::kSlidingOut:
        slot.xMover.Update();
        slot.alphaMover.Update();
        if (slot.xMover.state == CPosMoverBase::kStopped && slot.alphaMover.state == CPosMoverBase::kStopped)
          slot.state = CardSwitchSlot::kHidden;
        break;
      default: break;
    }
  }
}

void CPlayerBoardSwitcher::Update() {
  // The mask keeps the index inside the four slots, even for -1.
  auto current = [this]() -> CardSwitchSlot& { return slots_[static_cast<size_t>(current_ & 3)]; };
  switch (state_) {
    case kSlidingIn:
      if (current().state == CardSwitchSlot::kShown) state_ = kShown;
      break;
    case kShown:
      // A close wins over a waiting switch. Its flag stays set, so the switching state below ends
      // closed instead of starting another card.
      if (closeRequested_ != 0) {
        current().switchLeave = 1;
        previous_ = current_;
        state_ = kSwitching;
      } else if (switchRequested_ != 0) {
        current().leave = 1;
        previous_ = current_;
        // The current slot is already the incoming one while the old card leaves, so the wait
        // below watches the previous slot.
        current_ = next_;
        switchRequested_ = 0;
        state_ = kSwitching;
      }
      break;
    case kSwitching: {
      const int32_t previous_state = slots_[static_cast<size_t>(previous_ & 3)].state;
      // The next card starts only when the old one has gone, so the two never overlap. A close
      // that arrives during this wait still takes effect.
      if (previous_state >= CardSwitchSlot::kSlidingIn && previous_state <= CardSwitchSlot::kSlidingOut) break;
      if (closeRequested_ != 0) {
        state_ = kClosed;
      } else {
        // The new slot also takes its first slide step in this same call, from UpdateSlots below.
        StartSlot(current_);
        state_ = kSlidingIn;
      }
      break;
    }
    default: return;
  }
  UpdateSlots();
}

void CPlayerBoardSwitcher::DrawSlot(CardSwitchSlot& slot, int32_t layer) {
  // Chosen afresh on each draw, so the real card can replace its stand-by in the middle of a
  // slide, at the same place and alpha.
  const int32_t id = table_.IsBoardItemReady(slot.cardId) ? slot.cardId : slot.standbyId;
  if (id < 0 || id >= kBoardItemCount) return;
  table_.SetBoardItemPosition(static_cast<int32_t>(slot.xMover.position), slot.y, id);
  table_.SetBoardItemLayer(layer, id);
  table_.SetBoardItemAlpha(static_cast<int32_t>(slot.alphaMover.position), id);
  table_.SetBoardItemOwnCard(true, id);
  table_.DrawBoardItem(id);
}

void CPlayerBoardSwitcher::Draw(int32_t layer) {
  for (CardSwitchSlot& slot : slots_) {
    if (slot.state >= CardSwitchSlot::kSlidingIn && slot.state <= CardSwitchSlot::kSlidingOut) DrawSlot(slot, layer);
  }
}

void CPlayerBoardSwitcher::DrawIfShown(int32_t layer) {
  if (state_ >= kSlidingIn && state_ <= kSwitching) Draw(layer);
}

void CPlayerBoardFollower::Clear() {
  state_ = kIdle;
  selection_ = 0;
  started_ = false;
  switcher_.Init();
  switcher_.Reset();
  lastSeen_ = 0;
}

void CPlayerBoardFollower::Start(int32_t selection, const OwnPlayerCardData& data) {
  switcher_.Init();
  switcher_.Reset();
  state_ = kIdle;
  started_ = false;
  lastSeen_ = 0;
  selection_ = selection;
  switcher_.Start(selection);
  // Marking the selection as seen keeps the first FollowSelection from asking for the layout just
  // started.
  lastSeen_ = selection;
  RefreshOwnPlayerCards(table_, data);
  started_ = true;
  state_ = kFollowing;
}

void CPlayerBoardFollower::FollowSelection() {
  if (state_ == kFollowing && selection_ != lastSeen_) {
    lastSeen_ = selection_;
    switcher_.RequestLayout(selection_);
  }
  // While closing, new selections are ignored but the switcher still steps, or the card would
  // never finish sliding out.
  if (state_ == kFollowing || state_ == kClosing) switcher_.Update();
}

void CPlayerBoardFollower::Draw(int32_t layer) {
  if (state_ != kFollowing && state_ != kClosing) return;
  const int32_t s = switcher_.GetState();
  if (s >= CPlayerBoardSwitcher::kSlidingIn && s <= CPlayerBoardSwitcher::kSwitching) switcher_.Draw(layer + 1);
}

// Only asks for the close; the owner must go on stepping and drawing for the slide-out to be seen.
void CPlayerBoardFollower::Close() {
  started_ = false;
  switcher_.RequestClose();
  state_ = kClosing;
}

}  // namespace netwidgets
