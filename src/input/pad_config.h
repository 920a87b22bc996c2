// Public header of src/input (namespace input).
// Pad button configuration: which pad button (0..31) carries each logical
// button (the four attacks, their combinations, restart, two function
// buttons), one configuration per pad slot plus a system configuration, and
// the pad settings file "./winsave/_save_padsetting.dat" below the save root:
// 256 bytes, 64 little-endian int32, player 1's 32 assignments then player
// 2's, each a pad button 0..31 or -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace input {

struct CPadSnapshot;

inline constexpr int kLogicalButtons = 32;
inline constexpr int kQueriedButtons = 10;  // only entries 0..9 answer the bit queries
inline constexpr size_t kPadSettingFileSize = 256;
inline constexpr const char* kPadSettingPath = "./winsave/_save_padsetting.dat";

struct LogicalButtonEntry {
  int32_t system_flag;     // 0 battle button, 1 system button
  int32_t default_button;  // -1 none
  int32_t bits;
  const char* name;        // UTF-8
};
const LogicalButtonEntry& GetLogicalButton(int32_t entry);  // blank past 11

struct PadButtonName {
  int32_t button;  // -1 none
  const char* name;
};
const PadButtonName& GetPadButtonName(int32_t index);  // 32 entries

class CPadConfigSys {
 public:
  CPadConfigSys() { ResetToDefaults(); }
  virtual ~CPadConfigSys() = default;

  // Entry i = the table's default for i = 0..9, -1 after.
  void ResetToDefaults();
  int32_t GetButton(int32_t entry) const;  // entries 0..9, else -1
  void SetAssignment(int32_t entry, int32_t button);
  int32_t Assignment(int32_t entry) const { return assignments_[entry & 31]; }
  // Bits of the entries whose button the snapshot pushed this frame. ignore
  // bit 0 skips the decide button, bit 1 the cancel button.
  int32_t GetPushedButtons(const CPadSnapshot& snap, int32_t ignore) const;
  // Bits of the battle entries (system flag 0) whose button is held.
  int32_t GetHeldButtons(const uint8_t buttons[32]) const;
  // Bits of every entry whose button the snapshot holds.
  int32_t GetHeldButtonsAll(const CPadSnapshot& snap) const;

 private:
  int32_t assignments_[kLogicalButtons] = {};
};

CPadConfigSys& GetPadConfig(int32_t pad);  // pad slots 0..3 (masked)
CPadConfigSys& GetSystemPadConfig();

class CPadSettingWindow {
 public:
  CPadSettingWindow();
  virtual ~CPadSettingWindow() = default;
  void SetAssignments(const int32_t in[32]);
  void GetAssignments(int32_t out[32]) const;
  void SetAssignment(int32_t entry, int32_t value);

 private:
  int32_t assignments_[kLogicalButtons];
};

class CPadSetting_Manager {
 public:
  virtual ~CPadSetting_Manager() = default;
  // Fills both windows from the pad settings file; a missing file, a file
  // of the wrong size or one with a code outside -1..31 leaves the defaults.
  // Returns 64.
  int32_t LoadPadSetting();
  void GetAssignments(int32_t window, int32_t out[32]) const;
  CPadSettingWindow& Window(int32_t w) { return windows_[w & 1]; }

 private:
  CPadSettingWindow windows_[2];
};

// The file's two rows: a shorter file reads its missing ints as 0, values
// are kept as stored (the queries treat anything but -1..31 as unassigned).
// False (rows untouched) for an empty file.
bool ParsePadSettingFile(const uint8_t* data, size_t size, int32_t rows[2][32]);
std::vector<uint8_t> WritePadSettingFile(const int32_t rows[2][32]);
// Replaces the file under the save root; false when the write fails.
bool SavePadSettingFile(const int32_t rows[2][32]);

// Start-up: defaults everywhere, then configurations 0 and 1 take entries
// 0..9 of the file's rows.
void LoadPadConfigs();
// The option pages' saved assignments: 12 signed bytes per configuration,
// entries 12..31 become -1.
void ApplySavedPadAssignments(const int8_t saved[4][12]);

}  // namespace input
