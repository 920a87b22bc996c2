/*
 * Reads one number per avatar entry from the first column of a CSV file and hands it out by index,
 * giving 0 wherever there is no value.
 */
#include "netwidgets/net_avatar_offsets.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/csv_table.h"
#include "core/game_file.h"

namespace netwidgets {

void AvatarDrawPriorityOffsets::LoadFromImage(const char* text, size_t size) {
  offsets_.fill(0);
  loaded_ = true;
  // The table is built with a 32-bit size. After this return it still counts as loaded, with
  // zeros.
  if (text == nullptr || size > UINT32_MAX) return;
  const core::CCsvTable csv(text, static_cast<uint32_t>(size));
  for (uint32_t i = 0; i < csv.GetRowCount() && i < static_cast<uint32_t>(kAvatarOffsetCount); ++i) {
    const char* cell = csv.GetCell(0, i);
    if (cell == nullptr || *cell == '\0') break;
    // atoi's overflow is undefined: the value is read as a long and kept
    // within an int.
    const long v = std::strtol(cell, nullptr, 10);
    // Clamps rather than wraps: where long has 64 bits, 3000000000 becomes 2147483647.
    offsets_[i] = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  }
}

bool AvatarDrawPriorityOffsets::Load() {
  // Unloading first makes Get return 0 after a failed read, although the old values stay in the
  // array.
  Free();
  std::vector<uint8_t> image;
  if (!core::ReadGameFileWhole(kAvatarOffsetPath, &image)) {
    std::fprintf(stderr, "network menu: %s cannot be read; every avatar keeps its own draw order\n",
                 kAvatarOffsetPath);
    return false;
  }
  LoadFromImage(reinterpret_cast<const char*>(image.data()), image.size());
  return true;
}

int32_t AvatarDrawPriorityOffsets::Get(int32_t n) const {
  if (!loaded_ || n < 0 || n >= kAvatarOffsetCount) return 0;
  return offsets_[static_cast<size_t>(n)];
}

}  // namespace netwidgets
