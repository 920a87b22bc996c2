// Public header of src/save (namespace save).
// The system save data's progress fields that the play records and the scene
// procedures read and write: per-character counters, clear records, unlocks,
// totals, the match-activity history and the save flow's flags.
//
// Character tables come in two blocks, as the save image keeps them:
// characters 0 to 27 live in the base block, 28 to 39 in the extension block.
// Every access goes through the accessors below, which pick the block by
// that rule; a character outside 0..39 reads as 0 and is never written.
//
// This is the live record of one process. The save-data subsystem takes it
// over with its image reader and writer; until then the record starts at its
// new-data values and is written by the system-data save request.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "save/save_data_network.h"

namespace save {

namespace sysdata {

inline constexpr int32_t kBaseCharaCount = 28;
inline constexpr int32_t kExtCharaCount = 12;
inline constexpr int32_t kCharaCount = kBaseCharaCount + kExtCharaCount;
inline constexpr int32_t kUnlockFlagCount = 8;
inline constexpr int32_t kActivityCount = 256;
inline constexpr int32_t kActivityRows = 100;
inline constexpr int32_t kFlagTables = 40;
inline constexpr int32_t kFlagsPerTable = 128;

inline constexpr uint32_t kCountCap = 99999999;        // use and arcade clear counts
inline constexpr int32_t kClearWordCap = 255;          // clear record word 0
inline constexpr uint32_t kTotalScoreCap = 2000000000;
inline constexpr int32_t kSurvivalWinCap = 9999;
inline constexpr uint8_t kByteCounterCap = 255;
inline constexpr uint32_t kTotalCCap = 99999999;

inline constexpr int32_t kSettingsBytes = 139;
inline constexpr int32_t kCustomizeBytes = 17143;
inline constexpr int32_t kGalleryItems = 5120;
inline constexpr int32_t kGalleryOldItems = 3072;  // the rest came with a later image version
inline constexpr int32_t kVoiceFlagBytes = 320;
inline constexpr int32_t kCharaByteTables = 4;
inline constexpr int32_t kCharaByteTableWidth = 16;
inline constexpr int32_t kTutorialValues = 6;
inline constexpr int32_t kSaveBufferBytes = 162052;

// One character's entries of a block.
struct CharaProgress {
  uint32_t use_count = 0;
  uint32_t arcade_clear_count = 0;
  int32_t clear_record[2] = {0, 0};
  uint8_t rank_mark = 0;
  int32_t best_progress = 0;
};

struct SysSaveData {
  CharaProgress base[kBaseCharaCount];
  CharaProgress ext[kExtCharaCount];
  // Defeat flags [winner][opponent]: a base matrix, and the extension matrix
  // for every pair in which either character is 28 or above.
  uint8_t defeat_base[kBaseCharaCount][kBaseCharaCount] = {};
  uint8_t defeat_ext[kCharaCount][kCharaCount] = {};
  // Row A (0..3): unlocked; row B (4..7): unlocked, not yet announced.
  uint8_t unlock_flags[kUnlockFlagCount] = {};
  // Play points awarded since the point-gain notice last showed them.
  uint32_t play_point_bonus_total = 0;
  uint32_t total_score = 0;
  int32_t survival_wins = 0;
  uint8_t win_counter = 0;
  uint8_t finish_counter_a = 0;
  uint8_t finish_counter_b = 0;
  uint8_t achievement_suppressed = 0;
  // Flag tables 0..27 are kept in the base block, 28..39 in the extension.
  uint8_t flag_base[kBaseCharaCount][kFlagsPerTable] = {};
  uint8_t flag_ext[kExtCharaCount][kFlagsPerTable] = {};
  // Row 0 is the most recent finished ranked match.
  uint16_t activity_history[kActivityRows][kActivityCount] = {};

