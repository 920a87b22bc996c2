// Writers of the text and binary formats that the game-file readers take:
// INI and CSV texts with CR LF line ends, ".img" pictures, RIFF WAVE images,
// gzip save stores. The demo data build and the tests make their files with
// these, so every reader is tried on real files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gamefiles {

// Any mix of LF, CR LF and CR line ends becomes CR LF.
std::string ToCrLf(const std::string& text);

struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
};
// "[name]" and "key=value" lines, CR LF line ends.
std::string WriteIniText(const std::vector<IniSection>& sections);

// Cells holding ",", a double quote, CR or LF are quoted (quotes doubled);
// every row ends with CR LF.
std::string WriteCsvText(const std::vector<std::vector<std::string>>& rows);

// ".img": version 0 writes a nonzero lead word and no version word.
std::vector<uint8_t> WriteImgFile(uint32_t version, uint32_t format, uint32_t width, uint32_t height,
                                  const std::vector<uint8_t>& pixels);

// A canonical 44-byte-header PCM RIFF WAVE image.
std::vector<uint8_t> WriteWaveImage(uint16_t channels, uint32_t sample_rate, uint16_t bits,
                                    const std::vector<uint8_t>& samples);

// UTF-8 text to the byte text of a language kind (CP932 for 0 and 1).
bool Utf8ToKindText(int32_t kind, const std::string& utf8, std::string* out);

bool WriteBytesToFile(const std::string& path, const void* data, size_t size);
bool ReadBytesFromFile(const std::string& path, std::string* out);

}  // namespace gamefiles
