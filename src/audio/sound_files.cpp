#include "audio/sound_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace {

namespace fs = std::filesystem;

struct OpenerState {
  std::mutex mutex;
  SoundFileOpener opener;
  std::string root;
};

OpenerState& Opener() {
  static OpenerState state;
  return state;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Resolves a game path below root, component by component, taking the exact
// name when it exists and otherwise the first case-insensitive match.
fs::path ResolveGamePath(const std::string& root, std::string game_path) {
  std::replace(game_path.begin(), game_path.end(), '\\', '/');
  fs::path current = root.empty() ? fs::path(".") : fs::path(root);
  size_t start = 0;
  while (start <= game_path.size()) {
    size_t end = game_path.find('/', start);
    if (end == std::string::npos) end = game_path.size();
    const std::string part = game_path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    fs::path exact = current / part;
    std::error_code ec;
    if (!fs::exists(exact, ec) && part != "..") {
      for (const auto& entry : fs::directory_iterator(current, ec)) {
        if (SameIgnoringCase(entry.path().filename().string(), part)) {
          exact = entry.path();
          break;
        }
      }
    }
    current = exact;
  }
  return current;
}

class DiskSoundFile : public SoundFile {
 public:
  explicit DiskSoundFile(std::FILE* f) : file_(f) {
    std::fseek(file_, 0, SEEK_END);
    size_ = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
  }
  ~DiskSoundFile() override { std::fclose(file_); }
  int32_t Read(void* destination, int32_t bytes) override {
    if (bytes <= 0) return 0;
    return static_cast<int32_t>(std::fread(destination, 1, static_cast<size_t>(bytes), file_));
  }
  int64_t Seek(int64_t offset, int origin) override {
    int64_t base = origin == 0 ? 0 : (origin == 2 ? size_ : Tell());
    int64_t target = base + offset;
    if (target < 0 || target > size_) return -1;
    if (std::fseek(file_, static_cast<long>(target), SEEK_SET) != 0) return -1;
    return target;
  }
  int64_t Tell() const override { return std::ftell(file_); }
  int64_t Size() const override { return size_; }

 private:
  std::FILE* file_;
  int64_t size_ = 0;
};

class MemorySoundFile : public SoundFile {
 public:
  explicit MemorySoundFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int32_t Read(void* destination, int32_t bytes) override {
    if (bytes <= 0) return 0;
    const size_t n = std::min(static_cast<size_t>(bytes), bytes_.size() - pos_);
    if (n) std::copy_n(bytes_.data() + pos_, n, static_cast<uint8_t*>(destination));
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int64_t Seek(int64_t offset, int origin) override {
    int64_t base = origin == 0 ? 0 : (origin == 2 ? Size() : Tell());
    int64_t target = base + offset;
    if (target < 0 || target > Size()) return -1;
    pos_ = static_cast<size_t>(target);
    return target;
  }
  int64_t Tell() const override { return static_cast<int64_t>(pos_); }
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

}  // namespace

void SetSoundFileOpener(SoundFileOpener opener) {
  std::lock_guard<std::mutex> lock(Opener().mutex);
  Opener().opener = std::move(opener);
}

void SetSoundDataRoot(const std::string& root) {
  std::lock_guard<std::mutex> lock(Opener().mutex);
  Opener().root = root;
}

std::unique_ptr<SoundFile> OpenSoundFile(const std::string& game_path) {
  SoundFileOpener opener;
  std::string root;
  {
    std::lock_guard<std::mutex> lock(Opener().mutex);
    opener = Opener().opener;
    root = Opener().root;
  }
  if (game_path.empty()) return nullptr;
  if (opener) return opener(game_path);
  const fs::path path = ResolveGamePath(root, game_path);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  return std::make_unique<DiskSoundFile>(f);
}

bool SoundFileExists(const std::string& game_path) { return OpenSoundFile(game_path) != nullptr; }

bool ReadSoundFileWhole(const std::string& game_path, std::vector<uint8_t>* out) {
  auto file = OpenSoundFile(game_path);
  if (!file || !out) return false;
  const int64_t size = file->Size();
  if (size < 0 || size > 0x7FFFFFFF) return false;
  out->assign(static_cast<size_t>(size), 0);
  if (size == 0) return true;
  return file->Read(out->data(), static_cast<int32_t>(size)) == size;
}

std::unique_ptr<SoundFile> MakeMemorySoundFile(std::vector<uint8_t> bytes) {
  return std::make_unique<MemorySoundFile>(std::move(bytes));
}
