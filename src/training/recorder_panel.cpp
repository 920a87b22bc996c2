#include "training/recorder_panel.h"

#include <cstdio>
#include <string>

#include "battle/input/chara_input.h"
#include "battle/records/input_log.h"
#include "core/system_text.h"
#include "gfx/bmfont.h"
#include "training/training.h"
#include "training/training_dummy.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace training {

namespace {

constexpr int32_t kPanelLeftX = 485;
constexpr int32_t kPanelRightX = 805;
constexpr int32_t kPanelY = 240;
constexpr int32_t kPanelPriority = 287;
// The system texts by their keys: DUMMY_REC, DUMMY_PLAY, DUMMY_WAIT and
// DUMMY_CONTROL.
constexpr uint32_t kRecordingText = 98;
constexpr uint32_t kPlayingText = 100;
constexpr uint32_t kWaitingText = 101;
constexpr uint32_t kControllingText = 102;
// The time display setting that hides the panel, and the one that shows a
// playback only while fewer than two slots are enabled.
constexpr int32_t kTimeDispHidden = 3;
constexpr int32_t kTimeDispSingleSlot = 2;

int32_t EnabledSlots(const TrainingSettingsBlock& b) {
  int32_t n = 0;
  for (int32_t e : b.slotEnable) n += e == 1 ? 1 : 0;
  return n;
}

// The recording slot's log: slot A records into the assist log, slot B
// into the dummy's.
const InputLog& SlotLog(int32_t slot) { return InputLog_Get(slot == 0 ? kInputLogAssist : kInputLogDummy); }

// A recording shows the frames recorded so far; a playback the frame it
// plays of the frames it has ("----/----" once it ran past them).
std::string RecordedFrames(const InputLog& log) { return std::to_string(log.count); }

std::string PlayedFrames(const InputLog& log) {
  if (log.length < log.count) return "----/----";
  char text[32];
  std::snprintf(text, sizeof text, "%4d/%4d", log.count, log.length);
  return text;
}

// The dummy's recordings are numbered by the slot of its log the player
// chose; the replay take-over's (slot A) is the one.
int32_t ShownSlot(int32_t slot) { return slot == 0 ? 0 : InputLog_Get(kInputLogDummy).slot; }

std::string SlotLabel(uint32_t text_number, int32_t slot) {
  const char* text = GetSystemText(text_number);
  char line[128];
  std::snprintf(line, sizeof line, "%s[%d]", text != nullptr ? text : "", slot + 1);
  return line;
}

}  // namespace

RecorderPanelText Training_RecorderPanel(const BattleView& view) {
  RecorderPanelText panel;
  const TrainingSettingsBlock& b = TrainingSetting().block;
  const TrainingRecorder& rec = view.Record().TrainingRec;
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (rec.slot_state[slot] == 1 && b.replayTimeDisp != kTimeDispHidden) {
      panel.left = SlotLabel(kRecordingText, ShownSlot(slot));
      panel.right = RecordedFrames(SlotLog(slot));
      return panel;
    }
  }
  const bool show_playing = b.replayTimeDisp != 0 && b.replayTimeDisp != kTimeDispHidden &&
                            (b.replayTimeDisp != kTimeDispSingleSlot || EnabledSlots(b) < 2);
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (rec.slot_state[slot] == 2 && show_playing) {
      panel.left = SlotLabel(kPlayingText, ShownSlot(slot));
      panel.right = PlayedFrames(SlotLog(slot));
      return panel;
    }
  }
  // The dummy waits for what starts its playback, or the player drives it.
  if (rec.slot_state[1] == 0 && view.Record().training_dummy.replay_phase == 1 && show_playing) {
    panel.left = SlotLabel(kWaitingText, InputLog_Get(kInputLogDummy).slot);
    return panel;
  }
  if (view.Record().BattleInput.training_swap_state == 100 && b.replayTimeDisp != kTimeDispHidden) {
    const char* text = GetSystemText(kControllingText);
    panel.left = text != nullptr ? text : "";
  }
  return panel;
}

RecorderHoldBar Training_RecorderHoldBar(const BattleView& view) {
  RecorderHoldBar bar;
  const int32_t held = view.Record().training_dummy.fn_hold_frames;
  if (view.Record().BattleInput.training_swap_state != kControlDummy || held < 1 || held > kFnHoldToRecord) return bar;
  if (TrainingSetting().block.replayTimeDisp == kTimeDispHidden) return bar;
  bar.total = kFnHoldToRecord;
  bar.done = held;
  return bar;
}

void Training_DrawRecorderInfo(const BattleView& view, gfx::CBMFont* font) {
  if (font == nullptr) return;
  const RecorderPanelText panel = Training_RecorderPanel(view);
  if (!panel.left.empty()) font->DrawText(nullptr, kPanelLeftX, kPanelY, panel.left.c_str(), 0xFFFFFFFFu, kPanelPriority);
  if (!panel.right.empty()) {
    font->DrawTextRight(nullptr, kPanelRightX, kPanelY, panel.right.c_str(), 0xFFFFFFFFu, kPanelPriority);
  }
}

}  // namespace training
