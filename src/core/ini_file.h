// Public header of src/core (namespace core).
// INI-style text files: read in place and looked up by section and key, or
// written value by value.
//
// Reading rules the game's data files rely on: lines end with CR (CR LF in
// practice; an LF-only text is one long line), "//" starts a comment, a key
// ends at the first TAB, "=", "," or "//", and names compare with regard to
// case. Writing updates one value at a time in a file that is always written
// with CR LF line ends, replacing the old file only once the new one is
// complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

class CIniFile {
 public:
  CIniFile() = default;
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;
  virtual ~CIniFile() { Unload(); }

  // Reads a game file whole and indexes its sections; false when unreadable.
  bool Load(const char* path);
  // Takes a text already read (path is what path() then reports).
  bool LoadText(std::string text, const std::string& path);
  // Indexes a caller's zero-terminated text, which must outlive the reader.
  bool LoadFromMemory(const char* text);
  void Unload();

  bool HasSection(const char* section) { return FindSection(section) != nullptr; }
  // The section's "[" line, or null; sets the current line to it.
  const char* FindSection(const char* section);
  const char* FindSectionInList(const char* section) const;
  // The value start of the key's line, or with a null key the section line.
  const char* FindKey(const char* section, const char* key);
  // Copies the value (at most out_size - 1 bytes) and a NUL; 0 with out
  // untouched when the key is absent.
  uint32_t GetString(const char* section, const char* key, char* out, uint32_t out_size);
  int32_t GetInt(const char* section, const char* key, int32_t def);
  float GetFloat(const char* section, const char* key, float def);
  // Moves to the next key line of the current section and copies its key
  // (at most 511 bytes); false at the end of the section.
  bool NextKey(char out[512]);
  // Copies the current line's value (at most 4095 bytes); 0 when it has none.
  uint32_t GetCurrentValue(char out[4096]);

  // Unloads and switches to writing the given save path (see core/save_file.h).
  bool BeginWrite(const char* path);
  // 1 when written, 0 in read mode or when the file could not be written.
  int32_t WriteString(const char* section, const char* key, const char* text);
  // Writes the value as " %d".
  int32_t WriteInt(const char* section, const char* key, int32_t value);

  bool write_mode() const { return write_mode_; }
  const std::string& path() const { return path_; }
  uint32_t section_count() const { return static_cast<uint32_t>(sections_.size()); }

 private:
  struct Section {
    char name[32];
    const char* line;
  };
  void Index();
  // The value start and its length on a key line; null when the line has none.
  static const char* ValueOf(const char* line, uint32_t* length);

  bool write_mode_ = false;
  const char* text_ = nullptr;
  std::string owned_;
  bool borrowed_ = false;
  std::string path_;
  std::vector<Section> sections_;
  char cached_name_[32] = {};
  const char* cached_line_ = nullptr;
  const char* current_line_ = nullptr;
};

// Heap readers made for one read or write are released through this.
void DeleteIniFile(CIniFile* ini);

// Sets one value of an INI file on the disk (a host path), creating the file
// and the section as needed; a null key removes the section, a null text the
// key. Section and key names match without regard to case, as the system's
// own profile writer does. Returns 1 when the new file is in place, else 0.
int32_t WriteProfileString(const std::string& host_path, const char* section, const char* key, const char* text);
// The text of an INI file after that change, written with CR LF line ends.
std::string UpdateProfileText(const std::string& old_text, const char* section, const char* key, const char* text);

}  // namespace core
