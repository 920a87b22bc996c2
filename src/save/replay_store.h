// Public header of src/save (namespace save).
// The replay store "REP-DATA" beside "SYS-DATA" in the per-user save folder:
// 400 slots of 31,368 bytes, kept as one gzip file of the whole image. A
// slot is a 632-byte header that says what match it holds (who played
// what, where, who won, when it was saved, whether the player protects it),
// the replay's file form (battle/replay_file.h, at most 30,720 bytes) and
// the save stamp.
//
// What holds: a new replay goes into the first free slot, or else the
// oldest unprotected replay is dropped and the new one lands in slot 399,
// the store staying in save order; with every slot protected the save is
// refused, never made over a protected replay. A store that is on the disk
// but cannot be read whole is never written back (that would lose every
// replay in it): the save is refused and the file left as it is. The file
// is replaced whole through the safe save path (temporary file, flush,
// rename). A slot's numbers come from a file, so nothing of a slot is used
// before it has been checked: its data length, its replay, and the
// character, colour, stage and music numbers it names.
//
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/input/chara_input.h"
#include "battle/base/replay_file.h"

namespace save {

inline constexpr size_t kRepDataSlots = 400;
inline constexpr size_t kRepDataSlotBytes = 31368;
inline constexpr size_t kRepDataBytes = kRepDataSlots * kRepDataSlotBytes;  // 12,547,200
inline constexpr size_t kRepDataHeaderBytes = 632;
inline constexpr size_t kRepDataMaxReplayBytes = 30720;
inline constexpr size_t kRepDataReplayAt = 632;
inline constexpr size_t kRepDataStampAt = 31352;
inline constexpr uint32_t kRepDataHeaderVersion = 5;
// Header offsets.
inline constexpr size_t kRepDataMatchKindAt = 260;
inline constexpr size_t kRepDataSideRolesAt = 262;
inline constexpr size_t kRepDataSaveTimeAt = 274;
inline constexpr size_t kRepDataLengthAt = 292;
inline constexpr size_t kRepDataProtectedAt = 296;
inline constexpr size_t kRepDataWinnerAt = 304;
inline constexpr size_t kRepDataStageAt = 308;
inline constexpr size_t kRepDataPlayerAt[2] = {312, 472};
inline constexpr size_t kRepDataPlayerBytes = 160;
// What a stored replay may name: the character table's 40 entries, the 50
// colours (42 to 49 the custom ones), the 200 music numbers.
inline constexpr uint32_t kRepDataCharaLimit = 40;
inline constexpr uint32_t kRepDataColorLimit = 50;
inline constexpr uint32_t kRepDataMusicLimit = 200;

// A local time in the layout the store keeps (year, month, day of week,
// day, hour, minute, second, milliseconds).
struct RepDataTime {
  uint16_t words[8] = {};
};
// The local time now.
RepDataTime RepData_Now();

// The slot's save stamp and its save time; a slot whose save-time year is
// 0 is free.
bool RepDataSlot_IsUsed(const uint8_t* slot);
bool RepDataSlot_IsProtected(const uint8_t* slot);

// Bytes 4 and 5 of a header: the battle-data version's major number and,
// in one byte, its middle digit (high four bits) and last digit (low four).
void RepDataHeader_SetBattleVersion(uint8_t* header, int32_t major, int32_t middle, int32_t last);
void RepDataHeader_GetBattleVersion(const uint8_t* header, int32_t* major, int32_t* middle, int32_t* last);

// Which online match a replay is of, as its header keeps it: the match
// kind at 260 (0 offline; a matchmaking battle 100, a casual one 103; a
// room's battle 101) and the sides' roles at 262 (online: 1 this machine's
// side, 2 the other, both 2 for a machine that only watched; offline 0);
// the lobby the match was made in (264) and whether this machine's player
// fails the disconnect ratio test (272); and for each side its player's
// storefront id (block +0), network icon (+12, +14) and the card flag the
// replay menu reads (+152: that player's ratio test). All of it stays 0
// for an offline match, whose header is as it always was.
inline constexpr uint8_t kRepDataKindMatchRanked = 100;
inline constexpr uint8_t kRepDataKindRoom = 101;
inline constexpr uint8_t kRepDataKindMatchCasual = 103;
inline constexpr size_t kRepDataLobbyAt = 264;
inline constexpr size_t kRepDataRatioAt = 272;
inline constexpr size_t kRepDataPlayerIdAt = 0;
inline constexpr size_t kRepDataPlayerIconAt = 12;
inline constexpr size_t kRepDataPlayerCardFlagAt = 152;
struct RepDataMatchPlayer {
  uint64_t id = 0;
  uint16_t icon_kind = 0;
  uint16_t icon_variant = 0;
  uint32_t card_flag = 0;
};
struct RepDataMatchOrigin {
  uint8_t kind = 0;
  uint8_t roles[2] = {0, 0};
  uint64_t lobby = 0;
  uint16_t over_ratio = 0;
  RepDataMatchPlayer players[2];
};
// The kind and the sides' roles of an online battle of `mode` (1
// matchmaking, whose `sub_mode` is kNetMatchRanked or kNetMatchCasual; 2 a
// room's battle) played from `local_side` (negative: watched). Any other
// mode is an offline match.
RepDataMatchOrigin RepData_OnlineMatchOrigin(int32_t mode, int32_t sub_mode, int32_t local_side);

// The 632-byte header of a match's replay: version 5, the battle data
// version of ver_btl.txt (bytes 4 and 5), what `origin` says of the online
// match (offline by default), the data length, the save time, the replay
// header's reserved word, winner, stage and both players' characters and
// colour numbers and their cards as the side profiles have them.
std::vector<uint8_t> RepData_MakeHeader(const battle::ReplayHeader& header, uint32_t length,
                                        const RepDataTime& saved, const RepDataMatchOrigin& origin = {});

// A whole slot from a header, the replay bytes and the stamp. False (the
// slot untouched) when the bytes are more than 30,720.
bool RepData_BuildSlot(const std::vector<uint8_t>& header, const std::vector<uint8_t>& replay,
                       const RepDataTime& stamp, uint8_t* slot);

// The slot a new replay goes into: the first free slot, when one comes
// before any older used slot; otherwise the oldest unprotected replay is
// dropped (equal stamps: the first met), the slots after it move down one
// and slot 399, cleared, is returned. -1 when every slot is protected: the
// store is left as it was.
int32_t RepData_PickSlot(uint8_t* image);

// ---- the store file --------------------------------------------------------------

enum class RepDataRead {
  kMissing,  // no store yet
  kLoaded,   // the image holds the store, all of it
  kDamaged,  // a file is there but does not read whole: not to be written over
};
// The store's save path ("REP-DATA" beside "SYS-DATA").
std::string RepData_FileName();
// Reads the store into `image` (sized to the whole store; zeros where it
// was missing or could not be read). `message` names the file and what was
// wrong for a damaged one.
RepDataRead RepData_ReadStore(std::vector<uint8_t>* image, std::string* message);
// Writes the whole image over the store (the folder made when missing).
bool RepData_WriteStore(const std::vector<uint8_t>& image, std::string* message);
// A used slot whose header version is newer than this game writes: such a
// store is the newer game's to change, never this one's.
bool RepData_HasNewerFormat(const uint8_t* image);
// Keeps the bytes of the store file beside it ("REP-DATA.bad", or
// ".bad2" to ".bad9" when those are taken) before it is replaced; false
// when they could not be kept. `kept` (may be null) gets the host path.
bool RepData_KeepDamagedCopy(std::string* kept);

// A recorded match into the store, as a save without questions does: the
// replay is written in its file form; refused (false, `message` saying why,
// the store untouched) when it is longer than a slot holds, when the
// recording was stopped for length, when the store on the disk cannot be
// read whole, when it holds replays of a newer format or when every slot is
// protected. A missing store is made.
// `slot_out` (may be null) gets the slot it went into.
// `origin`: the online match it was, for its header (offline by default).
bool RepData_SaveReplay(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                        bool recording_stopped, const RepDataTime& saved, std::string* message,
                        int32_t* slot_out, const RepDataMatchOrigin& origin = {});

// ---- playback ------------------------------------------------------------------

// A stored replay made ready to play: the slot's header checked (data
// length at most 30,720), its replay read, and the replay's characters
// (below 40), colour numbers (below 50) and music (below 200, or negative
// for none) checked; the
// stage is the caller's to check against the stages it has. False, with
// `message` saying what was refused, otherwise; header and replay are then
// untouched. The slot's match kind goes to `match_kind` (may be null).
bool RepData_ReadSlotReplay(const uint8_t* slot, battle::ReplayHeader* header, battle::ReplayInputData* replay,
                            int32_t* match_kind, std::string* message);

}  // namespace save
