// Save-store loader: gzip or raw images into a fixed buffer.
#include <cstdint>
#include <vector>

#include "core/gzip_file.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(size % 3 == 0 ? 16 : 4096);
  DecodeGzipStore(data, size, out.data(), static_cast<uint32_t>(out.size()));
  // Inputs that begin like a gzip stream, so that inflate itself is driven.
  std::vector<uint8_t> framed = {0x1F, 0x8B, 0x08, 0x00, 0, 0, 0, 0, 0x00, 0x03};
  framed.insert(framed.end(), data, data + size);
  DecodeGzipStore(framed.data(), framed.size(), out.data(), static_cast<uint32_t>(out.size()));
  return 0;
}
