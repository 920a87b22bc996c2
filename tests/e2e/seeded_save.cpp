/*
 * Turns a record into a full-size save image, packs that with the gzip store encoder and writes
 * the result to disk.
 */
#include "seeded_save.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/gzip_file.h"
#include "save/sysdata_image.h"

bool WriteSeededSave(const std::string& dir, const save::sysdata::SysSaveData& record) {
  std::vector<uint8_t> image(save::sysimage::kEnd, 0);
  if (!save::SerializeSysDataRecord(record, image.data(), image.size())) return false;
  std::vector<uint8_t> file;
  if (!core::EncodeGzipStore(image.data(), static_cast<uint32_t>(image.size()), &file)) return false;
  std::error_code error;
  // The error code only keeps this from throwing; if the folder is missing, the stream below fails
  // to open and the function returns false.
  std::filesystem::create_directories(dir + "/Save/{1}", error);
  std::ofstream out(dir + "/Save/{1}/SYS-DATA", std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}
