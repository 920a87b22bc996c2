/*
 * Turns a decimal number into a three-part version and keeps two versions in the battle records:
 * the one read from the file and the current one. Reading the file fills only the file version; it
 * becomes current when BtlVersion_RestoreFile copies it, so the read has to come first. Parsing
 * and setting share one range check, so what they store is either wholly in range or 0.0.0.
 */
#include "battle/records/battle_version.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/game_file.h"
#include "battle/records/records_state.h"

namespace battle {

using namespace core;

namespace {

bool InRange(int32_t major, int32_t minor, int32_t patch) {
  return major >= 0 && major <= 99 && minor >= 0 && minor <= 9 && patch >= 0 && patch <= 9;
}

}  // namespace

BtlVersion BtlVersion_Parse(const std::string& text) {
  BtlVersion version;
  if (text.empty()) return version;
  // atoi's value, without atoi's overflow; the text need not end in a NUL
  // where the number ends.
  errno = 0;
  // Text without a leading number gives 0 and so ends as 0.0.0; whatever follows the digits is
  // ignored.
  const long parsed = std::strtol(text.c_str(), nullptr, 10);
  // A negative number would give negative digits: no version.
  if (parsed < 0 || parsed > INT_MAX) return version;
  int32_t major = 0, minor = 0, patch = 0;
  BtlVersion_Split(static_cast<int32_t>(parsed), &major, &minor, &patch);
  // After the split minor and patch are single digits, so only the major part can fail here: 12345
  // splits into 123, 4 and 5 and is refused.
  if (!InRange(major, minor, patch)) return version;
  version.major = major;
  version.minor = minor;
  version.patch = patch;
  return version;
}

BtlVersion BtlVersion_ReadFile(BtlRecordsState& records) {
  std::string text;
  // Clearing drops anything a failed read left behind, so the parse gives 0.0.0.
  if (!ReadGameFileText("grpdat/Network/csv/ver_btl.txt", &text)) text.clear();
  records.file_version = BtlVersion_Parse(text);
  return records.file_version;
}

void BtlVersion_Set(BtlRecordsState& records, int32_t major, int32_t minor, int32_t patch) {
  records.current_version = InRange(major, minor, patch) ? BtlVersion{major, minor, patch} : BtlVersion{};
}

void BtlVersion_RestoreFile(BtlRecordsState& records) { records.current_version = records.file_version; }
void BtlVersion_Clear(BtlRecordsState& records) { records.current_version = BtlVersion{}; }
BtlVersion BtlVersion_Get(BtlRecordsState& records) { return records.current_version; }

int32_t BtlVersion_GetDigits(BtlRecordsState& records, int32_t* major_tens, int32_t* major_ones, int32_t* minor, int32_t* patch) {
  const BtlVersion& v = records.current_version;
  // Major 12 gives tens 1 and ones 2; a null pointer skips that digit.
  if (major_tens != nullptr) *major_tens = v.major / 10;
  if (major_ones != nullptr) *major_ones = v.major % 10;
  if (minor != nullptr) *minor = v.minor;
  if (patch != nullptr) *patch = v.patch;
  return v.patch;
}

bool BtlVersion_IsZero(BtlRecordsState& records) { return records.current_version.major == 0; }
int32_t BtlVersion_GetFileMajor(BtlRecordsState& records) { return records.file_version.major; }
int32_t BtlVersion_GetFileMinor(BtlRecordsState& records) { return records.file_version.minor; }
int32_t BtlVersion_GetFilePatch(BtlRecordsState& records) { return records.file_version.patch; }

void BtlVersion_Split(int32_t value, int32_t* major, int32_t* minor, int32_t* patch) {
  *major = value / 100;
  *minor = value / 10 % 10;
  *patch = value % 10;
}

bool BtlVersion_IsValidDigits(int32_t minor, int32_t patch) { return minor <= 9 && patch <= 9; }

}  // namespace battle
