// The tag beside a room's fighting slot (namespace netwidgets): a short
// coloured word (one of two texts) that slides in beside the left or the
// right slot and slides out when it changes or goes, drawn from the words
// it took as it started to leave until it has faded. The room screen owns
// it, steps it once a frame with the slot it wants tagged and the slots'
// entries, and draws it. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "netwidgets/movers.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"

namespace netwidgets {

// What the room screen says of its two slots' tags.
struct RoomSlotTagEntry {
  int32_t unused = 0;
  int32_t kind = 0;  // 0 none, 1 the first text, 2 the second
  int32_t tint = 0;  // 0..255: 255 draws either text white
};
struct RoomSlotTagEntries {
  int32_t header = 0;
  std::array<RoomSlotTagEntry, 2> slots{};
};

// The player_match.csv rows of the two texts.
inline constexpr int32_t kSlotTagRows[2] = {56, 57};
inline constexpr int32_t kSlotTagY = 368;
inline constexpr int32_t kSlotTagLeftEnd = 926;
inline constexpr int32_t kSlotTagRightStart = 996;
inline constexpr int32_t kSlotTagSlide = 200;

class CMoverPair {
 public:
  enum State : int32_t { kIdle = 0, kHidden = 1, kSlidingIn = 2, kShown = 3, kSlidingOut = 4 };

  void Clear();
  void Reset();
  // Hidden, waiting for a slot to tag.
  void Start();
  // One frame with the slot wanted (0, 1, anything else none).
  void StepSlide(int32_t wanted, const RoomSlotTagEntries& entries);
  void Draw(NetworkText& text, const NetworkMenuTextCells& cells, const RoomSlotTagEntries& entries, int32_t layer);

  int32_t GetState() const { return state_; }
  int32_t ShownSlot() const { return shownSlot_; }
  int32_t XOffset() const { return static_cast<int32_t>(x_.position); }
  int32_t Alpha() const { return static_cast<int32_t>(alpha_.position); }

 private:
  void DrawText(NetworkText& text, const NetworkMenuTextCells& cells, const RoomSlotTagEntries& entries,
                int32_t layer);

  int32_t state_ = kIdle;
  int32_t shownSlot_ = -1;
  CNetworkMenuCommonMover x_;
  CPosMover alpha_;
  // The entries as last shown: what a leaving tag is drawn from.
  RoomSlotTagEntries cached_;
};

}  // namespace netwidgets
