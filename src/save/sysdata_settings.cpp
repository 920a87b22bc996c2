/*
 * Keeps the player's options, key tables, customisation unlocks and gallery flags as bytes at
 * fixed offsets inside the system save record. DefaultSettings and DefaultCustomize lay down the
 * values of a new record, and the getters and setters then work straight on those bytes, with
 * multi-byte numbers stored little-endian. SetLanguage, ResetSetting and the key setters only
 * write, while functions that grant or select something also call MarkChanged to request a save. A
 * voice choice lives in two places, the selected flags and the pool flags, and SetVoiceSelected
 * keeps them in step for PickRandomSystemVoice.
 */
#include "save/sysdata_settings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/byte_order.h"

namespace save::sysdata {

namespace {

// Pad maps hold twelve bytes per pad; the same row serves all four pads, both in new data and in
// ResetPadButtonMap.
constexpr uint8_t kPadMapDefault[kPadMapBytes] = {0x00, 0x01, 0x02, 0x03, 0x06, 0x05,
                                                  0x04, 0x07, 0xFF, 0x09, 0x0A, 0x0B};
// Each row is 16 wide although eight codes are given, so the rest are zero, meaning no key.
// DefaultSettings copies just the first 14; rows 14 and 15 belong to extra_keys.
constexpr uint8_t kBattleKeyDefault[2][kKeyRowCount] = {
    {'W', 'D', 'S', 'A', 'U', 'I', 'K', 'J'},
    {0x26, 0x27, 0x28, 0x25, 0x64, 0x65, 0x66, 0x61},
};
constexpr uint8_t kMenuKeyDefault[2][kKeyRowCount] = {
    {'W', 'D', 'S', 'A', 'K', 'J', 'U', 'I', 'L', 'O', 0x0D, 0x08, 0xBB, 'P', 0, 0},
    {0x26, 0x27, 0x28, 0x25, 0x66, 0x61, 0x64, 0x65, 0x62, 0x63, 0x67, 0x69, 0x60, 0x6E, 0, 0},
};
// Bytes 0 to 18 of new data; the language at 4 comes from the storefront.
constexpr uint8_t kLeadingDefaults[19] = {1, 1, 0, 0, 1, 1, 3, 2, 2, 2, 2, 0, 0, 2, 25, 25, 25, 1, 0};

// The customisation block's fields.
constexpr int32_t kCustItemsA = 1;
// These offsets are part of the stored format, so moving one would make existing saves read
// wrongly. They count from the start of customize, for example 769 + 8,192 title flags = 8961,
// where the next field begins.
constexpr int32_t kCustItemsB = 513;
constexpr int32_t kCustTitleWords = 769;  // 8,192 flags by title number
constexpr int32_t kCustItemsD = 8961;
// Each list takes 1,024 bytes, so list 2 (kListB) starts at 9217 + 2 * 1024 = 11265.
constexpr int32_t kCustLists = 9217;  // 4 x 256 u32, in order D, C, B, A
constexpr int32_t kCustVoiceOwned = 16897;
constexpr int32_t kCustVoiceSelected = 16961;
constexpr int32_t kCustTexts = 17025;  // 3 x 33
constexpr int32_t kCardTextBytes = 33;
constexpr int32_t kCustKinds = 17124;
constexpr int32_t kCustCounts = 17127;  // 4 x u32
constexpr int32_t kVoiceEntries = 64;
constexpr int32_t kDefaultVoiceEntry = 50;
constexpr int32_t kFallbackVoiceChara = 50;

void MarkChanged() { MarkSavePending(); }

bool ValidList(int32_t list) { return list >= kListD && list <= kListA; }
// The list must already have passed ValidList or come from a loop over the four lists, as nothing
// is checked here. List 2 has its count at 17127 + 8 = 17135.
uint8_t* CountField(SysSaveData* d, int32_t list) { return d->customize + kCustCounts + 4 * list; }
const uint8_t* CountField(const SysSaveData* d, int32_t list) { return d->customize + kCustCounts + 4 * list; }

}  // namespace

// Clears the whole block first, so the three words from 127 on stay zero and the second keyboard
// player starts switched off. The tables then fill it without gaps: 19 leading bytes, pad maps to
// 67, battle keys to 95, menu keys to 127.
void DefaultSettings(uint8_t* s, int32_t language) {
  std::memset(s, 0, kSettingsBytes);
  std::memcpy(s, kLeadingDefaults, sizeof kLeadingDefaults);
  // Must follow the copy above, which puts a placeholder 1 in the language byte.
  s[kSetLanguage] = static_cast<uint8_t>(language >= 0 && language < kLanguageCount ? language : 0);
  for (int32_t pad = 0; pad < 4; ++pad) std::memcpy(s + kSetPadMaps + pad * kPadMapBytes, kPadMapDefault, kPadMapBytes);
  for (int32_t p = 0; p < 2; ++p) std::memcpy(s + kSetBattleKeys + p * kBattleKeyBytes, kBattleKeyDefault[p], kBattleKeyBytes);
  std::memcpy(s + kSetMenuKeys, kMenuKeyDefault, sizeof kMenuKeyDefault);
}

// The match is exact, including letter case. The position in the table is the stored language
// number, so the order of the names must not change; the fallback 1 is English.
int32_t StorefrontLanguageIndex(const char* name) {
  static const char* const kNames[kLanguageCount] = {"japanese", "english", "tchinese", "schinese", "koreana",
                                                     "french",   "italian", "german",   "spanish"};
  if (name == nullptr) return 1;
  for (int32_t i = 0; i < kLanguageCount; ++i) {
    if (std::strcmp(name, kNames[i]) == 0) return i;
  }
  return 1;
}

uint8_t SettingByte(const SysSaveData& data, int32_t offset) {
  return offset >= 0 && offset < kSettingsBytes ? data.settings[offset] : 0;
}

// Builds a full default block and copies back just the part asked for. The language is skipped
// because its default depends on the storefront, which is not known here, and the 0 passed below
// would overwrite the player's language.
void ResetSetting(SysSaveData& data, int32_t offset) {
  if (offset < 0 || offset >= kSettingsBytes || offset == kSetLanguage) return;
  uint8_t defaults[kSettingsBytes];
  DefaultSettings(defaults, 0);
  // The words at 127, 131 and 135 reset whole.
  for (int32_t word : {kSetSystemValue, kSetPadValue, kSetSecondRowInUse}) {
    // Offset 129, for instance, falls in 127..130 and becomes 127. Once moved to a word's start it
    // cannot match a later word.
    if (offset >= word && offset < word + 4) offset = word;
  }
  // The three words cover 127 to 138 without a gap, so by now an offset from 127 up is a word
  // start and four bytes end inside the block.
  const int32_t width = offset >= kSetSystemValue ? 4 : 1;
  std::memcpy(data.settings + offset, defaults + offset, static_cast<size_t>(width));
}

bool AutoSave(const SysSaveData& data) { return data.settings[kSetAutoSave] != 0; }
void SetAutoSave(SysSaveData& data, uint8_t value) { data.settings[kSetAutoSave] = value; }
uint8_t Language(const SysSaveData& data) { return data.settings[kSetLanguage]; }
void SetLanguage(SysSaveData& data, int32_t value) {
  data.settings[kSetLanguage] = static_cast<uint8_t>(value >= 0 && value < kLanguageCount ? value : 0);
}
uint8_t Language() { return Language(Get()); }
uint8_t OnlineInputDelay() { return Get().settings[kSetInputDelay]; }

// Accepts only the start of a word; an offset in the middle of one gives 0 rather than a mix of
// two words.
uint32_t SettingWord(const SysSaveData& data, int32_t offset) {
  if (offset != kSetSystemValue && offset != kSetPadValue && offset != kSetSecondRowInUse) return 0;
  return core::GetLe32(data.settings + offset);
}
void GetKeyboardKeyConfig(const SysSaveData& data, uint8_t* out16, int32_t player) {
  if (out16 == nullptr) return;
  std::memset(out16, 0, kKeyRowCount);
  // A second keyboard player nobody turned on must not answer with the
  // default keys: they would steer player 2 from the number pad unasked.
  if (player == 1 && SettingWord(data, kSetSecondRowInUse) == 0) return;
  // Any player other than 0 or 1 also ends up with zeros, since GetMenuKeys clears the buffer
  // before checking.
  GetMenuKeys(data, out16, player);
}

// Goes through GetKeyboardKeyConfig, so the second player's switch applies to single keys too.
uint8_t KeyboardKey(const SysSaveData& data, int32_t player, int32_t position) {
  if (position < 0 || position >= kKeyRowCount) return 0;
  uint8_t keys[kKeyRowCount];
  GetKeyboardKeyConfig(data, keys, player);
  return keys[position];
}

void GetBattleKeys(const SysSaveData& data, uint8_t* out16, int32_t player) {
  if (out16 == nullptr) return;
  std::memset(out16, 0, kKeyRowCount);
  if (player != 0 && player != 1) return;
  std::memcpy(out16, data.settings + kSetBattleKeys + player * kBattleKeyBytes, kBattleKeyBytes);
  // Row 14 is the low byte and row 15 the high byte: 0x7170 gives 0x70 and 0x71. SetBattleKeys
  // packs them the same way, and the two must change together.
  const uint16_t extra = data.extra_keys[player];
  out16[14] = static_cast<uint8_t>(extra & 0xFF);
  out16[15] = static_cast<uint8_t>(extra >> 8);
}

void SetBattleKeys(SysSaveData& data, int32_t player, const uint8_t* keys16) {
  if ((player != 0 && player != 1) || keys16 == nullptr) return;
  std::memcpy(data.settings + kSetBattleKeys + player * kBattleKeyBytes, keys16, kBattleKeyBytes);
  data.extra_keys[player] = static_cast<uint16_t>(keys16[14] | keys16[15] << 8);
}

void GetMenuKeys(const SysSaveData& data, uint8_t* out16, int32_t player) {
  if (out16 == nullptr) return;
  std::memset(out16, 0, kKeyRowCount);
  if (player != 0 && player != 1) return;
  std::memcpy(out16, data.settings + kSetMenuKeys + player * kKeyRowCount, kKeyRowCount);
}

void SetMenuKeys(SysSaveData& data, int32_t player, const uint8_t* keys14) {
  if ((player != 0 && player != 1) || keys14 == nullptr) return;
  std::memcpy(data.settings + kSetMenuKeys + player * kKeyRowCount, keys14, 14);
}


// Masking keeps the index inside the two rows for any number: even values give player 0's keys,
// odd ones player 1's.
const uint8_t* DefaultBattleKeys(int32_t player) { return kBattleKeyDefault[player & 1]; }
const uint8_t* DefaultMenuKeys(int32_t player) { return kMenuKeyDefault[player & 1]; }

void ResetPadButtonMap(SysSaveData& data, int32_t pad) {
  if (pad < 0 || pad > 3) return;
  std::memcpy(data.settings + kSetPadMaps + pad * kPadMapBytes, kPadMapDefault, kPadMapBytes);
  data.pad_entry[pad] = 0;
}

const uint8_t* PadButtonMap(const SysSaveData& data, int32_t pad) {
  return pad >= 0 && pad <= 3 ? data.settings + kSetPadMaps + pad * kPadMapBytes : nullptr;
}
uint8_t* PadButtonMap(SysSaveData& data, int32_t pad) {
  return pad >= 0 && pad <= 3 ? data.settings + kSetPadMaps + pad * kPadMapBytes : nullptr;
}

// Collects the eligible entries first and draws once, so each has a place in the pool and no
// redraw is needed. With a pool of 3, 10 and 50, a draw of 7 gives 7 % 3 = 1, entry 10. The result
// is stored in system_voice without requesting a save.
uint8_t PickRandomSystemVoice(SysSaveData& d, const int32_t* table_charas, int32_t count,
                              uint32_t (*next_random)()) {
  if (d.settings[kSetSystemVoice] != 1) return d.system_voice;
  // The pool array has 64 places, so a longer voice table is cut to its first 64 entries.
  if (count > kVoiceEntries) count = kVoiceEntries;
  int32_t pool[kVoiceEntries];
  int32_t n = 0;
  for (int32_t i = 0; table_charas != nullptr && i < count; ++i) {
    if (table_charas[i] >= 0 && d.voice_flags[i] == 0) pool[n++] = i;
  }
  // An empty pool must not reach the modulo, which would divide by zero.
  if (n > 0 && next_random != nullptr) {
    d.system_voice = static_cast<uint8_t>(pool[next_random() % static_cast<uint32_t>(n)]);
    return d.system_voice;
  }
  // The fallback ignores the pool flags, so it can choose a voice the player has not selected.
  d.system_voice = 0;
  for (int32_t i = 0; table_charas != nullptr && i < count; ++i) {
    if (table_charas[i] == kFallbackVoiceChara) {
      d.system_voice = static_cast<uint8_t>(i);
      break;
    }
  }
  return d.system_voice;
}

int32_t UnlockListCount(const SysSaveData& d, int32_t list) {
  if (!ValidList(list)) return 0;
  // Compared while still unsigned, so a huge stored count becomes 256 instead of turning negative
  // in the cast.
  const uint32_t n = core::GetLe32(CountField(&d, list));
  return static_cast<int32_t>(n > kUnlockListCapacity ? kUnlockListCapacity : n);
}

// A missing entry and a stored 0 both answer 0; compare the index with UnlockListCount to tell
// them apart. List 2, entry 5 is read at 9217 + 2048 + 20 = 11285.
int32_t UnlockListEntry(const SysSaveData& d, int32_t list, int32_t i) {
  if (!ValidList(list) || i < 0 || i >= UnlockListCount(d, list)) return 0;
  return static_cast<int32_t>(core::GetLe32(d.customize + kCustLists + list * 1024 + 4 * i));
}

// Writes the item at the current count, then raises the count. Duplicates are not looked for, so
// an item added twice takes two places.
bool AppendUnlockList(SysSaveData& d, int32_t list, int32_t item) {
  if (!ValidList(list)) return false;
  const int32_t n = UnlockListCount(d, list);
  if (n >= kUnlockListCapacity) return false;
  core::PutLe32(d.customize + kCustLists + list * 1024 + 4 * n, static_cast<uint32_t>(item));
  core::PutLe32(CountField(&d, list), static_cast<uint32_t>(n + 1));
  MarkChanged();
  return true;
}

bool IsVoiceOwned(const SysSaveData& d, int32_t entry) {
  return entry >= 0 && entry < kVoiceEntries && d.customize[kCustVoiceOwned + entry] != 0;
}

void MarkVoiceOwned(SysSaveData& d, int32_t entry) {
  if (entry < 0 || entry >= kVoiceEntries) return;
  uint8_t& flag = d.customize[kCustVoiceOwned + entry];
  if (flag == 0) MarkChanged();
  flag = 1;
}

bool IsVoiceSelected(const SysSaveData& d, int32_t entry) {
  return entry >= 0 && entry < kVoiceEntries && d.customize[kCustVoiceSelected + entry] != 0;
}

// The flags are opposites: a selected voice has 1 here and 0 in the pool, where 0 means it may be
// drawn. Both are compared before writing, so a pair that disagrees, such as 1 and 1, is also put
// right and saved.
void SetVoiceSelected(SysSaveData& d, int32_t entry, bool selected) {
  if (entry < 0 || entry >= kVoiceEntries) return;
  uint8_t& flag = d.customize[kCustVoiceSelected + entry];
  uint8_t& pool = d.voice_flags[entry];
  const uint8_t want = selected ? 1 : 0;
  if (flag != want || pool != 1 - want) MarkChanged();
  flag = want;
  pool = static_cast<uint8_t>(1 - want);
}

int32_t SelectedVoiceCount(const SysSaveData& d) {
  int32_t n = 0;
  for (int32_t e = 0; e < kVoiceEntries; ++e) n += d.customize[kCustVoiceSelected + e] != 0 ? 1 : 0;
  return n;
}

void SetSystemVoiceRandom(SysSaveData& d) {
  if (d.settings[kSetSystemVoice] != 1) MarkChanged();
  d.settings[kSetSystemVoice] = 1;
}

bool IsTitleWordOwned(const SysSaveData& d, int32_t number) {
  return number >= 0 && number < kTitleWordFlags && d.customize[kCustTitleWords + number] != 0;
}

void MarkTitleWordOwned(SysSaveData& d, int32_t number) {
  if (number < 0 || number >= kTitleWordFlags) return;
  uint8_t& flag = d.customize[kCustTitleWords + number];
  if (flag != 0) return;
  flag = 1;
  MarkChanged();
}

const char* CardText(const SysSaveData& d, int32_t i) {
  if (i < 0 || i > 2) return nullptr;
  return reinterpret_cast<const char*>(d.customize + kCustTexts + i * kCardTextBytes);
}

// Clearing all 33 bytes first removes the tail of a longer old text and leaves the last byte as
// the end mark; a 40-byte text keeps its first 32. Null empties the text. The source must not be
// this same stored text, which is cleared before the copy.
void SetCardText(SysSaveData& d, int32_t i, const char* text) {
  if (i < 0 || i > 2) return;
  char* out = reinterpret_cast<char*>(d.customize + kCustTexts + i * kCardTextBytes);
  std::memset(out, 0, kCardTextBytes);
  if (text != nullptr) std::memcpy(out, text, strnlen(text, kCardTextBytes - 1));
  MarkChanged();
}

uint8_t CardInfoKind(const SysSaveData& d, int32_t i) { return i >= 0 && i <= 2 ? d.customize[kCustKinds + i] : 0; }

void SetCardInfoKind(SysSaveData& d, int32_t i, uint8_t kind) {
  if (i < 0 || i > 2) return;
  d.customize[kCustKinds + i] = kind;
  MarkChanged();
}

void PreviewCardInfoKind(SysSaveData& d, int32_t i, uint8_t kind) {
  if (i >= 0 && i <= 2) d.customize[kCustKinds + i] = kind;
}

void BoundCustomize(SysSaveData* d) {
  for (int32_t list = kListD; list <= kListA; ++list) {
    if (core::GetLe32(CountField(d, list)) > kUnlockListCapacity) core::PutLe32(CountField(d, list), kUnlockListCapacity);
  }
  // CardText hands out a bare pointer, so each text needs a zero within its own 33 bytes or a
  // reader would run into the next field. For text 0 that is byte 17025 + 32 = 17057.
  for (int32_t i = 0; i < 3; ++i) d->customize[kCustTexts + i * kCardTextBytes + kCardTextBytes - 1] = 0;
}

bool GalleryFlag_Get(int32_t item) { return item >= 0 && item < kGalleryItems && Get().gallery_unlocked[item] != 0; }
bool IsGalleryItemSeen(int32_t item) { return item >= 0 && item < kGalleryItems && Get().gallery_seen[item] != 0; }

// An item outside the gallery stores nothing but still requests a save; one already unlocked
// requests none.
void MarkGalleryItemUnlocked(int32_t item) {
  if (item < 0 || item >= kGalleryItems) {
    MarkChanged();
    return;
  }
  if (Get().gallery_unlocked[item] == 0) MarkChanged();
  Get().gallery_unlocked[item] = 1;
}

void MarkGalleryItemSeen(int32_t item) {
  if (item < 0 || item >= kGalleryItems) {
    MarkChanged();
    return;
  }
  if (Get().gallery_seen[item] == 0) MarkChanged();
  Get().gallery_seen[item] = 1;
}

// Adds in 64 bits so that a large sum reaches the cap instead of wrapping round to a small total.
// 99,999,990 plus 20 gives 99,999,999.
void AddTotalC(SysSaveData& d, uint32_t n) {
  // A stored total above the cap (a damaged or foreign file) comes back to it.
  d.total_c = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{d.total_c} + n, kTotalCCap));
}

