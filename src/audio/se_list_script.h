// Sound-effect list scripts read as data. A list script fills the root
// table "SeList_Table" with folders and one status entry per effect. It is
// never run as code and nothing is ever built from text it is given: the
// reader accepts root slot assignments of literal data (integers, floats,
// strings, null, booleans, tables, arrays), "+" between values, references to
// earlier root slots, the text parameter "str_param" as a value, and the list
// parameter calls SeFunc.GetParam(i) and SeFunc.SetParam(i, v). Anything else
// refuses the whole script.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

struct SeListStatusEntry {
  bool present = false;  // the array slot held a table
  bool has_file = false;
  std::string file;
  int32_t cs_load_skip = 0;
  int32_t type = 0;
  int32_t category = -1;
  int32_t nomute = 0;
  int32_t nofade = 0;
  int32_t prio = -30000;
  int32_t check = 0;
  int32_t path = 0;
  int32_t volume = 10000;
  int32_t volumetype = 0;
  int32_t userparam = 0;
};

struct SeListTableData {
  int32_t volume = 10000;
  int32_t table_num = 1;
  int32_t use_table = 0;
  int32_t battle_path = -1;
  std::vector<std::string> paths;
  std::vector<SeListStatusEntry> status;
};

struct SeListScriptParams {
  std::array<int32_t, 32> values{};
  std::string str_param;
};

// Parses a list script. False with a reason when the text is not data the
// reader accepts or has no "SeList_Table". `params` receives SetParam calls.
bool ParseSeListScript(const char* text, size_t size, SeListScriptParams* params, SeListTableData* out,
                       std::string* error);

}  // namespace audio
