// Public header of src/save (namespace save).
// The system save file "SYS-DATA" in the per-user save folder: the image
// made from the live record (save/sysdata_image.h), the read at start-up and
// the save dialog flow that writes it.
//
// What holds: the image goes to the file through the safe save path
// (temporary file, flush, rename), so a failed write keeps the old file and
// is reported; the flow never writes an image that was not made whole; a
// file that cannot be read whole at start-up is reported by name, the game
// goes on with new data, and the file is not saved over until the player
// chooses to (its bytes are then kept beside it as "SYS-DATA.bad").
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "save/save_buffer.h"
#include "save/sys_save_data.h"

namespace scene {
class CSceneMessageDlg;
}

namespace save {

inline constexpr uint32_t kSysDataImageBytes = 514053;
inline constexpr uint32_t kSysDataVersion = 29;

enum class SysDataSource {
  kNotRead,  // nothing read in this run
  kNoFile,   // there was no file: new data
  kLoaded,   // the live record holds what the file holds
  kDamaged,  // the file could not be read whole: new data, the file kept
};

// New data in `data`, the system data (with the storefront's language
// index), and a save pending.
void SysData_InitNew(sysdata::SysSaveData& data, int32_t language);

// The image's 61-byte header (little-endian) and 32-byte trailer
// (big-endian), field by field. Readers take what they are given and refuse
// too few bytes; writers fill exactly their block.
struct SysDataHeader {
  static constexpr size_t kBytes = 61;
  char magic[16] = {};
  uint32_t version = 0;
  uint32_t zero = 0;
  uint32_t tag = 0;          // 0x1234
  uint32_t image_size = 0;
  uint32_t unused = 0;
  uint16_t time[8] = {};     // year, month, day of week, day, hour, minute, second, ms
  uint32_t points = 0;       // play-point total at the last write
  uint8_t unused_byte = 0;
  uint32_t boot_marker = 0;  // 2 once the boot sequence has run to its end
};
struct SysDataTrailer {
  static constexpr size_t kBytes = 32;
  static constexpr uint32_t kMagic = 0xFDB97531u;
  uint32_t magic = 0;
  uint32_t zero = 0;
  uint32_t talk_a = 0;  // 1: the player advances messages
  uint32_t talk_b = 0;  // 1: messages appear at once
  uint8_t reserved[16] = {};
};
bool ReadSysDataHeader(const uint8_t* data, size_t size, SysDataHeader* out);
void WriteSysDataHeader(const SysDataHeader& header, uint8_t* out);
bool ReadSysDataTrailer(const uint8_t* data, size_t size, SysDataTrailer* out);
void WriteSysDataTrailer(const SysDataTrailer& trailer, uint8_t* out);
// Image size 514,053, magic "ZAVKT-SaveData " or "ZAVpw-SaveData " (as
// NUL-terminated text) and version 29.
bool IsSysDataHeaderValid(const SysDataHeader& header);
// The talk settings a trailer gives: its own when the magic, the zero word
// and both values (0 or 1) are sound, else A = 1 and B = 0.
void SysDataTrailerTalkSettings(const SysDataTrailer& trailer, uint32_t* a, uint32_t* b);
// True when a whole image's header and trailer read back sound.
bool IsSysDataImageSound(const uint8_t* image, size_t size);

// The save and load flow: every save and load of SYS-DATA runs through one
// step machine that shows a message for each step over the screen (the
// save dialog of scene/scene_dlg.h, its texts the rows of
// "System/str_jp/SaveLoadText.csv"), does the file action and asks the
// player where there is a choice:
//   save:  0 check, 2 write, 3 done, 18 idle; a file that was read in this
//          run and has gone asks 1 "create?" (yes writes the live record,
//          no asks 8); a failed write asks 8 "go on without saving?" (yes
//          turns autosave off, no tries again), never reports done;
//   load:  9 check, 11 read, 12 done, 18; no file asks 10 "create?" (yes
//          writes the live record, no asks 14); a file that cannot be read
//          whole asks 16 "retry?" (yes reads again, no starts over with new
//          data and asks 14); the file stays on the disk until the player
//          saves.
// A text table that is missing or empty leaves the messages without words;
// the flow still runs to its end.
//
// One flow is built by the shell, with the hosts of the blocks the save
// buffer carries for the layers above (save/save_buffer.h), and handed to
// every screen that saves, loads or shows its messages. Game thread only.
struct SysDataSaveRequest;

class SysDataSaveFlow {
 public:
  // `record`: the system data's live record, which the flow writes from
  // and reads into (it must outlive the flow).
  SysDataSaveFlow(const SaveBlockHosts& hosts, sysdata::SysSaveData& record);
  SysDataSaveFlow(const SysDataSaveFlow&) = delete;
  SysDataSaveFlow& operator=(const SysDataSaveFlow&) = delete;
  ~SysDataSaveFlow();