// New-data values of the customisation block and the voice flag block.
void DefaultCustomize(SysSaveData* d) {
  std::memset(d->customize, 0, sizeof d->customize);
  d->customize[kCustItemsA] = 1;
  d->customize[kCustItemsB] = 1;
  d->customize[kCustItemsD] = 1;
  // With the lists zeroed, a count of 1 makes item 0 the first entry of each, and the first append
  // lands at index 1.
  for (int32_t list = kListD; list <= kListA; ++list) core::PutLe32(CountField(d, list), 1);
  d->customize[kCustVoiceOwned + kDefaultVoiceEntry] = 1;
  d->customize[kCustVoiceSelected + kDefaultVoiceEntry] = 1;
  d->customize[kCustKinds + 0] = 1;
  d->customize[kCustKinds + 1] = 10;
  d->customize[kCustKinds + 2] = 6;
  std::memset(d->voice_flags, 0, sizeof d->voice_flags);
  // Sets the 64 voices to 1, out of the pool, and only then clears the default voice below; the
  // reverse order would leave no voice to draw. This matches the default voice being the one
  // selected above.
  std::memset(d->voice_flags, 1, kVoiceEntries);
  d->voice_flags[kDefaultVoiceEntry] = 0;
  // Lies beyond the 64 voice entries, so PickRandomSystemVoice does not look at it.
  d->voice_flags[154] = 1;
}

}  // namespace save::sysdata
