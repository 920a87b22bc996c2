// The input display's rows and their place in the battle's state image.
#include "battle/input_display.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"

namespace battle {

namespace {

// Builds a run-length list of inputs for each side. A frame's input word is split into direction
// and buttons, a new row opens only when that pair changes, and the frame is then counted on the
// newest row. Rows live in a ring whose `head` moves forward, so reading goes backwards from it.
// Saving and loading share one fixed word order that leaves out the fighter pointers.
constexpr int32_t kDisplayEntries = InputDispSide::kEntries;
constexpr int32_t kDisplayMaxFramesWide = 9999, kDisplayMaxFramesNarrow = 99;
// Left and right swapped; neutral (5) shows as no direction.
constexpr int32_t kDisplayMirror[10] = {0, 3, 2, 1, 6, 0, 4, 9, 8, 7};

void PutDisplayWord(uint8_t* out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  out[0] = static_cast<uint8_t>(u >> 24);
  out[1] = static_cast<uint8_t>(u >> 16);
  out[2] = static_cast<uint8_t>(u >> 8);
  out[3] = static_cast<uint8_t>(u);
}

int32_t GetDisplayWord(const uint8_t* in) {
  // Each byte is widened to unsigned first; shifting a promoted byte of 128 or more by 24 would
  // overflow a signed int.
  return static_cast<int32_t>(uint32_t{in[0]} << 24 | uint32_t{in[1]} << 16 | uint32_t{in[2]} << 8 | uint32_t{in[3]});
}

}  // namespace

CBtlInputDisp::CBtlInputDisp() {
  Clear();
  // Must follow Clear, which leaves `active` at 0. Clear does not touch `rightSide`, so the value
  // set here survives a later Reset.
  active = 1;
  side[1].rightSide = 1;
}

void CBtlInputDisp::Clear() {
  active = 0;
  for (int32_t s = 0; s < 2; ++s) ResetSide(s);
}

int32_t InputDisp_ShownFrames(int32_t frames, int32_t wide_count) {
  // Only the returned number is capped: 12345 gives 9999 or 99 while the stored count keeps
  // running.
  return std::min(frames, wide_count != 0 ? kDisplayMaxFramesWide : kDisplayMaxFramesNarrow);
}

void CBtlInputDisp::Reset() {
  Clear();
  active = 1;
}

void CBtlInputDisp::ClearEntries(int32_t s) {
  InputDispSide& d = side[s & 1];
  for (InputDispSide::Entry& e : d.entries) e = InputDispSide::Entry{};
  d.head = 0;
}

void CBtlInputDisp::ResetSide(int32_t s) {
  side[s & 1].chara = nullptr;
  side[s & 1].mode = 0;
  ClearEntries(s);
}

void CBtlInputDisp::SetChara(int32_t s, PLAYER_DATA* chara) { side[s & 1].chara = chara; }

void CBtlInputDisp::PushEntry(int32_t s, int32_t direction, int32_t buttons) {
  InputDispSide& d = side[s & 1];
  const InputDispSide::Entry& newest = d.entries[d.head];
  buttons &= 15;
  // The frames test keeps an empty slot, which also holds direction 0 and buttons 0, from passing
  // for a real row with that input.
  if (newest.direction == direction && newest.buttons == buttons && newest.frames != 0) return;
  // Steps from 15 back to 0, so a full ring overwrites its oldest row.
  d.head = (d.head + 1) % kDisplayEntries;
  d.entries[d.head] = InputDispSide::Entry{direction, buttons, 0};
}

int32_t CBtlInputDisp::UpdateSide(int32_t s) {
  InputDispSide& d = side[s & 1];
  // Tested before the fighter, so a hidden side keeps its rows even when its fighter is gone.
  if (d.mode == 2) return 1;
  if (d.chara == nullptr || d.chara->IsExist() == 0) {
    ClearEntries(s);
    return 0;
  }
  const uint32_t word = InputRecord_Word(d.chara->input_a, 0);
  // The top byte is the direction and the low four bits the buttons: 0x06000001 gives direction 6,
  // buttons 1.
  int32_t direction = static_cast<int32_t>(word >> 24);
  // The record holds the fighter's own directions (6 forward); the display
  // shows the screen's.
  if (d.chara->muki != 0 && direction < 10) direction = kDisplayMirror[direction];
  PushEntry(s, direction, static_cast<int32_t>(word & 15u));
  // Fetched after the push, which may have moved `head`. A fresh row starts at 0 frames and
  // becomes visible through this count.
  InputDispSide::Entry& newest = d.entries[d.head];
  if (newest.frames < INT32_MAX) ++newest.frames;
  return 1;
}

void CBtlInputDisp::Update() {
  for (int32_t s = 0; s < 2; ++s) {
    UpdateSide(s);
    if (side[s].mode == 0) ClearEntries(s);
  }
}

int32_t CBtlInputDisp::ShownRows(int32_t s) const {
  const InputDispSide& d = side[s & 1];
  int32_t n = 0;
  while (n < std::min(d.rows, kDisplayEntries) && Row(s, n).frames != 0) ++n;
  return n;
}

const InputDispSide::Entry& CBtlInputDisp::Row(int32_t s, int32_t row) const {
  const InputDispSide& d = side[s & 1];
  // The remainder can be negative, hence the added ring size: head 2, row 5 gives -3, then slot
  // 13.
  return d.entries[((d.head - row) % kDisplayEntries + kDisplayEntries) % kDisplayEntries];
}

int32_t CBtlInputDisp::Save(uint8_t* out, size_t room) const {
  if (out == nullptr || room < static_cast<size_t>(kBytes)) return 0;
  PutDisplayWord(out, active);
  uint8_t* p = out + 4;
  for (const InputDispSide& d : side) {
    // Load reads these six words in the same order, so a change here needs the same change there.
    for (int32_t v : {d.head, d.mode, d.rightSide, d.top, d.rows, d.wideCount}) {
      PutDisplayWord(p, v);
      p += 4;
    }
    for (const InputDispSide::Entry& e : d.entries) {
      for (int32_t v : {e.direction, e.buttons, e.frames}) {
        PutDisplayWord(p, v);
        p += 4;
      }
    }
  }
  return kBytes;
}

int32_t CBtlInputDisp::Load(const uint8_t* in, size_t available) {
  if (in == nullptr || available < static_cast<size_t>(kBytes)) return 0;
  // A ring place or a row count the display cannot hold is not read.
  for (int32_t s = 0; s < 2; ++s) {
    // Both sides are checked before anything is written, so a refused block changes nothing.
    // `rows` is the fifth word, at byte 16.
    const uint8_t* p = in + 4 + s * kSideBytes;
    const int32_t head = GetDisplayWord(p), rows = GetDisplayWord(p + 16);
    if (head < 0 || head >= kDisplayEntries || rows < 0 || rows > kDisplayEntries) return 0;
  }
  active = GetDisplayWord(in);
  const uint8_t* p = in + 4;
  for (InputDispSide& d : side) {
    int32_t* fields[6] = {&d.head, &d.mode, &d.rightSide, &d.top, &d.rows, &d.wideCount};
    for (int32_t* f : fields) {
      *f = GetDisplayWord(p);
      p += 4;
    }
    for (InputDispSide::Entry& e : d.entries) {
      e.direction = GetDisplayWord(p);
      e.buttons = GetDisplayWord(p + 4);
      e.frames = GetDisplayWord(p + 8);
      p += 12;
    }
  }
  return kBytes;
}

void CNetworkInputDisplay::ClearRings() {
  // Twice, as the display is cleared wherever it is handed over: a ring
  // is never left half emptied.
  for (int32_t pass = 0; pass < 2; ++pass) {
    disp_.ClearEntries(0);
    disp_.ClearEntries(1);
  }
}

void CNetworkInputDisplay::Setup(PLAYER_DATA* first, PLAYER_DATA* second) {
  constexpr int32_t kSideListing = 1;
  ClearRings();
  disp_.active = 1;
  disp_.SetChara(0, first);
  disp_.SetChara(1, second);
  // Update empties a side whose mode is 0, so both need the listing mode to keep rows.
  disp_.side[0].mode = kSideListing;
  disp_.side[1].mode = kSideListing;
}

}  // namespace battle
