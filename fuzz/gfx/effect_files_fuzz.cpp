// Effect files on arbitrary bytes: parse, and a parsed file writes back to
// the same source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gl_effect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = "vrkfx 1\n";
  text.append(reinterpret_cast<const char*>(data), size);
  for (const std::string& input : {std::string(reinterpret_cast<const char*>(data), size), text}) {
    vrk::EffectSource source;
    std::string error;
    if (!vrk::ParseEffectSource(input.data(), input.size(), &source, &error)) continue;
    std::string written = vrk::WriteEffectSource(source);
    vrk::EffectSource again;
    if (!vrk::ParseEffectSource(written.data(), written.size(), &again, &error) || !(again == source)) std::abort();
  }
  return 0;
}
