#include "save/sysdata_save_flow.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/gzip_file.h"
#include "core/save_file.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/settings.h"
#include "save/player_result.h"
#include "save/save_buffer.h"
#include "save/save_data_files.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "save/sysdata_settings.h"
#include "scene/scene_dlg.h"

using namespace core;
using namespace scene;

namespace save {

namespace {

constexpr char kMagic[] = "ZAVKT-SaveData ";
constexpr char kOtherMagic[] = "ZAVpw-SaveData ";
constexpr size_t kTrailerOffset = sysimage::kTrailer;
constexpr int32_t kProgressKind = kDlgMessageOnly;
constexpr int32_t kQuestionKind = kDlgYesNo;
constexpr int32_t kChoiceYes = 2;
constexpr int32_t kChoiceNo = 1;
constexpr const char* kTextPath = "System/str_jp/SaveLoadText.csv";

// The flow's steps (the numbers are the ones the rest of the game knows).
enum Step : int32_t {
  kSaveCheck = 0,
  kSaveMissing = 1,
  kSaveWrite = 2,
  kSaveDone = 3,
  kSaveGiveUp = 8,
  kLoadCheck = 9,
  kLoadMissing = 10,
  kLoadRead = 11,
  kLoadDone = 12,
  kLoadGiveUp = 14,
  kLoadUnusable = 16,
  kIdle = 18,
};
// The message lines of the text table by role.
enum Line : int32_t {
  kLineChecking = 0,
  kLineCreate = 1,
  kLineSaving = 2,
  kLineGoOnWithout = 7,
  kLineLoading = 8,
  kLineWriteFailed = 9,
  kLineUnusable = 10,
};
// What the file actions report to the step that started them.
constexpr int32_t kExists = 6, kMissing = 7;
constexpr int32_t kTransferDone = 0, kTransferUnreadable = 7, kTransferFailed = 8;

using core::GetLe16;
using core::GetLe32;
using core::PutLe16;
using core::PutLe32;

// With "/" between folders: the file layer takes either, and this is the
// name the messages show.
std::string SysDataPath() { return vrk::ToForwardSlashes(GetSaveFolderPath(true)) + "/SYS-DATA"; }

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

}  // namespace

bool SysDataSaveFlow::MayReplaceStoredFile(const std::string& file_name) const {
  switch (source_) {
    case SysDataSource::kLoaded:
    case SysDataSource::kNoFile:
      return true;
    case SysDataSource::kDamaged:
      if (!replace_allowed_) {
        std::fprintf(stderr, "SYS-DATA: the stored file could not be read at start; it is kept until you save\n");
        return false;
      }
      if (StoredFileIsThere(file_name)) KeepDamagedCopy(file_name);
      return true;
    case SysDataSource::kNotRead:
      break;
  }
  if (replace_allowed_ || !StoredFileIsThere(file_name)) return true;
  std::fprintf(stderr,
               "SYS-DATA: the stored file was not read in this run or cannot be read; it is kept and nothing is "
               "saved\n");
  return false;
}

bool SysDataSaveFlow::WriteImageFile() {
  // An image whose header or trailer does not read back sound would
  // replace a good save with a broken one.
  if (!flow_.valid || !IsSysDataImageSound(flow_.image, flow_.size)) {
    std::fprintf(stderr, "SYS-DATA: no complete image to save; the file is left as it was\n");
    return false;
  }
  flow_.file_name = SysDataPath();
  if (!MayReplaceStoredFile(flow_.file_name)) return false;
  EnsureSaveFolder();
  SaveGzipFile(flow_.file_name.c_str(), flow_.image, static_cast<uint32_t>(flow_.size));
  if (GetGzipStatus() != kGzipIdle) {
    SetGzipStatus(kGzipIdle);
    return false;
  }
  // The file on the disk now holds the live record.
  source_ = SysDataSource::kLoaded;
  replace_allowed_ = false;
  return true;
}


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

SysDataSaveFlow::SysDataSaveFlow(const SaveBlockHosts& hosts, sysdata::SysSaveData& record)
    : hosts_(hosts), record_(record) {}
SysDataSaveFlow::~SysDataSaveFlow() = default;

bool SysDataSaveFlow::SerializeSysData(uint8_t* image, size_t size) {
  if (image == nullptr || size < kSysDataImageBytes) return false;
  sysdata::SysSaveData& d = record_;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const uint16_t fields[8] = {static_cast<uint16_t>(t.tm_year + 1900), static_cast<uint16_t>(t.tm_mon + 1),
                              static_cast<uint16_t>(t.tm_wday),        static_cast<uint16_t>(t.tm_mday),
                              static_cast<uint16_t>(t.tm_hour),        static_cast<uint16_t>(t.tm_min),
                              static_cast<uint16_t>(t.tm_sec),         0};
  std::memcpy(d.saved_time, fields, sizeof fields);
  // The profile and the records ride in the save buffer as they are now.
  PlayerResult_GetLocal().StampCheckValue();
  d.header_points = static_cast<uint32_t>(PlayerRecord_GetCounter(PlayerResult_GetLocal(), kCounterPlayPoints));
  CSaveDataBuffer::Serialize(d.save_buffer.data(), d.save_buffer.data(), hosts_);
  if (!SerializeSysDataRecord(d, image, size)) return false;
  // The image keeps a language it does not know as it was (a newer game may
  // know it); the running game falls back to the first one.
  if (sysdata::Language(d) >= sysdata::kLanguageCount) sysdata::SetLanguage(d, 0);
  return true;
}

void SysData_InitNew(sysdata::SysSaveData& data, int32_t language) {
  sysdata::InitNew(&data, language);
  // New save data is a new player: the local profile starts over with it,
  // and is the one in play from now on (an inactive one would keep no
  // best of any run).
  PlayerResult_GetLocal().Reset(0, 1);
  PlayerResult_GetLocal().active = 1;
  sysdata::MarkSavePending();
}

namespace {

// Reads the stored file into a record of its own; false with `why` when it
// cannot be read whole or is not a sound image.
bool ReadStoredImage(const std::string& file_name, sysdata::SysSaveData* record, std::string* why) {
  std::vector<uint8_t> image(kSysDataImageBytes, 0);
  LoadGzipFile(file_name.c_str(), image.data(), kSysDataImageBytes);
  const bool read = GetGzipStatus() == kGzipIdle;
  const uint32_t loaded = GetGzipLoadedBytes();
  SetGzipStatus(kGzipIdle);
  if (!read) {
    *why = "it cannot be opened or its compressed data is damaged";
    return false;
  }
  const SysDataRead result = DeserializeSysData(image.data(), loaded, record);
  if (result == SysDataRead::kOk) return true;
  *why = SysDataReadText(result);
  return false;
}

}  // namespace

// The blocks the save buffer carries go back to their owners; the buffer
// passed the image's own check already.
void SysDataSaveFlow::TakeOverSaveBuffer() {
  std::vector<uint8_t>& buffer = record_.save_buffer;
  CSaveDataBuffer::Deserialize(buffer.data(), buffer.size(), hosts_);
}

void SysDataSaveFlow::NoteDamaged(const std::string& host, const std::string& why) {
  source_ = SysDataSource::kDamaged;
  replace_allowed_ = false;
  // Not saved over by itself: the autosave of this run stays off until the
  // player chooses to save.
  run_auto_save_ = false;
  load_message_ = "SYS-DATA: " + host + " could not be loaded (" + why +
                   "); the game goes on with default settings and progress, and the file is kept until you save";
  std::fprintf(stderr, "%s\n", load_message_.c_str());
}

SysDataSource SysDataSaveFlow::LoadSysDataAtStartUp(int32_t language) {
  const std::string file_name = SysDataPath();
  const std::string host = ResolveSavePath(file_name);
  SysData_InitNew(record_, language);
  load_message_.clear();
  replace_allowed_ = false;
  // What a save killed before its rename left behind.
  RemoveStaleReplaceFiles(host);
  if (!StoredFileIsThere(file_name)) {
    // A FIFO, a device or a folder in the file's place is not a missing
    // file: it is not read (a FIFO would hang the start) and not saved
    // over until the player chooses to.
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(host, ec).type();
    if (type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::none) {
      NoteDamaged(host, "it is not a regular file");
      return source_;
    }
    source_ = SysDataSource::kNoFile;
    return source_;
  }
  // Read into a record of its own: the live one changes only when the whole
  // image is sound.
  auto record = std::make_unique<sysdata::SysSaveData>();
  std::string why;
  if (ReadStoredImage(file_name, record.get(), &why)) {
    record_ = *record;
    TakeOverSaveBuffer();
    sysdata::ClearSavePending();
    source_ = SysDataSource::kLoaded;
    return source_;
  }
  NoteDamaged(host, why);
  return source_;
}

bool SysDataSaveFlow::SaveSysDataAtFirstStart() {
  if (source_ != SysDataSource::kNoFile || StoredFileIsThere(SysDataPath())) return false;
  std::vector<uint8_t> image(kSysDataImageBytes);
  if (!SerializeSysData(image.data(), image.size())) return false;
  flow_.image = image.data();
  flow_.size = image.size();
  flow_.valid = true;
  const bool written = WriteImageFile();
  flow_.image = nullptr;
  flow_.size = 0;
  flow_.valid = false;
  if (written) sysdata::ClearSavePending();
  return written;
}

void SysDataSaveFlow::SetImage(const uint8_t* image, size_t size, bool valid) {
  flow_.image = image;
  flow_.size = size;
  flow_.valid = valid;
}

bool SysDataSaveFlow::SaveLoadText_Load() {
  text_rows_.clear();
  std::string text;
  if (!ReadGameFileText(kTextPath, &text)) {
    std::fprintf(stderr, "%s: cannot be read; the save and load messages show no text\n", kTextPath);
    return false;
  }
  CCsvTable table(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t row = 0; row < table.GetRowCount(); ++row) {
    const char* cell = table.GetCell(0, row);
    if (cell == nullptr || cell[0] == 0) break;
    text_rows_.emplace_back(cell);
  }
  if (text_rows_.empty()) std::fprintf(stderr, "%s: holds no message; the save and load messages show no text\n", kTextPath);
  return !text_rows_.empty();
}

const char* SysDataSaveFlow::SaveLoadText_Line(int32_t line) const {
  return line >= 0 && line < SaveLoadText_Rows() ? text_rows_[static_cast<size_t>(line)].c_str() : "";
}

void SysDataSaveFlow::SaveLoadText_Free() {
  text_rows_.clear();
  text_rows_.shrink_to_fit();
}

void SysDataSaveFlow::ShowMessage(int32_t kind, std::initializer_list<int32_t> lines) const {
  CSceneMessageDlg* dlg = CreateSaveDialog();
  dlg->Open(kind, 0);
  // Without its text the flow still runs: the messages show no words
  // rather than leave the game waiting for a flow that never ends.
  for (int32_t line : lines)
    if (line < SaveLoadText_Rows()) dlg->AddMessage(SaveLoadText_Line(line), -1);
  if (kind == kQuestionKind) {
    dlg->SelectById(kChoiceNo);
    for (int32_t pad = 0; pad < 4; ++pad) dlg->SetInputSource(0, pad);
  }
  dlg->BeginOpen();
}

namespace {

int32_t CheckExistence() { return StoredFileIsThere(SysDataPath()) ? kExists : kMissing; }

bool WriteRecordFilesForPlayer() {
  bool all = true;
  for (int32_t k = 0; k < kRecordKinds; ++k) {
    SaveRecord& r = GetSaveDataFiles().Record(static_cast<RecordKind>(k));
    if (r.loaded) all = GetSaveDataFiles().Write(static_cast<RecordKind>(k), true) && all;
  }
  return all;
}

}  // namespace

// The image a step-2 write needs when the flow did not get one handed in
// (a load path that makes a new file).
void SysDataSaveFlow::MakeOwnImage() {
  flow_.own_image.assign(kSysDataImageBytes, 0);
  const bool made = SerializeSysData(flow_.own_image.data(), flow_.own_image.size());
  SetImage(flow_.own_image.data(), flow_.own_image.size(), made);
}

void SysDataSaveFlow::TakeReadImage() {
  record_ = *flow_.read;
  TakeOverSaveBuffer();
  sysdata::ClearSavePending();
  source_ = SysDataSource::kLoaded;
  replace_allowed_ = false;
  load_message_.clear();
  flow_.last_load = 1;
}

void SysDataSaveFlow::RunSysDataDialogStep(int32_t step) {
  flow_.step = step;
  flow_.next = kIdle;
  flow_.closing = false;
  switch (step) {
    case kSaveCheck:
    case kLoadCheck:
      ShowMessage(kProgressKind, {kLineChecking});
      flow_.existence = CheckExistence();
      break;
    case kSaveMissing:
    case kLoadMissing: ShowMessage(kQuestionKind, {kLineCreate}); break;
    case kSaveWrite: {
      ShowMessage(kProgressKind, {kLineSaving});
      bool written = WriteImageFile();
      if (flow_.player_chose) written = WriteRecordFilesForPlayer() && written;
      flow_.transfer = written ? kTransferDone : kTransferFailed;
      flow_.last_result = written ? 1 : -1;
      if (!written) std::fprintf(stderr, "SYS-DATA: the save failed\n");
      break;
    }
    case kSaveGiveUp:
      if (flow_.write_failed) {
        ShowMessage(kQuestionKind, {kLineWriteFailed, kLineGoOnWithout});
      } else {
        ShowMessage(kQuestionKind, {kLineGoOnWithout});
      }
      break;
    case kLoadRead: {
      ShowMessage(kProgressKind, {kLineLoading});
      flow_.read = std::make_unique<sysdata::SysSaveData>();
      std::string why;
      flow_.transfer = ReadStoredImage(SysDataPath(), flow_.read.get(), &why) ? kTransferDone : kTransferUnreadable;
      if (flow_.transfer != kTransferDone) {
        flow_.read.reset();
        NoteDamaged(ResolveSavePath(SysDataPath()), why);
        flow_.last_load = -1;
      }
      break;
    }
    case kLoadGiveUp: ShowMessage(kQuestionKind, {kLineGoOnWithout}); break;
    case kLoadUnusable: ShowMessage(kQuestionKind, {kLineUnusable}); break;
    case kSaveDone:
    case kLoadDone: break;
    case kIdle:
    default:
      flow_.step = kIdle;
      flow_.player_chose = false;
      flow_.write_failed = false;
      flow_.read.reset();
      flow_.own_image.clear();
      flow_.own_image.shrink_to_fit();
      running_ = false;
      break;
  }
}

// Asks the shown message to close (a progress message stays up for its
// whole opening fade first) and, once it has, moves to the pending step.
bool SysDataSaveFlow::CloseMessage(CSceneMessageDlg* dlg) {
  if (!flow_.closing) flow_.closing = dlg->Close(false);
  return dlg->IsIdle();
}

namespace {

// The answer of a closed question: 0 while it is still open.
int32_t Answer(CSceneMessageDlg* dlg) {
  if (!dlg->IsIdle()) return 0;
  return dlg->result == kDlgResultPositive ? kChoiceYes : kChoiceNo;
}

}  // namespace

void SysDataSaveFlow::UpdateSysDataDialog() {
  CSceneMessageDlg* dlg = GetSaveDialog();
  if (dlg == nullptr) return;
  if (!dlg->IsIdle()) dlg->Update();
  const int32_t step = flow_.step;
  switch (step) {
    case kSaveCheck:
    case kLoadCheck:
      if (flow_.next == kIdle) {
        const bool save = step == kSaveCheck;
        if (flow_.existence == kExists) {
          flow_.next = save ? kSaveWrite : kLoadRead;
        } else if (save && !FileWasThere()) {
          // No file has been read in this run: there is nothing to ask
          // about, the new file is simply made.
          flow_.next = kSaveWrite;
        } else {
          flow_.next = save ? kSaveMissing : kLoadMissing;
        }
      }
      if (CloseMessage(dlg)) {
        flow_.existence = 0;
        RunSysDataDialogStep(flow_.next);
      }
      return;
    case kSaveMissing:
    case kLoadMissing:
      switch (Answer(dlg)) {
        case kChoiceYes:
          // The file is made from the live record: a file deleted behind
          // the game's back takes no progress with it.
          flow_.player_chose = true;
          if (step == kLoadMissing || flow_.image == nullptr) MakeOwnImage();
          RunSysDataDialogStep(kSaveWrite);
          break;
        case kChoiceNo: RunSysDataDialogStep(step == kSaveMissing ? kSaveGiveUp : kLoadGiveUp); break;
        default: break;
      }
      return;
    case kSaveWrite:
      // A failed write is never reported as done: the player is asked
      // whether to go on without saving or to try again.
      flow_.next = flow_.transfer == kTransferDone ? kSaveDone : kSaveGiveUp;
      flow_.write_failed = flow_.transfer != kTransferDone;
      if (CloseMessage(dlg)) RunSysDataDialogStep(flow_.next);
      return;
    case kSaveDone:
    case kLoadDone: RunSysDataDialogStep(kIdle); return;
    case kSaveGiveUp:
    case kLoadGiveUp:
      switch (Answer(dlg)) {
        case kChoiceYes:
          TurnAutoSaveOff();
          RunSysDataDialogStep(kIdle);
          break;
        case kChoiceNo:
          flow_.write_failed = false;
          RunSysDataDialogStep(step == kSaveGiveUp ? kSaveCheck : kLoadCheck);
          break;
        default: break;
      }
      return;
    case kLoadRead:
      flow_.next = flow_.transfer == kTransferDone ? kLoadDone : kLoadUnusable;
      if (CloseMessage(dlg)) {
        if (flow_.next == kLoadDone) TakeReadImage();
        flow_.read.reset();
        RunSysDataDialogStep(flow_.next);
      }
      return;
    case kLoadUnusable:
      switch (Answer(dlg)) {
        case kChoiceYes: RunSysDataDialogStep(kLoadCheck); break;
        case kChoiceNo:
          // The player starts over: new data, and the file stays on the
          // disk until the player saves.
          SysData_InitNew(record_, sysdata::Language(record_));
          RunSysDataDialogStep(kLoadGiveUp);
          break;
        default: break;
      }
      return;
    default: return;
  }
}

bool SysDataSaveFlow::IsBusy() const { return running_; }

void SysDataSaveFlow::TurnAutoSaveOff() {
  sysdata::SetAutoSave(record_, 0);
  run_auto_save_ = false;
}

bool SysDataSaveFlow::SaveSysDataNow(bool player_chose) {
  if (IsBusy()) return false;
  // A language the game does not know is not saved as if it were one.
  if (sysdata::Language(record_) >= sysdata::kLanguageCount) sysdata::SetLanguage(record_, 0);
  flow_.player_chose = player_chose;
  flow_.write_failed = false;
  if (player_chose) AllowReplacingStoredFile();
  running_ = true;
  sysdata::ClearSavePending();
  RunSysDataDialogStep(kSaveCheck);
  return true;
}

bool SysDataSaveFlow::LoadSysData_Begin() {
  if (IsBusy()) return false;
  flow_.player_chose = false;
  flow_.last_load = 0;
  running_ = true;
  RunSysDataDialogStep(kLoadCheck);
  return true;
}

void SysDataSaveFlow::SaveMessageDlg_Draw() const {
  CSceneMessageDlg* dlg = GetSaveDialog();
  if (dlg == nullptr || dlg->IsIdle()) return;
  dlg->SetPriority(999);
  dlg->Draw();
}

void SysDataSaveFlow::Reset() {
  flow_ = FlowState{};
  source_ = SysDataSource::kNotRead;
  replace_allowed_ = false;
  load_message_.clear();
}

bool WriteSaveRecord(SaveDataRecord record) {
  static constexpr RecordKind kKinds[7] = {kRecordScoreRank,     kRecordVsWinRank,   kRecordCharaResult,
                                           kRecordGameSetting,   kRecordGameSettingEx, kRecordSoundSetting,
                                           kRecordPlayTime};
  if (record < 0 || record >= 7) return false;
  return GetSaveDataFiles().Write(kKinds[record], false);
}

}  // namespace save
