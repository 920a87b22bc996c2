// Public header of src/battle/records (namespace battle).
// The bounded byte cursors every block of the battle state image is written
// and read through, and the shared encodings (strings, string lists, word
// pairs, five-word records).
//
// Encoding: integers big-endian; a flag is one byte (1 or 0); a float is
// copied as its four bytes in memory order; a string is a 32-bit length and
// its bytes; a vector is a 32-bit count and its elements.
//
// Neither cursor ever touches a byte outside the span it was given. A write
// that would pass the end writes nothing and marks the writer failed; a read
// past the end, or a count or length larger than the bytes left could hold,
// reads zeros and marks the reader failed. Once failed, a cursor stays
// failed and moves no further, so a block can write or read on and be
// checked once at its end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_order.h"

namespace battle {

struct BtlRecordsState;

// ---- Field names ------------------------------------------------------------
//
// Where each named field of an image starts, for the rollback self-test's
// mismatch report. The saves name what they write as they write it; only a
// save made while a map is recording pays for the names, so a map comes
// from the very code that wrote the image and cannot drift from it.
struct BtlStateField {
  size_t offset = 0;
  std::string name;  // the scopes it was written under, then its own name
  char kind = 0;     // 'i' a big-endian integer, 'f' a float in memory order, 0 bytes
};

class BtlStateFieldMap {
 public:
  explicit BtlStateFieldMap(const uint8_t* base) : base_(base) {}
  // A field starting at `at` (inside the image being written).
  void Note(const uint8_t* at, const char* name, char kind = 0);
  void PushScope(std::string scope) { scopes_.push_back(std::move(scope)); }
  void PopScope() {
    if (!scopes_.empty()) scopes_.pop_back();
  }
  // Orders the fields by where they start (a raw save may name its fields
  // out of order); of names at one place the last noted stays. The queries
  // below want it done.
  void Seal();
  // The last field named at or before offset; null before the first.
  const BtlStateField* FieldAt(size_t offset) const;
  // Where the field after it starts (size when it is the last).
  size_t FieldEnd(const BtlStateField& field, size_t size) const;
  const std::vector<BtlStateField>& fields() const { return fields_; }

 private:
  const uint8_t* base_;
  std::vector<std::string> scopes_;
  std::vector<BtlStateField> fields_;
};

// The map the record's save is recording into, null otherwise.
BtlStateFieldMap* BtlState_RecordingFieldMap(BtlRecordsState& records);

// A word's image in memory order, and back (its own inverse).
constexpr uint32_t BigEndianWord(uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    return __builtin_bswap32(v);
  } else {
    return v;
  }
}

class BtlStateWriter;

// Told by a long block, every so often, how far the writer has come (the
// image's checksum taken as the save goes: see BtlStateWriter::Progress).
class BtlStateWriteProgress {
 public:
  virtual void Written(const BtlStateWriter& w) = 0;

 protected:
  ~BtlStateWriteProgress() = default;
};

class BtlStateWriter {
 public:
  // The map the fields it names go to (null: none), handed in once: a save
  // names thousands of fields.
  BtlStateWriter(uint8_t* buffer, size_t capacity, BtlStateFieldMap* map = nullptr)
      : p_(buffer), cap_(buffer != nullptr ? capacity : 0), map_(map) {}

