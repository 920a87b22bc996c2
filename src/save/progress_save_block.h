// Public header of src/save (namespace save): the single-player progress
// block's place in the save buffer (65,536 bytes: the lessons' status bytes
// and summaries). The tutorial sits above the save data, so the shell
// builds the save flow (save/sysdata_save_flow.h) with the tutorial's host,
// which writes the block into an image being saved and takes it from an
// image being loaded. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace save {

inline constexpr size_t kProgressSaveBlockBytes = 65536;

class ProgressSaveBlockHost {
 public:
  virtual ~ProgressSaveBlockHost() = default;
  virtual void Write(uint8_t* out) = 0;
  virtual void Read(const uint8_t* in) = 0;
};

}  // namespace save
