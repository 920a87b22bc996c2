/*
 * Reads a script's FinishList_Table into a list of entries and looks entries up by name and type.
 * Load runs the text in a VM of its own, gathers the usable rows in a temporary list and appends
 * them, so several loads add up. Find then searches in load order and hands back a copy.
 */
#include "battle/base/finish_list.h"

#include <cstdio>

#include "core/script_handle.h"
#include "core/script_host.h"

namespace battle {

using namespace squirrel;
using namespace core;

namespace {
constexpr const char* kFinishListScript = "finishlist";
}  // namespace

bool CBtlFinishList::Load(const std::string& text) {
  CSquirrel vm(1024);
  if (!vm.LoadScriptBuffer(text.data(), static_cast<int32_t>(text.size()), kFinishListScript)) {
    std::fprintf(stderr, "FinishList: the finish list does not run; no finishes added\n");
    return false;
  }
  SQ_ObjectArray table(GetSlotObject(Sqrat::RootTable(vm.GetVM()), "FinishList_Table"));
  if (table.GetType() == OT_NULL) {
    std::fprintf(stderr, "FinishList: the finish list has no FinishList_Table; no finishes added\n");
    vm.UnloadScript(kFinishListScript);
    return false;
  }
  std::vector<Entry> read;
  const int32_t n = table.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object element;
    if (!table.GetAt(&element, i) || element.GetType() != OT_TABLE) continue;
    const Sqrat::Object name = GetSlotObject(element, "name");
    if (name.GetType() != OT_STRING) continue;
    Entry e;
    e.name = GetObjectString(name);
    e.type = GetSlotInt(element, "type", 0);
    e.category = GetSlotInt(element, "category", 1);
    // Values under 2 collapse to 1: a category of 0 or -3 is stored as 1, while 2 and up stay as
    // written.
    if (e.category < 2) e.category = 1;
    e.no_announce = GetSlotInt(element, "noannounce", 0);
    read.push_back(std::move(e));
  }
  entries.reserve(entries.size() + read.size());
  for (Entry& e : read) entries.push_back(std::move(e));
  vm.UnloadScript(kFinishListScript);
  return true;
}

CBtlFinishList::Entry CBtlFinishList::Find(const char* name, int32_t type) const {
  if (name != nullptr) {
    // The type must match too, and among duplicates the earliest loaded entry wins.
    for (const Entry& e : entries)
      if (e.type == type && e.name == name) return e;
  }
  return Entry{};
}

}  // namespace battle
