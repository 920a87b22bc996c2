// Public header of src/battle/base (namespace battle).
// A battle object's line trail: a short history of points drawn as a
// ribbon (sword arcs, streaks, converging sparks, bolts, bursts). The
// scripts create and tune it (BMvEff.LinePrim_Set and LinePrim_SetTypeParam);
// the character update feeds it the owner's position every step
// (Chara_FeedLineTrail: Update, then StepAndMeasure); the battle view draws
// the measured strip (battle_view/line_trail_view.h).
//
// Its texture is a cell of the owner's character data: the cell the
// trail's own playback of a pattern shows (or the script's pattern and
// cell), kept here as a cell number with its colour and blend kind; the
// view finds the cell's picture in the owner's sheet.
//
// Modes: 0 a plain trail behind the owner; 1 gather (new points on a circle
// around the owner, drawn in towards it); 2 scatter (points fly outwards);
// 3 bolt and 4 burst (a shape generated once, its points then settle
// towards their targets).
//
// The trail is seen, never felt: nothing of the battle reads it, and the
// state image does not hold it. So that a trail can never shift the battle,
// its random directions come from a small generator of its own, seeded when
// the trail is made, not from the battle's generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chardata/mrv6_playback.h"

namespace battle {

// One recorded point, battle units (1/128 pixel); the target is a velocity
// in mode 2.
struct LinePrimPoint {
  int32_t x = 0, y = 0, z = 0;
  int32_t target_x = 0, target_y = 0;
  int32_t extra = 0;
};

class CBtlLinePrim {
 public:
  static constexpr int32_t kDefaultLength = 2;
  static constexpr float kDefaultWidth = 8.0f;
  static constexpr int32_t kResetPriority = 100;

  virtual ~CBtlLinePrim() = default;

  // Everything back to a fresh trail, the draw list target too.
  void Init();
  // Points deleted and the ring emptied; parameters, width, texture,
  // colour, mode and cell source back to their first values.
  virtual void Reset();
  // Reset, then a ring of `length` empty slots (at least 1).
  void ResetWithLength(int32_t length);
  // Places the head for this step from the owner's point by the mode.
  virtual void Update(int32_t x, int32_t y, int32_t z);
  // One step: the cell source refreshed, the recorded points moved by the
  // mode, the head recorded (modes 0 to 2), the strip measured.
  virtual void StepAndMeasure();
  // The ring moves on by one and the head is copied into the new slot.
  void NextPoint();
  // Moves the recorded points by the mode; 1 when the head is to be
  // recorded this step.
  int32_t BuildStrip();
  // The owner's pattern table; with the script's cell source off
  // (`explicit_cell` 0) the trail's playback starts on `pattern`.
  void Bind(const chardata::Mrv6DataList* set);
  // The cell, colour and blend kind the ribbon is drawn with, from the
  // script's values or the playback's current frame.
  void UpdateSource();
  // The strip's length in pixels and its segments of a pixel or more.
  void Measure();
  void Seed(uint32_t seed) { rand_state_ = seed != 0 ? seed : 1u; }

  int32_t RingLength() const { return static_cast<int32_t>(ring_.size()); }
  // A trail is active from the moment it is given its ring until its reset.
  bool IsActive() const { return !ring_.empty(); }
  int32_t PointCount() const { return point_count_; }
  int32_t RingIndex() const { return ring_index_; }
  // The k-th recorded point back from the newest (k 0 = newest); null past
  // the recorded points.
  const LinePrimPoint* PointBack(int32_t k) const;

  LinePrimPoint head;
  float width = kDefaultWidth;  // half width of the ribbon, pixels
  int32_t mode = 0;
  int32_t params[5] = {};       // p4: the built flag of modes 3 and 4
  int32_t explicit_cell = 0;    // `drawtype` not 0: the cell below is the script's
  int32_t pattern = 0;
  int32_t cell = -1;
  int32_t priority = kResetPriority;
  int32_t draw_list = -1;       // -1: the default list
  int32_t textured = 0;         // 0: drawn in its colour alone
  int32_t draw_cell = -1;       // the textured ribbon's sheet cell
  int32_t draw_pattern = -1;    // the pattern that cell came from (its palette), -1 none
  // The part of the cell the ribbon spans: u, v, width, height as fractions
  // of the cell's picture.
  float rect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  uint32_t colour = 0xFFFFFFFFu;
  int32_t draw_mode = 1;        // blend kind
  int32_t uv = 0;               // 1: v runs along the ribbon
  int32_t wrap = 0;             // texture mode: 0 even shares, 1 by length, 2 per point
  float length = 0.0f;          // pixels
  int32_t segments = 0;         // segments of a pixel or more
  const chardata::Mrv6DataList* data_set = nullptr;  // not owned
  chardata::CMrv6AnimState anim;  // the trail's own playback on data_set

 private:
  int32_t Draw(int32_t n);
  void FillRing(const LinePrimPoint& p);
  LinePrimPoint& Slot(int32_t index) { return ring_[static_cast<size_t>(index)]; }

  std::vector<LinePrimPoint> ring_;
  std::vector<uint8_t> used_;
  int32_t ring_index_ = 0;
  int32_t point_count_ = 0;
  uint32_t rand_state_ = 1;
};

}  // namespace battle
