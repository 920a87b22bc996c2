// The demo data set's training readout boxes, placed where the head-up
// display shows them: each must hold the rows the training draws on it at
// their fixed screen places, and no two may overlap, or the numbers sit
// under one box's frame and the recorder's line over another's label.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "gfx/pat_file.h"
#include "hudsheets_writers.h"

namespace hud {
namespace {

struct Rect {
  int32_t left, top, right, bottom;  // right and bottom outside
};

bool Holds(const Rect& outer, const Rect& inner, int32_t margin) {
  return outer.left + margin <= inner.left && outer.top + margin <= inner.top && inner.right + margin <= outer.right &&
         inner.bottom + margin <= outer.bottom;
}

bool Meet(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Show(const Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

const gfx::PatPattern* FindPattern(const gfx::CPatData& data, const char* name) {
  for (const gfx::PatPattern* p : data.patterns) {
    if (p != nullptr && std::strcmp(p->name, name) == 0) return p;
  }
  return nullptr;
}

// A placement's screen rectangle with the pattern shown at (x, y): parts
// pivot on their centre.
Rect PlacedRect(const gfx::CPatData& data, const gfx::PatPlacement& pl, int32_t x, int32_t y) {
  const gfx::PatPart* part = data.PartAtSlot(pl.part_slot);
  if (part == nullptr) return {0, 0, 0, 0};
  const float w = static_cast<float>(part->w) * pl.scale_x, h = static_cast<float>(part->h) * pl.scale_y;
  const float cx = static_cast<float>(x + pl.x), cy = static_cast<float>(y + pl.y);
  return {static_cast<int32_t>(cx - w / 2.0f), static_cast<int32_t>(cy - h / 2.0f),
          static_cast<int32_t>(cx + w / 2.0f + 0.5f), static_cast<int32_t>(cy + h / 2.0f + 0.5f)};
}

// The whole box: every placement of the pattern but its first (the label,
// drawn on top).
Rect BoxRect(const gfx::CPatData& data, const gfx::PatPattern& p, int32_t x, int32_t y, Rect* label) {
  Rect box{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  int32_t count = 0;
  while (count < gfx::kPatPlacementSlots && p.placements[count] != nullptr) ++count;
  for (int32_t i = 0; i < count; ++i) {
    const Rect r = PlacedRect(data, *p.placements[i], x, y);
    if (i == 0) {
      *label = r;
      continue;
    }
    box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
           std::max(box.bottom, r.bottom)};
  }
  return box;
}

struct Readout {
  const char* what;
  const char* cell;
  int32_t x, y;  // where the head-up display shows the readout
  Rect rows;     // what the training draws on it
};

// The rows as the training draws them with the demo font (glyphs 15 pixels
// high, rows 24 apart from y 150): the damage panel's hit, combo and best
// rows, their five columns right-aligned at x 586 to 817 (the widest damage
// five digits); the recorder's texts from x 485 to its right-aligned 805 on
// y 240, its hold bar from (586, 260) to (694, 270); the frame panels' four
// rows right-aligned at x 433 and 979, the widest ("L H -", "-12F") some 60
// pixels.
constexpr Readout kReadouts[] = {
    {"damage panel", "training_info000", 640, 134, {531, 150, 818, 213}},
    {"recorder", "training_info001", 624, 232, {485, 240, 806, 271}},
    {"frame data 1P", "training_info102", 365, 134, {373, 150, 434, 235}},
    {"frame data 2P", "training_info102", 911, 134, {919, 150, 980, 235}},
};

TEST(TrainingReadoutArt, EachBoxHoldsItsRowsClearOfItsFrameAndLabelAndNoTwoMeet) {
  std::unique_ptr<gfx::CPatData> data(hudsheets::MakeCockpitEffects());
  ASSERT_NE(data, nullptr);
  Rect boxes[4];
  for (int32_t i = 0; i < 4; ++i) {
    const Readout& r = kReadouts[i];
    const gfx::PatPattern* p = FindPattern(*data, r.cell);
    ASSERT_NE(p, nullptr) << r.cell;
    Rect label{};
    boxes[i] = BoxRect(*data, *p, r.x, r.y, &label);
    // The frame is two pixels wide: the rows keep clear of it.
    EXPECT_TRUE(Holds(boxes[i], r.rows, 3)) << r.what << ": box " << Show(boxes[i]) << ", rows " << Show(r.rows);
    EXPECT_TRUE(Holds(boxes[i], label, 0)) << r.what << ": label " << Show(label) << " leaves its box " << Show(boxes[i]);
    EXPECT_FALSE(Meet(label, r.rows)) << r.what << ": label " << Show(label) << " over the rows " << Show(r.rows);
  }
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = i + 1; j < 4; ++j)
      EXPECT_FALSE(Meet(boxes[i], boxes[j])) << kReadouts[i].what << " " << Show(boxes[i]) << " meets "
                                             << kReadouts[j].what << " " << Show(boxes[j]);
}

}  // namespace
}  // namespace hud
