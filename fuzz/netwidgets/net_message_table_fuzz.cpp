// The rooms' fixed chat message table over any bytes: the counts stay
// within the table's limits, every text within its length, and every
// lookup answers for any category and index. The same bytes as a battle
// activity value template: its expansion stays within 255 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "netwidgets/net_battle_activity.h"
#include "netwidgets/net_message_table.h"

using namespace netwidgets;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NetMessageTable table;
  table.LoadFromImage(reinterpret_cast<const char*>(data), size);
  if (table.CategoryCount() < 0 || table.CategoryCount() > kNetMessageCategories) std::abort();
  for (int32_t c = -1; c <= table.CategoryCount(); ++c) {
    const NetMessageCategory* cat = table.Category(c);
    if ((c < 0 || c >= table.CategoryCount()) != (cat == nullptr)) std::abort();
    if (cat == nullptr) continue;
    if (cat->count < 0 || cat->count > kNetMessagesPerCategory || cat->name.size() > kNetMessageTextMax) std::abort();
    for (int32_t i = -1; i <= cat->count; ++i) {
      const char* text = table.MessageText(c, i);
      if ((i < 0 || i >= cat->count) != (text == nullptr)) std::abort();
      if (text != nullptr && cat->entries[static_cast<size_t>(i)].text.size() > kNetMessageTextMax) std::abort();
      if (text == nullptr && table.MessageSound(c, i) != -1) std::abort();
    }
  }
  const std::string tmpl(reinterpret_cast<const char*>(data), size);
  for (int32_t divisor : {0, 1, 10, 10000})
    if (BattleActivity_ExpandTemplate(tmpl.c_str(), -1234567, divisor).size() > kBattleActivityTextMax) std::abort();
  return 0;
}
