/*
 * Keeps the button assignments of four pad slots and a system configuration, and turns raw pad
 * button states into attack bits through them. At start-up LoadPadConfigs sets defaults, reads the
 * settings file through a temporary CPadSetting_Manager and copies its two rows into slots 0 and
 * 1. ApplySavedPadAssignments can later replace all four slots. Assignments are stored unchecked,
 * and the queries skip values that name no pad button, so bad stored data cannot index past a
 * snapshot's buttons.
 */
#include "input/pad_config.h"

#include <cstring>

#include "core/save_file.h"
#include "input/pad_input.h"

using namespace core;

namespace input {

namespace {

// Entries 0 to 3 carry one attack bit each, 4 to 8 a combination with no default button, and 9 to
// 11 are system buttons whose bits are 0, so they add nothing to a query.
const LogicalButtonEntry kLogicalTable[12] = {
    {0, 0, 1, "弱（Ａ）"},       {0, 1, 2, "中（Ｂ）"},   {0, 2, 4, "強（Ｃ）"},      {0, 3, 8, "EX（Ｄ）"},
    {0, -1, 3, "Ａ+Ｂ"},         {0, -1, 9, "Ａ+Ｄ"},     {0, -1, 6, "Ｂ+Ｃ"},        {0, -1, 7, "Ａ+Ｂ+Ｃ"},
    {0, -1, 15, "Ａ+Ｂ+Ｃ+Ｄ"},  {1, 9, 0, "リスタート"}, {1, 11, 0, "FN1"},          {1, 10, 0, "FN2"},
};
const LogicalButtonEntry kBlankEntry = {0, -1, 0, ""};

// The index is a list position, not a button number: index 8 is button 10 and index 10 is button
// 9. Button 8 has no row.
const PadButtonName kPadButtonNames[11] = {
    {0, "□ボタン"},   {1, "△ボタン"},   {2, "○ボタン"},   {3, "×ボタン"},   {4, "Ｒ１ボタン"}, {5, "Ｌ１ボタン"},
    {6, "Ｒ２ボタン"}, {7, "Ｌ２ボタン"}, {10, "Ｒ３ボタン"}, {11, "Ｌ３ボタン"}, {9, "BACK"},
};
const PadButtonName kBlankName = {-1, ""};

bool ValidButton(int32_t b) { return b >= 0 && b < 32; }

CPadConfigSys g_pad_configs[4];
CPadConfigSys g_system_config;

int32_t ReadLe32(const uint8_t* p) {
  // Bytes are joined as unsigned values, so shifting the top byte cannot overflow a signed int;
  // four 0xFF bytes come out as -1.
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

}  // namespace

const LogicalButtonEntry& GetLogicalButton(int32_t entry) {
  return entry >= 0 && entry < 12 ? kLogicalTable[entry] : kBlankEntry;
}

const PadButtonName& GetPadButtonName(int32_t index) {
  return index >= 0 && index < 11 ? kPadButtonNames[index] : kBlankName;
}

void CPadConfigSys::ResetToDefaults() {
  for (int32_t i = 0; i < kLogicalButtons; ++i) {
    // Only entries 0 to 9 take their default, so 10 and 11 become -1 although the table names
    // buttons for them. A new CPadSettingWindow does take those two defaults.
    assignments_[i] = i < kQueriedButtons ? kLogicalTable[i].default_button : -1;
  }
}

int32_t CPadConfigSys::GetButton(int32_t entry) const {
  if (entry < 0 || entry >= kQueriedButtons) return -1;
  // A stored value outside the pad's buttons is no assignment.
  return ValidButton(assignments_[entry]) ? assignments_[entry] : -1;
}

void CPadConfigSys::SetAssignment(int32_t entry, int32_t button) {
  if (entry >= 0 && entry < kLogicalButtons) assignments_[entry] = button;
}

int32_t CPadConfigSys::GetPushedButtons(const CPadSnapshot& snap, int32_t ignore) const {
  int32_t bits = 0;
  for (int32_t i = 0; i < kQueriedButtons; ++i) {
    const int32_t b = assignments_[i];
    if (!ValidButton(b)) continue;
    if ((ignore & 1) && IsDecideButtonBit(b)) continue;
    if ((ignore & 2) && IsCancelButtonBit(b)) continue;
    // Several entries can add up: A (1) and the B+C entry (6) pushed together give 7. An ignored
    // decide or cancel button adds nothing, whichever entry it is assigned to.
    if (snap.buttons[b] & kPadPushed) bits |= kLogicalTable[i].bits;
  }
  return bits;
}

int32_t CPadConfigSys::GetHeldButtons(const uint8_t buttons[32]) const {
  int32_t bits = 0;
  for (int32_t i = 0; i < kQueriedButtons; ++i) {
    const int32_t b = assignments_[i];
    if (kLogicalTable[i].system_flag != 0 || !ValidButton(b)) continue;
    if (buttons[b] & kPadHeld) bits |= kLogicalTable[i].bits;
  }
  return bits;
}

int32_t CPadConfigSys::GetHeldButtonsAll(const CPadSnapshot& snap) const {
  int32_t bits = 0;
  for (int32_t i = 0; i < kQueriedButtons; ++i) {
    const int32_t b = assignments_[i];
    // Entry 9 is not skipped here as in GetHeldButtons, but its bits are 0, so it changes nothing.
    if (ValidButton(b) && (snap.buttons[b] & kPadHeld)) bits |= kLogicalTable[i].bits;
  }
  return bits;
}

// The mask wraps instead of rejecting: pad 5 gives slot 1 and -1 gives slot 3.
CPadConfigSys& GetPadConfig(int32_t pad) { return g_pad_configs[pad & 3]; }
CPadConfigSys& GetSystemPadConfig() { return g_system_config; }

CPadSettingWindow::CPadSettingWindow() {
  for (int32_t i = 0; i < kLogicalButtons; ++i) assignments_[i] = GetLogicalButton(i).default_button;
}
void CPadSettingWindow::SetAssignments(const int32_t in[32]) {
  for (int32_t i = 0; i < kLogicalButtons; ++i) assignments_[i] = in[i];
}
void CPadSettingWindow::GetAssignments(int32_t out[32]) const {
  for (int32_t i = 0; i < kLogicalButtons; ++i) out[i] = assignments_[i];
}
void CPadSettingWindow::SetAssignment(int32_t entry, int32_t value) {
  if (entry >= 0 && entry < kLogicalButtons) assignments_[entry] = value;
}

bool ParsePadSettingFile(const uint8_t* data, size_t size, int32_t rows[2][32]) {
  // An empty file holds no assignments at all; reading it as 64 zeros would
  // put every button of both players on pad button 0.
  if (data == nullptr || size == 0) return false;
  // A shorter file leaves the missing ints 0; bytes past the two rows are
  // not ours. Values are kept as stored: the queries treat anything but
  // -1..31 as unassigned, so one odd value costs one entry, not the file.
  uint8_t image[kPadSettingFileSize] = {};
  std::memcpy(image, data, size < kPadSettingFileSize ? size : kPadSettingFileSize);
  // The int at position 33, bytes 132 to 135, lands in rows[1][1].
  for (size_t i = 0; i < 64; ++i) rows[i / 32][i % 32] = ReadLe32(image + i * 4);
  return true;
}

std::vector<uint8_t> WritePadSettingFile(const int32_t rows[2][32]) {
  std::vector<uint8_t> out;
  out.reserve(kPadSettingFileSize);
  for (int r = 0; r < 2; ++r) {
    for (int i = 0; i < 32; ++i) {
      const uint32_t v = static_cast<uint32_t>(rows[r][i]);
      // Low byte first, whatever the machine's byte order, to match ReadLe32: 9 is written as 09
      // 00 00 00.
      for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
    }
  }
  return out;
}

bool SavePadSettingFile(const int32_t rows[2][32]) {
  const std::string path = ResolveSavePath(kPadSettingPath);
  const size_t slash = path.find_last_of('/');
  // The folder has to exist before the file can be written into it. The return value comes from
  // ReplaceHostFile alone.
  if (slash != std::string::npos) CreateHostFolders(path.substr(0, slash));
  const std::vector<uint8_t> bytes = WritePadSettingFile(rows);
  return ReplaceHostFile(path, bytes.data(), bytes.size());
}

int32_t CPadSetting_Manager::LoadPadSetting() {
  std::vector<uint8_t> bytes;
  if (ReadHostFile(ResolveSavePath(kPadSettingPath), &bytes)) {
    int32_t rows[2][32];
    // The windows stay as they were only when the file cannot be read or is empty. A short file
    // still fills both, with 0 for each missing int.
    if (ParsePadSettingFile(bytes.data(), bytes.size(), rows)) {
      windows_[0].SetAssignments(rows[0]);
      windows_[1].SetAssignments(rows[1]);
    }
  }
  // The same value comes back whether or not a file was read, so it says nothing about success.
  return 64;
}

void CPadSetting_Manager::GetAssignments(int32_t window, int32_t out[32]) const {
  windows_[window & 1].GetAssignments(out);
}

void LoadPadConfigs() {
  // Defaults go in first because the file reaches only slots 0 and 1; slots 2 and 3 and the system
  // configuration keep them.
  for (CPadConfigSys& c : g_pad_configs) c.ResetToDefaults();
  g_system_config.ResetToDefaults();
  CPadSetting_Manager manager;
  manager.LoadPadSetting();
  for (int32_t w = 0; w < 2; ++w) {
    int32_t row[32];
    manager.GetAssignments(w, row);
    // Entries from 10 up are set to -1 even if the file holds values for them.
    for (int32_t i = 0; i < kLogicalButtons; ++i) g_pad_configs[w].SetAssignment(i, i < kQueriedButtons ? row[i] : -1);
  }
}

void ApplySavedPadAssignments(const int8_t saved[4][12]) {
  for (int32_t c = 0; c < 4; ++c) {
    // Entries 10 and 11 are kept here, unlike in LoadPadConfigs. The bit queries stop at entry 9,
    // so only Assignment returns them. The system configuration is left alone.
    for (int32_t i = 0; i < kLogicalButtons; ++i) g_pad_configs[c].SetAssignment(i, i < 12 ? saved[c][i] : -1);
  }
}

}  // namespace input
