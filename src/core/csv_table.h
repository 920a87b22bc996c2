// Public header of src/core (namespace core).
// CSV tables of the game's text folder.
//
// CCsvTable: a CSV text split into rows and cells (rows end at CR LF, quotes
// protect commas and line breaks, a doubled quote stands for one); menus and
// start-up read cells by column and row. StringCsvRows: rows of owned cell
// strings, for the string-file loader. CCsvTextData / CUtf8TextData: the
// first cells of "System/str_jp/Utf8.csv", held from start-up to shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core {

class CCsvTable {
 public:
  CCsvTable() = default;
  CCsvTable(const char* text, uint32_t size) { Parse(text, size); }
  // Parses size bytes of text (a NUL byte ends it early). The table keeps its
  // own copy of the cells, so the caller's buffer may go at any time.
  void Parse(const char* text, uint32_t size);
  // The cell text, or null when the row is missing or blank (begins with
  // CR LF) or the cell is missing or empty.
  const char* GetCell(uint32_t column, uint32_t row) const;
  // The row's text for CsvCellInRow: its cells one after another, each
  // ended by a NUL, and an LF after the last one (a blank row reads as one
  // empty cell). Null when the row is missing. Valid until the next Parse,
  // Clear or Release.
  const char* GetRowText(uint32_t row) const;
  uint32_t GetRowCount() const { return static_cast<uint32_t>(rows_.size()); }
  void Clear();
  void Release();

 private:
  struct Row {
    bool blank = false;
    uint32_t text = 0;            // offset of the row text in storage_
    std::vector<uint32_t> cells;  // offsets into storage_
  };
  std::vector<char> storage_;
  std::vector<Row> rows_;
};

// The cell of a column within a row text (GetRowText): steps over column
// cells; reaching the row's LF means the column does not exist (null). An
// empty cell comes back as the empty text, unlike GetCell. A cell whose text
// begins with a lone LF reads as the row's end: the walk cannot tell them
// apart.
const char* CsvCellInRow(uint32_t column, const char* row_text);

struct StringCsvRows {
  std::vector<std::vector<std::string>> rows;
};

// Reads a game file whole and parses it; false (rows empty) when unreadable.
bool StringCsvRows_Load(StringCsvRows* rows, const char* path);
// Cells end at "," or CR; a CR ends the row and every following CR and LF is
// skipped; LF alone is cell text. Quoted cells drop CR and LF inside them.
bool StringCsvRows_Parse(StringCsvRows* rows, const char* text);
bool StringCsvRows_ParseBytes(StringCsvRows* rows, const char* text, size_t size);
int StringCsvRows_GetRowCount(const StringCsvRows* rows);
// The cell text; the empty text for a row or column out of range.
const char* StringCsvRows_GetCell(const StringCsvRows* rows, int row, int column);
void StringCsvRows_Destroy(StringCsvRows* rows);

class CCsvTextData {
 public:
  virtual ~CCsvTextData() { Clear(); }
  // Empties the table and loads the first cells of "System/str_jp/Utf8.csv"
  // up to the first missing, blank or empty-headed row.
  void LoadUtf8Table();
  void LoadFromBuffer(const char* text, uint32_t size);
  void Clear();
  uint32_t GetCount() const { return static_cast<uint32_t>(texts_.size()); }
  // The text of a row, or the empty text out of range.
  const char* Get(uint32_t index) const;

 private:
  std::vector<std::string> texts_;
};

class CUtf8TextData {
 public:
  virtual ~CUtf8TextData() = default;
  CCsvTextData table;
};

class CPadSetTextData {
 public:
  virtual ~CPadSetTextData() = default;
  CCsvTextData table;
};

// The process-wide instances: Utf8.csv loaded at start-up and on a language
// reload, emptied at shutdown; the pad-setting table is never loaded.
CUtf8TextData& GetUtf8TextData();
CPadSetTextData& GetPadSetTextData();

}  // namespace core
