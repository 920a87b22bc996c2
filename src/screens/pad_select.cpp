/*
 * Reports controllers that are missing and lets players choose which pad plays which side.
 * CPadJoinCheck works in two steps: Check sets a flag, and Update turns it into a dialog that it
 * later closes. CPadSelect is a state machine: Reset sets the mode and clears the choices, Open
 * starts a worker that loads the sheets, and Update then steps through fading in, selecting, a
 * pause and fading out until result is set. The choice lives in pad_side (-1 middle, 0 left, 1
 * right) and reaches the players only through ApplySides.
 */
#include "screens/pad_select.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "online/online_hooks.h"
#include "platform/input_devices.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "scene/system_strings.h"

using namespace scene;

namespace screens {

using namespace input;

namespace {

constexpr int32_t kJoinDialogPriority = 1158;
constexpr int32_t kJoinLockLevel = 1;
constexpr int32_t kTextJoinPadWait = 51;     // "JOINPADWAIT": "%d" = the missing pad's number
constexpr int32_t kTextJoinPadWaitAll = 52;  // "JOINPADWAIT_ALL"
constexpr int32_t kTextSelect = 9, kTextAccept = 2, kTextCancel = 3;
constexpr int32_t kFadeFrames = 8;
constexpr int32_t kDecidedPause = 30;
// Stops the per-side counters from growing without end; above 0 they mean "decided", whatever
// their size.
constexpr int32_t kDecidedCountLimit = 10000;
constexpr int32_t kIconStep = 150;

// A missing string becomes an empty one, because the callers walk the text or hand it to a %s, and
// neither accepts null.
const char* SystemText(int32_t id) {
  const char* t = SystemStringTable_Get(static_cast<uint32_t>(id));
  return t != nullptr ? t : "";
}

// The text with its first "%d" replaced by the number and "%%" by "%". The
// text comes from a data file, so it is never used as a printf format.
std::string FormatNumber(const char* text, int32_t number) {
  // "Pad %d: 100%%" with 2 gives "Pad 2: 100%". A second "%d" is copied unchanged, and so is a
  // lone "%" at the end, where p[1] is the terminator.
  std::string out;
  bool done = false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      out.push_back('%');
      ++p;
    } else if (!done && p[0] == '%' && p[1] == 'd') {
      out += std::to_string(number);
      done = true;
      ++p;
    } else {
      out.push_back(*p);
    }
  }
  return out;
}

bool PadAvailable(int32_t pad) { return MainPadInput().IsPadAvailable(pad); }

void Sound(int32_t element) {
  switch (element) {
    case kSeCursorMove: PlayCursorMoveSe(); break;
    case kSeDecide: PlayDecideSe(); break;
    default: PlayCancelSe(); break;
  }
}

}  // namespace

// ---- join check ----

CPadJoinCheck::CPadJoinCheck() = default;
CPadJoinCheck::~CPadJoinCheck() = default;

// Sets missing afresh on each call. Mode 0 reports only when no pad at all is available. Mode 1
// looks at the players' own pads, and only while no dialog is open, so missing_pad cannot change
// under a dialog that names it.
void CPadJoinCheck::Check() {
  missing = 0;
  // The hot-plug check has just run in the frame's input step
  // (PollInputDevicesStep); a second one each frame costs a device scan.
  bool report = true;
  if (mode == 0) {
    int32_t first_unusable = -1;
    for (int32_t pad = 0; pad < kPadCount; ++pad) {
      if (PadAvailable(pad)) {
        report = false;
        break;
      }
      if (first_unusable < 0) first_unusable = pad;
    }
    if (report) missing_pad = first_unusable < 0 ? 0 : first_unusable;
  } else if (mode == 1 && dialog == nullptr) {
    int32_t examined = 0;
    bool found = false;
    // The search ends at the first side whose pad is gone; with both gone, the dialog names the
    // pad of side 0.
    for (int32_t side = 0; side < 2 && !found; ++side) {
      int32_t pad = GetPlayerPad(side);
      if (pad >= 0 && GetPlayerPadFlag(side) != 0) continue;
      // With the share flag set, a side is tested against pad 0 whatever pad it holds, even if it
      // holds none.
      if (GetBtlPadJoinShareFlag()) {
        pad = 0;
      } else if (pad < 0) {
        continue;
      }
      ++examined;
      if (!PadAvailable(pad)) {
        missing_side = side;
        missing_pad = pad;
        found = true;
      }
    }
    if (!found && examined > 0) report = false;
  }
  if (report && suppressed == 0) missing = 1;
}

