/*
 * Fills the system-data image and saves it through a small per-frame state machine. The caller
 * serializes into its own buffer, hands it over with SysDataSaveFlow_SetImage, then starts step 0,
 * which opens the dialog and arms the write. The next UpdateSysDataDialog writes the file, and the
 * one after clears save_running. The shared g_flow keeps the buffer's address, not a copy, so the
 * buffer must stay alive and unchanged until the write has run.
 */
#include "scene/sysdata_save_flow.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/gzip_file.h"
#include "core/settings.h"
#include "scene/framework_scene_seams.h"
#include "scene/scene_dlg.h"
#include "scene/sys_save_data.h"

namespace {

// Fifteen characters plus the terminating NUL make 16 bytes, which fills the header exactly up to
// the version at offset 16.
constexpr char kMagic[] = "ZAVKT-SaveData ";
constexpr uint32_t kTrailerMagic = 0xFDB97531u;
// 514021 + 32 = 514053, so the trailer is the last 32 bytes of the image.
constexpr size_t kTrailerOffset = 514021;
// Message without input: the player waits while the file is written.
constexpr int32_t kSaveDialogKind = 4;

enum class Phase { kIdle, kWrite, kClosing };

struct FlowState {
  Phase phase = Phase::kIdle;
  const uint8_t* image = nullptr;
  size_t size = 0;
  bool valid = false;
  int32_t last_result = 0;
  std::string file_name;
};
FlowState g_flow;
SaveRecordWriter g_record_writer;

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Only the trailer is big-endian: kTrailerMagic is stored as FD B9 75 31, while the header's
// version 29 is stored as 1D 00 00 00.
void PutBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

bool WriteImageFile() {
  // The size must match exactly here, although SerializeSysData also accepts a larger buffer; pass
  // the image size, not the buffer's capacity.
  if (!g_flow.valid || g_flow.image == nullptr || g_flow.size != kSysDataImageBytes) {
    std::fprintf(stderr, "SYS-DATA: no complete image to save; the file is left as it was\n");
    return false;
  }
  EnsureSaveFolder();
  g_flow.file_name = GetSaveFolderPath(true) + "\\SYS-DATA";
  SaveGzipFile(g_flow.file_name.c_str(), g_flow.image, static_cast<uint32_t>(g_flow.size));
  // The outcome is taken from the gzip layer's status after the call; any status but idle counts
  // as a failed save.
  return GetGzipStatus() == kGzipIdle;
}

}  // namespace

bool SerializeSysData(uint8_t* image, size_t size) {
  if (image == nullptr || size < kSysDataImageBytes) return false;
  // Clearing first gives every byte not set below a defined zero, including offsets 32 to 35 and
  // the unset trailer words.
  std::memset(image, 0, kSysDataImageBytes);
  std::memcpy(image, kMagic, sizeof kMagic);
  PutLe32(image + 16, kSysDataVersion);
  PutLe32(image + 20, 0);
  PutLe32(image + 24, 0x1234);
  PutLe32(image + 28, kSysDataImageBytes);
  // The local time of writing, as year, month, day of week, day, hour,
  // minute, second and milliseconds.
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm counts years from 1900 and months from 0, so March 2024 (124, 2) is stored as 2024 and 3.
  // The milliseconds stay 0 because time() has whole seconds.
  const uint16_t fields[8] = {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
                              static_cast<uint16_t>(t.tm_wday),        static_cast<uint16_t>(t.tm_mday),
                              static_cast<uint16_t>(t.tm_hour),        static_cast<uint16_t>(t.tm_min),
                              static_cast<uint16_t>(t.tm_sec),         0};
  for (int i = 0; i < 8; ++i) PutLe16(image + 36 + 2 * i, fields[i]);
  // Trailer: the talk settings A = 1 (the player advances messages), B = 0.
  uint8_t* trailer = image + kTrailerOffset;
  PutBe32(trailer, kTrailerMagic);
  PutBe32(trailer + 8, 1);
  PutBe32(trailer + 12, 0);
  return true;
}

void SysDataSaveFlow_SetImage(const uint8_t* image, size_t size, bool valid) {
  g_flow.image = image;
  g_flow.size = size;
  g_flow.valid = valid;
}

void RunSysDataDialogStep(int32_t step) {
  if (step != 0) {
    ReportSeamOnce("RunSysDataDialogStep (load and takeover steps)");
    return;
  }
  CSceneMessageDlg* dlg = CreateSaveDialog();
  dlg->Open(kSaveDialogKind, 0);
  dlg->BeginOpen();
  g_flow.phase = Phase::kWrite;
}

void UpdateSysDataDialog() {
  CSceneMessageDlg* dlg = GetSaveDialog();
  // The dialog advances before the phase is handled, so a Close issued below is first processed by
  // Update on a later frame.
  if (dlg != nullptr && !dlg->IsIdle()) dlg->Update();
  switch (g_flow.phase) {
    case Phase::kIdle: return;
    case Phase::kWrite:
      g_flow.last_result = WriteImageFile() ? 1 : -1;
      if (g_flow.last_result < 0) std::fprintf(stderr, "SYS-DATA: the save failed\n");
      if (dlg != nullptr) dlg->Close(true);
      g_flow.phase = Phase::kClosing;
      return;
    // Waits one frame after the write, not for the dialog to become idle.
    case Phase::kClosing:
      g_flow.phase = Phase::kIdle;
      sysdata::Flow().save_running = 0;
      return;
  }
}

int32_t SysDataSaveFlow_LastResult() { return g_flow.last_result; }
// The pointer lasts only until the next write or reset changes the string; before the first write
// it reads "".
const char* SysDataSaveFlow_FileName() { return g_flow.file_name.c_str(); }

void SysDataSaveFlow_Reset() { g_flow = FlowState{}; }

void SetSaveRecordWriter(SaveRecordWriter writer) { g_record_writer = std::move(writer); }

bool WriteSaveRecord(SaveDataRecord record) {
  static const char* const kNames[6] = {
      "CSaveData_ScoreRank::WriteFile",   "CSaveData_VsWinRank::WriteFile",     "CSaveData_CharaResult::WriteFile",
      "CSaveData_GameSetting::WriteFile", "CSaveData_GameSettingEx::WriteFile", "CSaveData_SoundSetting::WriteFile",
  };
  // An installed writer receives the record unchecked; the range test below only protects the
  // index into kNames.
  if (g_record_writer) return g_record_writer(record);
  if (record >= 0 && record < 6) ReportSeamOnce(kNames[record]);
  return false;
}
