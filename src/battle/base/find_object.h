// Public header of src/battle/base (namespace battle).
// The walk of the battle scripts over a character's owned objects: the
// slots in order, empty ones skipped, until as many objects as the list
// counts were looked at or the slots end. A filter of 0 or more passes over
// the objects whose spawn value (the 32-bit value of their spawn request)
// differs; they still count as looked at. The list is read as it stands at
// each call.
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;

struct CFindObject {
  const CHARA_DATA* owner = nullptr;
  int32_t done = 1;
  int32_t index = 0;  // the next slot to look at
  int32_t count = 0;  // objects looked at so far
  // Starts the walk again (done at once when the owner has no objects).
  void SetFirst();
  // The next object that passes the filter; null once the walk is done.
  CHARA_DATA* GetNext(int32_t filter);
};

}  // namespace battle
