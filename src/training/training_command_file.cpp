// Reading the training command list's script files into the list.
#include <algorithm>
#include <cstdio>
#include <string>

#include "battle/battle_setup.h"
#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "training/training.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace training {

namespace {

// The lookup and the removal after each run share this one name, so a list file has to fill this
// root slot to be read and cleaned up.
constexpr const char* kListSlot = "Training_cmdList";

}  // namespace

int32_t TrainingCommandList_Parse(CSquirrel* vm, const char* data, int32_t length, const char* name) {
  if (vm == nullptr || vm->GetVM() == nullptr) return 0;
  const char* file = name != nullptr ? name : "";
  if (vm->LoadScriptBuffer(data, length, file)) {
    const Sqrat::Object root = GetSlotObject(Sqrat::RootTable(vm->GetVM()), kListSlot);
    // A root slot that is missing or not a table becomes an empty object here, so the array check
    // below fails and nothing is indexed on a wrong type.
    SQ_ObjectArray list(root.GetType() == OT_TABLE ? GetSlotObject(root, "list") : Sqrat::Object());
    if (list.GetType() == OT_ARRAY) {
      const int32_t count = list.GetLength();
      // Sized for the case where each element brings a new key; replacements and "del" entries
      // leave the list shorter.
      TrainingCommandList_Reserve(static_cast<int32_t>(CommandList().entries.size()) + count);
      for (int32_t i = 0; i < count; ++i) {
        Sqrat::Object element;
        if (!list.GetAt(&element, i) || element.GetType() != OT_TABLE) {
          std::fprintf(stderr, "Training command list [%s]: entry %d is not a table; skipped\n", file, i);
          continue;
        }
        TrainingCommandEntry entry;
        // Omitted fields take part in the key with their defaults: an element with only cmdnum 12
        // and text "del" removes (12, -1, 0) and leaves (12, 2, 0) alone.
        entry.cmdnum = GetSlotInt(element, "cmdnum", 0);
        entry.text = GetSlotString(element, "text", "");
        entry.stick = GetSlotInt(element, "stick", -1);
        entry.flags = GetSlotInt(element, "flags", 0);
        TrainingCommandList_Merge(entry);
      }
    } else {
      std::fprintf(stderr, "Training command list [%s]: no \"%s\".\"list\" array; nothing added\n", file, kListSlot);
    }
  } else {
    std::fprintf(stderr, "Training command list [%s]: does not run as a script; nothing added\n", file);
  }
  // A file that failed halfway may still have left its slot behind.
  vm->DeleteRootEntry(kListSlot);
  // Must be the name the buffer was loaded under, which is "" when the caller passed null.
  vm->UnloadScript(file);
  return 1;
}

int32_t TrainingCommandList_RunFile(CSquirrel* vm, const char* path) {
  std::string text;
  if (path == nullptr || !ReadGameFileText(path, &text)) return 0;
  return TrainingCommandList_Parse(vm, text.data(), static_cast<int32_t>(text.size()), path);
}

int32_t TrainingMenu_LoadCharaCommands(CSquirrel* vm, int32_t chara) {
  TrainingCommandList& list = CommandList();
  // No character owns the list while it is being rebuilt.
  list.owner = -1;
  list.entries.clear();
  // The common file goes first so that the character's own file can reword or delete its entries
  // by key.
  TrainingCommandList_RunFile(vm, "./System/cmd__common.txt");
  if (const char* name = BtlCharaTbl_GetName(chara)) {
    const std::string path = std::string("./System/cmd_") + name + ".txt";
    TrainingCommandList_RunFile(vm, path.c_str());
  }
  // Set even when neither file could be read, so an owned list may be empty.
  list.owner = chara;
  return 1;
}

int32_t TrainingMenu_LoadAllCommands(CSquirrel* vm) {
  CBtlTrainingSetting& setting = TrainingSetting();
  // Slot characters are raised to at least 0 below, so -1 matches none and the first slot reads
  // the files even if its list is already in memory.
  int32_t loaded = -1;
  for (int32_t k = 0; k < CBtlTrainingSetting::kReactionSlots; ++k) {
    for (CBtlTrainingSetting::ReactionMove* slot : {&setting.wakeReaction[k], &setting.guardReaction[k]}) {
      const int32_t chara = std::max(slot->chara, 0);
      // Only consecutive slots share a load: characters 3, 3, 5, 3 in visiting order load three
      // times.
      if (chara != loaded) {
        TrainingMenu_LoadCharaCommands(vm, chara);
        loaded = chara;
      }
      if (slot->name.empty() || slot->name == kNoReactionMoveName || slot->command < 0) continue;
      const std::vector<TrainingCommandEntry>& entries = CommandList().entries;
      if (static_cast<size_t>(slot->command) >= entries.size()) continue;
      const std::string& text = entries[static_cast<size_t>(slot->command)].text;
      if (text != slot->name) slot->name = text;
    }
  }
  return 1;
}

}  // namespace training
