// Wave sources and text readers over files that live inside packed data
// files, found through the pack indexes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/csv_table.h"
#include "core/ini_file.h"
#include "core/wave_source.h"
#include "packindex/pack_index_writer.h"
#include "support/temp_game_folder.h"
#include "writers.h"

using namespace core;

namespace {

// Only the data file is written to the folder; the index is registered straight from memory. A
// failed ASSERT leaves this helper alone, not the test that called it.
void WaveSourceAddPack(const TempGameFolder& folder, const std::string& data_name, const std::vector<packtool::PackInput>& files) {
  std::vector<uint8_t> index, data;
  std::string error;
  ASSERT_TRUE(packtool::BuildPack(files, data_name, 1, &index, &data, &error)) << error;
  folder.PutBytes("d/" + data_name, data);
  ASSERT_TRUE(RegisterPackIndex(index, &error)) << error;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(WaveSourcePackTest, PackedEntryAtAnUnalignedOffsetIsMappedFromItsStart) {
  TempGameFolder folder;
  std::vector<uint8_t> samples(3000);
  // A step of 7 gives 256 different bytes before the pattern repeats (3, 10, 17 and so on), so a
  // view that starts a few bytes off cannot compare equal.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7 + 3);
  auto wave = gamefiles::WriteWaveImage(1, 11025, 8, samples);
  // A filler in front puts the sound at an offset that no page boundary meets.
  WaveSourceAddPack(folder, "se.dat", {{"se/filler.bin", std::vector<uint8_t>(70000, 0x52)}, {"se/tone.wav", wave}});
  WaveSource s;
  WaveSource_Reset(&s);
  ASSERT_TRUE(WaveSource_OpenMapped(&s, "se/tone.wav"));
  EXPECT_EQ(s.data_length, samples.size());
  std::vector<uint8_t> out(samples.size());
  EXPECT_EQ(WaveSource_Read(&s, out.data(), static_cast<uint32_t>(out.size()), false), out.size());
  EXPECT_EQ(out, samples);
  MappedFile_Close(&s);
  // The filler begins with "R" but is no RIFF image.
  WaveSource f;
  WaveSource_Reset(&f);
  EXPECT_FALSE(WaveSource_OpenMapped(&f, "se/filler.bin"));
}

TEST(WaveSourcePackTest, LooseFileOnASearchPath) {
  TempGameFolder folder;
  SetSearchPath(0, "___Pw/");
  auto wave = gamefiles::WriteWaveImage(1, 8000, 8, std::vector<uint8_t>(100, 9));
  folder.PutBytes("___Pw/se/patched.wav", wave);
  WaveSource s;
  WaveSource_Reset(&s);
  // The name leaves out the search folder and has a leading "./", so it is found only if it is
  // joined to search path 0.
  ASSERT_TRUE(WaveSource_OpenMapped(&s, "./se/patched.wav"));
  EXPECT_EQ(s.data_length, 100u);
  MappedFile_Close(&s);
}

TEST(WaveSourcePackTest, TextReadersFindPackedFiles) {
  TempGameFolder folder;
  WaveSourceAddPack(folder, "sys.dat",
          {{"System/list.ini", Bytes(gamefiles::WriteIniText({{"data", {{"000", "Stage"}}}}))},
           {"System/rows.csv", Bytes(gamefiles::WriteCsvText({{"a", "b,c"}}))}});
  CIniFile ini;
  ASSERT_TRUE(ini.Load("./System/list.ini"));
  char out[16] = {};
  // The result is the length of "Stage" without its terminator.
  EXPECT_EQ(ini.GetString("data", "000", out, sizeof out), 5u);
  StringCsvRows rows;
  // The pack stores this name with a forward slash; the backslash spelling has to reach the same
  // entry.
  ASSERT_TRUE(StringCsvRows_Load(&rows, "System\\rows.csv"));
  // The comma belongs to the cell. A reader that split on it regardless of quoting would not give
  // back "b,c".
  EXPECT_STREQ(StringCsvRows_GetCell(&rows, 0, 1), "b,c");
}

}  // namespace
