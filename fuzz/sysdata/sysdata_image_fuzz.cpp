// The whole system save file as the start-up reads it: any bytes, raw or
// gzip, are read or refused without harm, and an image that was read writes
// back to an image that reads the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/gzip_file.h"
#include "save/sys_save_data.h"
#include "save/sysdata_image.h"
#include "save/sysdata_save_flow.h"

using namespace save;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(kSysDataImageBytes, 0);
  uint32_t produced = 0;
  if (!core::DecodeGzipStore(data, size, image.data(), kSysDataImageBytes, &produced)) return 0;
  if (produced > kSysDataImageBytes) std::abort();
  auto record = std::make_unique<sysdata::SysSaveData>();
  if (DeserializeSysData(image.data(), produced, record.get()) != SysDataRead::kOk) return 0;
  if (produced != kSysDataImageBytes) std::abort();
  std::vector<uint8_t> first(kSysDataImageBytes);
  if (!SerializeSysDataRecord(*record, first.data(), first.size())) std::abort();
  auto again = std::make_unique<sysdata::SysSaveData>();
  if (DeserializeSysData(first.data(), first.size(), again.get()) != SysDataRead::kOk) std::abort();
  std::vector<uint8_t> second(kSysDataImageBytes);
  if (!SerializeSysDataRecord(*again, second.data(), second.size())) std::abort();
  if (first != second) std::abort();
  return 0;
}
