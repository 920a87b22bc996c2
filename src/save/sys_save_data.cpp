/*
 * Holds the live system save record, fills records with new-data values and finds entries by
 * character, table or slot. Storage builds the live record on first use, and the overloads without
 * a record argument pass it to those that take one. Pointer lookups return null when out of range,
 * so callers test before writing. Changing a record does not set save_pending here; the caller
 * marks it separately.
 */
#include "save/sys_save_data.h"

#include <algorithm>
#include <memory>

#include "save/sysdata_settings.h"

namespace save {

namespace sysdata {
namespace {

// The live record and whether it changed since it was last written or
// read. Lives for the whole run; loader threads never touch it.
struct LiveRecord {
  SysSaveData record;
  bool save_pending = false;
};
// Built once and never freed, so references stay valid for the whole run. InitNew gets the record
// through d because calling Record() here would re-enter the static's own initialisation.
LiveRecord& Storage() {
  static LiveRecord* data = [] {
    auto* d = new LiveRecord();
    InitNew(&d->record, 1);
    return d;
  }();
  return *data;
}
SysSaveData& Record() { return Storage().record; }

}  // namespace

SysSaveData& Get() { return Record(); }

void Reset() { InitNew(&Record(), 1); }

void InitNew(SysSaveData* data, int32_t language) {
  // Copied from a blank record kept aside: the record is too large for a
  // temporary on a thread's stack.
  static const SysSaveData* const blank = new SysSaveData();
  *data = *blank;
  // The defaults must follow the copy, which overwrites the whole record, runtime-only fields
  // included.
  DefaultSettings(data->settings, language);
  DefaultCustomize(data);
}

std::unique_ptr<SysSaveData> NewRecord(int32_t language) {
  auto data = std::make_unique<SysSaveData>();
  InitNew(data.get(), language);
  return data;
}

CharaProgress* Chara(SysSaveData& data, int32_t chara) {
  if (chara < 0 || chara >= kCharaCount) return nullptr;
  // Character 27 is base[27], 28 is ext[0] and 39 is ext[11].
  if (chara < kBaseCharaCount) return &data.base[chara];
  return &data.ext[chara - kBaseCharaCount];
}
const CharaProgress* Chara(const SysSaveData& data, int32_t chara) {
  if (chara < 0 || chara >= kCharaCount) return nullptr;
  if (chara < kBaseCharaCount) return &data.base[chara];
  return &data.ext[chara - kBaseCharaCount];
}
CharaProgress* Chara(int32_t chara) { return Chara(Record(), chara); }

// The extension matrix is indexed by plain character numbers, without subtracting 28: winner 30
// against opponent 5 is defeat_ext[30][5].
uint8_t* DefeatFlag(SysSaveData& data, int32_t winner, int32_t opponent) {
  if (winner < 0 || opponent < 0 || winner >= kCharaCount || opponent >= kCharaCount) return nullptr;
  if (winner < kBaseCharaCount && opponent < kBaseCharaCount) return &data.defeat_base[winner][opponent];
  return &data.defeat_ext[winner][opponent];
}
uint8_t* DefeatFlag(int32_t winner, int32_t opponent) { return DefeatFlag(Record(), winner, opponent); }

uint8_t* FlagTableEntry(SysSaveData& data, int32_t table, int32_t index) {
  if (table < 0 || table >= kFlagTables || index < 0 || index >= kFlagsPerTable) return nullptr;
  if (table < kBaseCharaCount) return &data.flag_base[table][index];
  return &data.flag_ext[table - kBaseCharaCount][index];
}
uint8_t* FlagTableEntry(int32_t table, int32_t index) { return FlagTableEntry(Record(), table, index); }

uint8_t* WinMessageSeenBits(SysSaveData& data, int32_t chara) {
  if (chara < 0 || chara >= kCharaCount) return nullptr;
  return data.win_message_seen_bits[chara];
}
uint8_t* WinMessageSeenBits(int32_t chara) { return WinMessageSeenBits(Record(), chara); }

void MarkWinMessageSeenBit(SysSaveData& data, int32_t chara, int32_t number) {
  uint8_t* bits = WinMessageSeenBits(data, chara);
  if (bits == nullptr || number < 0 || number >= 64) return;
  // Message 13 is bit 5 of byte 1. The flag table is not touched, so a mark whose flag byte is
  // still 0 is lost at the next rebuild.
  bits[number / 8] = static_cast<uint8_t>(bits[number / 8] | 1u << (number % 8));
}
void MarkWinMessageSeenBit(int32_t chara, int32_t number) { MarkWinMessageSeenBit(Record(), chara, number); }

bool IsWinMessageSeenBit(SysSaveData& data, int32_t chara, int32_t number) {
  const uint8_t* bits = WinMessageSeenBits(data, chara);
  if (bits == nullptr || number < 0 || number >= 64) return false;
  return (bits[number / 8] >> (number % 8) & 1u) != 0;
}
bool IsWinMessageSeenBit(int32_t chara, int32_t number) { return IsWinMessageSeenBit(Record(), chara, number); }

// Uses the first 64 of a row's 128 flags. Each set is cleared first, so marks the row does not
// back disappear.
void RebuildWinMessageSeenBits(SysSaveData* data) {
  for (int32_t c = 0; c < kCharaCount; ++c) {
    const uint8_t* row = c < kBaseCharaCount ? data->flag_base[c] : data->flag_ext[c - kBaseCharaCount];
    uint8_t* bits = data->win_message_seen_bits[c];
    std::fill(bits, bits + 8, uint8_t{0});
    for (int32_t n = 0; n < 64; ++n)
      if (row[n] != 0) bits[n / 8] = static_cast<uint8_t>(bits[n / 8] | 1u << (n % 8));
  }
}

uint8_t* UnlockFlag(SysSaveData& data, int32_t slot) {
  if (slot < 0 || slot >= kUnlockFlagCount) return nullptr;
  return &data.unlock_flags[slot];
}
uint8_t* UnlockFlag(int32_t slot) { return UnlockFlag(Record(), slot); }

// With 5 stored, a value of 8 is stored and 3 changes nothing; both calls return 5, so the caller
// can detect a new best by comparing.
int32_t RaiseBestProgress(SysSaveData& data, int32_t chara, int32_t value) {
  CharaProgress* c = Chara(data, chara);
  if (c == nullptr) return 0;
  const int32_t old = c->best_progress;
  if (value > old) c->best_progress = value;
  return old;
}
int32_t RaiseBestProgress(int32_t chara, int32_t value) { return RaiseBestProgress(Record(), chara, value); }

void MarkSavePending() { Storage().save_pending = true; }
void ClearSavePending() { Storage().save_pending = false; }
bool SavePending() { return Storage().save_pending; }

}  // namespace sysdata

// Kept apart from SysSaveData, so Reset and InitNew leave these values as they are.
OptionWords& Options() {
  static OptionWords options;
  return options;
}

bool PopupHoldOption() { return Options().popup_hold != 0; }

}  // namespace save