  bool ok() const { return ok_; }
  size_t size() const { return pos_; }
  size_t room() const { return ok_ ? cap_ - pos_ : 0; }
  // The next n bytes for a block to fill itself; null (and failed) when they
  // are not there. Every write goes through here, inline: the image is
  // written every frame, one field at a time.
  uint8_t* Reserve(size_t n) {
    if (!ok_ || n > cap_ - pos_) {
      ok_ = false;
      return nullptr;
    }
    uint8_t* at = p_ + pos_;
    pos_ += n;
    return at;
  }
  // Where the next byte goes (the block saves of other libraries take a raw
  // position and a room); Advance then accounts for what they wrote.
  uint8_t* Here() { return ok_ && p_ != nullptr ? p_ + pos_ : nullptr; }
  void Advance(size_t n) { Reserve(n); }
  void Fail() { ok_ = false; }
  // Names the field written next (see BtlStateFieldMap).
  void Name(const char* name, char kind = 0) {
    if (map_ != nullptr && ok_ && p_ != nullptr) map_->Note(p_ + pos_, name, kind);
  }
  // Whom Progress tells (null: nobody). Every byte before the writer's
  // place is final when it is told: a block calls Progress only between
  // whole records, never while a count or a length is still to be
  // filled in behind it.
  void SetProgress(BtlStateWriteProgress* progress) { progress_ = progress; }
  void Progress() {
    if (progress_ != nullptr && ok_) progress_->Written(*this);
  }

  // The same writes under a name for the field map.
  void I32(const char* name, int32_t v) {
    Name(name, 'i');
    I32(v);
  }
  void FloatRaw(const char* name, float v) {
    Name(name, 'f');
    FloatRaw(v);
  }
  void Flag(const char* name, bool v) {
    Name(name, 'i');
    Flag(v);
  }
  void U64(const char* name, uint64_t v) {
    Name(name, 'i');
    U64(v);
  }

  void U8(uint8_t v) {
    if (uint8_t* at = Reserve(1)) *at = v;
  }
  void Flag(bool v) { U8(v ? 1 : 0); }
  void U16(uint16_t v) {
    if (uint8_t* at = Reserve(2)) {
      at[0] = static_cast<uint8_t>(v >> 8);
      at[1] = static_cast<uint8_t>(v);
    }
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v) {
    if (uint8_t* at = Reserve(4)) core::PutBe32(at, v);
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v);
  void FloatRaw(float v) {
    if (uint8_t* at = Reserve(4)) std::memcpy(at, &v, 4);
  }
  void Bytes(const void* data, size_t n) {
    if (n == 0) return;
    if (uint8_t* at = Reserve(n)) std::memcpy(at, data, n);
  }
  // n words, checked once for room: the long word arrays of the records.
  void I32Array(const int32_t* words, size_t n) {
    if (n == 0) return;
    uint8_t* at = n <= SIZE_MAX / 4 ? Reserve(4 * n) : nullptr;
    if (at == nullptr) {
      ok_ = false;
      return;
    }
    // A swap and a copy per word, which the compiler turns into
    // whole-vector shuffles.
    for (size_t i = 0; i < n; ++i) {
      const uint32_t v = BigEndianWord(static_cast<uint32_t>(words[i]));
      std::memcpy(at + 4 * i, &v, 4);
    }
  }
  void I16Array(const int16_t* values, size_t n);
  void String(const std::string& s);

 private:
  uint8_t* p_;
  size_t cap_;
  BtlStateFieldMap* map_;
  BtlStateWriteProgress* progress_ = nullptr;
  size_t pos_ = 0;
  bool ok_ = true;
};

class BtlStateReader {
 public:
  BtlStateReader(const uint8_t* buffer, size_t size) : p_(buffer), size_(buffer != nullptr ? size : 0) {}

  bool ok() const { return ok_; }
  size_t consumed() const { return pos_; }
  size_t left() const { return ok_ ? size_ - pos_ : 0; }
  // The next n bytes; null (and failed) when they are not there.
  const uint8_t* Take(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* at = p_ + pos_;
    pos_ += n;
    return at;
  }
  const uint8_t* Here() const { return ok_ && p_ != nullptr ? p_ + pos_ : nullptr; }
  void Advance(size_t n) { Take(n); }
  void Fail() { ok_ = false; }

