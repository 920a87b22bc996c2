// Public header of src/save (namespace save::sysdata).
// The fields of the system save data that have no struct member of their
// own: the 139-byte options block, the customisation block and the gallery,
// read and written in place in the record they are handed, the gallery's
// flags and the forms without a record in the live one
// (save/sys_save_data.h).
// Every accessor bounds its index; a change that must persist marks the
// save as pending.
#pragma once

#include <cstddef>
#include <cstdint>

#include "save/sys_save_data.h"

namespace save::sysdata {

// ---- the options block ----
enum SettingsOffset : int32_t {
  kSetAutoSave = 1,
  // Nonzero: the VS screen goes on as soon as the fighters have loaded, as
  // if a player had pressed to skip it (offline and online matches each).
  kSetVsSkipOffline = 2,
  kSetVsSkipOnline = 3,
  kSetLanguage = 4,
  kSetVersusWinLimit = 12,  // 0 none, 1..10 wins end a versus session
  kSetInputDelay = 13,
  kSetVolumeA = 14,
  kSetVolumeB = 15,
  kSetVolumeC = 16,
  kSetSystemVoice = 17,
  kSetPlaySwitch = 18,   // the game page's play switch (0/1)
  kSetPadMaps = 19,      // 4 x 12
  kSetBattleKeys = 67,   // 2 x 14: battle key rows 0..13 of keyboard players 1 and 2
  kSetMenuKeys = 95,     // 2 x 16: the menu key slots the pads read
  kSetSystemValue = 127,
  kSetPadValue = 131,
  kSetSecondRowInUse = 135,
};
inline constexpr int32_t kLanguageCount = 9;
inline constexpr int32_t kPadMapBytes = 12;
inline constexpr int32_t kBattleKeyBytes = 14;  // stored in the block; rows 14, 15 in extra_keys
inline constexpr int32_t kKeyRowCount = 16;     // battle keys a player has, menu slot bytes

// The options block of new data, with `language` (0 when above 8).
void DefaultSettings(uint8_t* settings, int32_t language);
// The storefront's interface language name as a language index: the nine
// names in the options' order, anything else (or no client at all) 1.
int32_t StorefrontLanguageIndex(const char* name);

// A byte of the block (0 outside it), and back to its default.
uint8_t SettingByte(const SysSaveData& data, int32_t offset);
void ResetSetting(SysSaveData& data, int32_t offset);
bool AutoSave(const SysSaveData& data);
void SetAutoSave(SysSaveData& data, uint8_t value);
// 0 to 8; a stored value above 8 still reads as it is until the next save.
// The forms without a record read the live one (the network menu's texts
// and input delay).
uint8_t Language();
uint8_t Language(const SysSaveData& data);
void SetLanguage(SysSaveData& data, int32_t value);  // 0 for a value outside 0..8
uint8_t OnlineInputDelay();
uint32_t SettingWord(const SysSaveData& data, int32_t offset);  // kSetSystemValue, kSetPadValue, kSetSecondRowInUse

// The keyboard keys of keyboard player 0 or 1 (virtual-key codes, 0 no key).
// Battle keys, what the battle's keyboard reader takes: up, right, down,
// left, A, B, C, D, A+B, A+D, B+C, A+B+C, A+B+C+D, restart, then two function
// keys kept outside the block. The menu slot, what the pads take: up, right,
// down, left, then the keys of pad buttons 2, 3, 0, 1, 4, 5, 8 (start),
// 9, 6, 7, 10, 11.
// GetKeyboardKeyConfig: the menu slot; player 1's reads as zeros while the
// second keyboard player is off. KeyboardKey: one of its 16 bytes.
void GetKeyboardKeyConfig(const SysSaveData& data, uint8_t* out16, int32_t player);
uint8_t KeyboardKey(const SysSaveData& data, int32_t player, int32_t position);
// The 16 battle keys as stored, whatever the second-player switch says.
void GetBattleKeys(const SysSaveData& data, uint8_t* out16, int32_t player);
void SetBattleKeys(SysSaveData& data, int32_t player, const uint8_t* keys16);
// The menu slot as stored; the setter writes bytes 0..13 (14 and 15 stay).
void GetMenuKeys(const SysSaveData& data, uint8_t* out16, int32_t player);
void SetMenuKeys(SysSaveData& data, int32_t player, const uint8_t* keys14);
// New-data keys of player 0 or 1 (16 codes each).
const uint8_t* DefaultBattleKeys(int32_t player);
const uint8_t* DefaultMenuKeys(int32_t player);
// Pad button map of pad entry 0..3 back to its default; its entry byte clears.
void ResetPadButtonMap(SysSaveData& data, int32_t pad);
const uint8_t* PadButtonMap(const SysSaveData& data, int32_t pad);  // null outside 0..3
uint8_t* PadButtonMap(SysSaveData& data, int32_t pad);

// ---- the system voice ----
// When the options ask for a random voice (system voice 1), picks among
// the voice table's entries whose character number is not negative and
// whose pool flag is 0, with `next_random` (the master generator); with
// none, the first entry of character 50 (else 0). Returns the entry now
// current.
uint8_t PickRandomSystemVoice(SysSaveData& data, const int32_t* table_charas, int32_t count,
                              uint32_t (*next_random)());

// ---- customisation ----
inline constexpr int32_t kUnlockListCapacity = 256;
enum UnlockList : int32_t { kListD = 0, kListC = 1, kListB = 2, kListA = 3 };
int32_t UnlockListCount(const SysSaveData& data, int32_t list);
int32_t UnlockListEntry(const SysSaveData& data, int32_t list, int32_t i);
// False, with nothing stored, when the list is full (256) or unknown.
bool AppendUnlockList(SysSaveData& data, int32_t list, int32_t item);
bool IsVoiceOwned(const SysSaveData& data, int32_t entry);
void MarkVoiceOwned(SysSaveData& data, int32_t entry);
// A voice among those the menus speak with: selected, and in the random
// pool (its pool flag cleared), or neither. A save is asked for when a flag
// changes; nothing for an entry outside 0..63.
bool IsVoiceSelected(const SysSaveData& data, int32_t entry);
void SetVoiceSelected(SysSaveData& data, int32_t entry, bool selected);
int32_t SelectedVoiceCount(const SysSaveData& data);
// The system voice: drawn at random from the pool (options byte 17 = 1).
void SetSystemVoiceRandom(SysSaveData& data);
// Title words bought, by title number 0..8,191 (false, and nothing
// stored, outside).
inline constexpr int32_t kTitleWordFlags = 8192;
bool IsTitleWordOwned(const SysSaveData& data, int32_t number);
void MarkTitleWordOwned(SysSaveData& data, int32_t number);
// Card text 0..2 (at most 32 bytes and its end); null outside: the words
// of the title the card shows.
const char* CardText(const SysSaveData& data, int32_t i);
void SetCardText(SysSaveData& data, int32_t i, const char* text);
uint8_t CardInfoKind(const SysSaveData& data, int32_t i);
void SetCardInfoKind(SysSaveData& data, int32_t i, uint8_t kind);
// The same without asking for a save: a card preview puts the stored kind
// back before anything is saved.
void PreviewCardInfoKind(SysSaveData& data, int32_t i, uint8_t kind);
// Puts the customisation block's counts and texts back in range after a
// read: the list counts at most 256, every text ended.
void BoundCustomize(SysSaveData* data);
// New-data values of the customisation and voice flag blocks.
void DefaultCustomize(SysSaveData* data);

// ---- gallery (items 0 to 5,119) ----
bool GalleryFlag_Get(int32_t item);
bool IsGalleryItemSeen(int32_t item);
void MarkGalleryItemUnlocked(int32_t item);
void MarkGalleryItemSeen(int32_t item);

// ---- totals ----
// The points spent on card parts and gallery items (the totals record's
// word at byte 39), capped at 99,999,999.
void AddTotalC(SysSaveData& data, uint32_t n);

}  // namespace save::sysdata
