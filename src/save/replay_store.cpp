/*
 * Keeps replays in an image of equal-sized slots, stored compressed as a single file. Saving
 * serialises the match, reads the whole image, picks a slot, builds the header and replay into it
 * and writes the whole image back. Playback goes the other way: it takes one slot and checks its
 * length, data and ranges before handing anything out. Numbers are stored low byte first at fixed
 * offsets, and no state is kept between calls other than the file itself.
 */
#include "save/replay_store.h"

#include "save/custom_color.h"
#include "save/player_result.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "core/gzip_file.h"
#include "core/local_time.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "platform/file_system.h"

namespace save {

namespace {

// Writes the low bytes first and drops what does not fit: 0x1234 in 2 bytes becomes 34 12. The
// count may be at most 8, the width of the value.
void PutLe(uint8_t* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Takes 16 bytes: eight 16-bit words in the order RepData_Now and StampEarlier use.
void PutTime(uint8_t* p, const RepDataTime& t) {
  for (int i = 0; i < 8; ++i) PutLe(p + 2 * i, t.words[i], 2);
}

// Earlier by year, month, day, hour, minute, second and milliseconds (the
// day of the week, word 2, says nothing the date does not).
bool StampEarlier(const uint8_t* a, const uint8_t* b) {
  for (int w : {0, 1, 3, 4, 5, 6, 7}) {
    const uint16_t x = GetLe16(a + 2 * w);
    const uint16_t y = GetLe16(b + 2 * w);
    if (x != y) return x < y;
  }
  // Equal stamps are not earlier, so RepData_PickSlot keeps the lower-numbered of two such slots.
  return false;
}

// 0 Sunday to 6 Saturday.
uint16_t DayOfWeek(int32_t y, int32_t m, int32_t d) {
  // One offset per month for the weekday sum below. 1 March 2024 gives 2024 + 506 - 20 + 5 + 2 + 1
  // = 2518, which leaves 5 when divided by 7: a Friday.
  static const int32_t t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // A month out of range would index outside the table; the answer is then 0, the same as Sunday.
  if (m < 1 || m > 12) return 0;
  // January and February count with the year before, so that a leap day affects only the dates
  // after it.
  if (m < 3) --y;
  // The second remainder keeps the result within 0 to 6 even when the sum is negative.
  return static_cast<uint16_t>(((y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7 + 7) % 7);
}

std::string StoreNamed(const std::string& what) { return "replay store " + RepData_FileName() + ": " + what; }

}  // namespace

RepDataTime RepData_Now() {
  core::CSysTimeAccess now;
  now.Update();
  RepDataTime t;
  t.words[0] = static_cast<uint16_t>(now.year);
  t.words[1] = static_cast<uint16_t>(now.month);
  t.words[2] = DayOfWeek(now.year, now.month, now.day);
  t.words[3] = static_cast<uint16_t>(now.day);
  t.words[4] = static_cast<uint16_t>(now.hour);
  t.words[5] = static_cast<uint16_t>(now.minute);
  t.words[6] = static_cast<uint16_t>(now.second);
  return t;
}

// The first word of the save time is the year, which is never 0 in a real date. A slot filled with
// zeros therefore counts as empty, and clearing a slot is enough to free it.
bool RepDataSlot_IsUsed(const uint8_t* slot) { return GetLe16(slot + kRepDataSaveTimeAt) != 0; }
bool RepDataSlot_IsProtected(const uint8_t* slot) { return slot[kRepDataProtectedAt] == 1; }

// The middle and last numbers share a byte, four bits each: 1.2.3 is stored as 1 and 0x23. A
// number above 15 loses its upper bits.
void RepDataHeader_SetBattleVersion(uint8_t* header, int32_t major, int32_t middle, int32_t last) {
  header[4] = static_cast<uint8_t>(major);
  header[5] = static_cast<uint8_t>((last & 15) | (middle & 15) << 4);
}

// A null header reads as version 0.0.0, but the three results must point somewhere.
void RepDataHeader_GetBattleVersion(const uint8_t* header, int32_t* major, int32_t* middle, int32_t* last) {
  *major = header != nullptr ? header[4] : 0;
  *middle = header != nullptr ? header[5] >> 4 : 0;
  *last = header != nullptr ? header[5] & 15 : 0;
}

// The local player's side gets role 1 and the other role 2, so local side 1 gives 2 and 1, and a
// watcher with side -1 gives 2 and 2. IsReplayHeaderFlagged looks for the 1. Under mode 1, any
// sub-mode that is not casual counts as ranked; modes other than 1 and 2 return the default
// origin.
RepDataMatchOrigin RepData_OnlineMatchOrigin(int32_t mode, int32_t sub_mode, int32_t local_side) {
  RepDataMatchOrigin o;
  if (mode == 1) {
    o.kind = sub_mode == battle::kNetMatchCasual ? kRepDataKindMatchCasual : kRepDataKindMatchRanked;
  } else if (mode == 2) {
    o.kind = kRepDataKindRoom;
  } else {
    return o;
  }
  // A machine that only watched played neither side.
  for (int32_t side = 0; side < 2; ++side) o.roles[side] = local_side == side ? 1 : 2;
  return o;
}

// The cards are read from the side profiles at the time of the call, so it must run while those
// profiles still belong to the players who fought.
std::vector<uint8_t> RepData_MakeHeader(const battle::ReplayHeader& header, uint32_t length,
                                        const RepDataTime& saved, const RepDataMatchOrigin& origin) {
  // Fields that are skipped below stay zero, which readers see as an empty title, no rating or no
  // custom colour.
  std::vector<uint8_t> h(kRepDataHeaderBytes, 0);
  PutLe(&h[0], kRepDataHeaderVersion, 4);
  h[kRepDataMatchKindAt] = origin.kind;
  h[kRepDataSideRolesAt] = origin.roles[0];
  h[kRepDataSideRolesAt + 1] = origin.roles[1];
  PutLe(&h[kRepDataLobbyAt], origin.lobby, 8);
  PutLe(&h[kRepDataRatioAt], origin.over_ratio, 2);
  // The battle data the match was fought under, so that its playback
  // announces the same rules version.
  RepDataHeader_SetBattleVersion(h.data(), battle::BtlVersion_GetFileMajor(), battle::BtlVersion_GetFileMinor(),
                                 battle::BtlVersion_GetFilePatch());
  PutTime(&h[kRepDataSaveTimeAt], saved);
  // The exact size has to be stored because the rest of the slot is padded with zeros;
  // RepData_ReadSlotReplay hands this length to the parser.
  PutLe(&h[kRepDataLengthAt], length, 4);
  PutLe(&h[300], header.reserved1, 4);
  PutLe(&h[kRepDataWinnerAt], static_cast<uint32_t>(header.winner), 4);
  PutLe(&h[kRepDataStageAt], header.stage, 4);
  for (int side = 0; side < 2; ++side) {
    uint8_t* block = &h[kRepDataPlayerAt[side]];
    const uint32_t chara = header.players[side].chara;
    // Only the low 16 bits of the word are the colour number.
    const uint32_t colour = header.players[side].color_word & 0xFFFFu;
    const RepDataMatchPlayer& player = origin.players[side];
    PutLe(block + kRepDataPlayerIdAt, player.id, 8);
    PutLe(block + kRepDataPlayerIconAt, player.icon_kind, 2);
    PutLe(block + kRepDataPlayerIconAt + 2, player.icon_variant, 2);
    PutLe(block + kRepDataPlayerCardFlagAt, player.card_flag, 4);
    PutLe(block + 16, chara, 4);
    PutLe(block + 116, colour, 4);
    // The side's card as its profile has it, so that the playback shows
    // the players who fought.
    const CPlayerResult& p = GetProfileSlot(side).profile;
    for (int32_t kind = 0; kind < 4; ++kind) PutLe(block + 20 + 4 * kind, static_cast<uint32_t>(p.GetPartIdByKind(kind)), 4);
    for (int32_t i = 0; i < 3; ++i) {
      block[36 + i] = static_cast<uint8_t>(PlayerRecord_GetCounter(p, kCounterInfoKinds + i));
      for (int32_t j = 0; j < 3; ++j) PutLe(block + 40 + 4 * (i * 3 + j), static_cast<uint32_t>(p.info_values[i][j]), 4);
    }
    // Cut to 31 bytes so that the 32-byte field at 76 always ends in a zero.
    const std::string title = p.Title().substr(0, 31);
    std::copy(title.begin(), title.end(), block + 76);
    // A character without a row of its own in the profile's matrix leaves rating, battles, wins
    // and custom values at zero.
    if (chara < static_cast<uint32_t>(CPlayerResult::kTotalRow)) {
      const int32_t c = static_cast<int32_t>(chara);
      PutLe(block + 8, static_cast<uint32_t>(p.GetRating(c)), 4);
      PutLe(block + 108, p.Battles(c, CPlayerResult::kTotalRow), 4);
      PutLe(block + 112, p.Wins(c, CPlayerResult::kTotalRow), 4);
      // The entry has eight values, but only the first six are stored, filling bytes 120 to 143 of
      // the block.
      int32_t entry[8] = {};
      if (GetPlayerCustomColorEntry(c, static_cast<int32_t>(colour), entry, &p) > 0)
        for (int32_t i = 0; i < 6; ++i) PutLe(block + 120 + 4 * i, static_cast<uint32_t>(entry[i]), 4);
    }
  }
  return h;
}

bool RepData_BuildSlot(const std::vector<uint8_t>& header, const std::vector<uint8_t>& replay,
                       const RepDataTime& stamp, uint8_t* slot) {
  // Checked before anything is written, so a refused replay leaves the slot as it was.
  if (replay.size() > kRepDataMaxReplayBytes || header.size() != kRepDataHeaderBytes) return false;
  // Clears the whole slot first, or the tail of a longer replay stored there before would remain
  // behind a shorter one.
  std::fill(slot, slot + kRepDataSlotBytes, 0);
  std::copy(header.begin(), header.end(), slot);
  std::copy(replay.begin(), replay.end(), slot + kRepDataReplayAt);
  // This stamp is separate from the save time in the header; it is the one RepData_PickSlot orders
  // by.
  PutTime(slot + kRepDataStampAt, stamp);
  return true;
}

// Finds the first empty unprotected slot or, when there is none, makes room by dropping the oldest
// unprotected replay. It changes the image in that second case, so the index is only good for the
// image passed in. Nothing on disk changes until RepData_WriteStore.
int32_t RepData_PickSlot(uint8_t* image) {
  int32_t candidate = -1;
  for (int32_t n = 0; n < static_cast<int32_t>(kRepDataSlots); ++n) {
    const uint8_t* slot = image + static_cast<size_t>(n) * kRepDataSlotBytes;
    if (RepDataSlot_IsProtected(slot)) continue;
    // An empty slot's stamp is all zeros and so earlier than any real one. With stamps from 2023
    // and 2022 and then an empty slot, the candidate goes 0, 1, 2, and slot 2 is returned at once.
    if (candidate < 0 || StampEarlier(slot + kRepDataStampAt,
                                      image + static_cast<size_t>(candidate) * kRepDataSlotBytes + kRepDataStampAt)) {
      candidate = n;
    }
    if (!RepDataSlot_IsUsed(image + static_cast<size_t>(candidate) * kRepDataSlotBytes)) return candidate;
  }
  // Every slot protected: nothing may be dropped.
  if (candidate < 0) return -1;
  uint8_t* drop = image + static_cast<size_t>(candidate) * kRepDataSlotBytes;
  // The later slots, protected ones included, each move down by one, so their numbers change.
  // Source and destination overlap, which memmove allows and memcpy does not. When the last slot
  // is the candidate, zero bytes are moved.
  std::memmove(drop, drop + kRepDataSlotBytes, (kRepDataSlots - 1 - static_cast<size_t>(candidate)) * kRepDataSlotBytes);
  uint8_t* last = image + (kRepDataSlots - 1) * kRepDataSlotBytes;
  // The shift leaves a second copy of the last replay here, which has to go before the slot is
  // handed out as free.
  std::fill(last, last + kRepDataSlotBytes, 0);
  return static_cast<int32_t>(kRepDataSlots - 1);
}

// ---- the store file --------------------------------------------------------------

// With "/" between folders: the file layer takes either, and this is the
// name the messages show.
std::string RepData_FileName() { return vrk::ToForwardSlashes(core::GetSaveFolderPath(true)) + "/REP-DATA"; }

// The image always comes back at full size, and is all zeros unless the result is kLoaded. A
// missing file sets no message, and a caller may go on to create the store; a damaged one says
// why, and writing over it would lose whatever can still be recovered.
RepDataRead RepData_ReadStore(std::vector<uint8_t>* image, std::string* message) {
  image->assign(kRepDataBytes, 0);
  const std::string host = core::ResolveSavePath(RepData_FileName());
  // What a save killed before its rename left behind.
  core::RemoveStaleReplaceFiles(host);
  std::error_code ec;
  if (!std::filesystem::exists(host, ec)) return RepDataRead::kMissing;
  std::vector<uint8_t> file;
  std::string why;
  uint32_t produced = 0;
  // Each failing branch leaves its reason in why and falls through to the shared ending; only the
  // last branch returns early.
  if (!core::ReadHostFileBounded(host, core::kMaxHostFileBytes, &file, &why)) {
    // A store that is there but cannot be read is not a missing one.
  } else if (!core::DecodeGzipStore(file.data(), file.size(), image->data(), static_cast<uint32_t>(image->size()),
                                    &produced)) {
    why = "its compressed data is damaged";
  } else if (produced != kRepDataBytes) {
    why = "it holds " + std::to_string(produced) + " of the store's " + std::to_string(kRepDataBytes) + " bytes";
  } else {
    return RepDataRead::kLoaded;
  }
  // A decode that failed midway may have filled part of the image already.
  std::fill(image->begin(), image->end(), 0);
  if (message != nullptr) *message = StoreNamed(why);
  return RepDataRead::kDamaged;
}

bool RepData_WriteStore(const std::vector<uint8_t>& image, std::string* message) {
  const std::string host = core::ResolveSavePath(RepData_FileName());
  std::vector<uint8_t> packed;
  const std::string folder = std::filesystem::path(host).parent_path().string();
  // The steps run in this order and stop at the first failure, so the store file is touched only
  // after the size, the packing and the folder have all succeeded.
  if (image.size() != kRepDataBytes ||
      !core::EncodeGzipStore(image.data(), static_cast<uint32_t>(image.size()), &packed) ||
      (!folder.empty() && !core::CreateHostFolders(folder)) ||
      !core::ReplaceHostFile(host, packed.data(), packed.size())) {
    if (message != nullptr) *message = StoreNamed("could not be written");
    return false;
  }
  return true;
}

bool RepData_HasNewerFormat(const uint8_t* image) {
  for (size_t n = 0; n < kRepDataSlots; ++n) {
    const uint8_t* slot = image + n * kRepDataSlotBytes;
    // Empty slots are passed over, since their version field describes no replay. One newer slot
    // is enough for the whole store to count as newer.
    if (RepDataSlot_IsUsed(slot) && GetLe32(slot) > kRepDataHeaderVersion) return true;
  }
  return false;
}

bool RepData_KeepDamagedCopy(std::string* kept) {
  const std::string host = core::ResolveSavePath(RepData_FileName());
  std::vector<uint8_t> bytes;
  if (!core::ReadHostFile(host, &bytes)) return false;
  // An older kept copy is a different file: it keeps its own name.
  for (int n = 1; n <= 9; ++n) {
    // The names run .bad, .bad2, .bad3 and so on up to .bad9.
    const std::string name = host + ".bad" + (n == 1 ? std::string() : std::to_string(n));
    const core::NewHostFile made = core::CreateHostFileNew(name, bytes.data(), bytes.size());
    if (made == core::NewHostFile::kFailed) return false;
    if (made == core::NewHostFile::kWritten) {
      if (kept != nullptr) *kept = name;
      return true;
    }
  }
  // All nine names are taken, and none of the older copies is given up for this one.
  return false;
}

bool RepData_SaveReplay(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                        bool recording_stopped, const RepDataTime& saved, std::string* message,
                        int32_t* slot_out, const RepDataMatchOrigin& origin) {
  // Stands in when the caller wants no message, so the code below can write to out without
  // checking.
  std::string said;
  std::string& out = message != nullptr ? *message : said;
  const std::vector<uint8_t> bytes = battle::ReplayFile_Serialize(header, replay);
  if (recording_stopped) {
    out = "the match was too long to keep as a replay";
    return false;
  }
  if (bytes.size() > kRepDataMaxReplayBytes) {
    out = "the replay takes " + std::to_string(bytes.size()) + " bytes, more than a stored replay may (" +
          std::to_string(kRepDataMaxReplayBytes) + ")";
    return false;
  }
  std::vector<uint8_t> image;
  // ReadStore has already set the message. Stopping here keeps the damaged file from being
  // overwritten; a missing store goes on with an empty image.
  if (RepData_ReadStore(&image, &out) == RepDataRead::kDamaged) return false;
  if (RepData_HasNewerFormat(image.data())) {
    out = StoreNamed("it holds replays of a newer version of the game and is left as it is");
    return false;
  }
  const int32_t slot = RepData_PickSlot(image.data());
  if (slot < 0) {
    out = "every stored replay is protected";
    return false;
  }
  const std::vector<uint8_t> slot_header = RepData_MakeHeader(header, static_cast<uint32_t>(bytes.size()), saved, origin);
  // The result needs no check: the replay's size was tested above, and RepData_MakeHeader returns
  // exactly the header size.
  RepData_BuildSlot(slot_header, bytes, saved, image.data() + static_cast<size_t>(slot) * kRepDataSlotBytes);
  // Up to here only the image in memory has changed, so each earlier return leaves the file's
  // replays as they were. The slot number is reported only after the write succeeds.
  if (!RepData_WriteStore(image, &out)) return false;
  if (slot_out != nullptr) *slot_out = slot;
  return true;
}

// ---- playback ------------------------------------------------------------------

bool RepData_ReadSlotReplay(const uint8_t* slot, battle::ReplayHeader* header, battle::ReplayInputData* replay,
                            int32_t* match_kind, std::string* message) {
  std::string said;
  std::string& out = message != nullptr ? *message : said;
  if (!RepDataSlot_IsUsed(slot)) {
    out = "the slot holds no replay";
    return false;
  }
  const uint32_t length = GetLe32(slot + kRepDataLengthAt);
  // Tested before parsing, because the length comes from the file and would otherwise let the
  // parser read past the slot.
  if (length > kRepDataMaxReplayBytes) {
    out = "the stored replay claims " + std::to_string(length) + " bytes, more than a slot holds";
    return false;
  }
  // Parsed into locals, so the caller's header and replay stay untouched when a later check fails.
  battle::ReplayHeader h;
  battle::ReplayInputData d;
  std::string why;
  if (!battle::ReplayFile_Deserialize(slot + kRepDataReplayAt, length, &h, &d, &why)) {
    out = "the stored replay is damaged: " + why;
    return false;
  }
  for (int side = 0; side < 2; ++side) {
    const battle::ReplayPlayerEntry& p = h.players[side];
    const uint32_t color = p.color_word & 0xFFFFu;
    // Both limits are exclusive: a character or colour equal to its limit is refused.
    if (p.chara >= kRepDataCharaLimit || color >= kRepDataColorLimit) {
      out = "player " + std::to_string(side + 1) + "'s character " + std::to_string(p.chara) + " or colour " +
            std::to_string(color) + " is out of range";
      return false;
    }
  }
  // A negative music number (stored as its 32-bit pattern) is a match
  // fought without music.
  if (h.music >= kRepDataMusicLimit && static_cast<int32_t>(h.music) >= 0) {
    out = "music " + std::to_string(h.music) + " is out of range";
    return false;
  }
  *header = h;
  *replay = std::move(d);
  // The kind is optional, unlike the header and the replay, which are written without a null
  // check.
  if (match_kind != nullptr) *match_kind = slot[kRepDataMatchKindAt];
  return true;
}

}  // namespace save