  // ---- the rest of the saved image (save/sysdata_image.h lays it out) ----
  // Header words a save keeps: the boot marker (2 once the boot sequence
  // has run to its end), the play points of the last write and its time.
  uint32_t boot_marker = 0;
  uint32_t header_points = 0;
  uint16_t saved_time[8] = {};
  // The options block as stored, byte for byte (save/sysdata_settings.h
  // reads and writes its fields), and the option fields later versions added.
  uint8_t settings[kSettingsBytes] = {};
  uint8_t option_a = 0;
  uint8_t option_b = 0;
  uint8_t option_c = 1;
  // The battle keys' two function rows (14 and 15) of keyboard players 1
  // and 2: row 14 in the low byte, row 15 in the high byte.
  uint16_t extra_keys[2] = {0, 0};
  uint8_t master_volume = 100;
  uint8_t pad_entry[4] = {};
  uint32_t total_c = 0;  // the play points spent, capped at 99,999,999
  // Player-card customisation: items, titles, unlock lists, system voices,
  // card texts (offsets in save/sysdata_settings.h).
  uint8_t customize[kCustomizeBytes] = {};
  uint8_t gallery_seen[kGalleryItems] = {};
  uint8_t gallery_unlocked[kGalleryItems] = {};
  // The card parts' unlock flags [table][group][index], tables D, C, B, A
  // (customize/customize_items.h).
  uint8_t chara_tables[kCharaByteTables][kCharaCount][kCharaByteTableWidth] = {};
  uint32_t replay_option_value = 0;
  uint8_t replay_option_byte = 0;
  // System-voice pool flags (64; 0 = in the random pool), then the stage,
  // music and network menu selection flags.
  uint8_t voice_flags[kVoiceFlagBytes] = {};
  int32_t tutorial[kTutorialValues] = {};
  CSaveDataNetwork network;
  // The profile, record and mode blocks, carried whole until their owners
  // take them over; the check field at its end is made at each save.
  std::vector<uint8_t> save_buffer = std::vector<uint8_t>(kSaveBufferBytes, 0);
  // The talk settings: A 1 when the player advances messages, B 1 when
  // messages appear at once.
  uint32_t talk_a = 1;
  uint32_t talk_b = 0;
  // 1 once the repeat-clear ending has been seen (set by the ending scene;
  // its byte in the image is sysimage::kRepeatClearEnding).
  uint8_t repeat_clear_ending = 0;
  // What a room's watcher hides over the battles it watches: bit 0 the
  // fighters' input display, bit 1 the key guide line (its byte in the
  // image is sysimage::kWatchHideChoices).
  uint8_t watch_hide_choices = 0;
  // Runtime only: the entry of the system-voice table that speaks now.
  uint8_t system_voice = 0;
  // Runtime only: per character, bit n of the 64-bit set for each versus win
  // message n below 64 the player has seen. The image has no place for it;
  // it repeats what the flag rows hold and is rebuilt from them at a load.
  uint8_t win_message_seen_bits[kCharaCount][8] = {};
};

SysSaveData& Get();
// Back to new-data values (the save flow flags are not touched), with the
// language of a machine without a storefront client (English).
void Reset();
// New-data values into a record: the option defaults with `language` (a
// value above 8 gives 0), the customisation items and voices every player
// starts with, and zeros elsewhere.
void InitNew(SysSaveData* data, int32_t language);
// A record of its own at new-data values (as InitNew with `language`),
// made on the heap: the record is too large for a stack.
std::unique_ptr<SysSaveData> NewRecord(int32_t language = 1);

// The accessors below come in two forms: on a record handed in (what a
// screen or service given the record at construction uses), and on the
// process's live record (callers not moved to a handed record yet).

// The block entry of a character; null outside 0..39.
CharaProgress* Chara(SysSaveData& data, int32_t chara);
const CharaProgress* Chara(const SysSaveData& data, int32_t chara);
CharaProgress* Chara(int32_t chara);
// The defeat flag of a pair; null when either is outside 0..39.
uint8_t* DefeatFlag(SysSaveData& data, int32_t winner, int32_t opponent);
uint8_t* DefeatFlag(int32_t winner, int32_t opponent);
// Byte flag `index` of flag table `table`; null outside the tables.
uint8_t* FlagTableEntry(SysSaveData& data, int32_t table, int32_t index);
uint8_t* FlagTableEntry(int32_t table, int32_t index);
// The 8-byte seen set of a character's win messages; null outside 0..39.
uint8_t* WinMessageSeenBits(SysSaveData& data, int32_t chara);
uint8_t* WinMessageSeenBits(int32_t chara);
// Sets the seen bit of message `number` (0 to 63; others and characters
// outside 0..39 change nothing).
void MarkWinMessageSeenBit(SysSaveData& data, int32_t chara, int32_t number);
void MarkWinMessageSeenBit(int32_t chara, int32_t number);
bool IsWinMessageSeenBit(SysSaveData& data, int32_t chara, int32_t number);
bool IsWinMessageSeenBit(int32_t chara, int32_t number);
// The sets rebuilt from the flag rows (after an image was read).
void RebuildWinMessageSeenBits(SysSaveData* data);
// Unlock flag of a slot; null outside 0..7.
uint8_t* UnlockFlag(SysSaveData& data, int32_t slot);
uint8_t* UnlockFlag(int32_t slot);

// Raises the stored best arcade progress of a character to value when
// larger; returns the old value (0 for a character outside the tables).
int32_t RaiseBestProgress(SysSaveData& data, int32_t chara, int32_t value);
int32_t RaiseBestProgress(int32_t chara, int32_t value);

// Whether a saved value changed since the live record was last written or
// read: every change marks it, the save flow clears it once the record is
// on its way to the file (or read from it). A word of the live record, not
// of its stored image; a new record leaves it as it was.
void MarkSavePending();
void ClearSavePending();
bool SavePending();

}  // namespace sysdata

// Option values kept with the save data that screens outside the options
// read; the options screen sets them once it is built.
struct OptionWords {
  // Holds the in-room extra menu's button 20 frames before it opens.
  uint8_t popup_hold = 0;
};
OptionWords& Options();
bool PopupHoldOption();

}  // namespace save
