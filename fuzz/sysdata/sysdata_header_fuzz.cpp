// System save image header and trailer: any bytes are read or refused
// without harm, and what was read writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "save/sysdata_save_flow.h"

using namespace save;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SysDataHeader h;
  if (ReadSysDataHeader(data, size, &h)) {
    if (size < SysDataHeader::kBytes) std::abort();
    uint8_t out[SysDataHeader::kBytes];
    WriteSysDataHeader(h, out);
    if (std::memcmp(out, data, sizeof out) != 0) std::abort();
    IsSysDataHeaderValid(h);
  } else if (size >= SysDataHeader::kBytes) {
    std::abort();
  }
  SysDataTrailer t;
  if (ReadSysDataTrailer(data, size, &t)) {
    uint8_t out[SysDataTrailer::kBytes];
    WriteSysDataTrailer(t, out);
    if (std::memcmp(out, data, sizeof out) != 0) std::abort();
    uint32_t a = 0, b = 0;
    SysDataTrailerTalkSettings(t, &a, &b);
    if (a > 1 || b > 1) std::abort();
  } else if (size >= SysDataTrailer::kBytes) {
    std::abort();
  }
  IsSysDataImageSound(data, size);
  return 0;
}
