#include "save/sysdata_save_flow.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/gzip_file.h"
#include "core/save_file.h"
#include "core/settings.h"
#include "save/save_data_files.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "save/sysdata_settings.h"
#include "scene/not_built.h"
#include "scene/scene_dlg.h"

using namespace core;
using namespace scene;

namespace save {

namespace {

constexpr char kMagic[] = "ZAVKT-SaveData ";
constexpr char kOtherMagic[] = "ZAVpw-SaveData ";
constexpr size_t kTrailerOffset = sysimage::kTrailer;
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

using core::GetLe16;
using core::GetLe32;
using core::PutLe16;
using core::PutLe32;

std::string SysDataPath() { return GetSaveFolderPath(true) + "\\SYS-DATA"; }

// Where the live record came from. A save replaces the file only when the
// live record holds what the file held (it was read whole, or there was
// none), or when the player has chosen to save over a file that could not
// be read: anything else would silently throw away stored progress.
SysDataSource g_source = SysDataSource::kNotRead;
bool g_replace_allowed = false;
std::string g_load_message;

bool StoredFileIsThere(const std::string& file_name) {
  std::error_code ec;
  return std::filesystem::status(ResolveSavePath(file_name), ec).type() == std::filesystem::file_type::regular;
}

// Keeps the bytes of a file that could not be read beside it before the
// first save replaces it, so that nothing the player had is gone for good.
void KeepDamagedCopy(const std::string& file_name) {
  std::vector<uint8_t> bytes;
  const std::string host = ResolveSavePath(file_name);
  if (ReadHostFile(host, &bytes) && ReplaceHostFile(host + ".bad", bytes.data(), bytes.size())) {
    std::fprintf(stderr, "SYS-DATA: the file that could not be read is kept as %s.bad\n", host.c_str());
  }
}

bool MayReplaceStoredFile(const std::string& file_name) {
  switch (g_source) {
    case SysDataSource::kLoaded:
    case SysDataSource::kNoFile:
      return true;
    case SysDataSource::kDamaged:
      if (!g_replace_allowed) {
        std::fprintf(stderr, "SYS-DATA: the stored file could not be read at start; it is kept until you save\n");
        return false;
      }
      if (StoredFileIsThere(file_name)) KeepDamagedCopy(file_name);
      return true;
    case SysDataSource::kNotRead:
      break;
  }
  if (g_replace_allowed || !StoredFileIsThere(file_name)) return true;
  std::fprintf(stderr,
               "SYS-DATA: the stored file was not read in this run or cannot be read; it is kept and nothing is "
               "saved\n");
  return false;
}

bool WriteImageFile() {
  // An image whose header or trailer does not read back sound would
  // replace a good save with a broken one.
  if (!g_flow.valid || !IsSysDataImageSound(g_flow.image, g_flow.size)) {
    std::fprintf(stderr, "SYS-DATA: no complete image to save; the file is left as it was\n");
    return false;
  }
  g_flow.file_name = SysDataPath();
  if (!MayReplaceStoredFile(g_flow.file_name)) return false;
  EnsureSaveFolder();
  SaveGzipFile(g_flow.file_name.c_str(), g_flow.image, static_cast<uint32_t>(g_flow.size));
  if (GetGzipStatus() != kGzipIdle) {
    SetGzipStatus(kGzipIdle);
    return false;
  }
  // The file on the disk now holds the live record.
  g_source = SysDataSource::kLoaded;
  g_replace_allowed = false;
  return true;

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
  sysdata::SysSaveData& d = sysdata::Get();
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const uint16_t fields[8] = {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
                              static_cast<uint16_t>(t.tm_wday),        static_cast<uint16_t>(t.tm_mday),
                              static_cast<uint16_t>(t.tm_hour),        static_cast<uint16_t>(t.tm_min),
                              static_cast<uint16_t>(t.tm_sec),         0};
  std::memcpy(d.saved_time, fields, sizeof fields);
  if (!SerializeSysDataRecord(d, image, size)) return false;
  // The image keeps a language it does not know as it was (a newer game may
  // know it); the running game falls back to the first one.
  if (sysdata::Language() >= sysdata::kLanguageCount) sysdata::SetLanguage(0);
  return true;
}

void SysData_InitNew(int32_t language) {
  sysdata::InitNew(&sysdata::Get(), language);
  sysdata::Flow().save_pending = 1;
}

SysDataSource LoadSysDataAtStartUp(int32_t language) {
  const std::string file_name = SysDataPath();
  const std::string host = ResolveSavePath(file_name);
  SysData_InitNew(language);
  g_load_message.clear();
  g_replace_allowed = false;
  if (!StoredFileIsThere(file_name)) {
    g_source = SysDataSource::kNoFile;
    return g_source;
  }
  std::vector<uint8_t> image(kSysDataImageBytes, 0);
  LoadGzipFile(file_name.c_str(), image.data(), kSysDataImageBytes);
  const bool read = GetGzipStatus() == kGzipIdle;
  const uint32_t loaded = GetGzipLoadedBytes();
  SetGzipStatus(kGzipIdle);
  std::string why;
  if (!read) {
    why = "it cannot be opened or its compressed data is damaged";
  } else {
    // Read into a record of its own: the live one changes only when the
    // whole image is sound.
    auto record = std::make_unique<sysdata::SysSaveData>();
    const SysDataRead result = DeserializeSysData(image.data(), loaded, record.get());
    if (result == SysDataRead::kOk) {
      sysdata::Get() = *record;
      sysdata::Flow().save_pending = 0;
      g_source = SysDataSource::kLoaded;
      return g_source;
    }
    why = SysDataReadText(result);
  }
  g_source = SysDataSource::kDamaged;
  // Not saved over by itself: the autosave of this run stays off until the
  // player chooses to save.
  sysdata::Flow().auto_save = 0;
  g_load_message = "SYS-DATA: " + host + " could not be loaded (" + why +
                   "); the game goes on with default settings and progress, and the file is kept until you save";
  std::fprintf(stderr, "%s\n", g_load_message.c_str());
  return g_source;
}

SysDataSource SysDataSaveFlow_Source() { return g_source; }
const std::string& SysDataLoadMessage() { return g_load_message; }
void SysDataSaveFlow_AllowReplacingStoredFile() { g_replace_allowed = true; }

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

void SysDataSaveFlow_Reset() {
  g_flow = FlowState{};
  g_source = SysDataSource::kNotRead;
  g_replace_allowed = false;
  g_load_message.clear();
}

bool WriteSaveRecord(SaveDataRecord record) {
  static constexpr RecordKind kKinds[7] = {kRecordScoreRank,     kRecordVsWinRank,   kRecordCharaResult,
                                           kRecordGameSetting,   kRecordGameSettingEx, kRecordSoundSetting,
                                           kRecordPlayTime};
  if (record < 0 || record >= 7) return false;
  return GetSaveDataFiles().Write(kKinds[record], false);
}

}  // namespace save
