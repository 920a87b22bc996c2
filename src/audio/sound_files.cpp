/*
 * Gives the sound code one reading interface over two sources, a game file handle and a block of
 * bytes in memory. With both, a read may deliver fewer bytes than asked for, and a seek that would
 * leave 0..Size() fails with -1. Opening, the existence test and whole reads all go through
 * OpenSoundFile, so a file over the size limit is refused by all three.
 */
#include "audio/sound_files.h"

#include <algorithm>
#include <cstdio>

#include "core/game_file.h"

using namespace core;

namespace audio {

namespace {

class GameSoundFile : public SoundFile {
 public:
  bool Open(const std::string& path) {
    if (!file_.Open(path) || file_.GetState() == CFileObj::kClosed) return false;
    size_ = file_.GetSize();
    // Streams are bounded as whole reads are: a sound far past any music
    // is not one, and the decoder would walk every byte of it.
    if (static_cast<uint64_t>(size_) > WholeReadLimit(path.c_str())) {
      std::fprintf(stderr, "%s: %lld bytes is more than a sound file may hold (%llu); it is not played\n",
                   path.c_str(), static_cast<long long>(size_),
                   static_cast<unsigned long long>(WholeReadLimit(path.c_str())));
      file_.Close();
      return false;
    }
    return true;
  }
  int32_t Read(void* destination, int32_t bytes) override {
    if (bytes <= 0) return 0;
    const uint32_t want = static_cast<uint32_t>(bytes);
    if (!file_.Read(destination, want, want)) return -1;
    return static_cast<int32_t>(file_.GetDone());
  }
  int64_t Seek(int64_t offset, int origin) override {
    const int64_t base = origin == 0 ? 0 : (origin == 2 ? Size() : Tell());
    const int64_t target = base + offset;
    if (target < 0 || target > Size()) return -1;
    return file_.Seek(static_cast<int32_t>(target), 0);
  }
  int64_t Tell() const override { return file_.GetPosition(); }
  int64_t Size() const override { return size_; }

 private:
  CFileObj file_;
  int64_t size_ = 0;
};

class MemorySoundFile : public SoundFile {
 public:
  explicit MemorySoundFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int32_t Read(void* destination, int32_t bytes) override {
    if (bytes <= 0) return 0;
    // Seek keeps pos_ at or below the size, so the subtraction cannot wrap; at position 8 of 10
    // bytes, a request for 4 gives 2.
    const size_t n = std::min(static_cast<size_t>(bytes), bytes_.size() - pos_);
    if (n) std::copy_n(bytes_.data() + pos_, n, static_cast<uint8_t*>(destination));
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  // Any origin other than 0 and 2 counts from the current position. In a 10-byte image at position
  // 8, offset 2 with origin 1 reaches the end, which is allowed; offset 3 gives -1 and the
  // position stays at 8.
  int64_t Seek(int64_t offset, int origin) override {
    const int64_t base = origin == 0 ? 0 : (origin == 2 ? Size() : Tell());
    const int64_t target = base + offset;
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

std::unique_ptr<SoundFile> OpenSoundFile(const std::string& game_path) {
  if (game_path.empty()) return nullptr;
  auto file = std::make_unique<GameSoundFile>();
  if (!file->Open(game_path)) return nullptr;
  return file;
}

bool SoundFileExists(const std::string& game_path) { return OpenSoundFile(game_path) != nullptr; }

bool ReadSoundFileWhole(const std::string& game_path, std::vector<uint8_t>* out) {
  auto file = OpenSoundFile(game_path);
  if (!file || !out) return false;
  const int64_t size = file->Size();
  // Read counts in int32_t, so a larger size could not be asked for in one call.
  if (size < 0 || size > 0x7FFFFFFF) return false;
  out->assign(static_cast<size_t>(size), 0);
  if (size == 0) return true;
  // A short read fails, but by now `out` has been resized and may hold part of the file.
  return file->Read(out->data(), static_cast<int32_t>(size)) == size;
}

std::unique_ptr<SoundFile> MakeMemorySoundFile(std::vector<uint8_t> bytes) {
  return std::make_unique<MemorySoundFile>(std::move(bytes));
}

}  // namespace audio
