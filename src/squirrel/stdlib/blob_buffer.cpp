/*
 * Converts numbers to and from little-endian bytes and keeps a growable byte store with one
 * cursor. Read and Write start at the cursor and advance it, while Get and Set go by index and
 * leave it alone. The vector's size serves as the capacity, so the length is tracked separately,
 * and cursor <= length <= capacity holds between calls. The number functions work on the caller's
 * bytes and do not check how many there are.
 */
#include "squirrel/stdlib/blob_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace sqstd {

namespace {

// Shifting makes the result independent of the host's byte order: 0x1234 with n = 2 gives 34 12. n
// must not exceed 8, the width of v in bytes.
void PutLE(uint8_t* out, uint64_t v, size_t n) {
  for (size_t k = 0; k < n; ++k) out[k] = static_cast<uint8_t>(v >> (8 * k));
}
uint64_t GetLE(const uint8_t* in, size_t n) {
  uint64_t v = 0;
  for (size_t k = 0; k < n; ++k) v |= static_cast<uint64_t>(in[k]) << (8 * k);
  return v;
}

}  // namespace

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
float BitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}
uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
uint32_t Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

size_t NumberCodeSize(char code) {
  switch (code) {
    case 'l': case 'i': case 'f': return 4;
    case 's': case 'w': return 2;
    case 'c': case 'b': return 1;
    case 'd': return 8;
    default: return 0;
  }
}

bool EncodeNumber(char code, int32_t ivalue, float fvalue, bool value_is_float, uint8_t* out) {
  // The value converted to what the code stores: integers truncate floats,
  // floats take integers by value.
  int32_t iv = ivalue;
  if (value_is_float) {
    double d = fvalue;
    // Only NaN differs from itself. It and out-of-range values are caught before the cast, which
    // would be undefined for them.
    if (!(d == d)) iv = 0;
    else if (d >= 2147483647.0) iv = std::numeric_limits<int32_t>::max();
    else if (d <= -2147483648.0) iv = std::numeric_limits<int32_t>::min();
    else iv = static_cast<int32_t>(d);
  }
  float fv = value_is_float ? fvalue : static_cast<float>(ivalue);
  uint32_t u = static_cast<uint32_t>(iv);
  switch (code) {
    case 'l': case 'i': PutLE(out, u, 4); return true;
    // Narrow codes keep the low bits without a range check: 70000 is stored as 4464.
    case 's': case 'w': PutLE(out, u & 0xFFFFu, 2); return true;
    case 'c': case 'b': out[0] = static_cast<uint8_t>(u); return true;
    case 'f': PutLE(out, FloatBits(fv), 4); return true;
    case 'd': {
      // Widened from the float, so the integer 16777217 is stored as 16777216 here too.
      double d = fv;
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      PutLE(out, bits, 8);
      return true;
    }
    default: return false;
  }
}

bool DecodeNumber(char code, const uint8_t* in, StreamNumber* out) {
  *out = StreamNumber{};
  switch (code) {
    case 'l': case 'i': out->i = static_cast<int32_t>(static_cast<uint32_t>(GetLE(in, 4))); return true;
    // The signed 16-bit step extends the sign: bytes FF FF give -1 here and 65535 under 'w'.
    case 's': out->i = static_cast<int16_t>(static_cast<uint16_t>(GetLE(in, 2))); return true;
    case 'w': out->i = static_cast<uint16_t>(GetLE(in, 2)); return true;
    case 'c': out->i = static_cast<int8_t>(in[0]); return true;
    case 'b': out->i = in[0]; return true;
    case 'f':
      out->is_float = true;
      out->f = BitsFloat(static_cast<uint32_t>(GetLE(in, 4)));
      return true;
    case 'd': {
      uint64_t bits = GetLE(in, 8);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      out->is_float = true;
      out->f = static_cast<float>(d);
      return true;
    }
    default: return false;
  }
}

size_t BlobBuffer::Read(void* dst, size_t n) {
  size_t avail = pos_ < len_ ? len_ - pos_ : 0;
  size_t take = std::min(n, avail);
  if (take) std::memcpy(dst, data_.data() + pos_, take);
  pos_ += take;
  return take;
}

void BlobBuffer::Write(const void* src, size_t n) {
  if (n == 0) return;
  size_t end = pos_ + n;
  // Doubling keeps runs of small appends cheap: with capacity 10, writing 3 bytes at position 10
  // needs 13 and gets 20.
  if (end > data_.size()) data_.resize(std::max(end, data_.size() * 2));
  std::memcpy(data_.data() + pos_, src, n);
  pos_ = end;
  len_ = std::max(len_, end);
}

bool BlobBuffer::Seek(int64_t offset, char origin) {
  int64_t base;
  switch (origin) {
    case 'b': base = 0; break;
    case 'c': base = static_cast<int64_t>(pos_); break;
    case 'e': base = static_cast<int64_t>(len_); break;
    default: return false;
  }
  int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(len_)) return false;
  pos_ = static_cast<size_t>(target);
  return true;
}

void BlobBuffer::Resize(size_t n) {
  data_.resize(n, 0);
  data_.shrink_to_fit();
  // The length is cut first because the cursor is then clamped to it: Resize(4) with length 10 and
  // cursor 8 leaves both at 4.
  len_ = std::min(len_, n);
  pos_ = std::min(pos_, len_);
}

void BlobBuffer::Swap2() {
  // Testing k + 2 avoids the unsigned wrap of len_ - 2 on an empty blob. An odd last byte stays in
  // place.
  for (size_t k = 0; k + 2 <= len_; k += 2) std::swap(data_[k], data_[k + 1]);
}

void BlobBuffer::Swap4() {
  for (size_t k = 0; k + 4 <= len_; k += 4) {
    std::swap(data_[k], data_[k + 3]);
    std::swap(data_[k + 1], data_[k + 2]);
  }
}

bool BlobBuffer::Get(size_t index, uint8_t* out) const {
  if (index >= len_) return false;
  *out = data_[index];
  return true;
}

bool BlobBuffer::Set(size_t index, uint8_t v) {
  if (index >= len_) return false;
  data_[index] = v;
  return true;
}

}  // namespace sqstd
