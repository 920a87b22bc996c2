// Public header of src/core (namespace core).
// Display texts that data files supply.
//
// CExStringList: an indexed list filled from the keys "000" to "999" of the
// [data] section of an INI file (stage and character names).
// CExStringKeyList: texts by key in 256 hash buckets, filled from chosen INI
// sections (command names) or from the CSV string files that
// "./System/stringfile.csv" lists (tutorial texts).
// Both answer a missing entry with the empty text, never with null.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core {

class CIniFile;

class CExStringList {
 public:
  static constexpr int32_t kCapacity = 1000;
  CExStringList() = default;
  virtual ~CExStringList() { Clear(); }
  // Clears, then reads [data]; false only when the file cannot be loaded.
  virtual bool Load(const char* path);
  virtual void Clear();
  virtual int32_t GetCapacity() const { return kCapacity; }
  // Fills from an INI already in memory (the same rules as Load).
  void LoadFromIni(CIniFile* ini);
  const char* Get(int32_t index) const;
  int32_t GetCount() const { return static_cast<int32_t>(items_.size()); }

 private:
  std::vector<std::unique_ptr<std::string>> items_;  // null: an index without text
};

uint32_t ExStringKeyHash(const char* key, size_t length);

class CExStringKeyList {
 public:
  static constexpr int kBuckets = 256;
  CExStringKeyList() = default;
  virtual ~CExStringKeyList() { Clear(); }
  // Without append, clears first. 0 when no INI is given, else 1.
  virtual int32_t LoadFromIni(CIniFile* ini, const char* const* sections, int32_t count, bool append);
  virtual void Clear();
  // 0 for a null or empty key, 2 when an existing text was replaced, 1 when
  // a new entry was appended.
  int32_t Set(const char* key, const char* text);
  const char* Find(const char* key) const;
  // Loads the string files that an index CSV lists: the first cell of each
  // index row names a CSV file whose rows store cell 1 under cell 0.
  bool LoadStringFiles(const char* index_path);

 private:
  struct Entry {
    uint32_t hash;
    std::string key;
    std::string text;
  };
  std::vector<Entry> buckets_[kBuckets];
};

}  // namespace core
