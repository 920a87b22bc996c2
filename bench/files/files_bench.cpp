// Costs of the game-file layer on the paths every loader takes: a pack-index
// lookup across 30 registered indexes, and opening and reading a small file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/pack_index.h"
#include "core/random.h"
#include "packindex/pack_index_writer.h"

using namespace core;

namespace {

// 30 indexes of 40 folders with 25 files each; the wanted file sits in the
// last folder of the last index, the worst case of the linear folder scan.
void RegisterManyIndexes() {
  ClearPackIndexTable();
  for (int i = 0; i < 30; ++i) {
    std::vector<packtool::IndexFolder> folders;
    for (int d = 0; d < 40; ++d) {
      packtool::IndexFolder folder;
      folder.path = "grpdat\\pack" + std::to_string(i) + "\\folder" + std::to_string(d);
      for (int f = 0; f < 25; ++f) folder.files.push_back({"file" + std::to_string(f) + ".pat", 100, 0});
      folders.push_back(folder);
    }
    std::vector<uint8_t> index;
    packtool::WritePackIndex("pack.dat", 0, folders, &index, nullptr);
    RegisterPackIndex(index, nullptr);
  }
}

void BM_PackLookupWorstCase(benchmark::State& state) {
  RegisterManyIndexes();
  PackEntryInfo info;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LookupPackIndex("./GRPDAT/pack29/folder39/file24.pat", &info));
  }
  ClearPackIndexTable();
}
BENCHMARK(BM_PackLookupWorstCase);

void BM_OpenAndReadSmallFile(benchmark::State& state) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "files_bench";
  std::filesystem::create_directories(root / "System");
  std::ofstream(root / "System" / "table.csv") << std::string(4000, 'x');
  SetDataRoot(root.string());
  SetSaveRoot(root.string());
  SetSearchPath(0, "___Pw/");
  for (auto _ : state) {
    CFileObj f;
    f.Open("System\\table.csv");
    f.Read(nullptr, 0, 0);
    benchmark::DoNotOptimize(f.GetBuffer());
  }
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_OpenAndReadSmallFile);

void BM_RandomDraw(benchmark::State& state) {
  RandGenState gen;
  RandGen_Seed(&gen, 1);
  for (auto _ : state) benchmark::DoNotOptimize(RandGen_Draw(&gen, 100));
}
BENCHMARK(BM_RandomDraw);

}  // namespace