void CPadJoinCheck::Update() {
  // Until the window sheets are loaded the dialog waits; missing is set again by later checks, so
  // the report is not lost.
  if (missing != 0 && dialog == nullptr && GetSysWindowSheets().loaded != 0) {
    dialog = std::make_unique<CSceneMessageDlg>();
    dialog->Open(kDlgMessageOnly, 1);
    dialog->SetInputSource(0, 0);
    dialog->SetPriority(kJoinDialogPriority);
    // Pads count from 0 in the code and from 1 on screen: missing_pad 0 is shown as 1.
    const std::string text =
        mode == 1 ? FormatNumber(SystemText(kTextJoinPadWait), missing_pad + 1) : SystemText(kTextJoinPadWaitAll);
    dialog->AddMessageLine(text.c_str(), -1);
    // The input lock is taken offline only, and not when the dialog already holds one.
    if (!online::NetIsOnline() && dialog->lock_level < 0) dialog->AcquireInputLock(kJoinLockLevel);
    dialog->BeginOpen();
  }
  if (dialog == nullptr) return;
  // Mode 1 waits for the very pad it named, the other modes for Check to find nothing missing. The
  // call repeats every frame while that holds, since a dialog still fading in refuses a faded
  // close.
  if (mode == 1 ? PadAvailable(missing_pad) : missing == 0) dialog->Close(false);
  dialog->Update();
  if (dialog->result != kDlgResultNone) {
    dialog.reset();
  } else {
    dialog->Draw();
  }
}

// Only begins the fade; Update has to keep running to finish it and free the dialog.
void CPadJoinCheck::CloseDialog() {
  if (dialog != nullptr) dialog->Close(false);
}

void CPadJoinCheck::Suppress() {
  // At once: a dialog still fading in refuses a faded close, and while
  // suppressed nothing else would ever close it in mode 1.
  if (dialog != nullptr) dialog->Close(true);
  suppressed = 1;
}

// ---- controller select panel ----

CPadSelect::~CPadSelect() { Release(); }

int32_t CPadSelect::SidePad(int32_t side) { return GetPlayerPad(side); }

// Each state times itself from 0. Update counts before it looks at the state, so a state's first
// frame sees 1.
void CPadSelect::SetState(int32_t s) {
  state = s;
  counter = 0;
}

void CPadSelect::MiddleTarget(int32_t pad, int32_t* x, int32_t* y) const {
  // Icons of the connected pads form a centred column, and pads that are absent take no row. With
  // two connected, the first stands at (720 - 300) / 2 - 32 = 178 and the second at 328.
  int32_t before = 0;
  for (int32_t i = 0; i < pad; ++i) before += pad_present[i] != 0 ? 1 : 0;
  *x = kMiddleX;
  *y = (720 - present_count * kIconStep) / 2 - 32 + kIconStep * before;
}

void CPadSelect::ToMiddle(int32_t pad) {
  pad_side[pad] = -1;
  MiddleTarget(pad, &icon_target[pad][0], &icon_target[pad][1]);
}

void CPadSelect::ToSide(int32_t pad, int32_t side) {
  pad_side[pad] = side;
  icon_target[pad][0] = kSideX[side];
  icon_target[pad][1] = kSideY;
}

