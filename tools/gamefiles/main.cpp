// gamefiles_tool: builds the text tables, save stores, pictures and sounds of
// the demo data set, and dumps them back for a look.
//
//   gamefiles_tool text <src.utf8> <dst> [--kind N]   CR LF line ends; --kind
//                                                      encodes for that language
//   gamefiles_tool gzip <src> <dst>                     a gzip save store
//   gamefiles_tool img <dst> <format 0..3> <w> <h>      a gradient ".img" picture
//   gamefiles_tool wave <dst> <rate> <frames> <hz>      a 16-bit mono tone
//   gamefiles_tool dump-ini <file> <section>            keys and values
//   gamefiles_tool dump-csv <file>                      rows as cell lists
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/csv_table.h"
#include "core/gzip_file.h"
#include "core/ini_file.h"
#include "core/save_file.h"
#include "writers.h"

using namespace core;

namespace {

// Runs one job per call: main matches the first argument to a handler, and the handler checks its
// own argument count, does the work and returns the exit code. Code 0 is success, 1 a failed job
// and 2 a wrong call, which also prints the usage text. The picture and tone builders fill a pixel
// or sample buffer, have a writer put the header before it and save the result in one go. The dump
// commands load through the core readers and print to stdout, while messages go to stderr.
int Usage() {
  std::fprintf(stderr,
               "usage: gamefiles_tool text <src> <dst> [--kind N] | gzip <src> <dst> |\n"
               "       img <dst> <format> <w> <h> | wave <dst> <rate> <frames> <hz> |\n"
               "       dump-ini <file> <section> | dump-csv <file>\n");
  return 2;
}

int Text(int argc, char** argv) {
  if (argc < 4) return Usage();
  std::string src;
  if (!gamefiles::ReadBytesFromFile(argv[2], &src)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  // Line ends are settled while the text is still UTF-8, where a CR or LF byte is never part of a
  // longer character. The encoder then sees finished lines.
  std::string out = gamefiles::ToCrLf(src);
  if (argc >= 6 && std::strcmp(argv[4], "--kind") == 0) {
    std::string encoded;
    if (!gamefiles::Utf8ToKindText(std::atoi(argv[5]), out, &encoded)) {
      std::fprintf(stderr, "cannot encode %s\n", argv[2]);
      return 1;
    }
    out = encoded;
  }
  if (!gamefiles::WriteBytesToFile(argv[3], out.data(), out.size())) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

int Gzip(int argc, char** argv) {
  if (argc < 4) return Usage();
  std::string src;
  if (!gamefiles::ReadBytesFromFile(argv[2], &src)) return 1;
  SaveGzipFile(argv[3], src.data(), static_cast<uint32_t>(src.size()));
  // The save call's result is not taken here, so the status read straight after it decides the
  // exit code.
  return GetGzipStatus() == kGzipIdle ? 0 : 1;
}

int Img(int argc, char** argv) {
  if (argc < 6) return Usage();
  uint32_t format = static_cast<uint32_t>(std::atoi(argv[3]));
  uint32_t w = static_cast<uint32_t>(std::atoi(argv[4]));
  uint32_t h = static_cast<uint32_t>(std::atoi(argv[5]));
  // Bytes per pixel: 2 for formats 0 and 1, 4 for format 2, and 3 for the rest.
  uint32_t bpp = format <= 1 ? 2 : format == 2 ? 4 : 3;
  std::vector<uint8_t> pixels;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      // Scales the column to 0..255 so that the last one is exactly 255: a width of 5 gives 0, 63,
      // 127, 191, 255. A single column takes 255, which avoids dividing by zero; rows work the
      // same way.
      uint8_t v = static_cast<uint8_t>(w > 1 ? x * 255 / (w - 1) : 255);
      uint8_t u = static_cast<uint8_t>(h > 1 ? y * 255 / (h - 1) : 255);
      if (bpp == 2) {
        // Format 0 packs a set top bit and three 5-bit fields, format 1 four 4-bit fields. With v
        // 255 and u 0 the words are 0xFC1F and 0xFF0F.
        uint16_t word = format == 0 ? static_cast<uint16_t>(0x8000 | (v >> 3) << 10 | (u >> 3) << 5 | 31)
                                    : static_cast<uint16_t>(0xF000 | (v >> 4) << 8 | (u >> 4) << 4 | 15);
        pixels.push_back(static_cast<uint8_t>(word & 0xFF));
        pixels.push_back(static_cast<uint8_t>(word >> 8));
      } else {
        pixels.push_back(v);
        pixels.push_back(u);
        pixels.push_back(255);
        if (bpp == 4) pixels.push_back(255);
      }
    }
  }
  auto bytes = gamefiles::WriteImgFile(7, format, w, h, pixels);
  return gamefiles::WriteBytesToFile(argv[2], bytes.data(), bytes.size()) ? 0 : 1;
}

int Wave(int argc, char** argv) {
  if (argc < 6) return Usage();
  uint32_t rate = static_cast<uint32_t>(std::atoi(argv[3]));
  uint32_t frames = static_cast<uint32_t>(std::atoi(argv[4]));
  double hz = std::atof(argv[5]);
  std::vector<uint8_t> samples;
  for (uint32_t i = 0; i < frames; ++i) {
    // The peak of 12000 stays well inside the 16-bit range, and a rate of 0 divides by 1 instead.
    // At rate 4 and 1 hz, frame 1 is a quarter turn, so it gives 12000, stored as the bytes E0 2E.
    double s = std::sin(2.0 * 3.14159265358979 * hz * i / (rate ? rate : 1)) * 12000.0;
    auto v = static_cast<int16_t>(s);
    samples.push_back(static_cast<uint8_t>(v & 0xFF));
    samples.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  auto bytes = gamefiles::WriteWaveImage(1, rate, 16, samples);
  return gamefiles::WriteBytesToFile(argv[2], bytes.data(), bytes.size()) ? 0 : 1;
}

int DumpIni(int argc, char** argv) {
  if (argc < 4) return Usage();
  CIniFile ini;
  if (!ini.Load(argv[2])) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  // NextKey takes no section name, so the section has to be found before the loop starts.
  if (ini.FindSection(argv[3]) == nullptr) return 1;
  char key[512];
  char value[4096];
  while (ini.NextKey(key)) {
    // Emptied on each pass so that a value from the previous key cannot be printed again.
    value[0] = '\0';
    ini.GetCurrentValue(value);
    std::printf("%s=%s\n", key, value);
  }
  return 0;
}

int DumpCsv(int argc, char** argv) {
  if (argc < 3) return Usage();
  StringCsvRows rows;
  if (!StringCsvRows_Load(&rows, argv[2])) return 1;
  for (int r = 0; r < StringCsvRows_GetRowCount(&rows); ++r) {
    // Brackets keep empty cells and outer spaces visible, as in "0: [a] [] [c]".
    std::printf("%d:", r);
    for (const std::string& cell : rows.rows[static_cast<size_t>(r)]) std::printf(" [%s]", cell.c_str());
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string cmd = argv[1];
  if (cmd == "text") return Text(argc, argv);
  if (cmd == "gzip") return Gzip(argc, argv);
  if (cmd == "img") return Img(argc, argv);
  if (cmd == "wave") return Wave(argc, argv);
  if (cmd == "dump-ini") return DumpIni(argc, argv);
  if (cmd == "dump-csv") return DumpCsv(argc, argv);
  return Usage();
}
