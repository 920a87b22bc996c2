// The network CSV row tables over any file image: every getter of every
// table answers a text (never null) for every kind and choice, also out of
// range, and a release leaves every one of them empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "netwidgets/net_csv.h"

using namespace netwidgets;

namespace {

void Check(const char* text) {
  if (!text) std::abort();
  (void)std::strlen(text);  // readable up to its end
}

void CheckAll(const NetworkCsvTables& t, bool empty) {
  for (int32_t kind = -2; kind <= 18; ++kind) {
    for (int32_t choice = -1; choice <= 33; ++choice) {
      const char* texts[] = {t.GetCreateMenuInfoText(kind, choice), t.GetSearchMenuInfoText(kind, choice),
                             t.GetRankSettingMenuInfoText(kind, choice), t.RoomListSettingRow(kind).Get(choice)};
      for (const char* text : texts) {
        Check(text);
        if (empty && *text) std::abort();
      }
    }
    const char* lines[] = {t.GetBattleStateLine(kind), t.GetRootMenuInfoText(kind),
                           t.GetRankSearchModeInfoText(kind)};
    for (const char* line : lines) {
      Check(line);
      if (empty && *line) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  NetworkCsvTables tables;
  NetworkCsvRowFile* files[] = {&tables.roomListSetting, &tables.battle,         &tables.createMenuInfo,
                                &tables.rootMenuInfo,    &tables.searchMenuInfo, &tables.rankSearchModeInfo,
                                &tables.rankSettingMenuInfo};
  for (NetworkCsvRowFile* file : files) file->LoadFromImage(text, size);
  CheckAll(tables, false);
  tables.ReleaseAll();
  CheckAll(tables, true);
  return 0;
}
