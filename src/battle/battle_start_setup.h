// The battle start set-up: what a battle's creation (battle_proc.h,
// BtlProc_Create) does before its first frame, in order, and the start
// positions, the round time and the small helpers that go with it.
//
// The order matters where one reset feeds another: the fighters are rebuilt
// after the side records, placed after the camera reset, turned and given
// their entrance move after they are placed, and the round time is set
// after the fighters.
//
// Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;
struct PLAYER_DATA;

// The round timer's setting for a battle: no limit (4) in the practice modes
// (game modes 3, 4 and 5); the training of game mode 0 (single-play kind 1)
// runs on its side timer (-1); otherwise the time option, a negative option
// giving -1 and an option of 5 or more no limit. The round timer turns the
// setting into frames (round_timer.h: option 2 gives 99 x 60 - 1 = 5,939).
int32_t BtlStart_RoundTimeIndex(int32_t game_mode, int32_t single_play_kind, int32_t time_option);

// ---- start positions ----
//
// Positions are in the battle's fixed units (128 to a pixel). A fighter's
// standard start is `u` x 128 from the centre, u being its status record's
// StartPosition; an owned object whose owner carries the follow-owner bit
// (bit 2 of the owner's flag word) stands o x 128 behind its owner, o being
// the owner's StartPosition_Partner.
inline constexpr int32_t kStartKindStandard = 0;
inline constexpr int32_t kStartKindMirrored = 2;
inline constexpr int32_t kStartKindFarApart = 30;
inline constexpr int32_t kStartKindFarApartMirrored = 130;
// 10, 11, 20, 21: against a wall (the active side pins the other at the
// right or left wall, or is pinned there); 110, 111, 120, 121 the same
// seen from side 0 (as 11, 10, 21, 20 when the active side is 1).
inline constexpr int32_t kStartKindKeep = 200;  // nobody moves
inline constexpr int32_t kFollowOwnerFlag = 0x4;

// The start kind of the training dummy's setting: 1 -> 11, 2 -> 10, 3 -> 21,
// 4 -> 20, 5 -> 2, 6 -> 30, 7 -> 130, 10 -> 200, any other -> 1.
int32_t BtlStart_StartKindOfDummySetting(int32_t setting);
// y 0, facing by side (an odd side faces left); x the standard start, or the
// walls' far-apart places (+-1280 pixels) with `far_apart`.
void Chara_MoveToStartPosition(CHARA_DATA* object, int32_t side, bool far_apart);
// Puts the object back where a round starts its side's fighter (left of the
// centre for side 0, right for side 1, on the ground); its facing stays.
void Chara_MoveToStartPosition(CHARA_DATA* object);
// Every active object of the twelve slots (side = slot number mod 2), those
// that follow their owner after the others.
void Btl_MoveAllToStartPosition();
// One object by the start kind; `active_side` is the side the kinds of the
// walls call active, `half_width` half the stage width in fixed units.
void Chara_PlaceByStartKind(PLAYER_DATA* object, int32_t side, int32_t kind, int32_t active_side,
                            int32_t half_width);
// Every active object by the start kind, on the current stage's width.
void Btl_PlaceAllAtStart(int32_t kind);
// The battle back at its round's start, as the intro asks after a talk
// (or a stage swapped in by one): the fighters still, facing each other at
// their standard places in their entrance moves again, the camera and
// every effect gone back to nothing, and the start frames run again.
// `round` stands in for the round number while the reset runs (the
// entrance a script picks may read it; -1 keeps the current one); the
// number is the same afterwards. The match's score, life and win marks are
// left as they are.
void Btl_ResetToRoundStart(int32_t round);

// ---- questions of the start ----

// The entrances are skipped: while a replay is recorded or played back
// (an entrance shown once is not shown again).
bool Btl_ShouldSkipEntrance();
// A talk comes before the round: only in the arcade's normal play (game
// mode 0, single-play kind 0), when the battle hosts a talk pass or, in the
// first round outside the attract play, a stage talk exists for it
// (battle_hosts.h, BtlTalkHost).
bool Btl_HasStageTalk();

