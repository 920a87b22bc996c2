/*
 * Fills, copies, checks and serialises the colour choice and the selection entry. The wire forms
 * carry no field tags, so each reader must take the fields in exactly the order and width its
 * writer emits them. Readers take a whole part first and test the stream and the ranges
 * afterwards, storing the values only when both pass. The long form is the short form followed by
 * the extended part.
 */
#include "online/net_select_entry.h"

#include "online/standing_bytes.h"

namespace online {

namespace {

bool CharaInRange(int32_t c) { return c >= -1 && c < kNetEntries; }
bool ColourInRange(int32_t n) { return n >= -1 && n < kColourNumbers; }

}  // namespace

// The valid byte takes no part: a cleared choice equals a valid one with number 0 and six zero
// words.
bool CNetMemberId::Equals(const CNetMemberId& other) const {
  if (number != other.number) return false;
  for (int32_t i = 0; i < kColourWords; ++i) {
    if (words[i] != other.words[i]) return false;
  }
  return true;
}

void CNetMemberId::Set(int32_t colour_number, const int32_t colour_words[kColourWords]) {
  valid = 1;
  number = colour_number;
  for (int32_t i = 0; i < kColourWords; ++i) words[i] = colour_words[i];
}

void CNetMemberId::Build(StandingGameData* game, int32_t chara, int32_t colour_number) {
  Clear();
  valid = 1;
  number = colour_number;
  if (colour_number >= kFirstCustomColour && game != nullptr) {
    int32_t custom[kColourWords] = {};
    // The words go through a local array, so a lookup that fails leaves the zeros from Clear even
    // if it wrote some of them. Colour 44 asks for slot 2.
    if (game->GetCustomColorEntry(chara, colour_number - kFirstCustomColour, custom)) {
      for (int32_t i = 0; i < kColourWords; ++i) words[i] = custom[i];
    }
  }
}

void CNetMemberId::Write(BeWriter& w) const {
  // The cast turns -1 into 0xFFFF, which ReadFromPacket maps back to -1. The words have no such
  // mapping: each keeps its low 16 bits and is read back as 0 to 65535.
  w.U16(static_cast<uint16_t>(number));
  for (int32_t i = 0; i < kColourWords; ++i) w.U16(static_cast<uint16_t>(words[i]));
}

bool CNetMemberId::ReadFromPacket(BeReader& r) {
  Clear();
  const uint32_t n = r.U16();
  int32_t read_words[kColourWords];
  for (int32_t i = 0; i < kColourWords; ++i) read_words[i] = static_cast<int32_t>(r.U16());
  const int32_t value = n == 0xFFFF ? -1 : static_cast<int32_t>(n);
  if (!r.ok() || !ColourInRange(value)) return false;
  Set(value, read_words);
  return true;
}

void VsSelectEntry::NetMemberStatus_Reset() {
  valid = 0;
  chara = -1;
  colour = -1;
  for (int32_t& w : colour_words) w = -1;
  choice_a = 0;
  a_is_default = 0;
  locked = 1;
  choice_b = -1;
  choice_flag = 0;
  packed = 0;
}

// The ready byte is not copied, here or in CopyLong, so the target keeps its own.
void VsSelectEntry::CopyShort(const VsSelectEntry& other) {
  valid = other.valid;
  chara = other.chara;
  colour = other.colour;
  for (int32_t i = 0; i < kColourWords; ++i) colour_words[i] = other.colour_words[i];
  choice_a = other.choice_a;
  a_is_default = other.a_is_default;
  locked = other.locked;
  choice_b = other.choice_b;
  choice_flag = other.choice_flag;
  packed = other.packed;
}

void VsSelectEntry::CopyLong(const VsSelectEntry& other) {
  CopyShort(other);
  option_bits = other.option_bits;
  content_bits = other.content_bits;
  option_word1 = other.option_word1;
  option_word2 = other.option_word2;
  extended_valid = other.extended_valid;
}

void VsSelectEntry::Set(int32_t c, int32_t colour_number, int32_t a, int32_t b, bool flag, int32_t low,
                        int32_t high) {
  chara = c;
  colour = colour_number;
  choice_a = a;
  if (a == 0) a_is_default = 1;
  choice_b = b;
  choice_flag = flag ? 1 : 0;
  // Low is cut to four bits and high sits above it: low 3 and high 2 give 35, from which PackedLow
  // returns 3 and PackedHigh 2. The shift is done unsigned so that a negative high is not shifted
  // left as a signed value.
  packed = static_cast<int32_t>((static_cast<uint32_t>(low) & 15u) | static_cast<uint32_t>(high) << 4);
  locked = 0;
  valid = 1;
}

void VsSelectEntry::SetWordA(int32_t value) {
  // Read before locked is cleared below; otherwise the test for dropping choice B could not
  // succeed.
  const bool was_locked = locked != 0;
  choice_a = value;
  locked = 0;
  if (was_locked) {
    choice_b = -1;
    choice_flag = 0;
  }
}

void VsSelectEntry::SetDefault() {
  chara = 0;
  colour = 0;
  choice_a = 0;
  a_is_default = 1;
  locked = 0;
  choice_b = 0;
  choice_flag = 0;
  packed = 0;
  valid = 1;
}

void VsSelectEntry::WriteShort(BeWriter& w) const {
  w.S32(chara);
  w.S32(colour);
  for (int32_t v : colour_words) w.S32(v);
  w.S32(choice_a);
  w.U32(a_is_default != 0 ? 1 : 0);
  w.S32(choice_b);
  w.U32(choice_flag != 0 ? 1 : 0);
  w.S32(packed);
  w.U32(locked != 0 ? 1 : 0);
  // The one 16-bit field of the short form: fourteen 32-bit fields and this make 58 bytes. A
  // change of width here must be matched in ReadShort and kSelectShortBytes.
  w.U16(valid != 0 ? 1 : 0);
}

void VsSelectEntry::WriteLong(BeWriter& w) const {
  WriteShort(w);
  w.U64(option_bits);
  w.U64(content_bits);
  w.U32(option_word1);
  w.U32(option_word2);
  w.U16(extended_valid);
}

bool VsSelectEntry::ReadShort(BeReader& r) {
  // The entry is reset first and the fields are read into a copy, so a refused read leaves the
  // reset values. Ready and the extended part are not touched either way.
  NetMemberStatus_Reset();
  VsSelectEntry e = *this;
  e.chara = r.S32();
  e.colour = r.S32();
  for (int32_t& v : e.colour_words) v = r.S32();
  e.choice_a = r.S32();
  e.a_is_default = r.U32() != 0 ? 1 : 0;
  e.choice_b = r.S32();
  e.choice_flag = r.U32() != 0 ? 1 : 0;
  e.packed = r.S32();
  e.locked = r.U32() != 0 ? 1 : 0;
  e.valid = r.U16() != 0 ? 1 : 0;
  if (!r.ok() || !CharaInRange(e.chara) || !ColourInRange(e.colour)) return false;
  CopyShort(e);
  return true;
}

bool VsSelectEntry::ReadLong(BeReader& r) {
  // Reading into a local entry keeps a stream that ends inside the extended part from leaving a
  // new short part beside old extended values. On failure only the short part is reset; the
  // extended fields keep what they held.
  VsSelectEntry e;
  if (!e.ReadShort(r)) {
    NetMemberStatus_Reset();
    return false;
  }
  e.option_bits = r.U64();
  e.content_bits = r.U64();
  e.option_word1 = r.U32();
  e.option_word2 = r.U32();
  e.extended_valid = static_cast<uint16_t>(r.U16());
  if (!r.ok()) {
    NetMemberStatus_Reset();
    return false;
  }
  CopyLong(e);
  return true;
}

void ValidateLocalSelection(StandingGameData* game, VsSelectEntry* entry) {
  const int32_t c = entry->chara;
  // The range is tested first, so the game is asked only about 0 to 38. The all-characters and
  // random-select entries (39, 40) and -1 fail it and become character 0 too. Without a game the
  // range alone decides.
  const bool ok = c >= 0 && c < kNetCharas && (game == nullptr || game->IsCharaSelectable(c));
  if (ok) return;
  entry->chara = 0;
  entry->colour = 0;
  for (int32_t& w : entry->colour_words) w = -1;
}

}  // namespace online