  // Writes the live record into a 514,053-byte image, its header stamped
  // with the time of writing and the hosts' blocks in its save buffer. A
  // language the game does not know stays in the image and reads 0 in the
  // live record afterwards. False, with nothing written, for a missing or
  // short buffer.
  bool SerializeSysData(uint8_t* image, size_t size);
  // Reads "SYS-DATA" into the live record at start-up. A missing file gives
  // new data; a file that cannot be read whole gives new data, a message
  // naming it (stderr and LoadMessage) and no automatic save in this run.
  SysDataSource LoadSysDataAtStartUp(int32_t language);
  SysDataSource Source() const { return source_; }
  const std::string& LoadMessage() const { return load_message_; }
  // The player has chosen to save over a file that could not be read (or
  // was not read in this run): the next save may replace it.
  void AllowReplacingStoredFile() { replace_allowed_ = true; }

  // Enters a step: shows its message and starts its file action.
  void RunSysDataDialogStep(int32_t step);
  // One frame of the flow (the scene that started it calls it every frame
  // while the flow is busy): the dialog steps, then the current step.
  void UpdateSysDataDialog();
  // From a step other than idle until the flow is back at idle.
  bool IsBusy() const;
  // This run's autosave switch, beside the player's option: off once the
  // stored file could not be read, or the player chose to go on without
  // saving (which turns the option off too), until the player saves.
  bool RunAutoSave() const { return run_auto_save_; }
  void SetRunAutoSave(bool on) { run_auto_save_ = on; }
  int32_t CurrentStep() const { return flow_.step; }
  // Starts the save flow on the image handed over last (SetImage).
  // `player_chose`: the player asked for this save, so a stored file that
  // could not be read may be replaced (its bytes kept as "SYS-DATA.bad")
  // and the record files are written too. False when a flow is running.
  bool SaveSysDataNow(bool player_chose);
  // Starts the load flow; a file read whole replaces the live record.
  // False when a flow is running.
  bool LoadSysData_Begin();
  // Draws the flow's message over the screen while one is shown.
  void SaveMessageDlg_Draw() const;
  // The message rows; false (and no rows) when the file is missing or holds
  // none.
  bool SaveLoadText_Load();
  int32_t SaveLoadText_Rows() const { return static_cast<int32_t>(text_rows_.size()); }
  const char* SaveLoadText_Line(int32_t line) const;
  void SaveLoadText_Free();
  // A first start (no file was there): writes the new data at once, without
  // messages, as a first start's "create" does. False when there was a file
  // or the write failed.
  bool SaveSysDataAtFirstStart();

  // A scene's save at its safe point (save/sysdata_save_request.h). False
  // when the request is already started, auto-save is off, nothing is
  // pending, or no complete image could be made (then nothing is written
  // and the save stays pending). Otherwise serializes the system data and
  // starts the save dialog flow; the pending flag is cleared.
  bool RequestSystemDataSave(SysDataSaveRequest* request);
  // The player's own save (a menu's "save" entry): whatever autosave says,
  // the live record is written through the flow, over a stored file that
  // could not be read too (its bytes kept), and the record files with it.
  // False when a flow runs or no image could be made.
  bool SaveSysDataByPlayer();
  // False when not started; otherwise steps the flow until it has ended and
  // marks the request finished.
  bool SysDataDialog_Poll(SysDataSaveRequest* request);

