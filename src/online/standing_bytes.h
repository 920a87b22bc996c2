// Big-endian writer and reader over a byte buffer with a moving position,
// shared by the standing records' stored and wire forms. The reader never
// reads past its end: a read there answers 0 and marks it failed, so a
// caller checks ok() once after a whole record instead of at every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace online {

class BeWriter {
 public:
  BeWriter(uint8_t* data, size_t size) : data_(data), size_(size) {}
  void U8(uint32_t v) { Put(&v, 1); }
  void U16(uint32_t v) { Put(&v, 2); }
  void U32(uint32_t v) { Put(&v, 4); }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v >> 32));
    U32(static_cast<uint32_t>(v));
  }
  void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Bytes(const void* p, size_t n) {
    if (!Room(n)) return;
    if (n > 0) std::memcpy(data_ + pos_, p, n);
    pos_ += n;
  }
  void Zeros(size_t n) {
    if (!Room(n)) return;
    std::memset(data_ + pos_, 0, n);
    pos_ += n;
  }
  size_t pos() const { return pos_; }
  bool ok() const { return ok_; }

 private:
  bool Room(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return false;
    }
    return true;
  }
  void Put(const uint32_t* v, int bytes) {
    if (!Room(static_cast<size_t>(bytes))) return;
    for (int i = 0; i < bytes; ++i) data_[pos_ + i] = static_cast<uint8_t>(*v >> (8 * (bytes - 1 - i)));
    pos_ += static_cast<size_t>(bytes);
  }
  uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class BeReader {
 public:
  BeReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t U8() { return Get(1); }
  uint32_t U16() { return Get(2); }
  uint32_t U32() { return Get(4); }
  uint64_t U64() {
    const uint64_t hi = U32();
    return hi << 32 | U32();
  }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  void Bytes(void* p, size_t n) {
    if (!Room(n)) {
      std::memset(p, 0, n);
      return;
    }
    if (n > 0) std::memcpy(p, data_ + pos_, n);
    pos_ += n;
  }
  void Skip(size_t n) {
    if (Room(n)) pos_ += n;
  }
  size_t pos() const { return pos_; }
  size_t left() const { return size_ - pos_; }
  bool ok() const { return ok_; }

 private:
  bool Room(size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return false;
    }
    return true;
  }
  uint32_t Get(int bytes) {
    if (!Room(static_cast<size_t>(bytes))) return 0;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | data_[pos_ + i];
    pos_ += static_cast<size_t>(bytes);
    return v;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace online
