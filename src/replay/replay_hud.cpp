/*
 * Runs the on-screen controls of a replay's playback: a seek bar, a button guide, a list of recent
 * inputs and the panel shown while a side is taken over. Each frame Update turns the pads into a
 * key set, and TakeKeys turns that into seek requests, round steps or display toggles. Most of
 * those keys also call ShowTimer, and Draw shows the bar only while timer_ is above zero. The
 * guide and the inputs follow their own toggles instead. Outside playback mode both Update and
 * Draw return at once.
 */
#include "replay/replay_hud.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "battle/battle_proc.h"
#include "battle/battle_words.h"
#include "battle/input/chara_input.h"
#include "gfx/bmfont.h"
#include "battle/battle_finish.h"
#include "battle/replay_seek.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "battle/battle_state.h"
#include "battle/replay_recorder.h"
#include "battle/view.h"
#include "core/system_text.h"
#include "replay/replay_player.h"
#include "scene/select_cursor.h"

using namespace battle;

namespace replay {

namespace {

// A held cancel steps again after this many frames, then every third.
constexpr int32_t kRepeatDelay = 20;
constexpr int32_t kRepeatEvery = 3;
constexpr uint8_t kDirLeft = 4;
constexpr uint8_t kDirRight = 6;

// The seek bar's track: 1000 pixels wide at (140, 550), over everything
// the battle draws.
constexpr int32_t kBarX = 140;
constexpr int32_t kBarY = 550;
constexpr int32_t kBarWidth = 1000;
constexpr int32_t kBarHeight = 6;
// The quads and texts here share this one priority, so the order in which they are queued decides
// what covers what.
constexpr int32_t kBarPriority = 1025;
constexpr uint32_t kTrackColour = 0x64FFFFFFu;
constexpr uint32_t kFillColour = 0xFFFFFFFFu;
constexpr uint32_t kSeparatorColour = 0xFF000000u;
constexpr uint32_t kTrackFrameColour = 0x96000000u;
// The position's time stands under the end of the fill.
constexpr int32_t kTextY = 560;
// The button guide's two lines, and the system texts they are made of.
constexpr int32_t kGuideY[2] = {592, 624};
constexpr uint32_t kTextGuide = 27, kTextInputs = 28, kTextStep = 31, kTextBack = 32, kTextPause = 33,
                   kTextPlay = 34, kTextSlowOn = 35, kTextSlowOff = 36, kTextFastOn = 37, kTextFastOff = 38,
                   kTextSkip = 39, kTextNextRound = 40, kTextPrevRound = 41;
// The input display: rows down each side of the screen.
constexpr int32_t kInputRows = 12;
constexpr int32_t kInputX[2] = {10, 1130};
constexpr int32_t kInputY = 160;
// Twelve rows from y 160 put the last one at 160 + 11 * 22 = 402, well above the seek bar at 550.
constexpr int32_t kInputPitch = 22;

constexpr uint32_t kTextAssistReady = 42, kTextAssistWorking = 43, kTextAssistPlusReady = 44,
                   kTextAssistPlusWorking = 45;
constexpr uint32_t kPanelBoxColour = 0x96000000u;

// A missing system text becomes an empty string, since building a std::string from a null pointer
// is undefined.
std::string Word(uint32_t n) {
  const char* t = core::GetSystemText(n);
  return t != nullptr ? t : "";
}

bool NextRoundExists(const BattleView& view) {
  const ReplayInputData& r = view.Record().ReplayInput;
  return r.current_round + 1 < static_cast<int32_t>(r.rounds.size());
}

bool PlaysBack(const BattleView& view) { return view.Record().BtlSessionWords.replay_mode == kReplayModePlayback; }

void Quad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, kBarPriority, 0);
}

// The product is taken in 64 bits, as a frame count times 1000 can pass the 32-bit range. 1800 of
// 7200 frames gives 250 pixels; a total of zero gives 0 instead of a division by zero.
int32_t Scaled(int64_t part, int64_t total) { return total > 0 ? static_cast<int32_t>(part * kBarWidth / total) : 0; }

// A stream's frames are the sum of its runs: a replay read from a file or
// the store has its runs alone, not the counts its recording kept.
int32_t StreamFrames(const ReplayInputStream& s) {
  // Entries lie in pairs, the input byte at 2i and its run length at 2i + 1. The sum is kept in 64
  // bits and capped at INT32_MAX, so it cannot wrap to a negative length.
  int64_t frames = 0;
  for (int32_t i = 0; i < s.EntryCount(); ++i) frames += s.entries[static_cast<size_t>(i) * 2 + 1];
  return static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
}

}  // namespace

