// Public header of src/save (namespace save): the training settings' place
// in the system save data. The save buffer keeps 512 bytes for them; the
// training sits above the save data, so the shell builds the save flow
// (save/sysdata_save_flow.h) with the training's host, which writes them
// into an image being saved and takes them from an image being loaded.
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace save {

inline constexpr size_t kTrainingSaveBlockBytes = 512;

class TrainingSaveBlockHost {
 public:
  virtual ~TrainingSaveBlockHost() = default;
  // The block as it is to be saved.
  virtual void Write(uint8_t* out) = 0;
  // The block a loaded image holds.
  virtual void Read(const uint8_t* in) = 0;
};

}  // namespace save
