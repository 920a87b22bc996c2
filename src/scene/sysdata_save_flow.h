// The least of the save-data layer that the system-data save request needs:
// the image writer and the save dialog flow. The save-data subsystem takes
// these over with its full image layout and its save, load and takeover
// dialogs.
//
// What holds already: the image goes to the per-user "SYS-DATA" file through
// the safe save path (temporary file, flush, rename), so a failed write keeps
// the old file; the flow reports the failure; and the flow never writes an
// image that was not serialized completely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

inline constexpr uint32_t kSysDataImageBytes = 514053;
inline constexpr uint32_t kSysDataVersion = 29;

// Writes the live record into a 514,053-byte image: the header (magic,
// version 29, 0, 0x1234, the size, the time of writing) and the trailer;
// the blocks between are written as zeros until the save-data subsystem
// lays them out. False, with nothing written, for a missing or short buffer.
bool SerializeSysData(uint8_t* image, size_t size);

// Step 0 opens the save dialog over the screen and starts the file action on
// the image handed over last. Other steps belong to the load and takeover
// flows, which are not built: they only report so.
void RunSysDataDialogStep(int32_t step);
// One frame of the flow: the file action runs, the dialog closes, and the
// save-running flag is cleared when the flow ends.
void UpdateSysDataDialog();

// The image the file action writes; `valid` false (a failed serialization)
// makes the action write nothing and report failure.
void SysDataSaveFlow_SetImage(const uint8_t* image, size_t size, bool valid);
// Result of the last file action: 1 written, -1 failed, 0 none yet.
int32_t SysDataSaveFlow_LastResult();
// The save path: the per-user save folder and "SYS-DATA".
const char* SysDataSaveFlow_FileName();
void SysDataSaveFlow_Reset();

// The six per-file save records SaveData_WriteAll writes, in its order.
enum SaveDataRecord : int32_t {
  kScoreRank = 0,
  kVsWinRank = 1,
  kCharaResult = 2,
  kGameSetting = 3,
  kGameSettingEx = 4,
  kSoundSetting = 5,
};
// The record's write operation (creates the file anew with the record's
// whole buffer); true when bytes were written. Installed by the save-data
// subsystem; unset, a record is reported once as not built.
using SaveRecordWriter = std::function<bool(SaveDataRecord record)>;
void SetSaveRecordWriter(SaveRecordWriter writer);
bool WriteSaveRecord(SaveDataRecord record);
