/*
 * Turns the two side profiles into a replay's players and puts the originals back afterwards. Both
 * ways of starting a playback first hold copies of the profiles, then for each side begin a blank
 * guest profile, fill it from a slot header's block or a file's player entry, and settle its name
 * and id. The held profiles, the net ids and the playback's kind and header sit in function-local
 * statics shared by the functions here. ReplayPlayers_Restore must run after a playback, or the
 * replay's players stay in the side profiles.
 */
#include "save/replay_players.h"

#include <array>
#include <cstring>

#include "save/custom_color.h"
#include "save/play_records.h"
#include "save/player_result.h"
#include "save/replay_store.h"

#include "battle/view.h"
#include "battle/battle_words.h"

namespace save {

namespace {

constexpr int32_t kReplayAchievement = 17;
constexpr size_t kTitleBytes = 32;

// Put together byte by byte, so the address needs no alignment and the machine's byte order does
// not matter: bytes 2, 1, 0, 0 give 258.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The slots mean something only while held is true; after a restore they still contain the old
// copies.
struct HeldSlots {
  bool held = false;
  std::array<ProfileSlot, 2> slots;
};

HeldSlots& Held() {
  static HeldSlots held;
  return held;
}

std::array<ReplayNetId, 2>& NetIds() {
  static std::array<ReplayNetId, 2> ids;
  return ids;
}

bool SideOk(int32_t side) { return side == 0 || side == 1; }

// The kind starts as none, so GetReplayPlaybackHeader gives null until a playback has been
// started.
struct PlaybackRecord {
  int32_t kind = kReplayPlaybackNone;
  std::array<uint8_t, kRepDataHeaderBytes> header{};
};

PlaybackRecord& Playback() {
  static PlaybackRecord record;
  return record;
}

bool PlaybackRunning(const battle::BattleView& battle) { return battle.ReplayMode() == battle::kReplayModePlayback; }

CPlayerResult& Profile(int32_t side) { return GetProfileSlot(side).profile; }

// The players at the pads are kept once, before the first playback
// changes their profiles.
void HoldPadPlayers() {
  HeldSlots& h = Held();
  // A second playback may start before the first is restored. Copying again then would keep the
  // replay's guests as if they were the players at the pads, and the real profiles would be lost.
  if (h.held) return;
  h.slots[0] = GetProfileSlot(0);
  h.slots[1] = GetProfileSlot(1);
  h.held = true;
}

// Offline matches name nobody: the card is anonymous.
void MakeAnonymous(int32_t side) {
  CPlayerResult& p = Profile(side);
  PlayerRecord_SetDisplayName(&p, "");
  p.active = 0;
  p.fresh = 1;
}

}  // namespace

// The offsets mirror those RepData_MakeHeader writes: rating at 8, character at 16, card parts
// from 20, info lines from 36, title at 76, battles at 108, wins at 112, colour at 116 and custom
// values from 120. A change on one side needs the same change on the other.
ReplayPlayerInfo ReplayPlayerInfo_FromBlock(const uint8_t* block) {
  ReplayPlayerInfo info;
  const uint8_t* title = block + 76;
  // Only the first 31 bytes are searched. A NUL at index 5 gives a length of 5; with none found
  // the length is 31, whatever the 32nd byte holds.
  const void* end = std::memchr(title, 0, kTitleBytes - 1);
  const size_t length = end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - title) : kTitleBytes - 1;
  info.title.assign(reinterpret_cast<const char*>(title), length);
  info.has_title = length > 0;
  for (int32_t i = 0; i < 4; ++i) info.parts[i] = static_cast<int32_t>(Le32(block + 20 + 4 * i));
  for (int32_t i = 0; i < 3; ++i) info.info_kinds[i] = block[36 + i];
  for (int32_t i = 0; i < 9; ++i) info.info_values[i] = static_cast<int32_t>(Le32(block + 40 + 4 * i));
  info.chara = static_cast<int32_t>(Le32(block + 16));
  info.colour = static_cast<int32_t>(Le32(block + 116));
  for (int32_t i = 0; i < 6; ++i) info.custom[i] = static_cast<int32_t>(Le32(block + 120 + 4 * i));
  // The block stores 32 bits but the record keeps 16, so the upper half is dropped.
  info.battles = static_cast<uint16_t>(Le32(block + 108));
  info.wins = static_cast<uint16_t>(Le32(block + 112));
  info.rating = static_cast<int32_t>(Le32(block + 8));
  return info;
}

