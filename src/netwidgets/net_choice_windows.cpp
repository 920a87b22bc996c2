/*
 * Steps two small windows as state machines, one frame per Update call: a yes/no question and a
 * four-row menu that owns such a question. Open resets a window, starts its opening and sets its
 * layout; Update then moves it through input, an optional pause and closing. Picking row 0, 1 or 2
 * hands the keys to the confirmation until that window has closed, and only a yes writes the match
 * condition.
 */
#include "netwidgets/net_choice_windows.h"

namespace netwidgets {

namespace {

// Opening and closing step the factor by a tenth a frame: ten frames each.
constexpr float kOpenStep = 0.1f;
// Frames the cursor rests on the way out after a cancel: the counter passes 4.
constexpr int32_t kCancelPauseLast = 4;

bool StepOpen(float& t) {
  t += kOpenStep;
  if (t < 1.0f) return false;
  // Clamped, since adding 0.1f repeatedly need not land on exactly 1.
  t = 1.0f;
  return true;
}

bool StepClose(float& t) {
  t -= kOpenStep;
  if (t > 0.0f) return false;
  t = 0.0f;
  return true;
}

}  // namespace

void NetYesNoWindow_Reset(NetYesNoWindow& w) {
  w.state = NetYesNoWindow::kClosed;
  w.layer = 0;
  w.openFactor = 0.0f;
  // The cursor starts on "no", so a decide without a move declines.
  w.choice = 1;
  w.textX = w.textY = w.headerX = w.headerY = w.captionX = w.captionY = 0;
  w.kind = w.result = w.decided = w.pauseCounter = 0;
}

void NetYesNoWindow_SetLayout(NetYesNoWindow& w) {
  w.layer = 500;
  w.textX = 640;
  w.textY = 400;
  w.headerX = 640;
  w.headerY = 240;
  w.captionX = 640;
  w.captionY = 300;
  w.frameX = 640;
  w.frameY = 360;
  w.frameW = 556;
  w.frameH = 240;
  w.frameLayer = w.layer;
}

void NetYesNoWindow_Open(NetYesNoWindow& w) {
  NetYesNoWindow_Reset(w);
  w.state = NetYesNoWindow::kOpening;
  // The layout comes after the reset, which would otherwise zero the layer and the text positions.
  NetYesNoWindow_SetLayout(w);
}

int32_t NetYesNoWindow_Update(NetYesNoWindow& w, const NetWindowKeys& keys, MenuSounds& sounds) {
  switch (w.state) {
    case NetYesNoWindow::kOpening:
      if (StepOpen(w.openFactor)) w.state = NetYesNoWindow::kOpen;
      break;
    case NetYesNoWindow::kOpen:
      if (keys.direction == 8) {
        // With two choices, up from 0 gives -1 and wraps to 1; down from 1 gives 2 and wraps to 0.
        w.choice = w.choice - 1 < 0 ? 1 : w.choice - 1;
        sounds.PlayNormal(kSeCursorMove);
      } else if (keys.direction == 2) {
        w.choice = w.choice + 1 >= 2 ? 0 : w.choice + 1;
        sounds.PlayNormal(kSeCursorMove);
      }
      // Read after the move, so a direction and decide in one frame act on the new choice. Decide
      // wins when cancel is pushed too.
      if (keys.decide) {
        w.decided = w.choice == 0 ? 1 : -1;
        w.state = NetYesNoWindow::kClosing;
        sounds.PlayNormal(kSeDecide);
      } else if (keys.cancel) {
        w.decided = -1;
        if (w.choice == 0) {
          // The cursor moves to "no" and rests there before the window closes.
          w.choice = 1;
          w.pauseCounter = 0;
          w.state = NetYesNoWindow::kCancelPause;
        } else {
          w.state = NetYesNoWindow::kClosing;
        }
        sounds.PlayNormal(kSeCancel);
      }
      break;
    case NetYesNoWindow::kClosing:
      if (StepClose(w.openFactor)) {
        w.state = NetYesNoWindow::kClosed;
        // The answer stays in decided while the window shrinks and reaches result on the closing
        // frame. It then stays there until the next reset or open.
        if (w.decided == 1 || w.decided == -1) w.result = w.decided;
      }
      break;
    case NetYesNoWindow::kCancelPause:
      // The counter is raised before the test: calls 1 to 4 stay here and the fifth starts the
      // closing.
      if (++w.pauseCounter > kCancelPauseLast) {
        w.pauseCounter = 0;
        w.state = NetYesNoWindow::kClosing;
      }
      break;
    default:
      break;
  }
  return w.result;
}

int32_t NetChoiceKindToValue(int32_t row) { return row == 1 ? 2 : row == 2 ? 4 : 0; }

void NetChoiceMenu4_Reset(NetChoiceMenu4& m) {
  m.state = NetChoiceMenu4::kClosed;
  m.layer = 0;
  m.openFactor = 0.0f;
  m.row = -1;
  m.rowX = m.rowY = 0;
  m.chosen = m.result = m.pauseCounter = 0;
  NetYesNoWindow_Reset(m.confirmation);
}

void NetChoiceMenu4_SetLayout(NetChoiceMenu4& m) {
  m.layer = 400;
  m.rowX = 550;
  m.rowY = 290;
  m.frameX = 640;
  m.frameY = 360;
  m.frameW = 1280;
  m.frameH = 260;
  m.frameLayer = m.layer;
}

void NetChoiceMenu4_Open(NetChoiceMenu4& m) {
  NetChoiceMenu4_Reset(m);
  m.state = NetChoiceMenu4::kOpening;
  NetChoiceMenu4_SetLayout(m);
}

void NetChoiceMenu4_HandleInput(NetChoiceMenu4& m, const NetWindowKeys& keys, MenuSounds& sounds) {
  if (keys.direction == 8) {
    // Up goes from none to 0, from 0 round to the back row 3, and otherwise one row up, as from 2
    // to 1.
    m.row = m.row == -1 ? 0 : m.row == 0 ? 3 : m.row - 1;
    sounds.PlayNormal(kSeCursorMove);
  } else if (keys.direction == 2) {
    m.row = m.row == -1 ? 0 : m.row == 3 ? 0 : m.row + 1;
    sounds.PlayNormal(kSeCursorMove);
  }
  // Until a first press has picked a row, nothing else is read.
  if (m.row == -1) return;
  if (keys.decide) {
    if (m.row == 3) {
      m.state = NetChoiceMenu4::kClosing;
    } else {
      m.chosen = m.row;
      NetYesNoWindow_Open(m.confirmation);
      // Set after the open, whose reset puts kind back to 0.
      m.confirmation.kind = m.chosen;
      m.state = NetChoiceMenu4::kConfirming;
    }
    sounds.PlayNormal(kSeDecide);
  } else if (keys.cancel) {
    // A cancel away from the back row first moves the cursor there and pauses; on the back row it
    // closes at once. Neither path touches the condition or result.
    if (m.row != 3) {
      m.row = 3;
      m.pauseCounter = 0;
      m.state = NetChoiceMenu4::kCancelPause;
    } else {
      m.state = NetChoiceMenu4::kClosing;
    }
    sounds.PlayNormal(kSeCancel);
  }
}

void NetChoiceMenu4_Update(NetChoiceMenu4& m, const NetWindowKeys& keys, MenuSounds& sounds,
                           NetMatchConditionOut& condition) {
  switch (m.state) {
    case NetChoiceMenu4::kOpening:
      if (StepOpen(m.openFactor)) m.state = NetChoiceMenu4::kChoosing;
      break;
    case NetChoiceMenu4::kChoosing:
      NetChoiceMenu4_HandleInput(m, keys, sounds);
      break;
    case NetChoiceMenu4::kConfirming: {
      const int32_t answer = NetYesNoWindow_Update(m.confirmation, keys, sounds);
      // The answer counts only once the window is closed; until then the menu stays in this state
      // and reads no keys of its own.
      if (!NetYesNoWindow_IsClosed(m.confirmation)) break;
      if (answer == 1) {
        // Chosen row 2 stores 4, row 1 stores 2 and row 0 stores 0. The condition and result are
        // written here, before the menu's own closing frames, so a result of 1 does not yet mean
        // the menu is closed.
        condition.value = NetChoiceKindToValue(m.chosen);
        condition.companion = 0;
        condition.changed = 1;
        m.result = 1;
        m.state = NetChoiceMenu4::kClosing;
      } else {
        // Declined: choose again, the row kept.
        m.result = 0;
        m.state = NetChoiceMenu4::kChoosing;
      }
      break;
    }
    case NetChoiceMenu4::kClosing:
      if (StepClose(m.openFactor)) m.state = NetChoiceMenu4::kClosed;
      break;
    case NetChoiceMenu4::kCancelPause:
      if (++m.pauseCounter > kCancelPauseLast) {
        m.pauseCounter = 0;
        m.state = NetChoiceMenu4::kClosing;
      }
      break;
    default:
      break;
  }
}

}  // namespace netwidgets
