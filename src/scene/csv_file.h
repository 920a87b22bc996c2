// CSV text tables loaded through the game-file layer, with a row cursor that
// finds the section of a language (rows headed "jp", "us", ...; "-1" ends
// the search). The parsing and the cell lookups are core's CCsvTable.
#pragma once

#include <cstdint>

#include "core/csv_table.h"

namespace scene {

class CCsvFile {
 public:
  CCsvFile() = default;
  ~CCsvFile() { Release(); }
  CCsvFile(const CCsvFile&) = delete;
  CCsvFile& operator=(const CCsvFile&) = delete;

  // Closes what is loaded, then reads the whole file and parses it; false
  // (everything released, cursor 0) when the file is missing or read short.
  bool Load(const char* path);
  // Parses a caller's text of the given length (the table keeps its copy).
  void LoadFromMemory(const char* text, uint32_t length);
  void Close();
  void Release();

  // From the cursor onwards: true with the cursor on the row whose first
  // cell is the language's section name; false with the cursor on a "-1"
  // row, or at the row count when the rows run out.
  bool FindLanguageSection(int32_t language);

  const char* GetCell(uint32_t row, uint32_t column) const { return table_.GetCell(column, row); }
  // The row text for CsvCellInRow; the empty last row after a final CR LF
  // reads as one empty cell. Null for a missing row.
  const char* GetRowText(uint32_t row) const;
  // A text that ends with CR LF has a last, empty row after it; the core
  // table leaves that row out, so it is counted here.
  uint32_t GetRowCount() const { return table_.GetRowCount() + (trailingRow_ ? 1u : 0u); }
  uint32_t GetCursor() const { return cursor_; }
  void SetCursor(uint32_t row) { cursor_ = row; }
  bool IsLoaded() const { return loaded_; }
  const core::CCsvTable& Table() const { return table_; }

 private:
  void ParseText(const char* text, uint32_t length);

  core::CCsvTable table_;
  bool loaded_ = false;
  bool trailingRow_ = false;
  uint32_t cursor_ = 0;
};

// Section name of a language number: 0 "ac", 2 "us", 3 "eu", 4 "t_cn",
// 5 "s_cn", 6 "kr", 7 "fr", 8 "it", 9 "ge", 10 "sp", any other "jp".
const char* CsvLanguageSectionName(int32_t language);

// Replaces every occurrence of pattern by replacement (never longer than the
// pattern) in the NUL-terminated text, left to right without overlap, in
// place; freed bytes at the end become NUL. Returns the number replaced.
int32_t CsvReplaceAll(char* text, const char* pattern, const char* replacement);

}  // namespace scene
