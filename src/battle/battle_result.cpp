/*
 * Works on the one round-result record inside the battle state: resets it, packs it into a fixed
 * 176-byte image and reads it back, and runs the skip check, the screen fade and the rating banner
 * that live in its fields. Fade and banner are frame counters: a start call arms them, and one
 * step call per frame derives their alpha, scale or value from the count. Since their whole
 * progress sits in saved fields, a loaded image resumes them mid-way. The display phase lies
 * outside the record and has its own accessors.
 */
#include "battle/battle_result.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/score_bonus_list.h"
#include "core/byte_order.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

// A human player (not the computer) pushed A, B, C or D on the step the
// battle last read its input.
bool HumanPushedButton() {
  for (int32_t side = 0; side < 2; ++side) {
    const PLAYER_DATA* p = Btl_GetActiveFighter(side);
    // The empty check must stay ahead of InputHistory_Top below, so the top entry is asked for
    // only when there is one.
    if (p == nullptr || p->exist == 0 || p->control_kind == 1 || p->input_history.entries.empty()) continue;
    const InputHistory::Entry& top = InputHistory_Top(p);
    if (top.words[0] == 1 && (top.words[2] & 0xF) != 0) return true;
  }
  return false;
}

}  // namespace

BtlResultRecord& BtlResult_Get(BattleState& battle) { return battle.result; }
const BtlResultRecord& BtlResult_Get(const BattleState& battle) { return battle.result; }
BtlResultRecord& BtlResult_Get() { return BtlResult_Get(BtlState()); }

void BtlResult_Reset() {
  // Assigning a fresh record also resets the fields the image leaves out, such as finish_count and
  // in_use. display_phase is not part of the record and survives this, hence the separate full
  // reset.
  BtlState().result = BtlResultRecord{};
  // The battle's finish words follow the record (battle_finish.cpp): a
  // reset record has no finish under way.
  BtlStateWords& w = BtlState().BtlStateWords;
  w.round_finish[0] = w.round_finish[1] = 0;
  w.finish_delay = 0;
  w.finish_count = 0;
  // The last round's bonus rows are gone with it.
  ScoreBonus_Stop();
}

void BtlResult_ResetAll() {
  BtlResult_Reset();
  BtlState().display_phase = 0;
}

// Layout: 26 words at bytes 0 to 103, 16 words at 104 to 167, the scale at 168, the banner value
// at 172. The caller provides all 176 bytes. The order of both lists must match
// BtlResult_LoadState entry for entry, or fields swap values on a load.
int32_t BtlResult_SaveState(uint8_t* out) {
  const BtlResultRecord& r = BtlState().result;
  const int32_t head[26] = {r.finish_kind, r.ko_grade, r.winner, r.winner_chara, r.loser_chara, r.main_lost,
                            r.perfect, r.winner_life_percent, r.result_flag, r.result_code, r.finish_state,
                            r.frames_since_finish, r.entry_flag, r.once_flag, r.wait, r.frames_after_wait,
                            r.frames_in_finish, r.arcade_event, r.skip_flag, r.no_skip, r.fade_done,
                            r.fade_active, r.fade_frame, r.fade_length, static_cast<int32_t>(r.fade_colour),
                            r.fade_alpha};
  for (int32_t i = 0; i < 26; ++i) PutBe32(out + 4 * i, static_cast<uint32_t>(head[i]));
  const int32_t tail[16] = {r.winner_override, r.override_count, r.gauge_freeze, r.confirm_counter, r.next_action,
                            r.side_wins[0], r.side_reserved[0], r.chara[0], r.side_flag[0],
                            r.side_wins[1], r.side_reserved[1], r.chara[1], r.side_flag[1],
                            r.banner_state, r.banner_frame, r.banner_total};
  for (int32_t i = 0; i < 16; ++i) PutBe32(out + 104 + 4 * i, static_cast<uint32_t>(tail[i]));
  // The scale's bytes as they lie in memory: little-endian on every machine
  // the game runs on, kept so for images written by earlier builds.
  uint32_t scale_bits = 0;
  std::memcpy(&scale_bits, &r.banner_scale, 4);
  for (int32_t i = 0; i < 4; ++i) out[168 + i] = static_cast<uint8_t>(scale_bits >> (8 * i));
  PutBe32(out + 172, static_cast<uint32_t>(r.banner_value));
  return kBtlResultImageSize;
}

