// INI reader (indexing, lookups, key walks) and the profile writer's update.
#include <cstdint>
#include <string>

#include "core/ini_file.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CIniFile ini;
  ini.LoadFromMemory(text.c_str());
  char out[64];
  ini.GetString("System", "Language", out, sizeof out);
  ini.GetInt("Display", "PosX", 0);
  ini.GetFloat("data", "000", 0.0f);
  std::string first_section;
  if (size > 2) first_section.assign(text.c_str() + 1, text.c_str() + (size > 20 ? 20 : size - 1));
  if (ini.FindSection(first_section.c_str()) != nullptr || ini.FindSection("data") != nullptr) {
    char key[512];
    char value[4096];
    while (ini.NextKey(key)) ini.GetCurrentValue(value);
  }
  // The profile writer's update of an existing file, then a read of its result.
  std::string updated = UpdateProfileText(text, "System", "Language", "German");
  updated = UpdateProfileText(updated, "Display", nullptr, nullptr);
  CIniFile again;
  again.LoadFromMemory(updated.c_str());
  again.GetString("System", "Language", out, sizeof out);
  return 0;
}
