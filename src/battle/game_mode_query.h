// Public header of src/battle (namespace battle).
// What story, talk, ending and battle-scene code ask about the running
// single-player mode: its kind, the active player's stage on the route, its
// character and the talk files' name prefix. Answers come from the game
// mode words (core/mode_words.h), the arcade variant flags of the battle
// settings and the active side's battle information (battle_setup.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace battle {

// Mode kinds; also the route kinds of the battle table.
inline constexpr int32_t kModeKindNormal = 0;
inline constexpr int32_t kModeKindScoreAttack = 1;
inline constexpr int32_t kModeKindTimeAttack = 2;
inline constexpr int32_t kModeKindSurvival = 4;
inline constexpr int32_t kModeKindStory = 5;
inline constexpr int32_t kModeKindSpecial1 = 6;
inline constexpr int32_t kModeKindSpecial2 = 7;

// Mode 0 by its sub-mode (the single-play kind): 0 gives 6 or 7 under the
// first or second arcade variant flag, else 0; 2, 3, 4, 5 give 1, 2, 4, 5;
// -1 gives 0; any other -1. Modes 1 to 5 give 0; other modes -1.
int32_t GameMode_GetKind(int32_t mode, int32_t sub);
int32_t GameMode_GetCurrentKind();
bool GameMode_IsStory();
// The kind's flag (1 for kinds 0 and 6); `prefix` (when given) receives the
// talk files' name prefix ("cs_st_" for 5, "br_" for 6, else empty). A kind
// outside 0..7 gives 0 and the empty prefix.
int32_t GameMode_GetKindEntry(int32_t kind, const char** prefix);
const char* GameMode_GetSpecialPrefix();
// The stage word of the active player's current route entry (its fourth word,
// which story routes use as the stage's identity); -1 when there is no
// current entry (no route, or the index past its end).
int32_t GameMode_GetCurrentStageId();
// The active player's current route index + 1.
int32_t GameMode_GetCurrentStageNumber();
// Marks the active player's opening talk as told: the run does not tell it
// again (after a lost first stage, say).
void GameMode_MarkOpeningTalkDone();
bool GameMode_OpeningTalkDone();
// True when a stage before the current one on the loaded route is `stage`.
bool GameMode_IsStagePassed(int32_t stage);
int32_t GameMode_GetActiveChara();
// The branch counter the talks of the active player's mode read: the route
// word of its record, 0 from the mode's start.
int32_t GameMode_GetModeCounter();
// How the active player's talks end: 2 when `flag` is 1; else 1 when the
// active character's table entry has its talk flag ("CPartFlag") set (its
// ending leads on to a further talk), 0 otherwise or without an entry.
int32_t CurrentChara_GetTalkMode(int32_t flag);

// The player entries the start-up, title and network menu scenes know, and
// which is the current user's: the second slot byte when the first is 1,
// else the first.
struct BtlPlayerEntry {
  std::string name;
  int32_t id = 0;
};
struct BtlPlayerTable {
  std::vector<BtlPlayerEntry> entries;
  uint8_t slot[2] = {0, 0};
};
// The battle info record's player-id word becomes the current user's id; a
// slot past the table's end leaves the word as it was.
void BtlInfo_SetPlayerId(const BtlPlayerTable& table);
int32_t BtlInfo_GetPlayerId();

// The picks the automatic versus mode remembers between battles.
struct AutoBattleSelection {
  int32_t active = 0;
  uint8_t random_chara[12] = {};  // the slot's pick was the random cell
  int32_t colors[12] = {};
  uint8_t random_stage = 0;
  int32_t stage = 0;
};
// True when any random-character flag or the random-stage flag is set.
bool AutoBattleFlags_Any(const AutoBattleSelection& record);

}  // namespace battle
