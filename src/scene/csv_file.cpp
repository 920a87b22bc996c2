/*
 * Loads a text into the core table, from a game file or from memory, and walks its rows with a
 * cursor to find a language's section. Both loaders close the old table first and share ParseText,
 * which also notes whether an extra empty row follows the last one. CsvReplaceAll works on plain
 * text, apart from the table.
 */
#include "scene/csv_file.h"

#include <cstring>
#include <string>

#include "core/game_file.h"

namespace scene {

using namespace core;

const char* CsvLanguageSectionName(int32_t language) {
  switch (language) {
    case 0: return "ac";
    case 2: return "us";
    case 3: return "eu";
    case 4: return "t_cn";
    case 5: return "s_cn";
    case 6: return "kr";
    case 7: return "fr";
    case 8: return "it";
    case 9: return "ge";
    case 10: return "sp";
    default: return "jp";
  }
}

bool CCsvFile::Load(const char* path) {
  Close();
  if (path == nullptr) return false;
  std::vector<uint8_t> image;
  if (!ReadGameFileWhole(path, &image)) return false;
  ParseText(reinterpret_cast<const char*>(image.data()), static_cast<uint32_t>(image.size()));
  loaded_ = true;
  cursor_ = 0;
  return true;
}

void CCsvFile::LoadFromMemory(const char* text, uint32_t length) {
  Close();
  if (text == nullptr) return;
  ParseText(text, length);
  loaded_ = true;
}

void CCsvFile::ParseText(const char* text, uint32_t length) {
  table_.Parse(text, length);
  // Looks no further than the first NUL, so the ending is judged on the text before it: "a\r\n"
  // has length 3 and gains the extra row.
  const size_t n = strnlen(text, length);
  trailingRow_ = n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n';
}

const char* CCsvFile::GetRowText(uint32_t row) const {
  static const char kEmptyRow[] = "\0\n";
  if (trailingRow_ && row == table_.GetRowCount()) return kEmptyRow;
  return table_.GetRowText(row);
}

void CCsvFile::Close() {
  table_.Clear();
  trailingRow_ = false;
  loaded_ = false;
  cursor_ = 0;
}

void CCsvFile::Release() {
  Close();
  table_.Release();
}

bool CCsvFile::FindLanguageSection(int32_t language) {
  const char* name = CsvLanguageSectionName(language);
  const uint32_t rows = GetRowCount();
  // The cursor stays on the matching row, so a second call finds the same row again unless the
  // caller moves it on.
  for (; cursor_ < rows; ++cursor_) {
    // Missing, blank and empty-headed rows all read as a null first cell.
    const char* first = table_.GetCell(0, cursor_);
    if (first == nullptr) continue;
    if (std::strcmp(first, "-1") == 0) return false;
    if (std::strcmp(first, name) == 0) return true;
  }
  cursor_ = rows;
  return false;
}

int32_t CsvReplaceAll(char* text, const char* pattern, const char* replacement) {
  if (text == nullptr || pattern == nullptr || *pattern == '\0') return 0;
  if (replacement == nullptr) replacement = "";
  const size_t plen = std::strlen(pattern);
  size_t rlen = std::strlen(replacement);
  // A longer replacement is cut to fit: "wxyz" for "abc" writes "wxy". So the result never
  // outgrows the buffer, and the length left to clear below cannot go negative.
  if (rlen > plen) rlen = plen;  // the text may only shrink
  const size_t len = std::strlen(text);
  std::string out;
  out.reserve(len);
  int32_t count = 0;
  for (size_t i = 0; i < len;) {
    if (i + plen <= len && std::memcmp(text + i, pattern, plen) == 0) {
      out.append(replacement, rlen);
      i += plen;
      ++count;
    } else {
      out.push_back(text[i++]);
    }
  }
  std::memcpy(text, out.data(), out.size());
  std::memset(text + out.size(), 0, len - out.size());
  return count;
}

}  // namespace scene
