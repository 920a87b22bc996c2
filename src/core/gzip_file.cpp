#include "core/gzip_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/save_file.h"
#include "platform/file_system.h"

namespace core {

namespace {

constexpr size_t kFileNameCapacity = 260;
constexpr int kGzipWindowBits = 31;       // gzip wrapper, 32 KiB window
constexpr int kAutoDetectWindowBits = 47;  // zlib or gzip header, 32 KiB window
constexpr size_t kMaxDrainBytes = 64u << 20;

int32_t g_status = kGzipIdle;
int32_t g_exists_result = 0;
uint32_t g_loaded_bytes = 0;
char g_file_name[kFileNameCapacity] = {};

void RememberName(const char* path) {
  std::snprintf(g_file_name, sizeof g_file_name, "%s", path ? path : "");
}

// Deflates with the gzip wrapper. level 0 gives stored blocks, used for raw
// data that itself begins with the gzip magic so that the loader does not
// mistake it for a stream.
bool Deflate(const uint8_t* data, uint32_t size, int level, std::vector<uint8_t>* out) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out->resize(deflateBound(&zs, size) + 64);
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = size;
  zs.next_out = out->data();
  zs.avail_out = static_cast<uInt>(out->size());
  int r = deflate(&zs, Z_FINISH);
  size_t produced = out->size() - zs.avail_out;
  deflateEnd(&zs);
  if (r != Z_STREAM_END) return false;
  out->resize(produced);
  return true;
}

bool Inflate(const uint8_t* src, size_t src_size, uint8_t* dst, uint32_t capacity, uint32_t* produced) {
  z_stream zs{};
  if (inflateInit2(&zs, kAutoDetectWindowBits) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = static_cast<uInt>(src_size);
  zs.next_out = dst;
  zs.avail_out = capacity;
  int r = Z_OK;
  while (r == Z_OK && zs.avail_out > 0) r = inflate(&zs, Z_NO_FLUSH);
  *produced = capacity - zs.avail_out;
  if (r == Z_OK && zs.avail_out == 0) {
    // The buffer is full: a stream longer than the buffer is cut to it, as
    // raw data is, but the rest must still be a whole stream with a good
    // check value, or the store is damaged.
    uint8_t scratch[16384];
    size_t drained = 0;
    while (r == Z_OK && drained < kMaxDrainBytes) {
      zs.next_out = scratch;
      zs.avail_out = sizeof scratch;
      r = inflate(&zs, Z_NO_FLUSH);
      drained += sizeof scratch - zs.avail_out;
    }
    if (r == Z_OK) r = Z_STREAM_END;  // too long to check further; taken as cut
  }
  inflateEnd(&zs);
  return r == Z_STREAM_END;
}

}  // namespace

bool DecodeGzipStore(const uint8_t* file, size_t size, void* buffer, uint32_t capacity) {
  uint32_t produced = 0;
  return DecodeGzipStore(file, size, buffer, capacity, &produced);
}

bool DecodeGzipStore(const uint8_t* file, size_t size, void* buffer, uint32_t capacity, uint32_t* produced) {
  auto* out = static_cast<uint8_t*>(buffer);
  *produced = 0;
  if (size >= 2 && file[0] == 0x1F && file[1] == 0x8B) {
    return out != nullptr && Inflate(file, size, out, capacity, produced);
  }
  if (out != nullptr && size > 0) {
    *produced = static_cast<uint32_t>(std::min<size_t>(size, capacity));
    std::memcpy(out, file, *produced);
  }
  return true;
}

bool EncodeGzipStore(const uint8_t* bytes, uint32_t size, std::vector<uint8_t>* out) {
  if (out == nullptr || (bytes == nullptr && size != 0)) return false;
  if (size > 0 && Deflate(bytes, size, Z_DEFAULT_COMPRESSION, out) && out->size() <= size) return true;
  if (size >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) return Deflate(bytes, size, 0, out);
  out->assign(bytes, bytes + size);
  return true;
}

int32_t LoadGzipFile(const char* path, void* buffer, uint32_t capacity) {
  g_status = kGzipBusy;
  g_loaded_bytes = 0;
  RememberName(path);
  std::vector<uint8_t> file;
  if (path == nullptr || !ReadHostFile(ResolveSavePath(path), &file)) {
    g_status = kGzipFailed;
    return 0;
  }
  g_status = kGzipReading;
  if (!DecodeGzipStore(file.data(), file.size(), buffer, capacity, &g_loaded_bytes)) {
    std::fprintf(stderr, "save store %s: damaged gzip data\n", g_file_name);
    g_status = kGzipFailed;
    return 0;
  }
  g_status = kGzipIdle;
  return 0;
}

int32_t SaveGzipFile(const char* path, const void* data, uint32_t size) {
  g_status = kGzipBusy;
  RememberName(path);
  if (path == nullptr || (data == nullptr && size != 0)) {
    g_status = kGzipFailed;
    return 0;
  }
  g_status = kGzipWriting;
  std::vector<uint8_t> packed;
  if (!EncodeGzipStore(static_cast<const uint8_t*>(data), size, &packed)) {
    g_status = kGzipFailed;
    return 0;
  }
  if (!ReplaceHostFile(ResolveSavePath(path), packed.data(), packed.size())) {
    std::fprintf(stderr, "save store %s: could not be written\n", g_file_name);
    g_status = kGzipFailed;
    return 0;
  }
  g_status = kGzipIdle;
  return 0;
}

int32_t CheckSaveFileExists(const char* path) {
  g_status = kGzipBusy;
  g_exists_result = kSaveFileChecking;
  RememberName(path);
  std::string host = path ? ResolveSavePath(path) : std::string();
  bool exists = false;
  // Only a regular file counts, and it is looked at, not opened: opening a
  // FIFO in its place would wait for a writer.
  if (!host.empty()) exists = vrk::GetPathKind(host) == vrk::PathKind::File;
  g_exists_result = exists ? kSaveFileExists : kSaveFileMissing;
  return 0;
}

int32_t GetGzipStatus() { return g_status; }
void SetGzipStatus(int32_t value) { g_status = value; }
int32_t GetSaveFileExistsResult() { return g_exists_result; }
uint32_t GetGzipLoadedBytes() { return g_loaded_bytes; }
void ClearSaveFileExistsResult() { g_exists_result = 0; }
const char* GetGzipFileName() { return g_file_name; }

}  // namespace core