  uint8_t U8() {
    const uint8_t* at = Take(1);
    return at != nullptr ? *at : 0;
  }
  // Any nonzero byte is true.
  bool Flag() { return U8() != 0; }
  // Only the byte 1 is true (the loads that compare with 1).
  bool FlagExactlyOne() { return U8() == 1; }
  uint16_t U16() {
    const uint8_t* at = Take(2);
    return at != nullptr ? static_cast<uint16_t>(at[0] << 8 | at[1]) : 0;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    const uint8_t* at = Take(4);
    return at != nullptr ? core::GetBe32(at) : 0;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64();
  float FloatRaw() {
    float v = 0.0f;
    if (const uint8_t* at = Take(4)) std::memcpy(&v, at, 4);
    return v;
  }
  // Zeros when they are not all there.
  void Bytes(void* out, size_t n) {
    if (n == 0) return;
    if (const uint8_t* at = Take(n)) {
      std::memcpy(out, at, n);
    } else {
      std::memset(out, 0, n);
    }
  }
  // n words (zeros when they are not all there), checked once.
  void I32Array(int32_t* words, size_t n) {
    if (n == 0) return;
    const uint8_t* at = n <= SIZE_MAX / 4 ? Take(4 * n) : nullptr;
    if (at == nullptr) {
      ok_ = false;
      std::memset(words, 0, n * sizeof *words);
      return;
    }
    for (size_t i = 0; i < n; ++i) {
      uint32_t v;
      std::memcpy(&v, at + 4 * i, 4);
      words[i] = static_cast<int32_t>(BigEndianWord(v));
    }
  }
  void I16Array(int16_t* values, size_t n) {
    if (n == 0) return;
    const uint8_t* at = n <= SIZE_MAX / 2 ? Take(2 * n) : nullptr;
    if (at == nullptr) {
      ok_ = false;
      std::memset(values, 0, n * sizeof *values);
      return;
    }
    for (size_t i = 0; i < n; ++i) values[i] = static_cast<int16_t>(at[2 * i] << 8 | at[2 * i + 1]);
  }
  // A string's bytes are passed over (the check pass of a load).
  void SkipString() { Advance(Count(1)); }
  // A rollback goes back a few frames, so most texts read are the ones the
  // record holds already: compared first, assigned only when they differ.
  void String(std::string* out) {
    const uint32_t n = Count(1);
    const uint8_t* at = Take(n);
    if (at == nullptr) {
      out->clear();
      return;
    }
    if (out->size() == n && (n == 0 || std::memcmp(out->data(), at, n) == 0)) return;
    out->assign(reinterpret_cast<const char*>(at), n);
  }
  // A stored element count, refused (0, failed) when the bytes left could
  // not hold that many elements of at least min_element_bytes each, or when
  // it passes max_count.
  uint32_t Count(size_t min_element_bytes, uint32_t max_count = UINT32_MAX) {
    const uint32_t n = U32();
    if (!ok_) return 0;
    const size_t room = size_ - pos_;
    if (n > max_count || (min_element_bytes > 0 && n > room / min_element_bytes)) {
      ok_ = false;
      return 0;
    }
    return n;
  }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// ---- Shared serialisation operations --------------------------------------
// Each returns the bytes written or read, 0 when the cursor failed.

size_t BtlState_SaveString(BtlStateWriter& w, const std::string& s);
size_t BtlState_LoadString(BtlStateReader& r, std::string* s);
size_t BtlState_SaveStringList(BtlStateWriter& w, const std::vector<std::string>& list);
size_t BtlState_LoadStringList(BtlStateReader& r, std::vector<std::string>* list);
using BtlWordPair = std::pair<int32_t, int32_t>;
size_t BtlState_SaveWordPairList(BtlStateWriter& w, const std::vector<BtlWordPair>& list);
size_t BtlState_LoadWordPairList(BtlStateReader& r, std::vector<BtlWordPair>* list);
size_t BtlState_SaveWordPair(BtlStateWriter& w, const BtlWordPair& pair);
size_t BtlState_LoadWordPair(BtlStateReader& r, BtlWordPair* pair);
size_t BtlState_SaveFiveWords(BtlStateWriter& w, const int32_t words[5]);
size_t BtlState_LoadFiveWords(BtlStateReader& r, int32_t words[5]);

}  // namespace battle
