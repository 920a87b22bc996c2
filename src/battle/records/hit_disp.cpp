/*
 * Runs one side's announcement and its stack of short text lines on plain frame counters. Build
 * sets the records up for a side and Reset empties them; the start calls and SetInfoText put
 * something in, and Update moves it on by one frame. Each text line is a small state machine
 * driven by its own timer. Saving and loading go through the same fields in the same order, so a
 * change to one needs the same change in the other.
 */
#include "battle/records/hit_disp.h"

#include "battle/records/battle_state_stream.h"

namespace battle {

void CBtlHitDisp::Build(int32_t side_arg) {
  side = side_arg;
  announce = HitDispSubRecord{};
  announce.side = side;
  window = HitDispSubRecord{};
  window.side = side;
  entries.clear();
  entries.reserve(16);
  text_list.Clear();
}

void CBtlHitDisp::Reset() {
  text_list.Clear();
  announce.kind = kHitAnnounceNone;
  announce.frame = 0;
  // The frame counts on even with no announcement; AnnounceShowing also tests the kind, so nothing
  // shows.
  announce.active = 1;
  entries.clear();
  indicator_index = -1;
  indicator_alpha = 0.0f;
  indicator_kind = 0;
  indicator_frames = 0;
  reserved = 0.0f;
  update_count = 0;
}

void CBtlHitDisp::StartAnnounce(int32_t kind) {
  announce.kind = kind;
  announce.frame = 0;
  announce.active = 1;
}

void CBtlHitDisp::StartGrvBreakAnnounce() {
  StartAnnounce(kHitAnnounceGrvBreak);
  announce.restart = -1;
}

void CBtlHitDisp::SetInfoText(const char* text, int32_t colour) {
  if (text == nullptr) return;
  HitDispTextList& list = text_list;
  if (list.mode == 1) {
    // Goes from the bottom up so that each line is copied down before the one above overwrites it.
    // The line from slot 5 lands in slot 6 as leaving and is gone after its move.
    for (int32_t k = HitDispTextList::kSlots - 2; k >= 0; --k) {
      HitDispTextList::Slot& from = list.slots[k];
      if (from.state == kLineEmpty) continue;
      HitDispTextList::Slot& to = list.slots[k + 1];
      to.text = from.text;
      // The count travels with the line, so being pushed down does not restart its time on show.
      to.shown_frames = from.shown_frames;
      to.colour = from.colour;
      to.state = k == HitDispTextList::kSlots - 2 ? kLineLeaving : kLineMovingDown;
      to.timer = HitDispTextList::kMoveFrames;
    }
  }
  list.mode = 1;
  list.display_time = HitDispTextList::kShownFrames;
  HitDispTextList::Slot& top = list.slots[0];
  top.text = text;
  top.state = kLineSlidingIn;
  top.timer = HitDispTextList::kMoveFrames;
  top.shown_frames = 0;
  top.colour = colour;
}

void CBtlHitDisp::Update() {
  HitDispTextList& list = text_list;
  if (list.mode != 0) {
    int32_t busy = 0;
    for (HitDispTextList::Slot& slot : list.slots) {
      if (slot.state == kLineEmpty) continue;
      ++busy;
      // A running timer holds the line in its state: set to 6, it lets the sixth update through to
      // the switch. A line at rest has timer 0 and gets through every frame.
      if (slot.timer > 0 && --slot.timer > 0) continue;
      switch (slot.state) {
        case kLineShown:
          // True on the ninetieth update at rest, when the count reaches 90.
          if (++slot.shown_frames > HitDispTextList::kShownFrames - 1) {
            slot.state = kLineFading;
            slot.timer = HitDispTextList::kMoveFrames;
          }
          break;
        case kLineLeaving:
        case kLineFading:
          slot.state = kLineEmpty;
          slot.text.clear();
          break;
        default:
          slot.state = kLineShown;
          break;
      }
    }
    // Lines were counted before the switch could empty them, so the mode drops one update after
    // the last line goes.
    if (list.mode == 1 && busy == 0) list.mode = 0;
  }
  if (announce.active != 0) ++announce.frame;
  ++update_count;
}

namespace {

// One field order serves both directions: the saving callback takes each word by value, the
// loading one by reference and overwrites it.
template <class Io, class Rec>
void SubRecordWords(Io& io, Rec& r) {
  io(r.active), io(r.side), io(r.kind), io(r.restart), io(r.frame), io(r.reserved);
}

}  // namespace

void CBtlHitDisp::SaveState(BtlStateWriter& w) const {
  auto io = [&w](int32_t v) { w.I32(v); };
  w.I32(side);
  w.I32(static_cast<int32_t>(entries.size()));
  w.I32(indicator_index);
  w.I32(update_count);
  w.FloatRaw(indicator_alpha);
  w.I32(indicator_kind);
  w.I32(indicator_frames);
  w.FloatRaw(reserved);
  SubRecordWords(io, announce);
  SubRecordWords(io, window);
  for (const HitDispEntry& e : entries) {
    w.I32(e.active), w.I32(e.reserved), w.I32(e.state), w.I32(e.frame);
    w.FloatRaw(e.alpha);
    w.String(e.text);
  }
  w.I32(text_list.mode);
  w.I32(text_list.display_time);
  for (const HitDispTextList::Slot& s : text_list.slots) {
    w.I32(s.state), w.I32(s.timer), w.I32(s.shown_frames), w.I32(s.colour);
    w.String(s.text);
  }
}

void CBtlHitDisp::LoadState(BtlStateReader& r) {
  auto io = [&r](int32_t& v) { v = r.I32(); };
  side = r.I32();
  const int32_t count = r.I32();
  indicator_index = r.I32();
  update_count = r.I32();
  indicator_alpha = r.FloatRaw();
  indicator_kind = r.I32();
  indicator_frames = r.I32();
  reserved = r.FloatRaw();
  SubRecordWords(io, announce);
  SubRecordWords(io, window);
  // Each entry takes at least 24 bytes: a count the bytes left cannot hold
  // fails the read rather than sizing the vector from it.
  if (count < 0 || static_cast<size_t>(count) > r.left() / 24) {
    r.Fail();
    return;
  }
  entries.resize(static_cast<size_t>(count));
  for (HitDispEntry& e : entries) {
    e.active = r.I32(), e.reserved = r.I32(), e.state = r.I32(), e.frame = r.I32();
    e.alpha = r.FloatRaw();
    r.String(&e.text);
  }
  text_list.mode = r.I32();
  text_list.display_time = r.I32();
  for (HitDispTextList::Slot& s : text_list.slots) {
    s.state = r.I32(), s.timer = r.I32(), s.shown_frames = r.I32(), s.colour = r.I32();
    r.String(&s.text);
  }
}

}  // namespace battle
