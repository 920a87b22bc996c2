// CSV readers: the in-place table, the row parser and the first-cell table.
#include <cstdint>
#include <string>

#include "core/csv_table.h"

using namespace core;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  // The input has no terminating NUL, so each reader is given its length and must stop there.
  CCsvTable table(text, static_cast<uint32_t>(size));
  // Goes one row past the last on purpose: with 2 rows it asks for rows 0, 1 and 2.
  for (uint32_t r = 0; r < table.GetRowCount() + 1; ++r) {
    for (uint32_t c = 0; c < 4; ++c) table.GetCell(c, r);
    for (uint32_t c = 0; c < 6; ++c) CsvCellInRow(c, table.GetRowText(r));
  }
  StringCsvRows rows;
  StringCsvRows_ParseBytes(&rows, text, size);
  for (int r = 0; r < StringCsvRows_GetRowCount(&rows); ++r) StringCsvRows_GetCell(&rows, r, 1);
  CCsvTextData first;
  first.LoadFromBuffer(text, static_cast<uint32_t>(size));
  return 0;
}
