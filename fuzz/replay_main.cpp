// Driver for fuzz targets in builds without libFuzzer: replays the files named
// on the command line (a folder stands for every file in it, so a target's
// seed corpus and its kept crash inputs replay without a list to keep up),
// then feeds a fixed number of seeded random inputs, so the sanitizers see
// every target on every test run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void ReplayFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

// A folder that does not exist yet is an empty one: most targets have no
// kept crash inputs. Files run in name order so a failure repeats.
int ReplayPath(const char* arg) {
  const std::filesystem::path path(arg);
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) {
    if (!std::filesystem::exists(path, ec)) return 0;
    ReplayFile(path);
    return 1;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) ReplayFile(file);
  return static_cast<int>(files.size());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 1000;
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      continue;
    }
    replayed += ReplayPath(argv[i]);
  }
  std::mt19937 rng(12345);
  std::vector<uint8_t> buf;
  for (int r = 0; r < runs; ++r) {
    size_t len = rng() % (r < runs / 2 ? 64 : 4096);
    buf.resize(len);
    for (auto& b : buf) b = static_cast<uint8_t>(rng());
    LLVMFuzzerTestOneInput(buf.data(), buf.size());
  }
  std::printf("%d files replayed, %d random inputs ran\n", replayed, runs);
  return 0;
}
