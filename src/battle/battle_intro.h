// Public header of src/battle (namespace battle).
// The battle intro: a talk before the first round, the first round's
// entrances, and a player's way past them.
//
// A talk comes first when the battle hosts one (battle_hosts.h,
// BtlTalkHost): a talk pass of the battle preparation brings its talk
// started, and the arcade's first round may have a stage talk. While it
// plays the battle holds: its frames are the battle scene's, none of the
// battle's (nothing steps, nothing is saved of the talk), and the battle
// stands drawn behind a stage talk (a talk pass's talk is told over black). A talk
// that finds no script, or whose file does not load, lets the round start.
// Once the talk is over the battle starts its round again from the start
// (Btl_ResetToRoundStart) on the stage the talk asked for, fading in from
// black in 30 frames; a talk pass's battle is left for the scene its talk
// leads to instead.
//
// While a round-0 entrance plays, one of the four attack buttons of a
// fighter that a player controls skips it: the screen goes black in 20
// frames, the rest of the entrances runs under the black within a frame
// (the battle process repeats its step while the skip-fade flag is set),
// and the picture comes back in 10 frames with the round call. A round
// after the first cannot be skipped; an entrance that never ends gives way
// after 900 frames.
//
// The round call, its recording marks and the fade in of every round are
// the announcers' (announcers.h) and the battle view's; the intro only adds
// the talk, the skip, its covers and the wait for the entrances. Its words
// are block 47 of the battle state image, so a rollback or a replay sees
// the same skip on the same frame. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct BtlIntroState {
  int32_t state = 0;    // kIntro* below
  int32_t entered = 1;  // 1 on the first frame of a state
  int32_t frames = 0;   // frames in the state, counted before it runs
  int32_t fade_mode = 0;  // 0 none, 10 to black, 11 in from black
  int32_t fade = 0;       // 0 to 10000
  int32_t fade_full = 0;  // frames counted while the fade is at 10000
  int32_t fade_step = 333;
  int32_t skipped = 0;    // the entrance was skipped this round
  // The stage the talk asked for, swapped in when the round starts again
  // (0: none).
  int32_t requested_stage = 0;
  // Set once the skip's black has been full for 2 frames; cleared when the
  // round starts. The battle process steps again within the frame while it
  // is set.
  uint8_t skip_fade = 0;
};

inline constexpr int32_t kIntroEntrance = 3;
// The talk before the round: its choice, one frame to begin, its run; then
// the battle back at its round start.
inline constexpr int32_t kIntroTalkSelect = 7;
inline constexpr int32_t kIntroTalkFade = 8;
inline constexpr int32_t kIntroTalkRun = 11;
inline constexpr int32_t kIntroStageChange = 9;
inline constexpr int32_t kIntroSkipFade = 4;
inline constexpr int32_t kIntroRoundStart = 6;
inline constexpr int32_t kIntroRunning = 14;
inline constexpr int32_t kIntroFadeNone = 0;
inline constexpr int32_t kIntroFadeToBlack = 10;
inline constexpr int32_t kIntroFadeFromBlack = 11;
inline constexpr int32_t kIntroFadeFull = 10000;
inline constexpr int32_t kIntroSkipFadeStep = 500;    // 20 frames to black
inline constexpr int32_t kIntroSkipReturnStep = 1000;  // 10 frames back
inline constexpr int32_t kIntroEntranceLimit = 900;
inline constexpr int32_t kIntroTalkReturnStep = 333;  // 30 frames back from black
// The talk pass of the mode's own talk (the arcade's opening).
inline constexpr int32_t kIntroTalkKindMode = 255;

// A round's start (every BtlProc_Create): the talk when the first round
// has one (Btl_HasStageTalk), else the entrance watch in round 0; nothing
// to do in later rounds.
void BtlIntro_Reset(int32_t round);
// The talk before the round plays: the battle does not step.
bool BtlIntro_IsTalking();
// One frame of the talk, run by the battle scene in place of the battle's
// step, and drawn; true when the battle is to be drawn behind it.
bool BtlIntro_TalkFrame();
// One updating battle step, after the fighters took their input.
void BtlIntro_Step();
// The skip-fade flag: the battle process repeats its step while it is set.
bool BtlIntro_IsSkipFading();
// The cover the intro draws now: alpha (0 to 255) of black over the battle
// whose intro this is.
int32_t BtlIntro_CoverAlpha(const BtlIntroState& intro);
int32_t BtlIntro_CoverAlpha();
// Active fighters in play whose entrance has not ended.
int32_t Btl_CountEntrancesRunning();
// A fighter that a player controls and that is its side's current main
// body pushed one of its four attack buttons this step.
bool Btl_IsEntranceSkipPushed();

const BtlIntroState& BtlIntro_Get();
// The state image's block: the nine words big-endian and the skip-fade
// flag (37 bytes).
inline constexpr int32_t kBtlIntroImageSize = 37;
int32_t BtlIntro_Save(uint8_t* block);
int32_t BtlIntro_Load(const uint8_t* block);

}  // namespace battle
