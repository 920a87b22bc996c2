// Public header of src/save (namespace save): the custom colour table.
//
// Every character has 42 ordinary colours (0 to 41) and 8 custom colours
// (42 to 49) that the player composes: a row of 8 part colours, each an
// ordinary colour 0 to 21 (part 0 the base, parts 1 to 7 overlays). The
// live table holds 64 characters x 8 slots of such rows; packed it is 4,096
// bytes, byte (character x 64 + slot x 8 + part), kept in the profile's
// block at byte 10,240 (profile_block::kColorTable). The part-0 value of character 63's slot
// 0 (a character number nobody uses) is the table's version: loading a
// profile raises it step by step to the current 4, each step giving one
// character its default custom colours again.
//
// The default table comes from the colour edit information file (its
// reader hands the rows in with CustomColor_SetDefaultRow). Game thread only.
#pragma once

#include <cstdint>

struct CPlayerResult;

namespace save {

inline constexpr int32_t kCustomColorCharas = 64;
inline constexpr int32_t kCustomColorSlots = 8;
inline constexpr int32_t kCustomColorParts = 8;
inline constexpr int32_t kFirstCustomColorNumber = 42;
inline constexpr int32_t kLastCustomColorNumber = 49;
inline constexpr int32_t kCustomColorPackedBytes = 4096;
inline constexpr int32_t kCustomColorVersionChara = 63;
inline constexpr int32_t kCustomColorCurrentVersion = 4;
// Part colours are ordinary colours 0..21.
inline constexpr int32_t kCustomColorPartMax = 21;

using CustomColorRow = int32_t[kCustomColorParts];
struct CustomColorTable {
  int32_t rows[kCustomColorCharas][kCustomColorSlots][kCustomColorParts] = {};
};

// The working table and the defaults.
CustomColorTable& CustomColor_Live();
CustomColorTable& CustomColor_Defaults();
// One default row from the information file: parts outside 0..21 read as
// 0; nothing for a character or slot outside the table.
void CustomColor_SetDefaultRow(int32_t chara, int32_t slot, const int32_t* parts, int32_t count);
void CustomColor_ClearDefaults();

// Packing copies the low byte of each part; unpacking widens them again.
void PackCustomColorTable(uint8_t* destination, const CustomColorTable& live);
void CustomColor_Unpack(const uint8_t* packed, CustomColorTable* live);
void CustomColor_CopyPacked(const uint8_t* source, uint8_t* destination);
int32_t CustomColor_RowOffset(int32_t slot, int32_t chara);
constexpr int32_t CustomColor_PackedSize() { return kCustomColorPackedBytes; }

int32_t CustomColor_GetVersion();
void CustomColor_SetVersion(int32_t value);
// The version steps: 0 resets character 20, 1 character 25, 2 character
// 26, 3 character 27, each raising the version by one. True when any ran.
bool CustomColor_Upgrade();
// The live table becomes the defaults, version 0.
void CustomColor_ResetAll();
void CustomColor_RestoreRows(int32_t chara);
void CustomColor_RestoreRow(int32_t chara, int32_t slot);

// The live table packed into the profile; always 1.
int32_t SaveCustomColorTable(CPlayerResult* profile);
// The profile's table into the live one, upgraded (and saved back when the
// upgrade changed it).
void CustomColor_LoadFromProfile(CPlayerResult* profile);

// A packed table's row (false and a zero row for a character above 63 or a
// slot above 7, or a negative one).
bool CustomColor_GetEntry(const uint8_t* packed, int32_t chara, int32_t slot, int32_t out[8]);

// The profile entries a replay or a network battle installs for each side.
// Each writes one row into an otherwise zeroed table (version included), as
// the per-side profile copies hold only what the side plays with. Colour
// numbers below 42 change nothing; a character outside 0..63 or a colour
// above 49 would land outside the table and changes nothing either.
void SetCustomColorEntry(int32_t chara, int32_t color, const int32_t values[8], CPlayerResult* profile);
// The received record: word 1 the colour number, words 2..7 parts 0..5
// (parts 6 and 7 zero).
void ApplyNetCustomColor(int32_t chara, const int32_t record[8], CPlayerResult* profile);
// Colour numbers below 42 answer the negative difference (row untouched);
// others what CustomColor_GetEntry answers (1 or 0). 0 for no profile.
int32_t GetPlayerCustomColorEntry(int32_t chara, int32_t color, int32_t out[8], const CPlayerResult* profile);

}  // namespace save
