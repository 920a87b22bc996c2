// Public header of src/battle/data (namespace battle).
// A fighter's numbered texts ("./data/<name>/_string.txt", section "data",
// keys "000" to "999"). Talk lines and other script texts name an entry as
// "@C" and its number, so one script speaks every character's own lines.
// Each battle player slot has its table (BtlPcString_OfSlot), filled by the
// fighter loader and replaced at each load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core { class CIniFile; }

namespace battle {

class CBtlPcString {
public:
  static constexpr int32_t kMaxEntries = 1000;
  static constexpr size_t kMaxLength = 511;

  CBtlPcString() = default;
  virtual ~CBtlPcString() { Clear(); }
  CBtlPcString(const CBtlPcString &) = delete;
  CBtlPcString &operator=(const CBtlPcString &) = delete;

  // Replaces the contents with the file of character number chara_no; empty
  // when the character table has no valid entry for it or the file is
  // missing or has no "data" section.
  void Load(int32_t chara_no);
  // The same from a named file; false (and empty) when it does not read.
  bool LoadFile(const std::string &path);
  // The same from an INI text (tools and tests).
  void LoadText(const char *text);
  // The entry's text; empty past the end or for an absent entry.
  const char *Get(int32_t number) const;
  // For a text beginning with "@C", the entry of the number after it (empty
  // when absent); null for any other text or a negative number, and the
  // caller then uses the text as it is.
  const char *Resolve(const char *text) const;
  void Set(int32_t number, const char *text);
  void Clear();
  int32_t GetCount() const { return static_cast<int32_t>(texts_.size()); }

private:
  void ReadIni(core::CIniFile &ini);

  std::vector<std::string *> texts_; // null: absent
};

// The text table of battle player slot 0..11 (null for any other slot).
CBtlPcString *BtlPcString_OfSlot(int32_t slot);

}  // namespace battle