void ReplayHud::Update(const BattleView& view) {
  if (!PlaysBack(view)) return;
  // Counted down before anything below can call ShowTimer, so a bar renewed this frame does not
  // lose a frame at once.
  if (timer_ > 0) --timer_;
  // A fast seek keeps the bar up: the player watches the position run.
  const BtlReplaySeekWords& seek = view.Record().BtlReplaySeek;
  if (seek.seek_fast != 0 && seek.seek_pause == 0) ShowTimer();
  // The steps of a skip forward share one frame's pad reading: they take
  // no keys, and the bar stays up while the position runs. Nor does a
  // battle held by its pause menu take keys, or one whose match is over.
  // A side taken over: the playback's keys rest (the pause menu leads).
  if (ReplayAssist_IsActive()) return;
  if (ReplaySeek_IsSkipping()) {
    ShowTimer();
    return;
  }
  // Fast playback keeps it up too.
  if (ReplaySeek_IsFast() && !ReplaySeek_IsPaused()) ShowTimer();
  // The returns from here up skip TakeKeys, so cancel's hold count stays as it was until keys are
  // taken again.
  if (view.HoldKind() != 0 || view.MatchOver()) return;
  input::CPadSnapshot pad;
  if (!pad.ReadAllPads()) return;
  const auto pushed = [&pad](int32_t button) { return (pad.buttons[button] & input::kPadPushed) != 0; };
  ReplayHudKeys keys;
  keys.decide = pad.IsDecidePushed(1);
  // Cancel is handed on as a held state, because TakeKeys makes its own repeat by counting the
  // frames.
  keys.cancel_held = pad.IsCancelPushed(0);
  keys.dir = input::DirByte(pad.dir, 1);
  keys.slow = pushed(input::kPadLeftShoulder);
  keys.fast = pushed(input::kPadRightShoulder);
  keys.prev_round = pushed(input::kPadLeftTrigger);
  keys.next_round = pushed(input::kPadRightTrigger);
  keys.input_display = pushed(input::kPadFaceX);
  keys.guide = pushed(input::kPadFaceY);
  TakeKeys(view, keys);
}

// Handles the keys by rank. The two display toggles always act and let the rest go on; a round
// step then ends the frame's keys, the previous round winning over the next. Slow and fast count
// only without decide, and slow wins when both are pushed.
void ReplayHud::TakeKeys(const BattleView& view, const ReplayHudKeys& keys) {
  if (keys.input_display) input_display_ = !input_display_;
  if (keys.guide) guide_ = !guide_;
  if (keys.prev_round) {
    // In the first round there is none before: this one again.
    if (view.Record().ReplayInput.current_round > 0) {
      Replay_StepRound(-1);
    } else {
      ReplayRec_ResetRoundState();
    }
    return;
  }
  // In the last round the key does nothing, but it still keeps the lower-ranked keys from acting
  // this frame.
  if (keys.next_round) {
    if (NextRoundExists(view)) Replay_StepRound(1);
    return;
  }
  if (!keys.decide && (keys.slow || keys.fast)) {
    if (keys.slow) ReplaySeek_ToggleSlow();
    else ReplaySeek_ToggleFast();
    ShowTimer();
    // Cancel's repeat still counts while it is held.
    TakeKeys(false, keys.cancel_held, 0);
    return;
  }
  TakeKeys(keys.decide, keys.cancel_held, keys.dir);
}

std::string ReplayHud_GuideToggles() { return "%SQUARE%" + Word(kTextInputs) + " %TRIANGLE%" + Word(kTextGuide); }

// Each switching key is labelled with what a push would do now: play while paused, slow off while
// slow. The next-round entry is left out in the last round, while the previous-round one stays,
// since in the first round that key restarts it.
std::string ReplayHud_GuideKeys(const BattleView& view) {
  std::string line = "%OK%" + Word(ReplaySeek_IsPaused() ? kTextPlay : kTextPause);
  line += " %CANCEL%" + Word(kTextStep);
  line += " %DPAD_L%" + Word(kTextBack);
  line += " %DPAD_R%" + Word(kTextSkip);
  line += " %L1%" + Word(ReplaySeek_IsSlow() ? kTextSlowOff : kTextSlowOn);
  line += " %R1%" + Word(ReplaySeek_IsFast() ? kTextFastOff : kTextFastOn);
  line += " %L2%" + Word(kTextPrevRound);
  if (NextRoundExists(view)) line += " %R2%" + Word(kTextNextRound);
  return line;
}

