// Public header of src/save (namespace save): the two side profiles as
// the players of a replay being played back. A stored replay's slot header
// carries a block per player (the card title, the four card parts, the
// card's info lines, the played character's battles, wins and rating, the
// colour and its custom colour entry, the storefront id); the playback
// puts each into its side profile so that the playback shows that
// player's card, not whoever sits at the pads. A replay file carries no
// such block: its side profiles are blank but for the character.
//
// The side profiles belong to the players at the pads: the playback takes
// a copy of both first and puts it back once the playback is over, and
// the replay's profiles are guests, never saved. An offline replay names
// nobody (empty names, inactive, fresh); an online one names its players
// "ReplayPlayer1" and "ReplayPlayer2" and keeps their storefront ids.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "battle/base/replay_file.h"

namespace battle {
class BattleView;
}

namespace save {

// What one player block of a slot header gives a side profile.
struct ReplayPlayerInfo {
  bool has_title = false;
  std::string title;  // at most 31 bytes
  int32_t parts[4] = {};
  uint8_t info_kinds[3] = {};
  int32_t info_values[9] = {};
  int32_t chara = 0;
  int32_t colour = 0;
  int32_t custom[6] = {};
  uint16_t battles = 0;
  uint16_t wins = 0;
  int32_t rating = 0;
};

// A side's storefront id as the playback keeps it.
struct ReplayNetId {
  int32_t valid = 0;
  uint64_t id = 0;
  uint32_t extra = 0;
  std::string text = "0";
};

// The player block at `block` (160 bytes) read into a record; the title is
// cut at its first NUL or at 31 bytes, whichever comes first.
ReplayPlayerInfo ReplayPlayerInfo_FromBlock(const uint8_t* block);

// The single steps (side 0 or 1; others change nothing).
void ReplayPlayer_LoadProfile(int32_t side);
void ReplayPlayer_SetName(int32_t side, const std::string& name);
void ReplayPlayer_SetNetId(int32_t side, uint64_t id, uint32_t extra);
void ReplayPlayer_FillProfile(int32_t side, const ReplayPlayerInfo& info);
const ReplayNetId& ReplayPlayer_NetId(int32_t side);

// Where a playback was started from: the replay menu (0), the same while
// the game is online (1: the players are named by their storefront ids),
// the online replay board (2). Any other value: no menu playback.
enum ReplayPlaybackKind : int32_t {
  kReplayPlaybackLocal = 0,
  kReplayPlaybackLocalOnline = 1,
  kReplayPlaybackBoard = 2,
  kReplayPlaybackNone = -1,
};

// A stored replay's players from its 632-byte slot header, which becomes
// the playback header, started from `kind`.
void ReplayPlayers_StartFromSlot(const uint8_t* header, int32_t kind = kReplayPlaybackLocal);
// A replay file's players: blank profiles with only their characters, and
// the colours the file recorded. A file records the values of a custom
// colour beside its number; one that carries none (an older file) shows
// the custom colours of the player at this machine, as it did before.
void ReplayPlayers_StartFromFile(const battle::ReplayHeader& header);

// The playback's header and kind (Local for a file's playback, whose
// header is all zeros but for the characters and colours it gives).
int32_t GetReplayPlaybackKind();
// Kind 0 or 1.
bool IsLocalReplayPlayback();
// Kind 0 or 1 while the battle plays a replay back.
bool IsLocalReplayPlaybackRunning(const battle::BattleView& battle);
// The 632-byte header while the battle plays a replay back, else null.
const uint8_t* GetReplayPlaybackHeader(const battle::BattleView& battle);
// One of the sides was the local player's in an online match.
bool IsReplayHeaderFlagged(const uint8_t* header);

// The packed custom colour table (profile_block::kColorTable layout) that
// side's fighter is coloured from while a playback's players are held:
// the recorded player's own, so that each side shows the custom colour it
// fought in; null when no playback's players are held.
const uint8_t* ReplayPlayers_ColourTable(int32_t side);
// Whether the side profiles hold a playback's players.
bool ReplayPlayers_Held();
// The side profiles back as they were before the playback (nothing when
// none is held).
void ReplayPlayers_Restore();

}  // namespace save
