// Writers of the character-data formats: image-cut picture files (".pat"),
// image-cut sheets, character-data files and their project INI, and the
// exported stage models. The demo data build and the tests make every file
// the readers take through these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/fbx_model.h"
#include "chardata/mrv6_file.h"
#include "gfx/pat_file.h"

namespace chardata {

// ".pat": pages with pixels are written raw ("PGTX", 32 bits), pages with
// an image file as "PGT2", run-length packed when `pack_images` is set.
std::vector<uint8_t> WritePatFile(const gfx::CPatData& data, bool pack_images);
// The packed page form: 16-byte header (FF 0B 10 04 .. size@12), then runs.
std::vector<uint8_t> PackRunLength(const std::vector<uint8_t>& bytes);

// One cell of a sheet as authored: a picture placed on the 256 x 256 sheet
// canvas whose character origin is (128, 224).
struct SheetCellSource {
  int32_t number = 0;
  int32_t type = 0;  // 0..5, see the sheet reader
  int32_t left = 0, top = 0;  // canvas position of the picture's top-left
  int32_t width = 0, height = 0;
  // Type 1: width*height A8R8G8B8 words (as bytes B, G, R, A); types 0, 2,
  // 3: index bytes; types 4, 5: index plane then alpha plane.
  std::vector<uint8_t> pixels;
  std::vector<std::array<uint8_t, 4>> palette;  // types 2, 4: 256; type 3: 1
  std::string name;
};
struct SheetSource {
  int32_t chip = 16;
  std::array<uint8_t, 1024> palette{};  // the default palette, red green blue alpha
  std::vector<SheetCellSource> cells;
};
// Cuts every cell into chips, shares identical chips, packs the chips onto
// pages (indexed cells first, colour cells from a fresh page) and writes the
// sheet. Empty chips are left out.
std::vector<uint8_t> WriteBmpCutSheet(const SheetSource& source);

// Character-data file: the pooled form ("PDS2") or the individual form
// ("PDST"). Shared rectangles and state blocks are written as references.
std::vector<uint8_t> WriteMrv6DataFile(const chardata::Mrv6DataList& list, bool pooled);
std::string WriteMrv6ProjectIni(const chardata::Mrv6Project& project);

std::vector<uint8_t> WriteFbxModel(const gfx::CFbxExp_Scene& scene);

// PNG pictures (libpng): A8R8G8B8 words, row-major.
bool ReadPng(const std::string& path, std::vector<uint32_t>* argb, int32_t* w, int32_t* h);
bool WritePng(const std::string& path, const std::vector<uint32_t>& argb, int32_t w, int32_t h);

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace chardata