// Lists the current round's inputs for one side, newest first, one row for each run of an
// unchanged input. A side or round out of range gives no rows.
std::vector<std::string> ReplayHud_InputRows(const BattleView& view, int32_t side, int32_t max_rows) {
  std::vector<std::string> rows;
  const ReplayInputData& r = view.Record().ReplayInput;
  if (side < 0 || side > 1 || r.current_round < 0 || r.current_round >= static_cast<int32_t>(r.rounds.size()))
    return rows;
  const ReplayInputStream& s = r.rounds[static_cast<size_t>(r.current_round)].streams[side];
  const int32_t count = s.EntryCount();
  if (count == 0) return rows;
  // The entry being read, or the last one once the stream has run out.
  const int32_t top = std::min(s.read_index, count - 1);
  for (int32_t i = top; i >= 0 && static_cast<int32_t>(rows.size()) < max_rows; --i) {
    const uint8_t byte = s.entries[static_cast<size_t>(i) * 2];
    const int32_t run = s.entries[static_cast<size_t>(i) * 2 + 1];
    // The entry being read shows the frames played so far, this one included; older entries show
    // their whole run. Once the stream has run out, no entry matches read_index and the last one
    // shows its full run too.
    const int32_t frames = i == s.read_index ? s.run_counter + 1 : run;
    // The low four bits are the direction, with 0 shown as the neutral 5, and bits 4 to 7 are the
    // buttons A to D. Byte 0x36 with a run of 12 reads "6 AB 12". The remainder by 10 keeps the
    // direction to a single digit.
    std::string text(1, static_cast<char>('0' + ((byte & 15) == 0 ? 5 : (byte & 15) % 10)));
    std::string buttons;
    for (int32_t b = 0; b < 4; ++b)
      if ((byte >> (4 + b)) & 1) buttons += static_cast<char>('A' + b);
    text += " " + (buttons.empty() ? std::string("-") : buttons) + " " + std::to_string(frames);
    rows.push_back(text);
  }
  return rows;
}

// Cancel's repeat is counted first, even when another key wins the frame. Then one action at most
// is taken, in the order decide, left, cancel, right; a cancel step that falls due on a frame won
// by decide or left is dropped.
void ReplayHud::TakeKeys(bool decide, bool cancel_held, uint8_t pushed_dir) {
  bool cancel = false;
  if (!cancel_held) {
    cancel_held_ = cancel_since_ = 0;
  } else if (++cancel_held_ == 1) {
    // With a delay of 20 and a step of 3, a held cancel acts on frames 1, 23, 26, 29 and so on:
    // the second counter starts on frame 21 and reaches 3 on frame 23. Letting go clears both
    // counters.
    cancel = true;
  } else if (cancel_held_ > kRepeatDelay && ++cancel_since_ >= kRepeatEvery) {
    cancel_since_ = 0;
    cancel = true;
  }
  const bool paused = ReplaySeek_IsPaused();
  if (decide) {
    // Decide works as a switch: when there is nothing to resume, it asks for a pause instead.
    if (!ReplaySeek_Resume()) ReplaySeek_RequestPause();
    ShowTimer();
  } else if (pushed_dir == kDirLeft) {
    // While playing, left only pauses; it takes another push, once paused, to jump back. Cancel
    // below works the same way with its frame step.
    if (paused) ReplaySeek_RequestJump(-1);
    else ReplaySeek_RequestPause();
    ShowTimer();
  } else if (cancel) {
    if (paused) ReplaySeek_RequestFrameStep();
    else ReplaySeek_RequestPause();
    ShowTimer();
  } else if (pushed_dir == kDirRight) {
    ReplaySeek_RequestSkipForward();
    ShowTimer();
  }
}

// Measures the replay in frames. A round is as long as its longest stream, and the position is the
// sum of the rounds before the current one plus that round's frame counter. Rounds of 3000 and
// 2400 frames, 600 frames into the second, give 3600 of 5400.
ReplaySeekBar ReplayHud_SeekBar(const BattleView& view) {
  ReplaySeekBar bar;
  const ReplayInputData& r = view.Record().ReplayInput;
  for (size_t i = 0; i < r.rounds.size(); ++i) {
    int32_t length = 0;
    for (const ReplayInputStream& s : r.rounds[i].streams) length = std::max(length, StreamFrames(s));
    bar.round_lengths.push_back(length);
    bar.total += length;
    if (static_cast<int32_t>(i) < r.current_round) bar.position += length;
  }
  if (r.current_round >= 0 && r.current_round < static_cast<int32_t>(r.rounds.size())) {
    bar.position += r.rounds[static_cast<size_t>(r.current_round)].frame_counter;
  }
  // The frame counter may run past the recorded inputs; the cap keeps the fill inside the track.
  bar.position = std::min(bar.position, bar.total);
  return bar;
}

std::string ReplayHud_PositionText(int32_t frames) {
  char text[32];
  const int32_t f = std::max(frames, 0);
  // Minutes and seconds at 60 frames a second: 5430 frames give "01:30". Negative counts are
  // raised to zero first.
  std::snprintf(text, sizeof text, "%02d:%02d", f / 3600, f / 60 % 60);
  return text;
}

