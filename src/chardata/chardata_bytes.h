// Public header of src/chardata (namespace chardata).
// Bounded little-endian cursor over a file image and the matching writer,
// shared by the picture, sheet, character-data and model formats. Every read
// checks the bytes left; a read past the end sets the failed flag and yields
// zeros, so a parser can test once per chunk instead of after every field.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace chardata {

// A four-letter tag as the 32-bit little-endian value its bytes make.
constexpr uint32_t Tag(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}

class ByteCursor {
 public:
  ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t pos() const { return pos_; }
  size_t size() const { return size_; }
  size_t left() const { return pos_ < size_ ? size_ - pos_ : 0; }
  bool failed() const { return failed_; }
  bool at_end() const { return pos_ >= size_; }
  const uint8_t* here() const { return data_ + pos_; }

  bool Has(size_t n) const { return !failed_ && n <= left(); }
  // Moves on by n bytes; past the end fails.
  bool Skip(size_t n) {
    if (!Has(n)) return Fail();
    pos_ += n;
    return true;
  }
  bool Seek(size_t at) {
    if (at > size_) return Fail();
    pos_ = at;
    return true;
  }
  uint8_t U8() {
    if (!Has(1)) return Fail(), 0;
    return data_[pos_++];
  }
  uint16_t U16() {
    if (!Has(2)) return Fail(), 0;
    uint16_t v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    if (!Has(4)) return Fail(), 0;
    uint32_t v = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
                 static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  // Copies n bytes; on failure the destination is zeroed.
  bool Bytes(void* out, size_t n) {
    if (!Has(n)) {
      std::memset(out, 0, n);
      return Fail();
    }
    std::memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  // A fixed text field of n bytes; the text ends at its first NUL.
  std::string Text(size_t n) {
    if (!Has(n)) return Fail(), std::string();
    const char* p = reinterpret_cast<const char*>(data_ + pos_);
    size_t len = strnlen(p, n);
    pos_ += n;
    return std::string(p, len);
  }
  bool Fail() {
    failed_ = true;
    pos_ = size_;
    return false;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

class ByteWriter {
 public:
  std::vector<uint8_t>& bytes() { return out_; }
  size_t size() const { return out_.size(); }
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) {
    out_.push_back(static_cast<uint8_t>(v));
    out_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    U32(bits);
  }
  void TagOf(const char (&t)[5]) { U32(Tag(t)); }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  // A text in a zero-padded field of n bytes (cut to n - 1 characters).
  void Text(const std::string& s, size_t n) {
    size_t len = s.size() < n ? s.size() : n - 1;
    Bytes(s.data(), len);
    out_.insert(out_.end(), n - len, 0);
  }
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  std::vector<uint8_t> out_;
};

}  // namespace chardata