void ReplayPlayer_LoadProfile(int32_t side) {
  if (!SideOk(side)) return;
  CPlayerResult& p = Profile(side);
  // A fresh block rather than a profile file: the replay's players are not
  // the players at the pads, and nothing of theirs is read or written.
  p.Begin(1);
  p.active = 1;
  p.fresh = 0;
  p.guest = 1;
}

// An empty name does more than clear the text: it also marks the profile inactive and fresh,
// undoing what ReplayPlayer_LoadProfile set.
void ReplayPlayer_SetName(int32_t side, const std::string& name) {
  if (!SideOk(side)) return;
  if (name.empty()) {
    MakeAnonymous(side);
    return;
  }
  PlayerRecord_SetDisplayName(&Profile(side), name);
}

// Id 0 stands for an unknown player. The entry still becomes valid, with the text "0" and no
// extra, but the profile turns inactive and fresh; its display name is left as it is.
void ReplayPlayer_SetNetId(int32_t side, uint64_t id, uint32_t extra) {
  if (!SideOk(side)) return;
  ReplayNetId& n = NetIds()[static_cast<size_t>(side)];
  n.valid = 1;
  n.id = id;
  n.extra = id != 0 ? extra : 0;
  n.text = std::to_string(n.id);
  if (id == 0) {
    Profile(side).fresh = 1;
    Profile(side).active = 0;
  }
}

// A side other than 0 or 1 gets side 0's entry. The reference is to shared storage, so a later
// ReplayPlayer_SetNetId or restore changes what it shows.
const ReplayNetId& ReplayPlayer_NetId(int32_t side) { return NetIds()[SideOk(side) ? static_cast<size_t>(side) : 0]; }

// Runs after ReplayPlayer_LoadProfile and before ReplayPlayer_SetName, because it clears the
// display name. Without a title in the record the profile's present title stays.
void ReplayPlayer_FillProfile(int32_t side, const ReplayPlayerInfo& info) {
  if (!SideOk(side)) return;
  CPlayerResult& p = Profile(side);
  p.display_name.clear();
  if (info.has_title) p.SetTitle(info.title);
  for (int32_t kind = 0; kind < 4; ++kind) p.SetCountByKind(kind, info.parts[kind]);
  for (int32_t i = 0; i < 3; ++i) {
    PlayerRecord_SetCounter(&p, kCounterInfoKinds + i, info.info_kinds[i]);
    for (int32_t j = 0; j < 3; ++j) p.info_values[i][j] = info.info_values[i * 3 + j];
  }
  // The played character's row totals; a number outside the matrix has none.
  if (info.chara >= 0 && info.chara < CPlayerResult::kTotalRow) {
    p.SetBattles(info.chara, CPlayerResult::kTotalRow, info.battles);
    p.SetWins(info.chara, CPlayerResult::kTotalRow, info.wins);
    p.SetCharaValueAndTotal(info.chara, info.rating);
  }
  // An entry takes eight values but a slot's player block carries six, so the last two are zero.
  const int32_t values[8] = {info.custom[0], info.custom[1], info.custom[2], info.custom[3],
                             info.custom[4], info.custom[5], 0,              0};
  SetCustomColorEntry(info.chara, info.colour, values, &p);
}

void ReplayPlayers_StartFromSlot(const uint8_t* header, int32_t kind) {
  HoldPadPlayers();
  PlaybackRecord& record = Playback();
  // Copied, so the caller's header need not outlive this call.
  std::memcpy(record.header.data(), header, kRepDataHeaderBytes);
  record.kind = kind;
  const uint8_t match_kind = header[kRepDataMatchKindAt];
  for (int32_t side = 0; side < 2; ++side) {
    const uint8_t* block = header + kRepDataPlayerAt[side];
    ReplayPlayer_LoadProfile(side);
    ReplayPlayer_FillProfile(side, ReplayPlayerInfo_FromBlock(block));
    ReplayPlayer_SetName(side, side == 0 ? "ReplayPlayer1" : "ReplayPlayer2");
    // The low half comes first: words 5 and 1 give 4294967301.
    const uint64_t id = static_cast<uint64_t>(Le32(block)) | static_cast<uint64_t>(Le32(block + 4)) << 32;
    ReplayPlayer_SetNetId(side, id, 0);
    // Has to come last for the side, since it empties the name given above.
    if (match_kind == 0) MakeAnonymous(side);
  }
  // Watching a match the local player took part in.
  if (match_kind == 0 || IsReplayHeaderFlagged(header)) Achievement_Unlock(kReplayAchievement);
}

