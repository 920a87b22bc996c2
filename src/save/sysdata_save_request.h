// Public header of src/save (namespace save).
// Saving the system data at a scene's safe points. A selection or menu
// scene keeps a SysDataSaveRequest and, each frame:
//
//   RequestSystemDataSave(&req);         // starts a save only when one is pending
//   SysDataDialog_Poll(&req);            // steps the save dialog flow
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

// False when the request is already started, auto-save is off, nothing is
// pending, or no complete image could be made (then nothing is written and
// the save stays pending). Otherwise serializes the system data and starts
// the save dialog flow; the pending flag is cleared.
bool RequestSystemDataSave(SysDataSaveRequest* request);
// The player's own save (a menu's "save" entry): whatever autosave says,
// the live record is written through the flow, over a stored file that
// could not be read too (its bytes kept), and the record files with it.
// False when a flow runs or no image could be made.
bool SaveSysDataByPlayer();
// False when not started; otherwise steps the flow until it has ended and
// marks the request finished.
bool SysDataDialog_Poll(SysDataSaveRequest* request);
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
// the options are left. The system data keeps no start-up destination yet,
// so start-up has none to go to (0).
class SceneSaveData : public scene::SceneSaveProvider {
 public:
  uint8_t StartUpOptionByte() override;
  void WriteAll() override;
};
SceneSaveData& SceneSaveProvider();
// What a changed play-time record writes, in this order: the play-time,
// score ranking, versus win ranking and character result records
// (SaveData_PlayTimeOrder).
void SaveData_WritePlayTimeRecords();
const std::array<SaveDataRecord, 4>& SaveData_PlayTimeOrder();

// The image buffer (514,053 bytes), allocated by the first save and kept.
const uint8_t* SysDataImageBuffer();
void SysDataImageBuffer_Free();
// Test seam: the next allocations fail as if memory ran out.
void SysDataImageBuffer_FailAllocation(bool fail);

}  // namespace save
