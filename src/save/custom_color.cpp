/*
 * Holds a live and a default colour table and converts rows to and from the packed form, one byte
 * a part, inside a player's profile. Loading unpacks the profile into the live table, runs the
 * version steps and packs the result back if a step ran. The defaults must be filled in before
 * that, because the steps copy rows from them. The functions that install a single row bypass the
 * live table and write straight into the profile they are given.
 */
#include "save/custom_color.h"

#include <cstring>

#include "save/player_result.h"

namespace save {
namespace {

CustomColorTable g_live;
CustomColorTable g_defaults;

// Neither overload tests for null, so callers check the profile first.
uint8_t* Packed(CPlayerResult* profile) { return profile->block.data() + profile_block::kColorTable; }
const uint8_t* Packed(const CPlayerResult* profile) { return profile->block.data() + profile_block::kColorTable; }

bool InTable(int32_t chara, int32_t slot) {
  return chara >= 0 && chara < kCustomColorCharas && slot >= 0 && slot < kCustomColorSlots;
}

// The characters each version step gives their defaults again.
constexpr int32_t kUpgradeCharas[kCustomColorCurrentVersion] = {20, 25, 26, 27};

// One row written into a zeroed table packed into the profile.
void WriteOnlyRow(int32_t chara, int32_t slot, const int32_t parts[8], CPlayerResult* profile) {
  // Static storage keeps 64 * 8 * 8 * 4 = 16,384 bytes off the stack.
  static CustomColorTable table;
  // Clears the row left by the previous call, which would otherwise be packed as well.
  table = CustomColorTable{};
  for (int32_t p = 0; p < kCustomColorParts; ++p) table.rows[chara][slot][p] = parts[p];
  PackCustomColorTable(Packed(profile), table);
}

}  // namespace

CustomColorTable& CustomColor_Live() { return g_live; }
CustomColorTable& CustomColor_Defaults() { return g_defaults; }

void CustomColor_SetDefaultRow(int32_t chara, int32_t slot, const int32_t* parts, int32_t count) {
  if (!InTable(chara, slot)) return;
  for (int32_t p = 0; p < kCustomColorParts; ++p) {
    // A row shorter than eight parts is filled up with 0.
    const int32_t v = parts != nullptr && p < count ? parts[p] : 0;
    g_defaults.rows[chara][slot][p] = v >= 0 && v <= kCustomColorPartMax ? v : 0;
  }
}

void CustomColor_ClearDefaults() { g_defaults = CustomColorTable{}; }

// The destination must hold 4,096 bytes. Part 3 of character 20, slot 2 lands at byte 20 * 64 + 2
// * 8 + 3 = 1,299.
void PackCustomColorTable(uint8_t* destination, const CustomColorTable& live) {
  for (int32_t c = 0; c < kCustomColorCharas; ++c)
    for (int32_t s = 0; s < kCustomColorSlots; ++s)
      for (int32_t p = 0; p < kCustomColorParts; ++p)
        destination[c * 64 + s * 8 + p] = static_cast<uint8_t>(live.rows[c][s][p] & 0xFF);
}

void CustomColor_Unpack(const uint8_t* packed, CustomColorTable* live) {
  for (int32_t c = 0; c < kCustomColorCharas; ++c)
    for (int32_t s = 0; s < kCustomColorSlots; ++s)
      for (int32_t p = 0; p < kCustomColorParts; ++p) live->rows[c][s][p] = packed[c * 64 + s * 8 + p];
}

void CustomColor_CopyPacked(const uint8_t* source, uint8_t* destination) {
  // memmove, unlike memcpy, allows the two tables to overlap.
  std::memmove(destination, source, kCustomColorPackedBytes);
}

// The slot comes before the character here, the reverse of the other functions. Slot 2 of
// character 20 gives (160 + 2) * 8 = 1,296, matching the layout PackCustomColorTable writes.
int32_t CustomColor_RowOffset(int32_t slot, int32_t chara) { return (chara * 8 + slot) * 8; }

int32_t CustomColor_GetVersion() { return g_live.rows[kCustomColorVersionChara][0][0]; }
void CustomColor_SetVersion(int32_t value) { g_live.rows[kCustomColorVersionChara][0][0] = value; }

bool CustomColor_Upgrade() {
  bool ran = false;
  // From version 2 the steps for characters 26 and 27 run and the version ends at 4. A version of
  // 4 or more runs none.
  for (int32_t v = CustomColor_GetVersion(); v >= 0 && v < kCustomColorCurrentVersion; ++v) {
    CustomColor_RestoreRows(kUpgradeCharas[v]);
    CustomColor_SetVersion(v + 1);
    ran = true;
  }
  return ran;
}

void CustomColor_ResetAll() {
  g_live = g_defaults;
  // Has to follow the copy, which also overwrites the version cell with the value in the defaults.
  CustomColor_SetVersion(0);
}

void CustomColor_RestoreRows(int32_t chara) {
  for (int32_t s = 0; s < kCustomColorSlots; ++s) CustomColor_RestoreRow(chara, s);
}

void CustomColor_RestoreRow(int32_t chara, int32_t slot) {
  if (!InTable(chara, slot)) return;
  // For character 63, slot 0 this replaces the table's version as well.
  for (int32_t p = 0; p < kCustomColorParts; ++p) g_live.rows[chara][slot][p] = g_defaults.rows[chara][slot][p];
}

int32_t SaveCustomColorTable(CPlayerResult* profile) {
  if (profile == nullptr) return 1;
  uint8_t packed[kCustomColorPackedBytes];
  PackCustomColorTable(packed, g_live);
  CustomColor_CopyPacked(packed, Packed(profile));
  return 1;
}

void CustomColor_LoadFromProfile(CPlayerResult* profile) {
  if (profile == nullptr) return;
  CustomColor_Unpack(Packed(profile), &g_live);
  // Saving stores the raised version in the profile; without it the next load would repeat the
  // steps and overwrite the player's colours for those characters again.
  if (CustomColor_Upgrade()) SaveCustomColorTable(profile);
}

bool CustomColor_GetEntry(const uint8_t* packed, int32_t chara, int32_t slot, int32_t out[8]) {
  if (packed == nullptr || !InTable(chara, slot)) {
    for (int32_t p = 0; p < kCustomColorParts; ++p) out[p] = 0;
    return false;
  }
  const uint8_t* row = packed + CustomColor_RowOffset(slot, chara);
  // The bytes come back as stored, 0 to 255, without a check against kCustomColorPartMax.
  for (int32_t p = 0; p < kCustomColorParts; ++p) out[p] = row[p];
  return true;
}

void SetCustomColorEntry(int32_t chara, int32_t color, const int32_t values[8], CPlayerResult* profile) {
  if (profile == nullptr || values == nullptr || color < kFirstCustomColorNumber) return;
  // Colour 42 is slot 0 and 49 is slot 7; colour 50 would be slot 8, which InTable refuses.
  if (!InTable(chara, color - kFirstCustomColorNumber)) return;
  WriteOnlyRow(chara, color - kFirstCustomColorNumber, values, profile);
}

void ApplyNetCustomColor(int32_t chara, const int32_t record[8], CPlayerResult* profile) {
  if (profile == nullptr || record == nullptr) return;
  const int32_t color = record[1];
  if (color < kFirstCustomColorNumber || !InTable(chara, color - kFirstCustomColorNumber)) return;
  const int32_t parts[8] = {record[2], record[3], record[4], record[5], record[6], record[7], 0, 0};
  WriteOnlyRow(chara, color - kFirstCustomColorNumber, parts, profile);
}

int32_t GetPlayerCustomColorEntry(int32_t chara, int32_t color, int32_t out[8], const CPlayerResult* profile) {
  if (profile == nullptr) return 0;
  // Colour 40 answers -2, which is nonzero, so only an answer of exactly 1 means that out holds a
  // row from the profile.
  if (color < kFirstCustomColorNumber) return color - kFirstCustomColorNumber;
  return CustomColor_GetEntry(Packed(profile), chara, color - kFirstCustomColorNumber, out) ? 1 : 0;
}

}  // namespace save