// Fields outside the image (finish_count, in_use, stage_count, stage_value) keep the values they
// had before the load.
int32_t BtlResult_LoadState(const uint8_t* in) {
  BtlResultRecord& r = BtlState().result;
  const auto word = [in](int32_t at) { return static_cast<int32_t>(GetBe32(in + at)); };
  // The null entry holds the place of fade_colour, which is unsigned and so does not fit a table
  // of int32_t pointers. It is word 24, read separately from byte 96.
  int32_t* head[26] = {&r.finish_kind, &r.ko_grade, &r.winner, &r.winner_chara, &r.loser_chara, &r.main_lost,
                       &r.perfect, &r.winner_life_percent, &r.result_flag, &r.result_code, &r.finish_state,
                       &r.frames_since_finish, &r.entry_flag, &r.once_flag, &r.wait, &r.frames_after_wait,
                       &r.frames_in_finish, &r.arcade_event, &r.skip_flag, &r.no_skip, &r.fade_done,
                       &r.fade_active, &r.fade_frame, &r.fade_length, nullptr, &r.fade_alpha};
  for (int32_t i = 0; i < 26; ++i) {
    if (head[i] != nullptr) *head[i] = word(4 * i);
  }
  r.fade_colour = GetBe32(in + 96);
  int32_t* tail[16] = {&r.winner_override, &r.override_count, &r.gauge_freeze, &r.confirm_counter, &r.next_action,
                       &r.side_wins[0], &r.side_reserved[0], &r.chara[0], &r.side_flag[0],
                       &r.side_wins[1], &r.side_reserved[1], &r.chara[1], &r.side_flag[1],
                       &r.banner_state, &r.banner_frame, &r.banner_total};
  for (int32_t i = 0; i < 16; ++i) *tail[i] = word(104 + 4 * i);
  uint32_t scale_bits = 0;
  for (int32_t i = 0; i < 4; ++i) scale_bits |= static_cast<uint32_t>(in[168 + i]) << (8 * i);
  std::memcpy(&r.banner_scale, &scale_bits, 4);
  r.banner_value = word(172);
  // A damaged image must not index the side tables: a winner is a side or
  // nobody.
  if (r.winner < -1 || r.winner > 1) r.winner = -1;
  return kBtlResultImageSize;
}

void BtlResult_SetWait(int32_t frames) { BtlState().result.wait = frames; }

bool BtlResult_KnockOutRuns() { return BtlState().result.finish_state != 0 || BtlState().result.confirm_counter != 0; }

int32_t BtlRound_GetDisplayPhase() { return BtlState().display_phase; }
void BtlRound_SetDisplayPhase(int32_t phase) { BtlState().display_phase = phase; }

namespace {
// One entry per finish state from 200: 1 marks the states that close the
// sequence (200, 209, 253, 254, 255).
constexpr int32_t kFinishFlagEntries = kFinishFlagStateLast - kFinishFlagStateFirst + 1;
constexpr std::array<uint8_t, kFinishFlagEntries> kFinishFlagTable = [] {
  std::array<uint8_t, kFinishFlagEntries> t{};
  for (int32_t state : {200, 209, 253, 254, 255}) t[static_cast<size_t>(state - kFinishFlagStateFirst)] = 1;
  return t;
}();
}  // namespace

// State 253 is position 53, whose entry is 1, so the answer is 0 and BtlFinish_IsClosingState says
// true. A position outside the table answers 1, which makes it not closing.
int32_t CharaFlagTable_IsNotOne(int32_t position) {
  if (position < 0 || position >= kFinishFlagEntries) return 1;
  return kFinishFlagTable[static_cast<size_t>(position)] == 1 ? 0 : 1;
}

bool BtlFinish_IsClosingState(int32_t offset) { return CharaFlagTable_IsNotOne(offset) == 0; }

bool BtlResult_IsSkipBlocked() {
  const int32_t mode = BtlSetting().GetGameMode();
  if (BtlState().result.no_skip != 0) return true;
  return (mode == 1 || mode == 2) && BtlState().result.result_flag != 0 && BtlState().result.result_code == kResultSessionEnd;
}