void CPadSelect::RefreshPresence() {
  present_count = 0;
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    pad_present[pad] = PadAvailable(pad) ? 1 : 0;
    present_count += pad_present[pad];
  }
  // A second pass, because MiddleTarget needs the finished count and every presence flag. Middle
  // targets are renewed each time, so the column closes up or spreads when a pad leaves or
  // arrives.
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    if (pad_present[pad] == 0 && pad_side[pad] >= 0) {
      // A pad that went away gives its side back.
      side_decided[pad_side[pad]] = 0;
      pad_side[pad] = -1;
    }
    if (pad_side[pad] < 0) MiddleTarget(pad, &icon_target[pad][0], &icon_target[pad][1]);
  }
}

void CPadSelect::Reset(int32_t new_mode) {
  present_count = 0;
  mode = new_mode;
  result = kNone;
  decided_side = 0;
  // Mode 0 leaves the players' pads alone; Update and Draw do nothing in that mode.
  if (mode != 0) {
    SetPlayerPad(0, -1);
    SetPlayerPad(1, -1);
    side_decided[0] = side_decided[1] = 0;
  }
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    pad_side[pad] = -1;
    pad_present[pad] = 0;
  }
  RefreshPresence();
  // Icons start on their targets, so none slides in from an old position.
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    MiddleTarget(pad, &icon_target[pad][0], &icon_target[pad][1]);
    icon_pos[pad][0] = icon_target[pad][0];
    icon_pos[pad][1] = icon_target[pad][1];
  }
  SetState(kIdle);
}

// Runs on the loader thread and writes only the two loaded_ handles. Update takes them over after
// joining the thread, so Draw never sees a half-finished load.
uint32_t CPadSelect::LoaderMain(void* self) {
  auto* panel = static_cast<CPadSelect*>(self);
  panel->loaded_panel_ = gfx::LoadTextureFromFile(kPadSelectPanelSheet);
  panel->loaded_controller_ = gfx::LoadTextureFromFile(panel->glyph_set_ == 1 ? kPadSelectPsSheet : kPadSelectSteamSheet);
  return 0;
}

bool CPadSelect::Open() {
  // An earlier load is joined first, since the thread object and the handles are about to be
  // reused.
  loader_.Wait();
  loader_.Close();
  if (loaded != 0) {
    // The sheets are kept from the last time: nothing to load.
    joined = 1;
    SetState(kOpening);
    return true;
  }
  // A load that failed halfway left the sheet it did get; the new load
  // replaces it.
  for (gfx::DxTexHandle* t : {&panel_sheet, &controller_sheet}) {
    if (*t != nullptr) gfx::DeleteDxTexture(*t);
    *t = nullptr;
  }
  joined = 0;
  // Read before the thread starts, so the worker sees one fixed value for the whole load.
  glyph_set_ = GetGlyphStyleOption();
  if (!loader_.Start(LoaderMain, this)) {
    // No thread runs, so there is none to poll; the next Update reports the failure as a cancelled
    // result.
    joined = 1;
    SetState(kLoadFailed);
    return false;
  }
  SetState(kOpening);
  return true;
}

void CPadSelect::Release() {
  // The worker may still be writing its handles, so it is joined before anything is deleted. The
  // loaded_ pair covers a load that Update never took over.
  loader_.Wait();
  loader_.Close();
  for (gfx::DxTexHandle* t : {&panel_sheet, &controller_sheet, &loaded_panel_, &loaded_controller_}) {
    if (*t != nullptr) gfx::DeleteDxTexture(*t);
    *t = nullptr;
  }
  loaded = 0;
  joined = 0;
}

// Update does not call this. A side nobody chose is not written, so it keeps the -1 that Reset
// gave it.
void CPadSelect::ApplySides() {
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    if (pad_side[pad] == 0 || pad_side[pad] == 1) SetPlayerPad(pad_side[pad], pad);
  }
}