void ReplayPlayers_StartFromFile(const battle::ReplayHeader& header) {
  // The player at this machine's colours, for a file that did not record
  // its own.
  std::array<uint8_t, profile_block::kColorTableBytes> local{};
  // Taken before the loop begins the side profiles anew, which would wipe the table if the local
  // profile is one of them.
  std::memcpy(local.data(), PlayerResult_GetLocal().block.data() + profile_block::kColorTable, local.size());
  HoldPadPlayers();
  PlaybackRecord& record = Playback();
  record.header.fill(0);
  record.kind = kReplayPlaybackLocal;
  for (int32_t side = 0; side < 2; ++side) {
    const battle::ReplayPlayerEntry& entry = header.players[side];
    ReplayPlayer_LoadProfile(side);
    CPlayerResult& p = Profile(side);
    // Goes in before the recorded entry is set below, so that a colour carried by the file
    // replaces the local one.
    std::memcpy(p.block.data() + profile_block::kColorTable, local.data(), local.size());
    ReplayPlayerInfo blank;
    blank.chara = static_cast<int32_t>(entry.chara);
    ReplayPlayer_FillProfile(side, blank);
    const int32_t colour = static_cast<int32_t>(entry.color_word & 0xFFFFu);
    bool carried = false;
    // Values that are all zero count as not recorded, and the local table's entry for that colour
    // then stays.
    for (uint32_t v : entry.colors) carried = carried || v != 0;
    if (carried && colour >= kFirstCustomColorNumber) {
      int32_t values[8];
      for (int32_t i = 0; i < 8; ++i) values[i] = static_cast<int32_t>(entry.colors[i]);
      SetCustomColorEntry(blank.chara, colour, values, &p);
    }
    ReplayPlayer_SetNetId(side, 0, 0);
    MakeAnonymous(side);
    // The character and colour go where a slot header has them, low byte first, so readers of the
    // header need not know which kind of playback it is.
    uint8_t* block = record.header.data() + kRepDataPlayerAt[side];
    for (int32_t i = 0; i < 4; ++i) {
      block[16 + i] = static_cast<uint8_t>(entry.chara >> (8 * i));
      block[116 + i] = static_cast<uint8_t>(static_cast<uint32_t>(colour) >> (8 * i));
    }
  }
}

int32_t GetReplayPlaybackKind() { return Playback().kind; }

bool IsLocalReplayPlayback() {
  const int32_t kind = Playback().kind;
  return kind == kReplayPlaybackLocal || kind == kReplayPlaybackLocalOnline;
}

bool IsLocalReplayPlaybackRunning(const battle::BattleView& battle) {
  return IsLocalReplayPlayback() && PlaybackRunning(battle);
}

// The pointer leads into the shared record, which the next start overwrites.
const uint8_t* GetReplayPlaybackHeader(const battle::BattleView& battle) {
  return Playback().kind != kReplayPlaybackNone && PlaybackRunning(battle) ? Playback().header.data() : nullptr;
}

bool IsReplayHeaderFlagged(const uint8_t* header) {
  return header != nullptr && (header[kRepDataSideRolesAt] == 1 || header[kRepDataSideRolesAt + 1] == 1);
}

const uint8_t* ReplayPlayers_ColourTable(int32_t side) {
  if (!SideOk(side) || !Held().held) return nullptr;
  // This is the live side profile's table, not a copy; after a restore the same memory holds the
  // pad player's colours.
  return Profile(side).block.data() + profile_block::kColorTable;
}

bool ReplayPlayers_Held() { return Held().held; }

// Clearing the held flag lets the next playback take new copies. The playback's kind and header
// are not reset here and stay until another start replaces them.
void ReplayPlayers_Restore() {
  HeldSlots& h = Held();
  if (!h.held) return;
  GetProfileSlot(0) = h.slots[0];
  GetProfileSlot(1) = h.slots[1];
  h.held = false;
  NetIds() = {};
}

}  // namespace save
