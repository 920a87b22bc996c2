// Public header of src/save (namespace save).
// Saving the system data at a scene's safe points. A selection or menu
// scene is built with the save flow (save/sysdata_save_flow.h), keeps a
// SysDataSaveRequest and, each frame:
//
//   flow.RequestSystemDataSave(&req);    // starts a save only when one is pending
//   flow.SysDataDialog_Poll(&req);       // steps the save dialog flow
//   if (req.started && !req.finished) DrawDialogOverlay(&req);
//
// and clears the request once finished, before the next save.
#pragma once

#include <array>
#include <cstdint>

#include "save/sysdata_save_flow.h"
#include "scene/scene_procedures.h"

namespace save {

struct SysDataSaveRequest {
  int32_t started = 0;
  int32_t finished = 0;
};

void SysDataSaveRequest_Init(SysDataSaveRequest* request);
void SysDataSaveRequest_Clear(SysDataSaveRequest* request);
bool SysDataSaveRequest_IsIdleOrDone(const SysDataSaveRequest* request);

// A black screen, and the save dialog over it while the save runs; returns
// the started flag.
bool DrawDialogOverlay(SysDataSaveRequest* request);
void MarkSysDataSavePending();

// Writes the six per-file save records (score ranking, versus win ranking,
// character results, game settings, extended game settings, sound settings)
// in this order (SaveData_WriteAllOrder); a record that cannot be written
// is skipped.
void SaveData_WriteAll();
const std::array<SaveDataRecord, 6>& SaveData_WriteAllOrder();

// What the scene dispatcher asks of the save data: every file written when
// the options are left, and the start-up destination the system page
// keeps in `sysdata`, the system data it is built with. The shell builds
// one for the screens' context.
class SceneSaveData : public scene::SceneSaveProvider {
 public:
  explicit SceneSaveData(const sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {}
  uint8_t StartUpOptionByte() override;
  void WriteAll() override;

 private:
  const sysdata::SysSaveData& sysdata_;
};
// What a changed play-time record writes, in this order: the play-time,
// score ranking, versus win ranking and character result records
// (SaveData_PlayTimeOrder).
void SaveData_WritePlayTimeRecords();
const std::array<SaveDataRecord, 4>& SaveData_PlayTimeOrder();

}  // namespace save