int32_t CPadSelect::ChosenSideCount() const {
  int32_t n = 0;
  for (int32_t pad = 0; pad < kPadCount; ++pad) n += pad_side[pad] >= 0 ? 1 : 0;
  return n;
}

bool CPadSelect::IsSideFree(int32_t side) const {
  // Modes 1 and 4 take one pad in all, so a single choice closes both sides.
  if ((mode == 1 || mode == 4) && ChosenSideCount() > 0) return false;
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    // A negative side asks whether every pad is still in the middle.
    if (side < 0 ? pad_side[pad] >= 0 : pad_side[pad] == side) return false;
  }
  return true;
}

// Counts pads standing on a side, decided or not. Mode 3 is content with any number, even none, as
// long as a pad is connected.
bool CPadSelect::IsComplete() const {
  if (present_count == 0) return false;
  const int32_t chosen = ChosenSideCount();
  if (mode == 1 || mode == 4) return chosen == 1;
  if (mode == 2) return chosen == 2;
  return mode == 3;
}

// One pad's input for one frame, handled by where it stands: in the middle, on a side, or on a
// side already decided. False means the panel's state has changed, and the caller must not let
// further pads act.
bool CPadSelect::SelectStep(int32_t pad) {
  CPadSnapshot s;
  s.ReadPadPlain(pad);
  uint8_t entered = DirByte(s.dir, 1);
  if (entered == 0xFF) entered = 0;
  const int32_t side = pad_side[pad];
  if (side < 0) {
    int32_t picked = -1;
    bool direction = false;
    // 4 is left and 6 is right. Decide without a direction takes the left side if it is free,
    // otherwise the right.
    if (entered == 4) {
      picked = 0;
      direction = true;
    } else if (entered == 6 && mode != 4) {
      picked = 1;
      direction = true;
    } else if (s.IsDecidePushed(1)) {
      // Mode 4 has no right side to fall back on.
      picked = IsSideFree(0) ? 0 : (mode != 4 && IsSideFree(1)) ? 1 : -1;
    }
    if (picked >= 0 && IsSideFree(picked)) {
      ToSide(pad, picked);
      // A push towards a taken side is ignored and also keeps cancel from closing the panel in
      // that frame.
      Sound(kSeCursorMove);
    } else if (!direction && picked < 0 && s.IsCancelPushed(1)) {
      SetState(kClosingCancelled);
      Sound(kSeCancel);
      return false;
    }
    return true;
  }
  // Reached in mode 2, where one player has decided and waits for the other; cancel gives up the
  // side as well as the decision.
  if (side_decided[side] != 0) {
    if (s.IsCancelPushed(1)) {
      side_decided[side] = 0;
      ToMiddle(pad);
      Sound(kSeCancel);
    }
    return true;
  }
  if (s.IsDecidePushed(1)) {
    side_decided[side] = 1;
    // The icon jumps to its place, because the sliding stops once the state leaves kSelecting.
    icon_pos[pad][0] = icon_target[pad][0];
    icon_pos[pad][1] = icon_target[pad][1];
    decided_side = side;
    Sound(kSeDecide);
    // In mode 3 one decision settles both sides: a pad standing on the opposite side is decided
    // with it.
    if (mode == 3) {
      for (int32_t other = 0; other < kPadCount; ++other) {
        if (pad_side[other] != 1 - side) continue;
        side_decided[1 - side] = 1;
        icon_pos[other][0] = icon_target[other][0];
        icon_pos[other][1] = icon_target[other][1];
        break;
      }
    }
    // Mode 2 goes on only when both sides are decided; the other modes need a single decision.
    if (mode != 2 || (side_decided[0] != 0 && side_decided[1] != 0)) {
      SetState(kDecided);
      return false;
    }
  } else if (s.IsCancelPushed(1) || (side == 0 && entered == 6) || (side == 1 && entered == 4)) {
    ToMiddle(pad);
    Sound(kSeCancel);
  }
  return true;
}

