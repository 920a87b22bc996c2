/*
 * Keeps an input record as current state, previous state, newly pressed and newly released, in
 * words 0 to 3. Each word holds buttons in its low 24 bits and a direction in its top byte.
 * SetButtons copies all of word 0 into word 1, so calling it after SetDirection replaces the old
 * direction there with the new one; buttons first keeps it.
 */
#include "battle/objects/input_record.h"

#include <cstring>

#include "battle/objects/objects_state.h"
#include "core/byte_order.h"

namespace battle {

using namespace core;

// ---- input records ----

uint32_t InputRecord_Word(const uint8_t rec[16], int word) {
  const uint8_t* p = rec + word * 4;
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void InputRecord_SetWord(uint8_t rec[16], int word, uint32_t value) {
  uint8_t* p = rec + word * 4;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void InputRecord_Reset(uint8_t rec[16]) {
  std::memset(rec, 0, 16);
  // Direction bytes of the pressed and released words use 255 for no change, since 0 is itself a
  // direction value.
  rec[11] = 255;
  rec[15] = 255;
}

void InputRecord_SetDirection(uint8_t rec[16], int32_t dir) {
  const uint32_t w0 = InputRecord_Word(rec, 0);
  const uint32_t old_dir = w0 >> 24;
  const uint32_t d = static_cast<uint32_t>(dir) & 0xFF;
  uint32_t pressed = InputRecord_Word(rec, 2) & 0xFFFFFFu;
  uint32_t released = InputRecord_Word(rec, 3) & 0xFFFFFFu;
  if (d == old_dir) {
    pressed |= 0xFFu << 24;
    released |= 0xFFu << 24;
  } else {
    // Going from 6 to 4 stores 6 as released and 4 as pressed.
    released |= old_dir << 24;
    pressed |= d << 24;
  }
  InputRecord_SetWord(rec, 2, pressed);
  InputRecord_SetWord(rec, 3, released);
  InputRecord_SetWord(rec, 1, (InputRecord_Word(rec, 1) & 0xFFFFFFu) | old_dir << 24);
  InputRecord_SetWord(rec, 0, (w0 & 0xFFFFFFu) | d << 24);
}

void InputRecord_SetButtons(uint8_t rec[16], uint32_t bits) {
  const uint32_t w0 = InputRecord_Word(rec, 0);
  const uint32_t now = bits & 0xFFFFFFu, before = w0 & 0xFFFFFFu;
  // With before 0x3 and now 0x6, pressed is 0x4 and released 0x1.
  InputRecord_SetWord(rec, 2, (InputRecord_Word(rec, 2) & 0xFF000000u) | (now & ~before));
  InputRecord_SetWord(rec, 3, (InputRecord_Word(rec, 3) & 0xFF000000u) | (before & ~now));
  InputRecord_SetWord(rec, 1, w0);
  InputRecord_SetWord(rec, 0, (w0 & 0xFF000000u) | now);
}

void Input_MirrorRecord(BtlObjectsState& objects, uint8_t rec[16]) {
  for (int w : {0, 2, 3}) {
    // The range test keeps the 255 marker and other values from 10 up out of the table lookup.
    uint8_t& top = rec[w * 4 + 3];
    if (top != 255 && top < 10) top = static_cast<uint8_t>(objects.DirMirror[top]);
  }
}

int32_t InputRecord_Save(const uint8_t rec[16], uint8_t* out, size_t capacity) {
  if (out == nullptr || capacity < 16) return 0;
  for (int w = 0; w < 4; ++w) PutBe32(out + w * 4, InputRecord_Word(rec, w));
  return 16;
}

int32_t InputRecord_Load(uint8_t rec[16], const uint8_t* in, size_t size) {
  if (in == nullptr || size < 16) return 0;
  for (int w = 0; w < 4; ++w) InputRecord_SetWord(rec, w, GetBe32(in + w * 4));
  return 16;
}

}  // namespace battle
