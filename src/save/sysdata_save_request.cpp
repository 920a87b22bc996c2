#include "save/sysdata_save_request.h"

#include <cstdio>
#include <new>

#include "gfx/draw_list.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "save/sysdata_save_flow.h"
#include "scene/scene_dlg.h"

using namespace scene;

namespace save {

namespace {

constexpr int32_t kDialogPriority = 999;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

uint8_t* SysDataSaveFlow::ImageBufferForSave() {
  if (image_buffer_ == nullptr && !fail_allocation_)
    image_buffer_.reset(new (std::nothrow) uint8_t[kSysDataImageBytes]);
  return image_buffer_.get();
}

void SysDataSaveRequest_Init(SysDataSaveRequest* request) { SysDataSaveRequest_Clear(request); }

void SysDataSaveRequest_Clear(SysDataSaveRequest* request) {
  if (request == nullptr) return;
  request->started = 0;
  request->finished = 0;
}

bool SysDataSaveRequest_IsIdleOrDone(const SysDataSaveRequest* request) {
  return request == nullptr || request->started == 0 || request->finished != 0;
}

bool SysDataSaveFlow::RequestSystemDataSave(SysDataSaveRequest* request) {
  // Two switches: the player's autosave option, kept in the save data, and
  // this run's, which a file that could not be read turns off.
  if (request == nullptr || request->started != 0 || !run_auto_save_ || !sysdata::AutoSave(record_) ||
      !sysdata::SavePending()) {
    return false;
  }
  // Without a buffer, or with an image that could not be made whole,
  // nothing may be written: the save stays pending for a later try.
  uint8_t* image = ImageBufferForSave();
  if (image == nullptr) return false;
  if (!SerializeSysData(image, kSysDataImageBytes)) return false;
  SetImage(image, kSysDataImageBytes, true);
  if (!SaveSysDataNow(false)) return false;
  request->started = 1;
  return true;
}

bool SysDataSaveFlow::SaveSysDataByPlayer() {
  if (IsBusy()) return false;
  uint8_t* image = ImageBufferForSave();
  if (image == nullptr || !SerializeSysData(image, kSysDataImageBytes)) {
    std::fprintf(stderr, "SYS-DATA: no complete image could be made; nothing is saved\n");
    return false;
  }
  SetImage(image, kSysDataImageBytes, true);
  return SaveSysDataNow(true);
}

bool SysDataSaveFlow::SysDataDialog_Poll(SysDataSaveRequest* request) {
  if (request == nullptr || request->started == 0) return false;
  if (request->finished != 0) return true;
  UpdateSysDataDialog();
  if (!running_) request->finished = 1;
  return true;
}

bool DrawDialogOverlay(SysDataSaveRequest* request) {
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, 0, 1);
  const bool started = request != nullptr && request->started != 0;
  CSceneMessageDlg* dlg = GetSaveDialog();
  if (started && dlg != nullptr && !dlg->IsIdle()) {
    dlg->SetPriority(kDialogPriority);
    dlg->Draw();
  }
  return started;
}

void MarkSysDataSavePending() { sysdata::MarkSavePending(); }

const std::array<SaveDataRecord, 6>& SaveData_WriteAllOrder() {
  static constexpr std::array<SaveDataRecord, 6> kOrder = {kScoreRank,   kVsWinRank,     kCharaResult,
                                                           kGameSetting, kGameSettingEx, kSoundSetting};
  return kOrder;
}

void SaveData_WriteAll() {
  for (SaveDataRecord record : SaveData_WriteAllOrder()) WriteSaveRecord(record);
}

const std::array<SaveDataRecord, 4>& SaveData_PlayTimeOrder() {
  static constexpr std::array<SaveDataRecord, 4> kOrder = {kPlayTime, kScoreRank, kVsWinRank, kCharaResult};
  return kOrder;
}

void SaveData_WritePlayTimeRecords() {
  for (SaveDataRecord record : SaveData_PlayTimeOrder()) WriteSaveRecord(record);
}

}  // namespace save

namespace save {

// Where the game goes at start-up (the system page's choice): 0 the title,
// 1 the main menu, 2 training, 3 the network menu; a byte past them is 0.
uint8_t SceneSaveData::StartUpOptionByte() {
  const uint8_t option = sysdata_.option_a;
  return option <= 3 ? option : 0;
}
void SceneSaveData::WriteAll() { SaveData_WriteAll(); }

}  // namespace save
