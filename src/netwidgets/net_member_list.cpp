/*
 * Runs the panel as a state machine that Update steps once a frame, from closed through sliding in
 * and selecting to closing. Open has to come first, since the idle state does nothing. RequestOpen
 * and RequestClose only set flags, which the closed and selecting states take up. Select holds the
 * cursor and button handling, while the host opens boards and menus and tells when they have
 * closed.
 */
#include "netwidgets/net_member_list.h"

namespace netwidgets {

namespace {

constexpr int32_t kListSoundMove = 150;
constexpr int32_t kListSoundDecide = 156;
constexpr int32_t kListSoundLeave = 143;
constexpr int32_t kCursorX = 400;
// A skip loop ends at an occupied row within a few turns; the bound only
// guards against a cursor that could never reach one.
constexpr int32_t kSkipSteps = 64;

int32_t RowY(int32_t row) { return 60 * row + 144; }

}  // namespace

NetMemberList::NetMemberList(NetMemberListHost& host, CNetworkMenuResourceData& resources, MenuSounds& sounds)
    : host_(host), sounds_(sounds), window_(resources) {}

void NetMemberList::Open(bool action_allowed) {
  window_.Release();
  slide_.Clear();
  cursor_.Init(CListCursor::kVertical);
  cursor_.SetPad(-1);
  cursor_.soundOn = true;
  window_.Open();
  actionAllowed_ = action_allowed;
  layer_ = 550;
  shown_ = false;
  // Requests made before Open are dropped here, so RequestOpen has to come after it.
  openRequest_ = closeRequest_ = false;
  slide_.SetTarget(-2000.0f, 0.0f, 10, 1.0f);
  state_ = kClosed;
}

// The caller sets cursorClosing_ and starts the cursor's fade first; kClosing waits for that flag,
// the fade and the slide before it reaches kClosed.
void NetMemberList::Close() {
  slide_.StartBack();
  state_ = kClosing;
}

void NetMemberList::StepCursor() {
  cursorX_.Update();
  cursorY_.Update();
  cursorAlpha_.Update();
}

void NetMemberList::Update(const std::array<bool, kNetMemberRows>& occupied, const NetMemberListPad& pad) {
  switch (state_) {
    case kClosed:
      window_.Update();
      if (!openRequest_) return;
      openRequest_ = false;
      shown_ = true;
      cursorClosing_ = false;
      cursorTargetX_ = kCursorX;
      cursorTargetY_ = RowY(cursor_.row);
      // Equal start and end put the cursor straight on its row; only the alpha is animated at
      // opening.
      cursorX_.SetTarget(kCursorX, kCursorX, 1, 0.9f);
      cursorY_.SetTarget(static_cast<float>(cursorTargetY_), static_cast<float>(cursorTargetY_), 1, 0.9f);
      cursorAlpha_.SetTarget(0.0f, 255.0f, 7, 0.9f);
      slide_.Restart();
      state_ = kSlidingIn;
      return;
    case kSlidingIn:
      window_.Update();
      // The cursor's movers are not stepped while sliding in, so its fade-in starts with
      // selecting.
      if (!slide_.Update()) state_ = kSelecting;
      return;
    case kSelecting:
      Select(occupied, pad);
      return;
    case kBoard:
      window_.Update();
      StepCursor();
      if (!host_.IsBoardOpen()) state_ = kSelecting;
      return;
    case kAction:
      window_.Update();
      StepCursor();
      // PanelClosed answers the PanelOpened made on entering kAction; the board makes neither
      // call.
      if (host_.StepActionMenu()) {
        host_.PanelClosed();
        state_ = kSelecting;
      }
      return;
    case kClosing:
      window_.Update();
      StepCursor();
      slide_.Update();
      if (cursorClosing_ && cursorAlpha_.IsStopped() && slide_.IsStopped()) {
        shown_ = false;
        // Set up again as in Open, so a later RequestOpen can slide the panel in without another
        // Open.
        slide_.SetTarget(-2000.0f, 0.0f, 10, 1.0f);
        state_ = kClosed;
      }
      return;
    default:
      return;
  }
}

void NetMemberList::Select(const std::array<bool, kNetMemberRows>& occupied, const NetMemberListPad& pad) {
  window_.Update();
  // A close asked for during the slide in, a board or a menu has waited in the flag until now.
  if (closeRequest_) {
    closeRequest_ = false;
    cursorClosing_ = true;
    cursorAlpha_.SetTarget(cursorAlpha_.position, 0.0f, 5, 0.9f);
    Close();
    return;
  }
  bool any = false;
  for (bool o : occupied) any = any || o;
  const int32_t old = cursor_.Selected();
  const int32_t old_row = cursor_.row, old_scroll = cursor_.scroll;
  // The row is settled only after the skips below, so the cursor's own sound is off and one move
  // sound is played if the selection changed in the end.
  cursor_.soundOn = false;
  cursor_.HandleInput(kNetMemberRows, kNetMemberRows, pad.direction);
  cursor_.Clamp(kNetMemberRows, kNetMemberRows, old_row, old_scroll, nullptr);
  auto empty = [&occupied, this]() {
    const int32_t s = cursor_.Selected();
    return s < 0 || s >= kNetMemberRows || !occupied[static_cast<size_t>(s)];
  };
  if (cursor_.Selected() != old && any) {
    // Keep going the way the cursor moved, turning back at the ends.
    for (int32_t i = 0; i < kSkipSteps && empty(); ++i) cursor_.BounceStep(kNetMemberRows, kNetMemberRows);
  }
  // Also covers a cursor that did not move but whose member left: from row 4 it tries 3, then 2,
  // until a row is occupied. With no member at all it stays put.
  if (any) {
    for (int32_t i = 0; i < kSkipSteps && empty(); ++i) cursor_.MoveBy(-1, kNetMemberRows, kNetMemberRows);
  }
  if (cursor_.Selected() != old) sounds_.PlayNormal(kListSoundMove);
  if (cursorTargetX_ != kCursorX) {
    cursorX_.SetTarget(cursorX_.position, kCursorX, 5, 0.9f);
    cursorTargetX_ = kCursorX;
  }
  const int32_t y = RowY(cursor_.row);
  // Retargeted only when the row changes; doing it every frame would keep restarting the
  // five-frame move.
  if (cursorTargetY_ != y) {
    cursorY_.SetTarget(cursorY_.position, static_cast<float>(y), 5, 0.9f);
    cursorTargetY_ = y;
  }
  StepCursor();
  if (host_.InputBlocked()) return;
  const int32_t member = host_.MemberOfSlot(cursor_.Selected());
  if (pad.decide) {
    if (!host_.IsBoardOpen()) {
      host_.OpenMemberBoard(member);
      state_ = kBoard;
      sounds_.PlayNormal(kListSoundDecide);
    }
  } else if (pad.cancel || pad.button5) {
    cursorClosing_ = true;
    cursorAlpha_.SetTarget(cursorAlpha_.position, 0.0f, 5, 0.9f);
    Close();
    sounds_.PlayNormal(kListSoundLeave);
  } else if (pad.button9 && actionAllowed_) {
    if (member >= 0 && host_.IsOwnMember(member))
      host_.OpenDialog(kOwnRowMessage, kMemberActionId);
    else
      host_.OpenActionMenu(member);
    host_.PanelOpened();
    // The own-row dialog waits here too, so StepActionMenu must return true after it before
    // selecting goes on.
    state_ = kAction;
    sounds_.PlayNormal(kListSoundDecide);
  }
}

void NetMemberList::Draw(NetMemberRowDrawer& rows, const std::array<const NetMemberRow*, kNetMemberRows>& members,
                         std::array<CNetworkCharaSprite*, kNetMemberRows> sprites) {
  if (state_ < kClosed || state_ > kClosing) return;
  const int32_t x = XOffset();
  window_.Draw(x, layer_);
  if (state_ == kClosed) return;
  for (int32_t r = 0; r < kNetMemberRows; ++r) {
    const NetMemberRow* m = members[static_cast<size_t>(r)];
    CNetworkCharaSprite* sprite = sprites[static_cast<size_t>(r)];
    if (m != nullptr && sprite != nullptr)
      rows.DrawTexts(*m, *sprite, x);
    else
      rows.DrawEmpty(r, x);
  }
}

}  // namespace netwidgets
