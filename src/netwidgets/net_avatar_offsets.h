// The avatars' draw-priority offsets (namespace netwidgets): one decimal
// integer a row of "AvaterDrawPriorityOffset.csv", read up to the first
// missing or empty row and for entries 0..99 only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace netwidgets {

inline constexpr int32_t kAvatarOffsetCount = 100;
inline constexpr const char* kAvatarOffsetPath = "grpdat/Network/new/avater/AvaterDrawPriorityOffset.csv";

class AvatarDrawPriorityOffsets {
 public:
  // The table from a file image (every entry 0 first).
  void LoadFromImage(const char* text, size_t size);
  // From the game files; a missing file leaves the table unloaded (named).
  bool Load();
  void Free() { loaded_ = false; }
  bool Loaded() const { return loaded_; }
  // Entry n for 0..99 of a loaded table; 0 otherwise.
  int32_t Get(int32_t n) const;

 private:
  bool loaded_ = false;
  std::array<int32_t, kAvatarOffsetCount> offsets_{};
};

}  // namespace netwidgets
