/*
 * Steps a three-item menu through opening, open, closing and finished, one frame per Update. Open
 * prepares the cursor, input counts only while the menu is fully open, and the choice is stored as
 * the close begins although the owner is to read it at finished. Both fades move frames_, from
 * which alpha() is computed.
 */
#include "netmenu/net_replay_info.h"

#include "netwidgets/list_cursor.h"

namespace netmenu {

namespace {

constexpr int32_t kSoundMove = 150;
constexpr int32_t kSoundDecide = 156;
constexpr int32_t kSoundBack = 143;

}  // namespace

void ReplayInfoWindow::Open(const ReplayEntry& entry, bool allow_play) {
  entry_ = entry;
  allow_play_ = allow_play;
  state_ = kOpening;
  frames_ = 0;
  chosen_ = kBack;
  last_held_ = 0;
  if (cursor_ < 0 || cursor_ >= kItems) cursor_ = kKeep;
  if (!Shown(cursor_)) cursor_ = kBack;
}

void ReplayInfoWindow::Update(uint8_t held, uint8_t entered, bool decide, bool cancel,
                              netwidgets::MenuSounds& sounds) {
  // Taken before the state switch, so a direction already held during the fade in is not fresh
  // once the menu opens.
  const bool fresh = held != last_held_;
  last_held_ = held;
  switch (state_) {
    case kOpening:
      if (++frames_ >= kFadeFrames) state_ = kOpen;
      return;
    case kClosing:
      if (--frames_ <= 0) {
        frames_ = 0;
        state_ = kFinished;
      }
      return;
    case kOpen: break;
    default: return;
  }
  if (decide || cancel) {
    chosen_ = decide ? cursor_ : kBack;
    sounds.PlayNormal(decide && cursor_ != kBack ? kSoundDecide : kSoundBack);
    state_ = kClosing;
    return;
  }
  const int32_t step = entered == 2 ? 1 : entered == 8 ? -1 : 0;
  if (step == 0) return;
  int32_t next = cursor_;
  // A left-out item is stepped over; an end wraps to the other only on a
  // fresh push.
  for (int32_t tries = 0; tries < kItems; ++tries) {
    // With play left out, up from back tries 1, passes over it and lands on 0.
    int32_t moved = next + step;
    if (moved < 0 || moved >= kItems) {
      if (!fresh) break;
      moved = moved < 0 ? kItems - 1 : 0;
    }
    next = moved;
    if (Shown(next)) break;
  }
  if (!Shown(next) || next == cursor_) return;
  cursor_ = next;
  sounds.PlayNormal(kSoundMove);
}

}  // namespace netmenu
