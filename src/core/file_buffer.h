// Public header of src/core (namespace core).
// Files turned into memory: whole-file buffers, a read/write/seek stream over
// a memory image, and the reader of uncompressed ".img" pictures (the battle
// stages' specular and blur-alpha maps).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

class CAllocMemoyDataBase {
 public:
  virtual ~CAllocMemoyDataBase() = default;
  virtual void Free() = 0;
  uint8_t* buffer() const { return buffer_; }
  uint32_t size() const { return size_; }
  const char* text() const { return reinterpret_cast<const char*>(buffer_); }

 protected:
  uint8_t* buffer_ = nullptr;
  uint32_t size_ = 0;
};

// A whole file in an owned buffer with one zero byte behind the data, so it
// can be read at once as a zero-terminated text.
class CFileAllocMemoyData : public CAllocMemoyDataBase {
 public:
  CFileAllocMemoyData() = default;
  CFileAllocMemoyData(const CFileAllocMemoyData&) = delete;
  CFileAllocMemoyData& operator=(const CFileAllocMemoyData&) = delete;
  ~CFileAllocMemoyData() override;
  void Free() override;
  // Fails on a missing, empty or short-read file and then holds no data.
  bool LoadFile(const char* path);
  // Appends a whole file to loaded data; on failure the old data stays.
  bool AppendFile(const char* path);
};

namespace lib {

class CAccess {
 public:
  virtual ~CAccess() = default;
  virtual uint32_t Read(void* out, uint32_t count) = 0;
  virtual uint32_t Write(const void* data, uint32_t count) = 0;
  virtual uint32_t GetSize() const = 0;
  virtual uint32_t Seek(int32_t offset, int32_t origin) = 0;
  virtual void Close() = 0;
  virtual uint32_t GetPosition() const = 0;
};

// Ownership modes of a memory stream's buffer.
constexpr int32_t kMemoryNone = 0;
constexpr int32_t kMemoryOwned = 1;  // released with free()
constexpr int32_t kMemoryBorrowed = 2;

class CMemoryAccess : public CAccess {
 public:
  CMemoryAccess() = default;
  CMemoryAccess(const CMemoryAccess&) = delete;
  CMemoryAccess& operator=(const CMemoryAccess&) = delete;
  ~CMemoryAccess() override;
  void Open(int32_t mode, uint8_t* buffer, uint32_t size);
  void AttachBorrowed(const uint8_t* buffer, uint32_t size);
  uint32_t Read(void* out, uint32_t count) override;
  uint32_t Write(const void* data, uint32_t count) override;
  uint32_t GetSize() const override { return size_; }
  // Origin 0 begin, 1 current, 2 end; clamped to 0..size.
  uint32_t Seek(int32_t offset, int32_t origin) override;
  void Close() override;
  uint32_t GetPosition() const override { return position_; }
  virtual void Release();

 private:
  int32_t mode_ = kMemoryNone;
  uint8_t* buffer_ = nullptr;
  uint32_t size_ = 0;
  uint32_t position_ = 0;
};

class CCGRead {
 public:
  virtual ~CCGRead() = default;
  virtual void GetPixel(uint32_t x, uint32_t y, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const = 0;
  virtual uint32_t GetWidth() const = 0;
  virtual uint32_t GetHeight() const = 0;
};

// ".img" pictures, little-endian: [0, version 6..8] format 0..3, width,
// height, then width x height pixels of 2, 2, 4 or 3 bytes.
class CCGImageRead : public CCGRead {
 public:
  CCGImageRead() = default;
  ~CCGImageRead() override { Release(); }
  // Pixels outside the picture read as 0 (the reader keeps no pixels there).
  void GetPixel(uint32_t x, uint32_t y, uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a) const override;
  uint32_t GetWidth() const override { return width_; }
  uint32_t GetHeight() const override { return height_; }
  virtual void Load(CAccess* stream);
  virtual void Release();
  virtual bool IsLoaded() const { return loaded_ != 0; }
  // Reads the picture; a wrong version or format, or a picture larger than
  // the bytes the stream holds, leaves the reader released.
  virtual void ReadFromStream(CAccess* stream);
  uint32_t format() const { return format_; }

 private:
  std::vector<uint8_t> pixels_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t format_ = 0;
  uint8_t loaded_ = 0;
};

// Bytes per pixel of an ".img" format, 0 for an unknown one.
uint32_t CGImageBytesPerPixel(uint32_t format);

}  // namespace lib

}  // namespace core
