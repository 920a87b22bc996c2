/*
 * Converts the remembered online choices to and from a fixed 10,240-byte big-endian block and
 * gives range-checked access to them. Serialize writes through a Writer cursor and Deserialize
 * walks the block with a Reader cursor in the same field order. The block carries no field names,
 * so a field added or moved on one side alone shifts what follows it on the other. After the read,
 * Validate keeps the record or resets it whole.
 */
#include "save/save_data_network.h"

#include <algorithm>
#include <cstring>

#include "core/byte_order.h"

namespace save {

namespace {

using core::GetBe32;
using core::PutBe32;

// How an image version lays out the middle of the block: the reserved
// area's size, how many last-pick pairs follow the texts, and whether the
// F10 byte means anything. Everything else sits at the same place in every
// version, so the block is always 10,240 bytes.
struct Layout {
  size_t reserved;
  int32_t pick_pairs;
  bool f10;
};
// A pick pair takes 8 bytes, so reserved + 8 x pick_pairs is 5,261 in each layout: 4,605 + 656,
// 4,749 + 512 and 5,261 + 0. A new layout must keep that sum, or the fields after the picks move
// and the block size changes.
Layout LayoutOf(uint32_t version) {
  if (version >= 29) return {4605, 82, true};
  if (version >= 11) return {4749, 64, true};
  if (version == 2 || version == 3 || version == 10) return {4749, 64, false};
  // The oldest layout had no picks at all; its reserved area fills the
  // block up to the character-select value, like the later ones.
  return {5261, 0, false};
}

// A bare cursor that does not know where the caller's buffer ends, so the buffer must hold the
// whole block.
class Writer {
 public:
  explicit Writer(uint8_t* out) : p_(out) {}
  void U32(uint32_t v) {
    PutBe32(p_, v);
    p_ += 4;
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Byte(uint8_t v) { *p_++ = v; }
  void Bytes(const void* data, size_t n) {
    std::memcpy(p_, data, n);
    p_ += n;
  }
  void Zeros(size_t n) {
    std::memset(p_, 0, n);
    p_ += n;
  }
  void Table(const CSaveDataNetwork::SlotTable& t) {
    for (int32_t v : t.values) I32(v);
    Bytes(t.flags, sizeof t.flags);
  }
  void Texts(const CSaveDataNetwork::RoomTexts& t) {
    Bytes(t.a, sizeof t.a);
    Bytes(t.b, sizeof t.b);
    Byte(t.flag);
    Bytes(t.c, sizeof t.c);
  }

 private:
  uint8_t* p_;
};

class Reader {
 public:
  explicit Reader(const uint8_t* in) : p_(in) {}
  uint32_t U32() {
    const uint32_t v = GetBe32(p_);
    p_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint8_t Byte() { return *p_++; }
  void Bytes(void* out, size_t n) {
    std::memcpy(out, p_, n);
    p_ += n;
  }
  void Skip(size_t n) { p_ += n; }
  void Table(CSaveDataNetwork::SlotTable* t) {
    for (int32_t& v : t->values) v = I32();
    Bytes(t->flags, sizeof t->flags);
  }
  // Texts keep their last byte 0: a text without its end would run into
  // the next field wherever it is shown.
  void Text(char* out, size_t n) {
    Bytes(out, n);
    out[n - 1] = '\0';
  }
  void Texts(CSaveDataNetwork::RoomTexts* t) {
    Text(t->a, sizeof t->a);
    Text(t->b, sizeof t->b);
    t->flag = Byte();
    Text(t->c, sizeof t->c);
  }
  const uint8_t* At() const { return p_; }

 private:
  const uint8_t* p_;
};

bool SlotsSound(const CSaveDataNetwork::SlotTable& t, bool check_flags) {
  for (int32_t v : t.values) {
    if (v < 0) return false;
  }
  if (!check_flags) return true;
  for (uint8_t f : t.flags) {
    if (f > 1) return false;
  }
  return true;
}

bool InPickRange(int32_t side, int32_t chara) {
  return side >= 0 && side < CSaveDataNetwork::kPickSides && chara >= 0 && chara < CSaveDataNetwork::kPickCharas;
}

}  // namespace

size_t CSaveDataNetwork::Serialize(uint8_t* out) const {
  Writer w(out);
  w.U32(kMagic);
  w.U32(0);
  w.I32(v_);
  w.Table(member_a_);
  w.Table(search_);
  w.Table(room_a_);
  w.Texts(texts_[0]);
  w.I32(music_index_);
  w.I32(music_set_);
  w.Bytes(room_text_, sizeof room_text_);
  w.Byte(flags_[0]);
  w.Table(room_b_);
  w.I32(unread_[0]);
  w.I32(unread_[1]);
  w.Byte(flags_[1]);
  w.I32(room_value_);
  w.I32(side_values_[0]);
  w.I32(side_values_[1]);
  w.Byte(flags_[2]);
  w.Byte(flags_[3]);
  w.Byte(flags_[4]);
  w.Byte(flags_[5]);
  // The version 29 size is used whatever version was read before, so an image holding this block
  // must be marked 29 or later to read back correctly.
  w.Zeros(LayoutOf(29).reserved);
  for (int32_t lang = 1; lang < kLanguages; ++lang) w.Texts(texts_[lang]);
  w.Byte(flags_[6]);
  w.U32(static_cast<uint32_t>(value64_ >> 32));
  w.U32(static_cast<uint32_t>(value64_));
  for (int32_t i = 0; i < kPickSides * kPickCharas; ++i) {
    w.I32(picks_[i / kPickCharas][i % kPickCharas]);
    w.I32(packed_[i / kPickCharas][i % kPickCharas]);
  }
  w.I32(chara_select_value_);
  for (const ReservedRow& row : reserved_) {
    w.I32(row.value);
    for (const auto& pair : row.pairs) {
      w.U32(pair[0]);
      w.U32(pair[1]);
    }
  }
  w.I32(trailing_);
  w.Byte(flags_[7]);
  w.Byte(flags_[8]);
  w.Byte(flags_[9]);
  w.Table(member_b_);
  return kBytes;
}

size_t CSaveDataNetwork::Deserialize(uint32_t version, const uint8_t* in) {
  const Layout layout = LayoutOf(version);
  // Clears what an older block does not supply: 64 pairs fill characters 0 to 31 of each side, and
  // 32 to 40 must read 0 instead of keeping earlier picks.
  Reset();
  Reader r(in);
  const uint32_t magic = r.U32();
  const uint32_t zero = r.U32();
  v_ = r.I32();
  r.Table(&member_a_);
  r.Table(&search_);
  r.Table(&room_a_);
  r.Texts(&texts_[0]);
  music_index_ = r.I32();
  music_set_ = r.I32();
  r.Text(room_text_, sizeof room_text_);
  flags_[0] = r.Byte();
  r.Table(&room_b_);
  unread_[0] = r.I32();
  unread_[1] = r.I32();
  flags_[1] = r.Byte();
  room_value_ = r.I32();
  side_values_[0] = r.I32();
  side_values_[1] = r.I32();
  for (int32_t f = 2; f <= 5; ++f) flags_[f] = r.Byte();
  r.Skip(layout.reserved);
  for (int32_t lang = 1; lang < kLanguages; ++lang) r.Texts(&texts_[lang]);
  flags_[6] = r.Byte();
  // The high word has its own statement because the operands of | have no fixed evaluation order;
  // two reads in one expression could swap the halves.
  const uint64_t high = r.U32();
  value64_ = high << 32 | r.U32();
  // Older layouts kept 32 characters a side, in side order.
  const int32_t per_side = layout.pick_pairs / kPickSides;
  // With 64 pairs per_side is 32, so pair 32 is side 1, character 0; with 82 it is 41 and the same
  // pair is side 0, character 32. With no pairs per_side is 0, but the body never runs, so nothing
  // is divided by it.
  for (int32_t i = 0; i < layout.pick_pairs; ++i) {
    picks_[i / per_side][i % per_side] = r.I32();
    packed_[i / per_side][i % per_side] = r.I32();
  }
  chara_select_value_ = r.I32();
  for (ReservedRow& row : reserved_) {
    row.value = r.I32();
    for (auto& pair : row.pairs) {
      pair[0] = r.U32();
      pair[1] = r.U32();
    }
  }
  trailing_ = r.I32();
  flags_[7] = r.Byte();
  flags_[8] = r.Byte();
  // The byte is consumed even where it means nothing, so that member_b_ is read from the right
  // place.
  const uint8_t f10 = r.Byte();
  flags_[9] = layout.f10 ? f10 : 0;
  r.Table(&member_b_);
  Validate(magic, zero);
  return kBytes;
}

// One failed test resets the whole record, good fields included, so this must run after the last
// field is read. The flags of room_a_, the bytes F5, F6, F8, F9 and F10 and the text flags of
// languages 1 to 8 pass with any value.
bool CSaveDataNetwork::Validate(uint32_t magic, uint32_t zero) {
  bool sound = magic == kMagic && zero == 0 && v_ >= 0;
  sound = sound && SlotsSound(member_a_, true) && SlotsSound(member_b_, true) && SlotsSound(search_, true) &&
          SlotsSound(room_b_, true) && SlotsSound(room_a_, false);
  sound = sound && texts_[0].flag <= 1;
  sound = sound && (music_index_ == -2 || music_index_ == -1 || music_index_ >= 0) && music_set_ >= 0 && music_set_ <= 1;
  for (int32_t f : {0, 1, 2, 3, 6}) sound = sound && flags_[f] <= 1;
  if (!sound) Reset();
  return sound;
}

// Has to cover each field, since Deserialize relies on it to clear the old record. Flags at 0 make
// the inverted options, such as BattleNoticeA, read as on.
void CSaveDataNetwork::Reset() {
  v_ = 0;
  for (SlotTable* t : {&member_a_, &search_, &room_a_, &room_b_, &member_b_}) *t = SlotTable{};
  for (RoomTexts& t : texts_) t = RoomTexts{};
  music_index_ = 0;
  music_set_ = 0;
  std::memset(room_text_, 0, sizeof room_text_);
  std::memset(flags_, 0, sizeof flags_);
  unread_[0] = unread_[1] = 0;
  room_value_ = -1;
  side_values_[0] = side_values_[1] = -1;
  value64_ = 0;
  std::memset(picks_, 0, sizeof picks_);
  std::memset(packed_, 0, sizeof packed_);
  chara_select_value_ = 0;
  for (ReservedRow& row : reserved_) row = ReservedRow{};
  trailing_ = 0;
}

int32_t CSaveDataNetwork::SlotValue(const SlotTable& t, int32_t slot) {
  return slot >= 0 && slot < kSlots ? t.values[slot] : 0;
}
// Values should be 0 or more: a negative one is stored, but once written it makes Validate reset
// the record at the next read.
void CSaveDataNetwork::SetSlotValue(SlotTable* t, int32_t slot, int32_t value) {
  if (t != nullptr && slot >= 0 && slot < kSlots) t->values[slot] = value;
}
bool CSaveDataNetwork::IsSlotUnset(const SlotTable& t, int32_t slot) {
  return slot >= 0 && slot < kSlots && t.flags[slot] == 0;
}
void CSaveDataNetwork::MarkSlotSet(SlotTable* t, int32_t slot) {
  if (t != nullptr && slot >= 0 && slot < kSlots) t->flags[slot] = 1;
}

const char* CSaveDataNetwork::RoomText(int32_t language, int32_t which) const {
  if (language < 0 || language >= kLanguages) return nullptr;
  const RoomTexts& t = texts_[language];
  return which == 0 ? t.a : which == 1 ? t.b : which == 2 ? t.c : nullptr;
}

void CSaveDataNetwork::SetRoomText(int32_t language, int32_t which, const char* text, size_t length) {
  if (language < 0 || language >= kLanguages || which < 0 || which > 2) return;
  RoomTexts& t = texts_[language];
  char* out = which == 0 ? t.a : which == 1 ? t.b : t.c;
  // Clearing first leaves zeros after a shorter text and keeps the last byte 0. A source inside
  // this same buffer would be wiped before the copy.
  std::memset(out, 0, kTextBytes);
  if (text != nullptr) std::memcpy(out, text, std::min<size_t>(length, kTextBytes - 1));
}

void CSaveDataNetwork::SetRoomName(const char* text, size_t length) {
  std::memset(room_text_, 0, sizeof room_text_);
  if (text != nullptr) std::memcpy(room_text_, text, std::min<size_t>(length, kTextBytes - 1));
}

int32_t CSaveDataNetwork::LastPick(int32_t side, int32_t chara) const {
  return InPickRange(side, chara) ? picks_[side][chara] : 0;
}
void CSaveDataNetwork::LastPick_Set(int32_t side, int32_t chara, int32_t value) {
  if (InPickRange(side, chara)) picks_[side][chara] = value;
}
int32_t CSaveDataNetwork::LastPick_GetHighBits(int32_t side, int32_t chara) const {
  return InPickRange(side, chara) ? packed_[side][chara] >> 4 : 0;
}
void CSaveDataNetwork::LastPick_SetPacked(int32_t side, int32_t chara, int32_t b, int32_t c) {
  if (InPickRange(side, chara)) {
    // The low 4 bits hold b and the rest holds c: b = 5 and c = 3 give 53, and
    // LastPick_GetHighBits returns 53 >> 4 = 3. Bits of b above the lowest four are dropped, and
    // the unsigned casts keep the shift of a negative c well defined.
    packed_[side][chara] = static_cast<int32_t>((static_cast<uint32_t>(b) & 15u) | (static_cast<uint32_t>(c) << 4));
  }
}

}  // namespace save
