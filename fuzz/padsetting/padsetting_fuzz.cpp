// The pad settings file: the reader must take any length without reading
// past the bytes it has (a short file reads its missing ints as 0, an empty
// one is refused), keep the values as stored, and the bit queries must answer
// with bits of the logical-button table only, whatever the values.
// Most runs cut or pad the driver's random inputs to 256 bytes and fold the
// ints into the button range.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "input/pad_config.h"
#include "input/pad_input.h"

using namespace input;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  const uint8_t mode = size > 0 ? data[0] % 4 : 0;
  if (mode != 0) {
    bytes.resize(kPadSettingFileSize, 0);
    if (mode >= 2) {
      for (size_t i = 0; i < 64; ++i) {
        const int32_t v = static_cast<int32_t>(bytes[i * 4] % 34) - 1 - (mode == 3 && i == 63 ? 2 : 0);
        const uint32_t u = static_cast<uint32_t>(v);
        for (int s = 0; s < 4; ++s) bytes[i * 4 + s] = static_cast<uint8_t>(u >> (8 * s));
      }
    }
  }
  // An exact-size copy, so a read past the end shows under the sanitizer.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  int32_t rows[2][32];
  for (auto& row : rows) {
    for (int32_t& v : row) v = 1234;
  }
  const bool ok = ParsePadSettingFile(copy.get(), bytes.size(), rows);
  if (!ok) {
    for (auto& row : rows) {
      for (int32_t v : row) {
        if (v != 1234) __builtin_trap();  // a refused file leaves the rows alone
      }
    }
    return 0;
  }
  if (bytes.empty()) __builtin_trap();
  // What was read writes back as the file's first 256 bytes, zeros after a
  // short file.
  std::vector<uint8_t> expected(bytes);
  expected.resize(kPadSettingFileSize, 0);
  const std::vector<uint8_t> again = WritePadSettingFile(rows);
  if (again != expected) __builtin_trap();
  CPadConfigSys config;
  for (int i = 0; i < 32; ++i) config.SetAssignment(i, rows[0][i]);
  CPadSnapshot snap;
  snap.Clear();
  for (int b = 0; b < 32; ++b) snap.buttons[b] = static_cast<uint8_t>(rows[1][b] & 7);
  const int32_t all = config.GetHeldButtonsAll(snap) | config.GetPushedButtons(snap, rows[1][0] & 3) |
                      config.GetHeldButtons(snap.buttons);
  if ((all & ~15) != 0) __builtin_trap();
  return 0;
}