void CPadSelect::Update() {
  if (mode == 0) return;
  ++counter;
  for (int32_t& d : side_decided) {
    if (d > 0 && d < kDecidedCountLimit) ++d;
  }
  // Runs in every state, so a pad unplugged during the pause or the fade still loses its side.
  RefreshPresence();
  switch (state) {
    case kOpening: {
      alpha = counter >= kFadeFrames ? 255 : counter * 255 / kFadeFrames;
      if (joined == 0) {
        // The counter keeps running during the load. If that takes 20 frames, the fade is long
        // over and selecting starts in the frame the load is joined.
        if (loader_.Poll() == 1) break;
        loader_.Wait();
        loader_.Close();
        joined = 1;
        // Ownership moves to the sheets that Draw uses, and the loader's handles are emptied so
        // that Release deletes each texture once.
        panel_sheet = loaded_panel_;
        controller_sheet = loaded_controller_;
        loaded_panel_ = loaded_controller_ = nullptr;
        loaded = panel_sheet != nullptr && controller_sheet != nullptr ? 1 : 0;
        if (loaded == 0) {
          SetState(kLoadFailed);
          break;
        }
      }
      if (counter >= kFadeFrames) SetState(kSelecting);
      break;
    }
    case kSelecting: {
      alpha = 255;
      if (present_count == 0) {
        SetState(kClosingCancelled);
        break;
      }
      for (int32_t pad = 0; pad < kPadCount; ++pad) {
        for (int32_t k = 0; k < 2; ++k) {
          // Each frame covers half the remaining distance, and the last pixel whole because 1 / 2
          // is 0: from 100 away the rest is 50, 25, 13, 7, 4, 2, 1, 0.
          const int32_t rest = icon_target[pad][k] - icon_pos[pad][k];
          icon_pos[pad][k] += rest / 2 != 0 ? rest / 2 : rest;
        }
        if (pad_present[pad] != 0 && !SelectStep(pad)) break;
      }
      break;
    }
    case kDecided:
      if (counter >= kDecidedPause) SetState(kClosingDecided);
      break;
    case kLoadFailed:
      result = kResultCancelled;
      break;
    case kClosingDecided:
    case kClosingCancelled: {
      alpha = counter >= kFadeFrames ? 0 : 255 - counter * 255 / kFadeFrames;
      if (counter < kFadeFrames) break;
      result = state == kClosingDecided ? kResultDecided : kResultCancelled;
      // Checked again because pads can vanish after the decision: in mode 2, losing one of the two
      // leaves 1 chosen and turns the result into a cancel.
      const int32_t chosen = ChosenSideCount();
      if (present_count == 0 || ((mode == 1 || mode == 4) && chosen != 1) || (mode == 2 && chosen != 2)) {
        result = kResultCancelled;
      }
      alpha = 0;
      Release();
      SetState(kIdle);
      break;
    }
    default:
      break;
  }
}

