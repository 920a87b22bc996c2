// Public header of src/chardata (namespace chardata).
// The play head over a character-data set. One `Advance` is one game frame:
// time counts in 1/128 of a frame, requested jumps apply at the next step,
// end actions, jump targets and loop counts decide where play goes, and the
// frame that comes next with the progress towards it are precomputed for
// the drawer's interpolation. The battle keeps one per object and saves its
// 65-byte big-endian image in the battle state image.
#pragma once

#include <cstdint>

#include "chardata/mrv6_file.h"

namespace chardata {

struct Mrv6AdvanceInfo {
  int32_t mode = 0;  // in: 0 normal step, 1 landing step
  int32_t patternChanged = 0;
  int32_t frameChanged = 0;
  int32_t frameCounted = 0;
  int32_t stopped = 0;
  int32_t patternEnded = 0;
};

struct CMrv6AnimState {
  int32_t pattern = 0;
  int32_t frame = 0;
  int32_t duration = 0;
  int32_t patternRequest = -1;
  int32_t frameRequest = -1;
  int32_t elapsed = 0;  // -1 = stopped
  int32_t ticks = 0;
  int32_t loopsLeft = 0;
  int32_t speed = 128;
  int32_t blendPattern = 0;
  int32_t nextFrame = 0;
  float blendFactor = 0.0f;
  int32_t stepCount = 0;
  int32_t stamp = 0;
  const Mrv6DataList* patterns = nullptr;
  uint8_t stepped = 0;
  int32_t stepCount2 = 0;

  static constexpr int32_t kImageSize = 65;

  void Init();
  // Negative pattern or frame: the current one. Null when the table, the
  // pattern or the frame is missing (indices compare unsigned).
  const Mrv6Frame* GetFrame(int32_t pattern_no, int32_t frame_no) const;
  void EnterFrame();
  int32_t Advance(Mrv6AdvanceInfo* info);
  int32_t ApplyRequests(Mrv6AdvanceInfo* info);
  int32_t PredictNextFrame(int32_t pattern_no, int32_t frame_no) const;
  int32_t GetFrameEndAction() const;
  void CopyFrom(const CMrv6AnimState& other) { *this = other; }
  void ClearStepped() { stepped = 0; }
  // The 65-byte image; both return 65. Bytes 61-64 carry the pattern
  // table's registry handle: loading a handle that names no loaded table
  // keeps the current binding instead of restoring a stale reference.
  int32_t SaveState(uint8_t* image) const;
  int32_t LoadState(const uint8_t* image);
};

// Registry of loaded pattern tables, so that a state image refers to its
// table by a handle valid only while the table is loaded.
uint32_t Mrv6_TableHandle(const Mrv6DataList* list);
const Mrv6DataList* Mrv6_TableFromHandle(uint32_t handle, bool* known);
void Mrv6_ForgetTable(const Mrv6DataList* list);
// Every handle given so far is forgotten (the tables stay loaded): the next
// image numbers the tables from 1 in the order it meets them. Handles
// otherwise follow everything this process ever saved (which tables an
// earlier battle, a select or a cache kept loaded), so two machines that
// save the same battle state would name its tables apart. A battle whose
// images go to other machines starts its numbering so; an image saved
// before names tables that its handles may no longer reach.
void Mrv6_RenumberTables();

}  // namespace chardata
