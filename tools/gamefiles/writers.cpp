/*
 * Builds game-file contents in memory and moves whole files to and from disk. The text and binary
 * builders return a complete string or byte vector and touch no file, so a caller passes the
 * result to WriteBytesToFile as a separate step. Binary headers are appended field by field
 * through small little-endian helpers, which makes the order of the calls the file layout. The
 * functions share no state.
 */
#include "writers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/text_reader.h"

using namespace core;

namespace gamefiles {

namespace {

// Shifting out the lowest byte first gives the same file on any host: 0x01020304 becomes 04 03 02
// 01.
void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutLe16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

// Copies exactly four characters without a terminator, which is why "fmt " carries its trailing
// space.
void PutTag(std::vector<uint8_t>* out, const char* tag) { out->insert(out->end(), tag, tag + 4); }

}  // namespace

std::string ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      // Steps over the LF of a CR LF pair, so the pair yields one line end; CR LF CR yields two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string WriteIniText(const std::vector<IniSection>& sections) {
  std::string out;
  for (const IniSection& s : sections) {
    out += "[" + s.name + "]\r\n";
    for (const auto& [key, value] : s.entries) out += key + "=" + value + "\r\n";
  }
  return out;
}

std::string WriteCsvText(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out.push_back(',');
      const std::string& cell = row[c];
      if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        out += cell;
        continue;
      }
      // A quoted cell doubles its inner quotes: a"b is written as "a""b".
      out.push_back('"');
      for (char ch : cell) {
        if (ch == '"') out.push_back('"');
        out.push_back(ch);
      }
      out.push_back('"');
    }
    out += "\r\n";
  }
  return out;
}

std::vector<uint8_t> WriteImgFile(uint32_t version, uint32_t format, uint32_t width, uint32_t height,
                                  const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  // The lead word tells the layouts apart: zero means a version word follows, for a 20-byte
  // header, while 1 goes straight to the format, for 16 bytes.
  if (version != 0) {
    PutLe32(&out, 0);
    PutLe32(&out, version);
  } else {
    PutLe32(&out, 1);
  }
  PutLe32(&out, format);
  PutLe32(&out, width);
  PutLe32(&out, height);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

std::vector<uint8_t> WriteWaveImage(uint16_t channels, uint32_t sample_rate, uint16_t bits,
                                    const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out;
  // Bytes per frame over all channels: 2 channels of 16 bits give 4, so a rate of 44100 gives
  // 176400 bytes per second below.
  uint16_t block = static_cast<uint16_t>(channels * (bits / 8));
  PutTag(&out, "RIFF");
  // Counts everything after this field: 4 for "WAVE", 24 for the format chunk and 8 for the data
  // chunk's header, then the samples.
  PutLe32(&out, static_cast<uint32_t>(36 + samples.size()));
  PutTag(&out, "WAVE");
  PutTag(&out, "fmt ");
  PutLe32(&out, 16);
  PutLe16(&out, 1);  // PCM
  PutLe16(&out, channels);
  PutLe32(&out, sample_rate);
  PutLe32(&out, sample_rate * block);
  PutLe16(&out, block);
  PutLe16(&out, bits);
  PutTag(&out, "data");
  PutLe32(&out, static_cast<uint32_t>(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

bool Utf8ToKindText(int32_t kind, const std::string& utf8, std::string* out) {
  return Utf8ToGameText(kind, utf8, out);
}

bool WriteBytesToFile(const std::string& path, const void* data, size_t size) {
  std::error_code ec;
  std::filesystem::path p(path);
  // A bare file name has no directory to make. An error here is not checked, since the open below
  // then fails and reports it.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  // fclose stands first so that the file is closed even after a short write, and a failed final
  // flush also counts as failure.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool ReadBytesFromFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Replaces the old contents of out, which stays untouched when the file cannot be opened.
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace gamefiles