void CPadSelect::Draw() {
  if (mode == 0) return;
  const uint32_t colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
  if (loaded != 0 && joined != 0) {
    // The arrows pulse once in 60 frames: grey 128 at phase 0, 248 at phase 30 and back to 132 at
    // phase 59.
    const int32_t phase = counter % 60;
    const uint32_t g = static_cast<uint32_t>(phase < 30 ? 128 + 4 * phase : 128 + 240 - 4 * phase);
    const uint32_t arrow = static_cast<uint32_t>(alpha) << 24 | g << 16 | g << 8 | g;
    for (int32_t pad = 0; pad < kPadCount; ++pad) {
      if (pad_present[pad] == 0) continue;
      const int32_t x = icon_pos[pad][0], y = icon_pos[pad][1];
      const int32_t side = pad_side[pad];
      const bool decided = side >= 0 && side_decided[side] != 0;
      gfx::DrawTexQuad(nullptr, controller_sheet, x - 128, y, 256, 160, 0, decided ? 160 : 0, 256, 160, colour, 0,
                       priority, 1);
      gfx::DrawTexQuad(nullptr, controller_sheet, x - 80, y + 96, 160, 48, 256, 48 * pad, 160, 48, colour, 0, priority,
                       1);
      gfx::DrawTexQuad(nullptr, controller_sheet, x - 24, y + 8, 48, 16, 416, 16 * pad, 48, 16, colour, 0, priority, 1);
      if (side < 0) {
        // Arrows are placed from the target, so they stay still while the icon slides back to the
        // middle.
        const int32_t tx = icon_target[pad][0], ty = icon_target[pad][1];
        if (IsSideFree(0)) {
          gfx::DrawTexQuad(nullptr, panel_sheet, tx - 164, ty + 35, 64, 64, 0, 448, 64, 64, arrow, 0, priority, 1);
        }
        if (IsSideFree(1) && mode != 4) {
          gfx::DrawTexQuad(nullptr, panel_sheet, tx + 100, ty + 35, 64, 64, 64, 448, 64, 64, arrow, 0, priority, 1);
        }
      }
    }
    if (mode != 4) {
      // The side left to the other player.
      int32_t free_side = -1;
      const int32_t chosen = ChosenSideCount();
      if ((mode == 3 || mode == 1) && chosen == 1) {
        for (int32_t pad = 0; pad < kPadCount; ++pad) {
          if (pad_side[pad] >= 0) free_side = 1 - pad_side[pad];
        }
      }
      if (free_side >= 0) {
        gfx::DrawTexQuad(nullptr, controller_sheet, kSideX[free_side] - 80, kSideY + 64, 160, 48, 256, 192, 160, 48,
                         colour, 0, priority, 1);
      }
    }
    gfx::DrawTexQuad(nullptr, panel_sheet, 0, 346, 384, 48, 0, 352, 384, 48, colour, 0, priority, 1);
    gfx::DrawTexQuad(nullptr, panel_sheet, 0, 88, 448, 352, 0, 0, 448, 352, colour, 0, priority, 1);
    // The right half reuses the left panel's art: a source starting at column 447 with a negative
    // width reads it mirrored.
    gfx::DrawTexQuad(nullptr, panel_sheet, 914, 346, 384, 48, 0, 400, 384, 48, colour, 0, priority, 1);
    gfx::DrawTexQuad(nullptr, panel_sheet, 832, 88, 448, 352, 447, 0, -448, 352, colour, 0, priority, 1);
  }
  char guide[256];
  // The doubled signs leave markers such as %OK% in the guide text. The strings go in through %s,
  // so percent signs of their own are not interpreted, and a text too long for the buffer is cut.
  std::snprintf(guide, sizeof guide, "%%DPAD_H%%%s %%OK%%%s %%CANCEL%%%s", SystemText(kTextSelect),
                SystemText(kTextAccept), SystemText(kTextCancel));
  DrawGuideLine(640, 608, 2, guide, colour, priority, counter);
  // The backdrop fades with the panel but stops at 180 of 255; at alpha 127 it is 89.
  const uint32_t shade = static_cast<uint32_t>(alpha * 180 / 255) << 24;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, shade, shade, shade, shade, priority, 1);
}

// Returns the lowest-numbered available pad that neither player holds and whose start button is
// pressed, or -1.
int32_t FindJoiningPad() {
  for (int32_t pad = 0; pad < kPadCount; ++pad) {
    if (!PadAvailable(pad) || GetPlayerPad(0) == pad || GetPlayerPad(1) == pad) continue;
    CPadSnapshot s;
    s.ReadPadPlain(pad);
    if (s.TestStartButton(1)) return pad;
  }
  return -1;
}

}  // namespace screens
