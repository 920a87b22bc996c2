// Network menu tuning values and the pattern holder (namespace netwidgets).
//
// The small constant tables the network screens share (layout integers,
// colours, scales, value limits), the value clamps of their counters, the
// setters of the menu music choice, and `NetPatternSet`, the holder of one
// loaded pattern file of the menu's resource set.
#pragma once

#include <cstdint>

#include "netwidgets/menu_bgm.h"
#include "scene/part_anime.h"

namespace netwidgets {

// Setters of the network menu's music choice (menu_bgm.h): -1 a random
// track, -2 no music, any other value a music number. Only context 0 (the
// network menu's own) writes the choice.
inline int32_t GetDefaultMenuBgm() { return kMenuBgmDefaultTrack; }
void SetMenuBgmRandom(MenuBgmSelection& selection, int32_t context);
void SetMenuBgmNone(MenuBgmSelection& selection, int32_t context);
void SetMenuBgm(MenuBgmSelection& selection, int32_t context, int32_t value);

// The tuning value (60) combined with its operand (0) by its operator (0):
// 0 adds, 1 subtracts, 2 multiplies, 3 divides; any other operator gives 0.
int32_t ApplyValueOperator(int32_t value, int32_t op, int32_t operand);
int32_t ApplyValueOperator();

inline constexpr int32_t kLayoutValueCount = 67;
inline constexpr int32_t kLayoutColourCount = 13;
inline constexpr int32_t kLayoutScaleCount = 8;
inline constexpr int32_t kValueLimitCount = 12;
// Entry i of the tables; 0 outside them. For languages 0..8 layout entry 9
// reads 800 and entry 10 reads 840.
int32_t GetLayoutValue(int32_t i, int32_t language);
uint32_t GetLayoutColour(int32_t i);
float GetLayoutScale(int32_t i);
int32_t GetValueLimit(int32_t i);

// Value clamps of the counters.
inline uint32_t ClampTo999(uint32_t v) { return v > 999u ? 999u : v; }
inline uint32_t ClampTo999999(uint32_t v) { return v > 999999u ? 999999u : v; }
inline int32_t ClampTo99999999(int32_t v) { return v < 0 ? 0 : v > 99999999 ? 99999999 : v; }
inline constexpr int64_t kMaxCount64 = 99999999999LL;

// One pattern file of the resource set. A load that fails still marks the
// holder loaded: its data then holds no pattern, and drawers find no cells.
class NetPatternSet {
 public:
  NetPatternSet() { data_.Clear(); }
  ~NetPatternSet() { Release(); }
  NetPatternSet(const NetPatternSet&) = delete;
  NetPatternSet& operator=(const NetPatternSet&) = delete;

  // False when the file could not be read (the holder is loaded anyway).
  bool Load(const char* path);
  void Release();
  bool IsLoaded() const { return loaded_ != 0; }
  scene::CPaniData& Data() { return data_; }

 private:
  uint8_t loaded_ = 0;
  scene::CPaniData data_;
};

}  // namespace netwidgets