// ---- the fighters' rebuild ----

// The member (0 the side's first, 1 its partner) a side fields when a
// battle starts: a side that fights as a tag pair names it by its member
// index, any other side fields its first member (player slot = side).
int32_t BtlStart_ActiveMember(int32_t side);
// The fighters' loaded flags, one per player slot (0 to 11): the fighter
// load raises a slot's flag once the fighter's data and scripts are in
// place, the next battle start rebuilds that fighter and lowers it. Never
// raised while a battle runs, so not part of the state image. A slot
// outside reads as lowered and is not written.
void BtlStart_SetFighterLoaded(int32_t slot, bool loaded);
bool BtlStart_IsFighterLoaded(int32_t slot);
// Every slot's CPU record starts again through the host set's CPU host
// (the AI it loaded stays); then each fighter whose loaded flag is raised is rebuilt from its set-up values
// (CCharaSetupState) in its slot: side slot mod 2, member slot / 2, full
// life from its status record; the flag is lowered. A rebuilt fighter is
// in the battle: its side's active member fights (it becomes the side's
// active fighter), any other member waits as the pair's standby partner
// (state byte 1 and kPairStandbyBit, as a switch leaves the member it takes
// over from). Each rebuild moves the battle's object serial counter
// (BtlState().BtlObjectCreateCount, update_list.h) on by one, past the largest value
// to 1.
void BtlStart_RebuildLoadedFighters();

// ---- the set-up ----

// The start kind a battle's set-up places the fighters by, and whether it
// came from the training dummy; the training mode sets it before the
// battle starts (BtlStart_SetDummySetting), a battle outside training
// stands by the standard kind.
struct BtlStartWords {
  int32_t start_kind = kStartKindStandard;
  int32_t dummy_flag = 0;
};
// In training and game mode 3 the dummy setting picks the start kind and
// raises the dummy flag; elsewhere the standard kind.
void BtlStart_SetDummySetting(int32_t setting);

// The round record a battle starts with: not running, round 1, the fade
// time of 333, and the start value by the mode (BtlStart_RoundStartValue).
// In the timed training the side timer's seconds left are kept in it.
struct BtlRoundRecord {
  int32_t running = 0;
  int32_t round = 1;
  int32_t start_value = 0;
  int32_t fade_time = 333;
  int32_t stored_seconds = 0;
};
// The round record's start value: 10,000 in the practice modes (game mode
// 3 and the training of game mode 0) unless the dummy setting 10 keeps the
// fighters while a forced action is set, and in the lessons (game modes 4
// and 5) unless the lesson flow's mode word is 2; 0 otherwise.
int32_t BtlStart_RoundStartValue(int32_t game_mode, int32_t single_play_kind, int32_t dummy_setting,
                                 bool forced_action, int32_t lesson_flow_mode);
// The round record and the stage-talk flag in the battle state image: six
// big-endian words.
inline constexpr int32_t kBtlStartRecordImageSize = 24;
int32_t BtlStartRecord_Save(uint8_t* block);
int32_t BtlStartRecord_Load(const uint8_t* block);

// Puts the four announcers back to idle first (battle/announcers.h), then
// resets what a battle counts or collects (all of it for a new match, the
// round's part for the next round of one), starts the round record and the
// stage-talk flag, puts the fighters at their start by the start kind,
// facing each other, and holds them for the round call; last the CPU
// opponents' readers start again from the fighters as they stand. `next_round`: the finish sequence asked for the next round of
// the match.
void BtlStart_Setup(bool next_round);
// The round start: the timer, the fighters' entrance moves (chosen with the
// move mode limited when the entrance is skipped or in the practice modes,
// as the scripts may ask), then the fighters are held again until the round
// call lets them go, and the stage's "initround" gives the round its music.
void BtlStart_InitRound();

// ---- small helpers ----

// The slow-motion shortcut: a nonzero low half of `value` slows everyone for
// that many frames at the effect strength.
void RequestSlowMotion(int32_t value);

}  // namespace battle
