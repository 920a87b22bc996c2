// How the sound code reaches game files: through the game-file handle
// (search paths, pack indexes, data and save roots).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

class SoundFile {
 public:
  virtual ~SoundFile() = default;
  // Bytes read (0 at the end, negative on error).
  virtual int32_t Read(void* destination, int32_t bytes) = 0;
  // origin 0 from the start, 1 from the current position, 2 from the end;
  // the new position, or -1 when it would leave the file.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() const = 0;
  virtual int64_t Size() const = 0;
};

std::unique_ptr<SoundFile> OpenSoundFile(const std::string& game_path);
bool SoundFileExists(const std::string& game_path);
// The whole file, or false when it cannot be opened or read completely.
bool ReadSoundFileWhole(const std::string& game_path, std::vector<uint8_t>* out);

// A file over bytes held in memory (tests and callers that already hold an image).
std::unique_ptr<SoundFile> MakeMemorySoundFile(std::vector<uint8_t> bytes);

}  // namespace audio