void ReplayHud::DrawGuideAndInputs(const BattleView& view, gfx::CBMFont* font) const {
  const bool held = view.HoldKind() != 0 || view.MatchOver();
  if (input_display_ && font != nullptr) {
    for (int32_t side = 0; side < 2; ++side) {
      const std::vector<std::string> rows = ReplayHud_InputRows(view, side, kInputRows);
      for (size_t i = 0; i < rows.size(); ++i) {
        font->DrawText(nullptr, kInputX[side], kInputY + static_cast<int32_t>(i) * kInputPitch, rows[i].c_str(),
                       i == 0 ? kFillColour : 0xFFC0C0C0u, kBarPriority);
      }
    }
  }
  // The inputs above stay up while the battle is held, but the guide goes then, and during fast
  // playback too.
  if (!guide_ || held || ReplaySeek_IsFast()) return;
  scene::DrawGuideLineRight(kGuideY[0], ReplayHud_GuideToggles().c_str(), kFillColour, kBarPriority, 0);
  scene::DrawGuideLineRight(kGuideY[1], ReplayHud_GuideKeys(view).c_str(), kFillColour, kBarPriority, 0);
}

void ReplayHud::Draw(const BattleView& view, gfx::CBMFont* font) const {
  if (!PlaysBack(view)) return;
  if (ReplayAssist_IsActive()) {
    ReplayHud_DrawAssistPanel(font);
    return;
  }
  DrawGuideAndInputs(view, font);
  if (timer_ < 1) return;
  const ReplaySeekBar bar = ReplayHud_SeekBar(view);
  if (bar.round_lengths.empty()) return;
  // Queued front to back: within one priority the last queued draws first.
  int32_t x = kBarX;
  // Separators stand only between rounds, so the last round adds none and a single round has none
  // at all. Each one moves x on by its own pixel.
  for (size_t i = 0; i + 1 < bar.round_lengths.size(); ++i) {
    x += Scaled(bar.round_lengths[i], bar.total);
    Quad(x, kBarY, 1, kBarHeight, kSeparatorColour);
    x += 1;
  }
  const int32_t fill = Scaled(bar.position, bar.total);
  Quad(kBarX, kBarY, fill, kBarHeight, kFillColour);
  gfx::DrawProgressBarFrame(kBarX + fill, kSeparatorColour);
  if (font != nullptr) {
    font->DrawText(nullptr, kBarX + fill, kTextY, ReplayHud_PositionText(bar.position).c_str(), kFillColour,
                   kBarPriority);
  }
  // Queued after the separators, the fill and the text, so it lies beneath them.
  Quad(kBarX, kBarY, kBarWidth, kBarHeight, kTrackColour);
  gfx::DrawProgressBarFrame(kBarX + kBarWidth, kTrackFrameColour);
}

// The wording changes when the countdown reaches zero, from the ready text to the working one,
// each with its own plus form.
std::string ReplayHud_AssistText() {
  const bool plus = ReplayAssist_IsPlus();
  if (ReplayAssist_CountdownLeft() > 0) return Word(plus ? kTextAssistPlusReady : kTextAssistReady);
  return Word(plus ? kTextAssistPlusWorking : kTextAssistWorking);
}

void ReplayHud_DrawAssistPanel(gfx::CBMFont* font) {
  if (!ReplayAssist_IsActive()) return;
  const std::string text = ReplayHud_AssistText();
  const int32_t width = font != nullptr ? static_cast<int32_t>(font->GetTextWidth(text.c_str())) : 0;
  const int32_t left = ReplayAssist_CountdownLeft();
  if (left > 0) {
    // The notice over the standing picture, and the count running down.
    if (font != nullptr) font->DrawText(nullptr, 640 - width / 2, 200, text.c_str(), kFillColour, kBarPriority);
    // The box leaves 8 pixels on either side of the text centred on x 640: a text 200 wide starts
    // at 540, its box at 532 with a width of 216.
    Quad(640 - width / 2 - 8, 198, width + 16, 28, kPanelBoxColour);
    // Three nested quads, queued innermost first: the bar shrinks from 180 pixels towards its left
    // end as the count falls, on a black bed with a white rim, each 2 pixels larger all round.
    Quad(550, 230, left * 180 / kReplayAssistCountdown, 2, kFillColour);
    Quad(548, 228, 184, 6, kSeparatorColour);
    Quad(546, 226, 188, 10, kFillColour);
    return;
  }
  // Aligned by its right end, so a text of whatever width stops at x 1216 and its box at 1224.
  if (font != nullptr) font->DrawText(nullptr, 1216 - width, 560, text.c_str(), kFillColour, kBarPriority);
  Quad(1216 - width - 8, 558, width + 16, 28, kPanelBoxColour);
}

}  // namespace replay
