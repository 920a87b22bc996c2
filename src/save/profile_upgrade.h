// Public header of src/save (namespace save): profiles of format versions 1
// and 2, which held 28 character slots, brought to version 3 with 40.
//
// Old slot 27 held the totals and becomes slot 39; old slots 0-26 keep
// their numbers; new slots 27-38 start empty. The converted block is
// stamped at once (an unstamped block would read as damaged and be thrown
// away by the next check), and the local profile stays the local one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "save/player_result.h"

namespace profile_old {
inline constexpr size_t kMatrix = 616;  // 28 rows of 128
inline constexpr size_t kRowBytes = 128;
inline constexpr size_t kRowBattles = 8;  // 28 x u16
inline constexpr size_t kRowWins = 64;  // 28 x u16
inline constexpr size_t kCarried = 4200;
inline constexpr size_t kCharaRecord = 4216;  // 904
inline constexpr size_t kCrBytesA = 1;
inline constexpr size_t kCrRatings = 32;
inline constexpr size_t kCrTimeOfDay = 256;
inline constexpr size_t kCrBytesB = 272;
inline constexpr size_t kValueRecord = 5120;  // 2,048
inline constexpr size_t kVrPairs = 0;
inline constexpr size_t kVrValuesA = 224;
inline constexpr size_t kVrColorMasks = 336;
inline constexpr size_t kVrWords = 448;
inline constexpr size_t kVrValuesB = 704;
inline constexpr size_t kColorTable = 7168;
inline constexpr size_t kBestScore = 11264;
inline constexpr size_t kBestTime = 11488;
inline constexpr size_t kBestCount = 11600;
inline constexpr size_t kCharaBytes1 = 11712;
inline constexpr size_t kCharaBytes2 = 11740;
inline constexpr size_t kCharaBytes3 = 11768;
inline constexpr int32_t kSlots = 28;
inline constexpr int32_t kTotalSlot = 27;
}  // namespace profile_old

// The new slot of old slot i (27 -> 39).
int32_t PlayerResult_NewSlot(int32_t old_slot);
// Builds the version-3 block from an old one (16,384 bytes) into `profile`:
// a fresh profile of the same side and local flag, then the old block's
// contents moved to where version 3 keeps them, then stamped.
void PlayerResult_ConvertOldBlock(CPlayerResult* profile, const uint8_t* old_block);
// The local profile after a system save was read: version 0 gives a new
// profile, 1 or 2 is converted, 3 or more is left alone.
void PlayerResult_UpgradeGlobal();
void PlayerResult_Upgrade(CPlayerResult* profile);
