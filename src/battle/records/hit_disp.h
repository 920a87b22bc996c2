// Public header of src/battle/records (namespace battle).
// Each side's hit display: an announcement that flashes at the side's screen
// edge (a counter hit, a punish, a GRV break) and a list of up to seven short
// text lines (attack information, combo-time bonuses, hit counts) that slide
// in along the side's edge, stack downwards and fade.
//
// The records are battle state (block 13 of the battle state image, with the
// combo displays of combo_disp.h): callers start announcements and add lines
// by side index, the battle step updates them, and the head-up display
// (src/hud) draws them. The announcement's animation is played by the
// drawing from the announcement's frame count, so nothing of the drawing is
// kept here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace battle {

class BtlStateReader;
class BtlStateWriter;

// Announcement kinds.
inline constexpr int32_t kHitAnnounceNone = -1;
inline constexpr int32_t kHitAnnounceCounter = 1;
inline constexpr int32_t kHitAnnouncePunish = 10;
inline constexpr int32_t kHitAnnounceGrvBreak = 11;
// Frames the announcement's pictures run (5+5+5+60+1+4+4+4).
inline constexpr int32_t kHitAnnounceFrames = 88;

struct HitDispSubRecord {
  int32_t active = 0;
  int32_t side = 0;
  int32_t kind = kHitAnnounceNone;
  int32_t restart = 0;  // -1 after every start; read by nothing else
  int32_t frame = 0;    // frames since the start
  int32_t reserved = 0;
};

struct HitDispEntry {
  int32_t active = 0;
  int32_t reserved = 0;
  int32_t state = 0;
  int32_t frame = 0;
  float alpha = 0.0f;
  std::string text;
};

// Text line states.
enum HitDispLineState : int32_t {
  kLineEmpty = 0,
  kLineShown = 1,
  kLineSlidingIn = 2,
  kLineMovingDown = 3,
  kLineLeaving = 4,
  kLineFading = 5,
};

struct HitDispTextList {
  static constexpr int32_t kSlots = 7;
  static constexpr int32_t kMoveFrames = 6;   // sliding in, moving down, leaving, fading
  static constexpr int32_t kShownFrames = 90;
  struct Slot {
    std::string text;
    int32_t state = kLineEmpty;
    int32_t timer = 0;
    int32_t shown_frames = 0;
    int32_t colour = 0;  // 0 grey underline, 1 red letters and purple underline, 2 dark red underline
  };
  int32_t mode = 0;  // 0 empty, 1 showing
  int32_t display_time = 0;
  Slot slots[kSlots];  // slot 0 the newest, at the top

  void Clear() { *this = HitDispTextList{}; }
};

class CBtlHitDisp {
 public:
  int32_t side = 0;
  HitDispSubRecord announce;
  HitDispSubRecord window;  // built but never opened
  std::vector<HitDispEntry> entries;  // nothing adds one; kept for the block
  HitDispTextList text_list;
  // The side's hit indicator (hit_indicator.h): the player slot whose combo
  // it follows (-1 none), its alpha, its kind (0 cleared, else the
  // announcement kind it took over) and the frames it has shown. They ride
  // in this record so that the display's block carries them.
  int32_t indicator_index = -1;
  int32_t update_count = 0;
  float indicator_alpha = 0.0f;
  int32_t indicator_kind = 0;
  int32_t indicator_frames = 0;
  float reserved = 0.0f;

  void Build(int32_t side_arg);
  void Reset();
  void StartAnnounce(int32_t kind);
  void StartGrvBreakAnnounce();
  // Adds a line at the top; the older ones move down and the seventh leaves.
  // A null text does nothing.
  void SetInfoText(const char* text, int32_t colour);
  // Once per battle frame.
  void Update();
  // Whether the announcement's pictures still show.
  bool AnnounceShowing() const {
    return announce.active != 0 && announce.kind != kHitAnnounceNone && announce.frame < kHitAnnounceFrames;
  }

  void SaveState(BtlStateWriter& w) const;
  void LoadState(BtlStateReader& r);
};

}  // namespace battle
