// Public header of src/battle (namespace battle).
// The global words that describe the running battle, and the questions many
// parts of the battle ask about them: may the round timer count, is the battle
// running freely, is the round live. Also the battle hold value, the per-side
// info texts of the head-up display and the stage music's round hook.
//
// The round flow, the cut-in blackout, the pause, replays and online play
// write these words; they live here, below all of those, so that the
// simulation can ask without reaching up. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "battle/base/replay_input.h"

namespace battle {

struct BattleState;

struct BtlStateWords {
  // The character move mode, nonzero while the round call holds the round
  // (the announcement before and after a round): 2 the fighters take no
  // input (from the round set-up until the round call starts), 1 they take
  // only their round-start commands (during the round call and the FIGHT
  // call), 0 they move freely. Scripts read it as CharaMoveMode; value 2 is
  // told apart by Btl_IsRoundCallNot2.
  int32_t round_call_state = 0;
  // While nonzero a round call does not stop the round being live.
  int32_t round_call_override = 0;
  // While set, fighters of player slots outside 4..10 are not drawn.
  int32_t chara_view_off = 0;
  // The number given to the next cut-in or fade process.
  int32_t cutin_serial = 0;
  // The round flow's two finish flags, its finish-delay flag and the frames
  // counted since the finish.
  int32_t round_finish[2] = {0, 0};
  int32_t finish_delay = 0;
  int32_t finish_count = 0;
  // The cut-in blackout running, -1 when none.
  int32_t cutin_blackout = -1;
  // The round flow's special-stop flag.
  int32_t special_stop = 0;
  // The battle switch a frame's standard call turns on or off (type 6 no
  // 302); saved with the round words.
  int32_t std_switch = 0;
  // When set, the drawing parts of a step that honour it are suppressed.
  uint8_t skip_draw = 0;
};
// The character move mode's values (round_call_state).
inline constexpr int32_t kMoveModeEnable = 0;
inline constexpr int32_t kMoveModeLimit = 1;
inline constexpr int32_t kMoveModeDisable = 2;

// The focus of the damage and combo displays.
struct BtlDrawFocus {
  int32_t flag = 0;
  int32_t side = 0;
  int32_t mode = 0;
};

// What holds the battle: the pause, a network hold (current value and the
// request the network overlay writes), a replay seek and the tutorial hold.
struct BtlHoldWords {
  int32_t pause_state = 0;
  int32_t net_hold = 0;
  int32_t net_hold_request = 0;
  uint8_t replay_seek = 0;
  uint8_t tutorial_hold = 0;
  // The talk controller's two activity bytes, written by the talk system
  // while a talk scene runs over the battle; no object is updated while
  // either is set. Not part of the battle state: talks never run in the
  // battles that are saved and replayed frame by frame.
  uint8_t talk_active[2] = {0, 0};

