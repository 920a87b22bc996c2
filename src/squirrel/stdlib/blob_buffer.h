// The byte buffer behind the script `blob` class.
//
// A blob has a length (the bytes it holds), a capacity and a cursor. Writing
// past the length extends it; reading past it fails. Resize changes the
// capacity and only ever shortens the length: growing the capacity does not
// make new bytes readable, which scripts rely on.
//
// Numbers are stored little-endian, field by field, whatever the host.
#ifndef SQUIRREL_STDLIB_BLOB_BUFFER_H
#define SQUIRREL_STDLIB_BLOB_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sqstd {

// Type codes of readn/writen.
enum class NumberCode : char {
  Int32 = 'i',     // and 'l': the integer width of this build
  Int16 = 's',
  UInt16 = 'w',
  Int8 = 'c',
  UInt8 = 'b',
  Float32 = 'f',
  Float64 = 'd',
};

// Size in bytes of a type code, 0 for an unknown code.
size_t NumberCodeSize(char code);

// A number read or written by readn/writen: integer codes use `i`, float
// codes `f`.
struct StreamNumber {
  bool is_float = false;
  int32_t i = 0;
  float f = 0.0f;
};

// Encodes value as code into out (NumberCodeSize(code) bytes); false for an
// unknown code.
bool EncodeNumber(char code, int32_t ivalue, float fvalue, bool value_is_float, uint8_t* out);
// Decodes NumberCodeSize(code) bytes.
bool DecodeNumber(char code, const uint8_t* in, StreamNumber* out);

class BlobBuffer {
 public:
  explicit BlobBuffer(size_t size = 0) : data_(size, 0), len_(size) {}

  size_t len() const { return len_; }
  size_t tell() const { return pos_; }
  bool eos() const { return pos_ >= len_; }
  const uint8_t* data() const { return data_.data(); }
  uint8_t* data() { return data_.data(); }

  // Reads up to n bytes at the cursor; returns how many were read.
  size_t Read(void* dst, size_t n);
  // Writes n bytes at the cursor, extending the blob as needed.
  void Write(const void* src, size_t n);
  // origin: 'b' begin, 'c' current, 'e' end. Positions outside [0, len()]
  // are refused (false) and leave the cursor alone.
  bool Seek(int64_t offset, char origin);
  void Resize(size_t n);
  // Swap the byte order of every whole 2- or 4-byte group of the contents.
  void Swap2();
  void Swap4();

  bool Get(size_t index, uint8_t* out) const;
  bool Set(size_t index, uint8_t v);

 private:
  std::vector<uint8_t> data_;  // capacity; the first len_ bytes are contents
  size_t len_ = 0;
  size_t pos_ = 0;
};

// Byte-order helpers of the global functions swap2, swap4, swapfloat,
// castf2i and casti2f.
uint16_t Swap16(uint16_t v);
uint32_t Swap32(uint32_t v);
uint32_t FloatBits(float f);
float BitsFloat(uint32_t u);

}  // namespace sqstd

#endif  // SQUIRREL_STDLIB_BLOB_BUFFER_H