  // The image the file action writes; `valid` false (a failed
  // serialization) makes the action write nothing and report failure.
  void SetImage(const uint8_t* image, size_t size, bool valid);
  // Result of the last file action: 1 written, -1 failed, 0 none yet.
  int32_t LastResult() const { return flow_.last_result; }
  // Result of the last load flow's read: 1 taken over, -1 could not be
  // used, 0 none yet.
  int32_t LastLoadResult() const { return flow_.last_load; }
  // The save path: the per-user save folder and "SYS-DATA".
  const char* FileName() const { return flow_.file_name.c_str(); }
  // Back to a flow that has read nothing (the texts and the image buffer
  // stay).
  void Reset();

  // The image buffer (514,053 bytes), allocated by the first save and kept.
  const uint8_t* ImageBuffer() const { return image_buffer_.get(); }
  void FreeImageBuffer() { image_buffer_.reset(); }
  // Test seam: the next allocations fail as if memory ran out.
  void FailImageAllocation(bool fail) { fail_allocation_ = fail; }

 private:
  struct FlowState {
    int32_t step = 18;  // idle
    int32_t next = 18;
    bool closing = false;  // the shown message has been asked to close
    const uint8_t* image = nullptr;
    size_t size = 0;
    bool valid = false;
    std::vector<uint8_t> own_image;  // the image a load path's new file is made in
    int32_t last_result = 0;
    int32_t last_load = 0;
    int32_t existence = 0;
    int32_t transfer = 0;
    bool write_failed = false;  // the give-up question follows a failed write
    bool player_chose = false;  // the player asked for this flow: a kept file may go
    std::unique_ptr<sysdata::SysSaveData> read;  // what step 11 read, until it is taken
    std::string file_name;
  };

  bool MayReplaceStoredFile(const std::string& file_name) const;
  bool WriteImageFile();
  void TakeOverSaveBuffer();
  void NoteDamaged(const std::string& host, const std::string& why);
  void ShowMessage(int32_t kind, std::initializer_list<int32_t> lines) const;
  bool FileWasThere() const { return source_ == SysDataSource::kLoaded; }
  void MakeOwnImage();
  void TakeReadImage();
  bool CloseMessage(scene::CSceneMessageDlg* dlg);
  uint8_t* ImageBufferForSave();
  void TurnAutoSaveOff();

  SaveBlockHosts hosts_;
  sysdata::SysSaveData& record_;
  FlowState flow_;
  std::vector<std::string> text_rows_;
  // Where the live record came from. A save replaces the file only when
  // the live record holds what the file held (it was read whole, or there
  // was none), or when the player has chosen to save over a file that
  // could not be read: anything else would silently throw away stored
  // progress.
  SysDataSource source_ = SysDataSource::kNotRead;
  bool replace_allowed_ = false;
  std::string load_message_;
  std::unique_ptr<uint8_t[]> image_buffer_;
  bool fail_allocation_ = false;
  bool run_auto_save_ = true;
  bool running_ = false;
};

// The six per-file save records SaveData_WriteAll writes, in its order.
enum SaveDataRecord : int32_t {
  kScoreRank = 0,
  kVsWinRank = 1,
  kCharaResult = 2,
  kGameSetting = 3,
  kGameSettingEx = 4,
  kSoundSetting = 5,
  kPlayTime = 6,  // not one of SaveData_WriteAll's
};
// The record's automatic write (save/save_data_files.h: the whole record
// replaces its file; a file kept because it could not be used is skipped);
// true when it was written.
bool WriteSaveRecord(SaveDataRecord record);

}  // namespace save
