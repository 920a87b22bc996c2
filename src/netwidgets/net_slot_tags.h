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
#include "netwidgets/net_names.h"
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

// The name plate of one fighting slot: the member's icon and name, which
// fade in when a member takes the slot and fade out and back in when the
// member changes. A plate that starts without a member runs one unseen
// fade before it shows the first. Drawn right-aligned to the slot's x on
// the left, from it on the right.
struct SlotPlateMember {
  bool valid = false;
  uint64_t userId = 0;
  uint8_t red = 0, yellow = 0, dimmed = 0;
};

inline constexpr int32_t kSlotPlateY = 417;
inline constexpr int32_t kSlotPlateLayer = 90;
inline constexpr int32_t kSlotPlateFade = 512;

class SlotNamePlate {
 public:
  enum State : int32_t { kIdle = 0, kWaiting = 1, kFadingIn = 2, kShown = 3, kFadingOut = 4 };

  void Open(int32_t side);
  void Release();
  // One frame with the slot's member of the moment.
  void Update(const SlotPlateMember& member);
  void Draw(NetNameDrawer& names, int32_t x, int32_t icon_kind, int32_t icon_variant);

  int32_t GetState() const { return state_; }
  int32_t Side() const { return side_; }
  const SlotPlateMember& Current() const { return current_; }
  // 0..255: the fade, and nothing without a member.
  int32_t Alpha() const;

 private:
  int32_t state_ = kIdle;
  int32_t side_ = -1;
  SlotPlateMember current_, pending_;
  CNetworkMenuCommonMover fade_;
};

}  // namespace netwidgets
