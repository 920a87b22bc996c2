/*
 * Runs two small state machines for a room's two fighting slots, one for a sliding tag word and
 * one for a fading name plate. Start or Open must come first, since the idle state ignores every
 * step. After that one step a frame moves the movers and switches state, and the draw calls turn
 * mover positions into x and alpha. Both keep a copy of what they show, so something on its way
 * out can be drawn after the caller's data has changed.
 */
#include "netwidgets/net_slot_tags.h"

#include "netwidgets/net_text_style.h"

namespace netwidgets {

namespace {

constexpr int32_t kTagFrames = 7;

// The slot number is tested before it indexes the array, so a wanted slot of -1 or 2 counts as
// untagged.
bool Tagged(const RoomSlotTagEntries& e, int32_t slot) {
  return (slot == 0 || slot == 1) && (e.slots[static_cast<size_t>(slot)].kind == 1 ||
                                      e.slots[static_cast<size_t>(slot)].kind == 2);
}

uint32_t Channel(int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void CMoverPair::Clear() {
  cached_ = RoomSlotTagEntries{};
  x_.Clear();
  alpha_.Clear();
}

void CMoverPair::Reset() {
  state_ = kIdle;
  shownSlot_ = -1;
  Clear();
}

void CMoverPair::Start() {
  Reset();
  state_ = kHidden;
}

void CMoverPair::StepSlide(int32_t wanted, const RoomSlotTagEntries& entries) {
  switch (state_) {
    case kHidden:
      if (!Tagged(entries, wanted)) return;
      shownSlot_ = wanted;
      cached_ = entries;
      alpha_.SetTarget(0.0f, 255.0f, kTagFrames, 1.0f);
      // Slot 0 comes in from the left and slot 1 from the right: offset -200 puts the left word's
      // end at 726, and it travels to 926.
      x_.SetTarget(wanted == 0 ? -static_cast<float>(kSlotTagSlide) : static_cast<float>(kSlotTagSlide), 0.0f,
                   kTagFrames, 0.9f);
      state_ = kSlidingIn;
      return;
    case kSlidingIn:
      x_.Update();
      alpha_.Update();
      // The copy follows the live entries only while they still tag the slot, so it keeps a kind
      // that can be drawn.
      if (Tagged(entries, shownSlot_)) cached_ = entries;
      if (x_.IsStopped() && alpha_.IsStopped()) state_ = kShown;
      return;
    case kShown:
      if (wanted == shownSlot_ && entries.slots[static_cast<size_t>(shownSlot_)].kind != 0) {
        cached_ = entries;
        return;
      }
      // Another slot, or the tag went: the word leaves as it was last
      // shown (entries that no longer tag the slot would leave nothing to
      // fade out).
      if (Tagged(entries, shownSlot_)) cached_ = entries;
      alpha_.StartBack();
      x_.StartBack();
      state_ = kSlidingOut;
      return;
    case kSlidingOut:
      x_.Update();
      alpha_.Update();
      if (x_.IsStopped() && alpha_.IsStopped()) {
        shownSlot_ = -1;
        state_ = kHidden;
      }
      return;
    default:
      return;
  }
}

void CMoverPair::Draw(NetworkText& text, const NetworkMenuTextCells& cells, const RoomSlotTagEntries& entries,
                      int32_t layer) {
  if (state_ == kSlidingIn || state_ == kShown) DrawText(text, cells, entries, layer);
  if (state_ == kSlidingOut) DrawText(text, cells, cached_, layer);
}

void CMoverPair::DrawText(NetworkText& text, const NetworkMenuTextCells& cells, const RoomSlotTagEntries& entries,
                          int32_t layer) {
  if (shownSlot_ != 0 && shownSlot_ != 1) return;
  const RoomSlotTagEntry& e = entries.slots[static_cast<size_t>(shownSlot_)];
  if (e.kind != 1 && e.kind != 2) return;
  // Packed as alpha, red, green, blue; clamping keeps a channel out of its neighbour's bits. With
  // alpha 255 and tint 0 the first text is 0xFF00FF00 and the second 0xFFFF0000.
  const uint32_t a = Channel(Alpha()), v = Channel(e.tint);
  // The first text leans green, the second red, both white at full tint.
  const uint32_t colour = e.kind == 1 ? (a << 24 | v << 16 | 0xFFu << 8 | v) : (a << 24 | 0xFFu << 16 | v << 8 | v);
  const char* word = cells.TableCell(kPlayerMatchTable, kSlotTagRows[e.kind - 1]);
  if (word == nullptr) word = "";
  CNetworkTextStyle style;
  style.MarkColour(colour);
  style.MarkFont(text.Fonts().Language() <= 8 ? 3 : 0);
  // The style goes on before the width is measured, because the font decides the width, and comes
  // off after drawing so that it does not leak into other text drawn through the same engine.
  style.Apply(text);
  const int32_t X = XOffset();
  const int32_t x = shownSlot_ == 0 ? X + kSlotTagLeftEnd - text.GetNetworkTextWidth(word) : X + kSlotTagRightStart;
  text.DrawNetworkText(x, kSlotTagY, word, layer);
  style.RestoreAndClear(text);
}

void SlotNamePlate::Open(int32_t side) {
  Release();
  side_ = side;
  state_ = kWaiting;
}

void SlotNamePlate::Release() {
  fade_.Clear();
  current_ = pending_ = SlotPlateMember{};
  state_ = kIdle;
}

void SlotNamePlate::Update(const SlotPlateMember& member) {
  switch (state_) {
    case kWaiting:
      if (pending_.valid) {
        current_ = pending_;
        current_.valid = true;
        pending_ = SlotPlateMember{};
      } else if (!member.valid) {
        return;
      }
      fade_.SetTarget(0.0f, static_cast<float>(kSlotPlateFade), kTagFrames, 1.0f);
      state_ = kFadingIn;
      return;
    case kFadingIn:
      if (!fade_.Update()) state_ = kShown;
      return;
    case kShown:
      if (current_.userId == member.userId) return;
      // A member with user id 0 is taken as pending too: valid is forced true, so the waiting
      // state accepts it and runs a fade that draws nothing.
      pending_ = member;
      pending_.valid = true;
      fade_.StartBack();
      state_ = kFadingOut;
      return;
    case kFadingOut:
      if (!fade_.Update()) state_ = kWaiting;
      return;
    default:
      return;
  }
}

int32_t SlotNamePlate::Alpha() const {
  if (current_.userId == 0) return 0;
  const int32_t f = static_cast<int32_t>(fade_.position);
  // Scales the 0..512 fade to 0..255, rounding down: 256 gives 127.
  const int32_t a = f * 255 / kSlotPlateFade;
  return a < 0 ? 0 : a > 255 ? 255 : a;
}

void SlotNamePlate::Draw(NetNameDrawer& names, int32_t x, int32_t icon_kind, int32_t icon_variant) {
  // The range test leans on the enum order: fading in, shown and fading out are neighbours.
  if (state_ < kFadingIn || state_ > kFadingOut || current_.userId == 0) return;
  NetIconNameItem item;
  item.valid = 1;
  item.iconKind = icon_kind;
  item.iconVariant = icon_variant;
  item.name.valid = 1;
  item.name.userId = current_.userId;
  item.name.red = current_.red;
  item.name.yellow = current_.yellow;
  item.name.dimmed = current_.dimmed;
  // The left slot's plate ends at its x, the right one's starts there.
  const int32_t left = side_ == 0 ? x - names.GetPersonaNameItemWidth(current_.userId) : x;
  names.DrawIconTextItem(left, kSlotPlateY, item, static_cast<uint32_t>(Alpha()), kSlotPlateLayer);
}

}  // namespace netwidgets
