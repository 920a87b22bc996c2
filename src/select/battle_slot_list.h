// Public header of src/select (namespace selection).
// Who fights: the four selection records the select screens fill, and the
// twelve-slot battle slot list built from them, which the fighter loaders
// (fighter_load.h) walk. Game thread only; the loaders read a list that the
// game thread has finished writing.
#pragma once

#include <cstdint>
#include <string>

#include "battle/battle_setup.h"

namespace battle {
class BattleView;
struct BattleState;
struct BtlCarriedRecords;
struct CBtlPcInfo;
}  // namespace battle
namespace hud {
class CBattleCockpit;
}

namespace selection {

struct CCharaSelectSlot {
  int32_t kind = 0;        // 0 human, 1 computer
  int32_t color = 0;       // 0-41 the character's colours, 42 on custom colours
  int32_t chara = -1;      // character-table index; -1 unused
  int32_t input = 0;       // bits 0-3 select option, 4-7 control type
  int32_t team = 0;        // the side the slot fights for
  int32_t baseChara = -1;  // the two-body character this slot is one body of
  int32_t spare = 0;
};

inline constexpr int32_t kSelectSlotCount = 4;
inline constexpr int32_t kBattleSlotCount = 12;

// Slots 0 and 1 are the two sides' picks, 2 and 3 their partners (normally
// unused).
extern CCharaSelectSlot g_CharaSelectSlot[kSelectSlotCount];

// The talk scenes and the battle preparation keep the characters' data
// loaded: a slot list built while this is set loads no file.
extern bool g_CharaDataResident;

// kind 0, color 0, chara 0 for slots 0 and 1 and -1 for 2 and 3, input 0,
// team slot mod 2, baseChara -1.
void CharaSelectSlot_Reset(int32_t slot);

// The accessors by slot 0-3. A slot outside reads as 0 (as -1 for the
// character) and is not written: no caller indexes past the four records.
int32_t CharaSelectSlot_GetKind(int32_t slot);
void CharaSelectSlot_SetKind(int32_t slot, int32_t kind);
int32_t CharaSelectSlot_GetColor(int32_t slot);
void CharaSelectSlot_SetColor(int32_t slot, int32_t color);
int32_t CharaSelectSlot_GetChara(int32_t slot);
void CharaSelectSlot_SetChara(int32_t slot, int32_t chara);
int32_t CharaSelectSlot_GetInput(int32_t slot);
void CharaSelectSlot_SetInput(int32_t slot, int32_t input);
int32_t CharaSelectSlot_GetTeam(int32_t slot);
void CharaSelectSlot_SetTeam(int32_t slot, int32_t team);
// The folder name of the slot's character; null when it names no valid entry.
const char* CharaSelectSlot_GetCharaName(int32_t slot);
// Slots 0 and 1 listed by team: slot s goes to out[team + 2 n], n counting
// that team's slots; with teams 0 and 1, out = {0, 1}. A team other than 0
// or 1 is left out rather than written past the list.
void CharaSelectSlot_BuildTeamOrder(int32_t out[4]);

// CBtlPcInfo::TakeSelection: the side's battle information takes the
// character number and colour of selection record `slot` (0-3; another
// slot changes nothing).
void BtlPcInfo_TakeSelection(battle::CBtlPcInfo* info, int32_t slot);
// Offline only (`battle` is not online): battle player `player` (0 or 1)
// takes the character and colour its side picked (BtlPcInfo_TakeSelection
// of its own record in `carried`, the same battle's carried records).
void CharaSelect_ApplyPickToBattle(const battle::BattleView& battle, battle::BtlCarriedRecords& carried,
                                   int32_t player);
// Both battle players take the character and colour of their side's
// selection record, online too: an online battle set up from the picks
// both machines share (no select runs) gives them to the battle so.
void CharaSelect_GiveBattleBothPicks(battle::BtlCarriedRecords& carried);
// The side's colour (0 or 1) in its selection record and its battle
// information; a negative colour is the character's first (0).
void SetPlayerColor(battle::BtlCarriedRecords& carried, int32_t side, int32_t colour);
// The side's character and colour as the battle has them, entered in its
// selection record again and remembered as its last picks (the select opens
// on them).
void CharaSelect_EnterLastCharacter(battle::BtlCarriedRecords& carried, int32_t side);

// A replay keeps colour (bits 0-15) and input (bits 16-23) in one word.
void CharaSelectSlot_UnpackReplayWord(int32_t slot, uint32_t packed);
// While a match is recorded: the replay's header takes the battle's stage
// and music and both sides' picks (who played, the character, the colour
// word and the eight colour parts). A custom colour (42 and up) records the
// eight values of its entry in the table the side's fighter is coloured
// from, so that the replay shows it wherever it is played. Nothing outside
// a recording.
void CharaSelect_CopyToReplayHeader();

struct CBattleSlotList {
  int32_t count = 10;
  int32_t reserved = 0;
  CCharaSelectSlot slots[kBattleSlotCount];
  bool keepLoaded = false;  // the fighters' data is resident: the loaders read no file
  // Whether each slot's data set (and then its scripts) is in place: the
  // players' "data loaded" flags, kept with the list until the player
  // records carry them.
  bool loaded[kBattleSlotCount] = {};
  // Per slot, what kept its fighter from loading whole: the file and why
  // (empty when nothing failed).
  std::string failure[kBattleSlotCount];
  // Per slot, the value its sound list chose when it was committed (the
  // list script's word 31; -1 when no list was committed).
  int32_t soundChoice[kBattleSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // What the loaders read of the battle the list is built for, taken when
  // it is built: each side's player settings (the data variant its files
  // and AI are picked by) and arcade route position. The loader threads
  // read these, never the battle itself.
  battle::BtlPlayerSettings settings[2];
  int32_t routeIndex[2] = {};
  // The battle the list is built for, whose CPU slots the AI files load
  // into (null until built).
  battle::BattleState* battleRecord = nullptr;

  // Every occupied slot loaded whole.
  bool Ready() const;
  // The failures, one line each ("slot 1: <file>: <why>").
  std::string FailureReport() const;

  // Every slot to its reset values (chara 0 for 0 and 1, -1 after), then
  // sides 0 and 1 from the selection records: a two-body pick fills slot s
  // with its first body and s + 2 with its second, both remembering the
  // pick; input from the side's player settings in the carried records of
  // `battle`, the battle the fighters load for (settings and routeIndex are
  // taken from them; its CPU slots take the fighters' AI files). A demo
  // match puts the computer on both sides; keepLoaded follows
  // g_CharaDataResident.
  void Build(battle::BattleState& battle);
  // The active side's arcade route position in game mode 0, else -1.
  int32_t ArcadePosition() const;

  // The fighter loaders (fighter_load.cpp).
  // Unless keepLoaded, reads the sound list of each slot's character (slot
  // with a valid character-table entry), named by the slot number.
  void MakeSoundLists();
  // The battle's head-up display made current (CreateBattleHud), then the
  // sound lists committed (CommitSoundLists). Returns 1.
  int32_t PrepareBattleHud();
  // Creates the battle's head-up display, replacing one that exists, with
  // the display mode of the game mode (2 in game mode 5, 1 in 4, else 0),
  // ready to show the round flow's win marks; its pictures load with the
  // fighters' data (LoadCharaData), the two sides' portraits with their
  // slots.
  hud::CBattleCockpit* CreateBattleHud();
  // Unless keepLoaded, drops the twelve slots' old sound lists, then hands
  // each occupied slot's new list to the sound-effect manager with the list
  // script's request words (0 a fresh random number, 29 the arcade route
  // position, 30 the opposing side's character, 31 -1) and keeps the word 31
  // it chose in soundChoice. Returns 1.
  int32_t CommitSoundLists();
  // The head-up display's pictures, each occupied slot's character data
  // set and palettes (unless keepLoaded: then no file is read and no thread
  // started), the shared effects, then the training displays rebuilt for
  // the battle; 1 when done, 0 when aborted (the training displays are then
  // left as they were).
  int32_t LoadCharaData();
  // Each loaded slot's scripts and set-up; each such player's loaded flag is
  // raised, for the next battle start to rebuild it (battle_start_setup.h).
  // Returns 1.
  int32_t LoadCharaScripts();
};

}  // namespace selection
