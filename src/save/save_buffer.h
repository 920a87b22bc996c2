// Public header of src/save (namespace save): the save buffer, the last
// block of the system save image (162,052 bytes). It carries the local
// profile's block, copies of the seven record files, the training settings
// and two blocks of the single-player modes, closed by a check field
// (save/sysdata_image.h: SaveBufferCheck_Compute).
//
// Building it gathers the blocks from their live owners (the training
// settings and the lessons' progress through the hosts it is handed);
// taking it over puts them back. The win demo's block has no owner yet: it
// stays in the system data record, carried as it was read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace save {

namespace save_buffer {
inline constexpr size_t kProfile = 0;
inline constexpr size_t kGameSetting = 16384;
inline constexpr size_t kGameSettingEx = 16896;
inline constexpr size_t kScoreRank = 20992;
inline constexpr size_t kVsWinRank = 21504;
inline constexpr size_t kCharaResult = 22016;
inline constexpr size_t kSoundSetting = 88576;
inline constexpr size_t kPlayTime = 89088;
inline constexpr size_t kTraining = 89600;
inline constexpr size_t kSinglePlay = 90112;  // 65,536
inline constexpr size_t kWinDemo = 155648;  // 6,400
inline constexpr size_t kCheck = 162048;
inline constexpr size_t kBytes = 162052;
}  // namespace save_buffer

class TrainingSaveBlockHost;
class ProgressSaveBlockHost;

// Who owns the blocks the save data only carries: the training's settings
// and the lessons' progress, both above the save data. A null host leaves
// its block as the image had it.
struct SaveBlockHosts {
  TrainingSaveBlockHost* training = nullptr;
  ProgressSaveBlockHost* progress = nullptr;
};

class CSaveDataBuffer {
 public:
  // Fills `out` (162,052 bytes): the local profile's block, the record
  // images, the blocks carried in `carried` (the previous buffer, may be
  // null: zeros) with the hosts' blocks over them, and the check field.
  static bool Serialize(uint8_t* out, const uint8_t* carried, const SaveBlockHosts& hosts);
  // Takes a buffer over: 0 when its check field matches, -1 when it does
  // not (taken over all the same); 0 and nothing done for a missing or
  // short input. The profile is made new (format 0) or converted (1, 2);
  // a record image replaces a record not yet read from its file in this
  // run, and only when it passes the record's own check: the record files
  // are the first copy, read over it at start. The hosts take their blocks.
  static int32_t Deserialize(const uint8_t* in, size_t size, const SaveBlockHosts& hosts);
};

}  // namespace save
