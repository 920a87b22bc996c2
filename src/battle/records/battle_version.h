// Public header of src/battle/records (namespace battle).
// The battle data version: the file version read at start-up from
// "grpdat/Network/csv/ver_btl.txt" (one number: 123 is 1.2.3) and the
// current version that the round announcement shows. A valid version has a
// major part of 0 to 99 and minor and patch parts of 0 to 9; anything else
// is 0.0.0.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace battle {

struct BtlRecordsState;

struct BtlVersion {
  int32_t major = 0, minor = 0, patch = 0;
};

// The version of a text as the file holds it: its leading number v (as atoi
// reads it) gives v / 100, v / 10 mod 10, v mod 10; an empty text, a
// negative number or a major part of 100 or more gives 0.0.0.
BtlVersion BtlVersion_Parse(const std::string& text);
// Reads the file into the file version (0.0.0 when it is missing) and
// returns it.
BtlVersion BtlVersion_ReadFile(BtlRecordsState& records);
// The current version, 0.0.0 unless every part is in range.
void BtlVersion_Set(BtlRecordsState& records, int32_t major, int32_t minor, int32_t patch);
// The file version becomes the current version.
void BtlVersion_RestoreFile(BtlRecordsState& records);
void BtlVersion_Clear(BtlRecordsState& records);
BtlVersion BtlVersion_Get(BtlRecordsState& records);
// The current version's digits; returns the patch.
int32_t BtlVersion_GetDigits(BtlRecordsState& records, int32_t* major_tens, int32_t* major_ones, int32_t* minor, int32_t* patch);
// The current major part is 0.
bool BtlVersion_IsZero(BtlRecordsState& records);
int32_t BtlVersion_GetFileMajor(BtlRecordsState& records);
int32_t BtlVersion_GetFileMinor(BtlRecordsState& records);
int32_t BtlVersion_GetFilePatch(BtlRecordsState& records);
// value / 100, value / 10 mod 10, value mod 10.
void BtlVersion_Split(int32_t value, int32_t* major, int32_t* minor, int32_t* patch);
// Both at most 9.
bool BtlVersion_IsValidDigits(int32_t minor, int32_t patch);

}  // namespace battle