  // Btl_GetHoldKind's answer: 100 paused, 10 a network hold, 1 a replay
  // seek or the tutorial hold, 0 free.
  int32_t Kind() const {
    if (pause_state != 0) return 100;
    if (net_hold != 0) return 10;
    if (replay_seek != 0 || tutorial_hold != 0) return 1;
    return 0;
  }
};

// How this battle is played: online (with the network kind, 1 matchmaking,
// 2 room), the replay mode (2 = playback) and the stats-off flag.
struct BtlSessionWords {
  uint8_t online = 0;
  int32_t network_kind = 0;
  int32_t replay_mode = 0;
  uint8_t stats_off = 0;
  // The match replay's start-parameter record: the four start-parameter
  // words of the recorded match (battle_start.h), which a replay starts
  // with.
  int32_t replay_start_param[4] = {2, 2, 2, 2};
};
// The kind of a matchmaking match (network kind 1), as the online session
// sets it: 1 a ranked match (its result moves the players' rank points and
// shows the rating banner), 2 a casual match. The battle's match words and
// the online state keep the same numbers.
inline constexpr int32_t kNetMatchRanked = 1;
inline constexpr int32_t kNetMatchCasual = 2;

// The battle hold value: 100 while paused, else 10 during a network hold,
// else 1 during a replay seek or the tutorial hold, else 0. The battle is held
// while it is nonzero. The form without a battle reads the battle being run.
int32_t Btl_GetHoldKind(const BattleState& battle);
int32_t Btl_GetHoldKind();
// Empties the camera point list and refills it with every followed fighter's
// body (position + offset + camera shift), then moves the camera. With
// hold_check set, nothing changes while the battle is held.
void Btl_UpdateCameraPoints(bool hold_check);
// Whether a talk scene holds the battle (either talk activity byte set).
int32_t Btl_IsTalkHolding();

// ---- predicates (0 or 1) ----

// Round call idle, no finish, no global stop, no cut-in blackout and no
// special stop.
int32_t Btl_IsRunningFree();
// As Btl_IsRunningFree, without the special-stop test.
int32_t Btl_CanCountTimer();
int32_t Btl_IsBlackoutActive();
int32_t Btl_IsRoundNotFinished();
int32_t Btl_IsRoundCallIdle();
int32_t Btl_IsRoundCallNot2();
int32_t Btl_IsRoundOpen();
// False while a round call holds the round without the override, and once a
// finish with the delay flag has lasted more than 17 frames.
int32_t Btl_IsRoundLive();
int32_t Btl_IsCharaViewOn();
// Whether this battle counts in the versus statistics: game modes 1 to 5, or
// mode 0 with sub-mode 1, and not stats-off, a matchmaking battle, replay
// playback or a demo battle.
int32_t Btl_CountsVersusStats();

// ---- accessors ----

int32_t Btl_GetRoundCallState();
void Btl_SetRoundCallState(int32_t v);
void Btl_SetCharaViewOff(int32_t v);
void Btl_SetSkipDraw(int32_t v);
int32_t Btl_GetSkipDraw();

// ---- state image parts (big-endian words; each returns its bytes) ----

int32_t Btl_SaveRoundCallState(uint8_t* block);  // 4
int32_t Btl_LoadRoundCallState(const uint8_t* block);
int32_t Btl_SaveCharaViewOff(uint8_t* block);    // 4
int32_t Btl_LoadCharaViewOff(const uint8_t* block);
int32_t Btl_SaveCutInSerial(uint8_t* block);     // 4
int32_t Btl_LoadCutInSerial(const uint8_t* block);
int32_t BtlDrawFocus_Save(uint8_t* block);       // 12: flag, side, mode
int32_t BtlDrawFocus_Load(const uint8_t* block);
// The round flow's words kept here: both finish flags, finish delay, finish
// count, round-call override, cut-in blackout index, special stop (28).
int32_t BtlRoundWords_Save(uint8_t* block);
int32_t BtlRoundWords_Load(const uint8_t* block);

// ---- battle music ----

// The battle music number: negative when none. Scripts set it; the round
// call shows its title and the battle's music handling reads it.
int32_t BattleBgmNumber_Get();
void BattleBgmNumber_Set(int32_t number);

// ---- side texts ----

// The per-side info record of the head-up display; the text is this Part's,
// the rest belongs to the display.
struct BtlSideInfo {
  std::string text;
};

// Both texts empty.
void Btl_ClearSideTexts();
// In game mode 0, the text of the settings' player side.
void Btl_ClearPlayerSideText();
// The display name of `side` emptied when it is the side the player plays
// (the settings' main side) in game mode 0; another side, another mode or
// a side outside 0 and 1 changes nothing.
void ClearLocalPlayerName(int32_t side);
// Versus (offline modes 1 and 2, stats on, no playback): "<streak> WIN(S)
// (<won>/<played>)"; during replay playback empty; otherwise "<wins> WIN(S)"
// with consecutive wins, else "CHALLENGER". Counters are capped at 9999.
void Btl_MakeSideTexts();

// ---- round set-up and rules ----

// Calls stage_bgm.initround() in the main script VM with the table as its
// environment; nothing when the table or the function is missing.
void Btl_CallStageInitRound();

}  // namespace battle