int32_t BtlResult_CheckSkip() {
  BtlResultRecord& r = BtlState().result;
  // A skip once granted is returned before the blocks are looked at, so a no_skip set later does
  // not take it back.
  if (r.skip_flag != 0) return r.skip_flag;
  const int32_t mode = BtlSetting().GetGameMode();
  // Modes 4 and 5 are refused here and not in BtlResult_IsSkipBlocked, so that function alone does
  // not tell whether a push would count.
  if (BtlResult_IsSkipBlocked() || mode == 4 || mode == 5) return r.skip_flag;
  if (HumanPushedButton()) r.skip_flag = 1;
  return r.skip_flag;
}

void BtlFade_Start(int32_t frames, uint32_t colour) {
  BtlResultRecord& r = BtlState().result;
  // Zero marks a fade as active and a negative value means none. Reaching full cover does not
  // change it: the fade stays active, at full alpha, until the record is reset or loaded.
  r.fade_active = 0;
  r.fade_length = frames;
  r.fade_colour = colour;
  r.fade_alpha = 0;
  r.fade_frame = 0;
  r.fade_done = 0;
}

int32_t BtlFade_Step() {
  BtlResultRecord& r = BtlState().result;
  if (r.fade_active < 0) return 0;
  ++r.fade_frame;
  // A length of zero or less covers the screen on the first step and keeps the division below from
  // dividing by zero.
  if (r.fade_length <= 0) {
    r.fade_alpha = 255;
  } else {
    // With a length of 30, frame 1 gives 8, frame 15 gives 127 and frame 30 gives 255. The frame
    // count runs on after that, so the minimum holds alpha at 255, and the 64-bit product cannot
    // overflow.
    r.fade_alpha = static_cast<int32_t>(std::min<int64_t>(255, static_cast<int64_t>(r.fade_frame) * 255 / r.fade_length));
  }
  if (r.fade_alpha >= 255) r.fade_done = 1;
  return 1;
}

// With no fade started this is also true, so code waiting on it is not held up.
bool BtlFade_IsDone() { return BtlState().result.fade_active < 0 || BtlState().result.fade_done != 0; }
int32_t BtlFade_GetFrame() { return BtlState().result.fade_frame; }

void BtlBanner_Start() {
  BtlResultRecord& r = BtlState().result;
  r.banner_state = 1;
  r.banner_frame = r.banner_total = 0;
  r.banner_scale = 0.0f;
  r.banner_value = 0;
}

void BtlBanner_Clear() {
  BtlResultRecord& r = BtlState().result;
  r.banner_state = r.banner_frame = r.banner_total = r.banner_value = 0;
  r.banner_scale = 0.0f;
}

// A full run takes 257 steps: 17 to grow, 60 to hold, 120 to count and 60 to hold again. The last
// of them sets 999 and returns 0, and later calls change nothing.
int32_t BtlBanner_Step() {
  BtlResultRecord& r = BtlState().result;
  if (r.banner_state <= 0 || r.banner_state == 999) return 0;
  const int32_t before = r.banner_state;
  switch (r.banner_state) {
    case 1:
      if (r.banner_frame >= 16) {
        r.banner_scale = 1.0f;
        r.banner_state = 10;
      } else {
        r.banner_scale = static_cast<float>(r.banner_frame) / 16.0f;
      }
      break;
    case 10:
      if (r.banner_frame >= 60) r.banner_state = 11;
      break;
    case 11:
      if (r.banner_frame >= 120) {
        r.banner_value = 1000;
        r.banner_state = 20;
      } else {
        // Climbs by 8 a step, from 8 to 952 at frame 119; the next step sets the final 1000
        // directly.
        r.banner_value = r.banner_frame * 8;
      }
      break;
    case 20:
      if (r.banner_frame >= 60) r.banner_state = 999;
      break;
    // A state outside the known ones, as a loaded image could carry, ends the banner instead of
    // leaving it stuck.
    default:
      r.banner_state = 999;
      break;
  }
  // The reset comes before the increment, so each state after the first begins at frame 1, while
  // the first begins at 0 and takes one step more than its limit of 16.
  if (r.banner_state != before) r.banner_frame = 0;
  ++r.banner_frame;
  ++r.banner_total;
  return r.banner_state == 999 ? 0 : 1;
}

}  // namespace battle
