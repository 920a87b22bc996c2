// One queued piece of a system window (sheet, destination, source) as the
// window tests record and compare it, with the sheets' short names.
#pragma once

#include <cstdint>
#include <ostream>
#include <tuple>

#include "scene/sys_window.h"

namespace sys_window_test {

struct Piece {
  int32_t sheet;
  int32_t x, y, w, h, u, v, sw, sh;
  bool operator==(const Piece& o) const {
    return std::tie(sheet, x, y, w, h, u, v, sw, sh) == std::tie(o.sheet, o.x, o.y, o.w, o.h, o.u, o.v, o.sw, o.sh);
  }
  bool operator<(const Piece& o) const {
    return std::tie(sheet, x, y, w, h, u, v, sw, sh) < std::tie(o.sheet, o.x, o.y, o.w, o.h, o.u, o.v, o.sw, o.sh);
  }
};
inline std::ostream& operator<<(std::ostream& os, const Piece& p) {
  return os << "{sheet " << p.sheet << " (" << p.x << "," << p.y << "," << p.w << "," << p.h << ") <- (" << p.u
            << "," << p.v << "," << p.sw << "," << p.sh << ")}";
}

inline constexpr int32_t A = scene::kSysSheetWindowA, B = scene::kSysSheetWindowB, T1 = scene::kSysSheetTitle1, T10 = scene::kSysSheetTitle10,
                         I = scene::kSysSheetIcons;

}  // namespace sys_window_test
