// Effect-list scripts are data: any text either parses into a table or is
// refused, without reading past its end or recursing without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/se_list_script.h"

using namespace audio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Seed the random bytes with the start of a real list now and then, so
  // that the parser gets past the first statement.
  std::string text;
  if (size > 0 && (data[0] & 1)) text = "SeList_Table <- { Path = [\"se/\"], Status = [ ";
  text.append(reinterpret_cast<const char*>(data), size);
  SeListScriptParams params;
  params.str_param = "p\"; x <- 1";
  SeListTableData table;
  std::string error;
  ParseSeListScript(text.data(), text.size(), &params, &table, &error);
  return 0;
}
