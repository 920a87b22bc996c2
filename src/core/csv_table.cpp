/*
 * Turns CSV text into cells in two ways. One parser packs the cells into a single character block
 * and keeps offsets into it, so a cell is handed out as a pointer without a string of its own; the
 * other builds owned strings and ends a row at a CR alone. The text lists sit on top of the first:
 * they parse a file into a temporary table and copy out the first cell of each row until one is
 * empty.
 */
#include "core/csv_table.h"

#include <cstring>

#include "core/file_buffer.h"
#include "core/game_file.h"

namespace core {

namespace {

constexpr const char* kUtf8TablePath = "System/str_jp/Utf8.csv";

bool IsCrLf(const char* t, uint32_t p, uint32_t n) { return p + 1 < n && t[p] == '\r' && t[p + 1] == '\n'; }

}  // namespace

// The row a,"b,c" with its CR LF is stored as the bytes a NUL b , c NUL LF, with cell offsets 0
// and 2. CsvCellInRow depends on this layout.
void CCsvTable::Parse(const char* text, uint32_t size) {
  Clear();
  if (text == nullptr) return;
  uint32_t n = static_cast<uint32_t>(strnlen(text, size));
  storage_.reserve(n + 1);
  uint32_t p = 0;
  while (p < n) {
    Row row;
    // Rows hold offsets, not pointers, because storage_ can still move while it grows: the text
    // "a" without a line end takes three bytes, one more than was reserved.
    row.text = static_cast<uint32_t>(storage_.size());
    if (IsCrLf(text, p, n)) {
      row.blank = true;
      // The NUL and LF give a blank row the same shape as a row with one empty cell, so GetRowText
      // works on it; GetCell checks the flag instead.
      storage_.push_back('\0');
      storage_.push_back('\n');
      rows_.push_back(row);
      p += 2;
      continue;
    }
    bool row_done = false;
    while (!row_done) {
      row.cells.push_back(static_cast<uint32_t>(storage_.size()));
      bool quoted = false;
      for (;;) {
        // Text ending in a comma gets here once more, so "a," yields a second, empty cell.
        if (p >= n) {
          row_done = true;
          break;
        }
        char c = text[p];
        if (c == '"') {
          if (quoted && p + 1 < n && text[p + 1] == '"') {
            storage_.push_back('"');
            p += 2;
            continue;
          }
          quoted = !quoted;
          ++p;
          continue;
        }
        if (!quoted && c == ',') {
          ++p;
          break;
        }
        if (!quoted && IsCrLf(text, p, n)) {
          p += 2;
          row_done = true;
          break;
        }
        storage_.push_back(c);
        ++p;
      }
      storage_.push_back('\0');
    }
    storage_.push_back('\n');  // every row text ends with an LF, the last one too
    rows_.push_back(std::move(row));
  }
}

const char* CCsvTable::GetCell(uint32_t column, uint32_t row) const {
  if (row >= rows_.size()) return nullptr;
  const Row& r = rows_[row];
  if (r.blank || column >= r.cells.size()) return nullptr;
  const char* cell = storage_.data() + r.cells[column];
  return *cell == '\0' ? nullptr : cell;
}

const char* CCsvTable::GetRowText(uint32_t row) const {
  if (row >= rows_.size()) return nullptr;
  return storage_.data() + rows_[row].text;
}

const char* CsvCellInRow(uint32_t column, const char* row_text) {
  if (row_text == nullptr) return nullptr;
  const char* p = row_text;
  // For a NUL b NUL LF, column 1 steps 2 bytes to b, and column 2 steps onto the LF and gives
  // null.
  for (uint32_t i = 0; i < column; ++i) {
    p += std::strlen(p) + 1;
    if (*p == '\n') return nullptr;
  }
  return p;
}

void CCsvTable::Clear() {
  rows_.clear();
  storage_.clear();
}

void CCsvTable::Release() {
  Clear();
  rows_.shrink_to_fit();
  storage_.shrink_to_fit();
}

bool StringCsvRows_Load(StringCsvRows* rows, const char* path) {
  StringCsvRows_Destroy(rows);
  std::vector<uint8_t> data;
  if (!ReadGameFileWhole(path, &data)) return false;
  return StringCsvRows_ParseBytes(rows, reinterpret_cast<const char*>(data.data()), data.size());
}

bool StringCsvRows_Parse(StringCsvRows* rows, const char* text) {
  return StringCsvRows_ParseBytes(rows, text, text ? std::strlen(text) : 0);
}

bool StringCsvRows_ParseBytes(StringCsvRows* rows, const char* text, size_t size) {
  StringCsvRows_Destroy(rows);
  size_t n = text ? strnlen(text, size) : 0;
  size_t p = 0;
  std::vector<std::string> row;
  for (;;) {
    std::string cell;
    // A quote opens a quoted cell only as its first character; further in, it is kept as plain
    // text.
    if (p < n && text[p] == '"') {
      ++p;
      while (p < n) {
        char c = text[p];
        if (c == '"') {
          if (p + 1 < n && text[p + 1] == '"') {
            cell.push_back('"');
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        if (c != '\r' && c != '\n') cell.push_back(c);
        ++p;
      }
      while (p < n && text[p] != ',' && text[p] != '\r') ++p;  // text after the closing quote
    } else {
      while (p < n && text[p] != ',' && text[p] != '\r') cell.push_back(text[p++]);
    }
    row.push_back(std::move(cell));
    if (p >= n) break;
    if (text[p] == ',') {
      ++p;
      continue;
    }
    rows->rows.push_back(std::move(row));
    row.clear();
    while (p < n && (text[p] == '\r' || text[p] == '\n')) ++p;
  }
  // The last row is stored even without a line end, so "a" CR LF gives two rows, the second with
  // one empty cell, and empty text gives one such row.
  rows->rows.push_back(std::move(row));
  return true;
}

int StringCsvRows_GetRowCount(const StringCsvRows* rows) { return static_cast<int>(rows->rows.size()); }

const char* StringCsvRows_GetCell(const StringCsvRows* rows, int row, int column) {
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= rows->rows.size()) return "";
  const auto& r = rows->rows[static_cast<size_t>(row)];
  if (static_cast<size_t>(column) >= r.size()) return "";
  return r[static_cast<size_t>(column)].c_str();
}

void StringCsvRows_Destroy(StringCsvRows* rows) {
  rows->rows.clear();
  rows->rows.shrink_to_fit();
}

void CCsvTextData::LoadUtf8Table() {
  Clear();
  std::vector<uint8_t> data;
  if (!ReadGameFileWhole(kUtf8TablePath, &data)) return;
  LoadFromBuffer(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()));
}

void CCsvTextData::LoadFromBuffer(const char* text, uint32_t size) {
  Clear();
  CCsvTable table(text, size);
  for (uint32_t row = 0;; ++row) {
    const char* first = table.GetCell(0, row);
    if (first == nullptr) break;
    // Copied, since the table and its storage go away on return.
    texts_.emplace_back(first);
  }
}

void CCsvTextData::Clear() {
  texts_.clear();
  texts_.shrink_to_fit();
}

const char* CCsvTextData::Get(uint32_t index) const { return index < texts_.size() ? texts_[index].c_str() : ""; }

CUtf8TextData& GetUtf8TextData() {
  static CUtf8TextData instance;
  return instance;
}

CPadSetTextData& GetPadSetTextData() {
  static CPadSetTextData instance;
  return instance;
}

}  // namespace core
