#include "save/sysdata_save_flow.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/gzip_file.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "save/sys_save_data.h"
#include "scene/not_built.h"
#include "scene/scene_dlg.h"

using namespace core;
using namespace scene;

namespace save {

namespace {

constexpr char kMagic[] = "ZAVKT-SaveData ";
constexpr char kOtherMagic[] = "ZAVpw-SaveData ";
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

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The records between the header and the trailer belong to the save-data
// layer, which this image does not lay out yet; nor does the live record hold
// the header's play-point total and boot marker or the trailer's two talk
// settings. A stored file's records and those values are carried over
// unchanged, and a stored file that cannot be read is never replaced: either
// would lose the player's progress (a lost boot marker brings the unskippable
// boot logos back).
bool CarryOverStoredBlocks(const std::string& file_name, std::vector<uint8_t>* image) {
  CheckSaveFileExists(file_name.c_str());
  const bool exists = GetSaveFileExistsResult() == kSaveFileExists;
  SetGzipStatus(kGzipIdle);
  if (!exists) {
    // The check opens the file, so one that is there but may not be read
    // looks missing; it is a stored file all the same.
    std::error_code ec;
    if (std::filesystem::status(ResolveSavePath(file_name), ec).type() == std::filesystem::file_type::regular) {
      std::fprintf(stderr, "SYS-DATA: the stored file cannot be read; it is kept and nothing is saved\n");
      return false;
    }
    return true;
  }
  std::vector<uint8_t> stored(kSysDataImageBytes);
  LoadGzipFile(file_name.c_str(), stored.data(), kSysDataImageBytes);
  if (GetGzipStatus() != kGzipIdle || !IsSysDataImageSound(stored.data(), stored.size())) {
    SetGzipStatus(kGzipIdle);
    std::fprintf(stderr, "SYS-DATA: the stored file cannot be read; it is kept and nothing is saved\n");
    return false;
  }
  std::memcpy(image->data() + SysDataHeader::kBytes, stored.data() + SysDataHeader::kBytes,
              kTrailerOffset - SysDataHeader::kBytes);
  SysDataHeader stored_header, header;
  ReadSysDataHeader(stored.data(), stored.size(), &stored_header);
  ReadSysDataHeader(image->data(), image->size(), &header);
  header.points = stored_header.points;
  header.boot_marker = stored_header.boot_marker;
  WriteSysDataHeader(header, image->data());
  SysDataTrailer stored_trailer, trailer;
  ReadSysDataTrailer(stored.data() + kTrailerOffset, stored.size() - kTrailerOffset, &stored_trailer);
  ReadSysDataTrailer(image->data() + kTrailerOffset, image->size() - kTrailerOffset, &trailer);
  SysDataTrailerTalkSettings(stored_trailer, &trailer.talk_a, &trailer.talk_b);
  WriteSysDataTrailer(trailer, image->data() + kTrailerOffset);
  return true;
}

bool WriteImageFile() {
  // An image whose header or trailer does not read back sound would
  // replace a good save with a broken one.
  if (!g_flow.valid || !IsSysDataImageSound(g_flow.image, g_flow.size)) {
    std::fprintf(stderr, "SYS-DATA: no complete image to save; the file is left as it was\n");
    return false;
  }
  EnsureSaveFolder();
  g_flow.file_name = GetSaveFolderPath(true) + "\\SYS-DATA";
  std::vector<uint8_t> image(g_flow.image, g_flow.image + g_flow.size);
  if (!CarryOverStoredBlocks(g_flow.file_name, &image)) return false;
  SaveGzipFile(g_flow.file_name.c_str(), image.data(), static_cast<uint32_t>(image.size()));
  return GetGzipStatus() == kGzipIdle;
}

}  // namespace

bool ReadSysDataHeader(const uint8_t* data, size_t size, SysDataHeader* out) {
  if (data == nullptr || out == nullptr || size < SysDataHeader::kBytes) return false;
  SysDataHeader h;
  std::memcpy(h.magic, data, sizeof h.magic);
  h.version = GetLe32(data + 16);
  h.zero = GetLe32(data + 20);
  h.tag = GetLe32(data + 24);
  h.image_size = GetLe32(data + 28);
  h.unused = GetLe32(data + 32);
  for (int i = 0; i < 8; ++i) h.time[i] = GetLe16(data + 36 + 2 * i);
  h.points = GetLe32(data + 52);
  h.unused_byte = data[56];
  h.boot_marker = GetLe32(data + 57);
  *out = h;
  return true;
}

void WriteSysDataHeader(const SysDataHeader& h, uint8_t* out) {
  std::memcpy(out, h.magic, sizeof h.magic);
  PutLe32(out + 16, h.version);
  PutLe32(out + 20, h.zero);
  PutLe32(out + 24, h.tag);
  PutLe32(out + 28, h.image_size);
  PutLe32(out + 32, h.unused);
  for (int i = 0; i < 8; ++i) PutLe16(out + 36 + 2 * i, h.time[i]);
  PutLe32(out + 52, h.points);
  out[56] = h.unused_byte;
  PutLe32(out + 57, h.boot_marker);
}

bool ReadSysDataTrailer(const uint8_t* data, size_t size, SysDataTrailer* out) {
  if (data == nullptr || out == nullptr || size < SysDataTrailer::kBytes) return false;
  SysDataTrailer t;
  t.magic = GetBe32(data);
  t.zero = GetBe32(data + 4);
  t.talk_a = GetBe32(data + 8);
  t.talk_b = GetBe32(data + 12);
  std::memcpy(t.reserved, data + 16, sizeof t.reserved);
  *out = t;
  return true;
}

void WriteSysDataTrailer(const SysDataTrailer& t, uint8_t* out) {
  PutBe32(out, t.magic);
  PutBe32(out + 4, t.zero);
  PutBe32(out + 8, t.talk_a);
  PutBe32(out + 12, t.talk_b);
  std::memcpy(out + 16, t.reserved, sizeof t.reserved);
}

bool IsSysDataHeaderValid(const SysDataHeader& h) {
  // Compared as NUL-terminated text within the 16 bytes.
  const std::string magic(h.magic, strnlen(h.magic, sizeof h.magic));
  return h.image_size == kSysDataImageBytes && (magic == kMagic || magic == kOtherMagic) &&
         h.version == kSysDataVersion;
}

void SysDataTrailerTalkSettings(const SysDataTrailer& t, uint32_t* a, uint32_t* b) {
  const bool sound = t.magic == SysDataTrailer::kMagic && t.zero == 0 && t.talk_a <= 1 && t.talk_b <= 1;
  if (a != nullptr) *a = sound ? t.talk_a : 1;
  if (b != nullptr) *b = sound ? t.talk_b : 0;
}

bool IsSysDataImageSound(const uint8_t* image, size_t size) {
  if (image == nullptr || size != kSysDataImageBytes) return false;
  SysDataHeader h;
  SysDataTrailer t;
  return ReadSysDataHeader(image, size, &h) && IsSysDataHeaderValid(h) &&
         ReadSysDataTrailer(image + kTrailerOffset, size - kTrailerOffset, &t) && t.magic == SysDataTrailer::kMagic;
}

bool SerializeSysData(uint8_t* image, size_t size) {
  if (image == nullptr || size < kSysDataImageBytes) return false;
  std::memset(image, 0, kSysDataImageBytes);
  SysDataHeader h;
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kSysDataVersion;
  h.tag = 0x1234;
  h.image_size = kSysDataImageBytes;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const uint16_t fields[8] = {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
                              static_cast<uint16_t>(t.tm_wday),        static_cast<uint16_t>(t.tm_mday),
                              static_cast<uint16_t>(t.tm_hour),        static_cast<uint16_t>(t.tm_min),
                              static_cast<uint16_t>(t.tm_sec),         0};
  std::memcpy(h.time, fields, sizeof fields);
  WriteSysDataHeader(h, image);
  // The talk settings of new data: the player advances messages (A = 1).
  SysDataTrailer trailer;
  trailer.magic = SysDataTrailer::kMagic;
  trailer.talk_a = 1;
  WriteSysDataTrailer(trailer, image + kTrailerOffset);
  return true;
}

void SysDataSaveFlow_SetImage(const uint8_t* image, size_t size, bool valid) {
  g_flow.image = image;
  g_flow.size = size;
  g_flow.valid = valid;
}

void RunSysDataDialogStep(int32_t step) {
  if (step != 0) {
    ReportNotBuiltOnce("RunSysDataDialogStep (load and takeover steps)");
    return;
  }
  CSceneMessageDlg* dlg = CreateSaveDialog();
  dlg->Open(kSaveDialogKind, 0);
  dlg->BeginOpen();
  g_flow.phase = Phase::kWrite;
}

void UpdateSysDataDialog() {
  CSceneMessageDlg* dlg = GetSaveDialog();
  if (dlg != nullptr && !dlg->IsIdle()) dlg->Update();
  switch (g_flow.phase) {
    case Phase::kIdle: return;
    case Phase::kWrite:
      g_flow.last_result = WriteImageFile() ? 1 : -1;
      if (g_flow.last_result < 0) std::fprintf(stderr, "SYS-DATA: the save failed\n");
      if (dlg != nullptr) dlg->Close(true);
      g_flow.phase = Phase::kClosing;
      return;
    case Phase::kClosing:
      g_flow.phase = Phase::kIdle;
      sysdata::Flow().save_running = 0;
      return;
  }
}

int32_t SysDataSaveFlow_LastResult() { return g_flow.last_result; }
const char* SysDataSaveFlow_FileName() { return g_flow.file_name.c_str(); }

void SysDataSaveFlow_Reset() { g_flow = FlowState{}; }

bool WriteSaveRecord(SaveDataRecord record) {
  static const char* const kNames[7] = {
      "CSaveData_ScoreRank::WriteFile",   "CSaveData_VsWinRank::WriteFile",     "CSaveData_CharaResult::WriteFile",
      "CSaveData_GameSetting::WriteFile", "CSaveData_GameSettingEx::WriteFile", "CSaveData_SoundSetting::WriteFile",
      "CSaveData_PlayTime::WriteFile",
  };
  if (record >= 0 && record < 7) ReportNotBuiltOnce(kNames[record]);
  return false;
}

}  // namespace save
