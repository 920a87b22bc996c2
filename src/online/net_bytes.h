// Public header of src/online (namespace online): big-endian fields with a
// moving position, as every channel-0 packet is written and read.
//
// A writer never writes past its buffer and a reader never reads past the
// bytes it was given: a field that does not fit turns the record's ok flag
// off and leaves the position where it was, so a packet builder or parser
// checks ok once at the end. 64-bit ids go high word first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace online {

class NetWriter {
 public:
  NetWriter(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  void U8(uint8_t v) {
    if (Room(1)) buffer_[position_++] = v;
  }
  void U16(uint16_t v) {
    if (!Room(2)) return;
    buffer_[position_++] = static_cast<uint8_t>(v >> 8);
    buffer_[position_++] = static_cast<uint8_t>(v);
  }
  void U32(uint32_t v) {
    if (!Room(4)) return;
    for (int shift = 24; shift >= 0; shift -= 8) buffer_[position_++] = static_cast<uint8_t>(v >> shift);
  }
  void U64(uint64_t v) {
    if (!Room(8)) return;
    for (int shift = 56; shift >= 0; shift -= 8) buffer_[position_++] = static_cast<uint8_t>(v >> shift);
  }
  void Bytes(const void* data, size_t length) {
    if (length == 0 || !Room(length)) return;
    std::memcpy(buffer_ + position_, data, length);
    position_ += length;
  }

  size_t position() const { return position_; }
  bool ok() const { return ok_; }

 private:
  bool Room(size_t n) {
    if (!ok_ || buffer_ == nullptr || capacity_ - position_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  uint8_t* buffer_;
  size_t capacity_;
  size_t position_ = 0;
  bool ok_ = true;
};

class NetReader {
 public:
  NetReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  uint8_t U8() {
    if (!Has(1)) return 0;
    return data_[position_++];
  }
  uint16_t U16() {
    if (!Has(2)) return 0;
    const uint16_t v = static_cast<uint16_t>(data_[position_] << 8 | data_[position_ + 1]);
    position_ += 2;
    return v;
  }
  uint32_t U32() {
    if (!Has(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | data_[position_++];
    return v;
  }
  uint64_t U64() {
    if (!Has(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | data_[position_++];
    return v;
  }
  // Points at the next length bytes and steps over them; null when fewer
  // are left.
  const uint8_t* Bytes(size_t length) {
    if (!Has(length)) return nullptr;
    const uint8_t* at = data_ + position_;
    position_ += length;
    return at;
  }

  size_t position() const { return position_; }
  size_t left() const { return size_ - position_; }
  bool ok() const { return ok_; }
  // True when every byte was read and none was missing.
  bool done() const { return ok_ && position_ == size_; }

 private:
  bool Has(size_t n) {
    if (!ok_ || size_ - position_ < n) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace online
