// The network menu's confirmation windows (namespace netwidgets): the
// two-choice yes/no window and the menu of three setting choices and a back
// entry that confirms a choice with it and stores the chosen match
// condition. Both open and close over ten frames (the open factor in steps
// of 0.1) and publish their result only on the frame they close; a cancel
// first shows the cursor on the way out for five frames. The owner steps
// them once a frame with the frame's keys as a value.
#pragma once

#include <cstdint>

#include "netwidgets/list_cursor.h"

namespace netwidgets {

inline constexpr int32_t kSeDecide = 156;
inline constexpr int32_t kSeCancel = 143;

// The keys a confirmation window reads in a frame: the direction (8 up,
// 2 down, with the pad's key repeat) and decide and cancel as pushed.
struct NetWindowKeys {
  uint8_t direction = 0;
  bool decide = false;
  bool cancel = false;
};

struct NetYesNoWindow {
  enum State : int32_t { kOpening = 0, kOpen = 1, kClosing = 2, kCancelPause = 3, kClosed = 4 };
  int32_t state = kClosed;
  int32_t layer = 0;
  float openFactor = 0.0f;
  int32_t choice = 1;  // 0 yes, 1 no
  int32_t textX = 0, textY = 0;
  int32_t headerX = 0, headerY = 0;
  int32_t captionX = 0, captionY = 0;
  int32_t frameX = 640, frameY = 360, frameW = 556, frameH = 240;
  int32_t frameLayer = 0;
  int32_t kind = 0;  // header kind 0..2
  int32_t result = 0;   // 0 none, 1 yes, -1 no
  int32_t decided = 0;  // the result being closed towards
  int32_t pauseCounter = 0;
};
void NetYesNoWindow_Reset(NetYesNoWindow& w);
void NetYesNoWindow_Open(NetYesNoWindow& w);
void NetYesNoWindow_SetLayout(NetYesNoWindow& w);
inline bool NetYesNoWindow_IsClosed(const NetYesNoWindow& w) { return w.state == NetYesNoWindow::kClosed; }
// One frame; the result (0 until the frame it closes).
int32_t NetYesNoWindow_Update(NetYesNoWindow& w, const NetWindowKeys& keys, MenuSounds& sounds);

// What a confirmed choice stores: the match condition, its companion value
// and the flag that tells the menus it changed.
struct NetMatchConditionOut {
  int32_t value = 0;
  int32_t companion = 0;
  uint8_t changed = 0;
};

// Row 1 -> 2, row 2 -> 4, anything else 0.
int32_t NetChoiceKindToValue(int32_t row);

struct NetChoiceMenu4 {
  enum State : int32_t { kOpening = 0, kChoosing = 1, kConfirming = 2, kClosing = 3, kCancelPause = 4, kClosed = 5 };
  int32_t state = kClosed;
  int32_t layer = 0;
  float openFactor = 0.0f;
  int32_t row = -1;  // -1 none yet, 0..2 the choices, 3 back
  int32_t rowX = 0, rowY = 0;
  int32_t frameX = 640, frameY = 360, frameW = 1280, frameH = 260;
  int32_t frameLayer = 0;
  NetYesNoWindow confirmation;
  int32_t chosen = 0;
  int32_t result = 0;
  int32_t pauseCounter = 0;
};
void NetChoiceMenu4_Reset(NetChoiceMenu4& m);
void NetChoiceMenu4_Open(NetChoiceMenu4& m);
void NetChoiceMenu4_SetLayout(NetChoiceMenu4& m);
inline bool NetChoiceMenu4_IsClosed(const NetChoiceMenu4& m) { return m.state == NetChoiceMenu4::kClosed; }
void NetChoiceMenu4_Update(NetChoiceMenu4& m, const NetWindowKeys& keys, MenuSounds& sounds,
                           NetMatchConditionOut& condition);
void NetChoiceMenu4_HandleInput(NetChoiceMenu4& m, const NetWindowKeys& keys, MenuSounds& sounds);

}  // namespace netwidgets
