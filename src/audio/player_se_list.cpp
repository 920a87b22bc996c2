/*
 * Holds a list file per slot between two steps: PlayerSE_MakeListTmp reads it, and
 * BtlPlayerSe_Register runs it as a script and frees the record. Registering again without a new
 * read therefore only removes the list and returns 0. The manager knows each list by the slot
 * number as text, so removal needs no record.
 */
#include "audio/player_se_list.h"

#include <memory>

#include "audio/se_manager.h"
#include "core/game_file.h"

using namespace core;

namespace audio {

namespace {

std::unique_ptr<BtlPlayerSeSlot> g_slots[kPlayerSeSlotCount];

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kPlayerSeSlotCount; }

}  // namespace

// For "npc01" this gives "./data/_talk/npc01/npc01_se_list.txt" if that folder exists, else
// "./data/_talk/npc01_se_list.txt".
std::string BtlPlayerSe_MakePath(const std::string& name) {
  const std::string base = name.rfind("npc", 0) == 0 ? "./data/_talk/" : "./data/";
  const std::string folder = base + name;
  if (DirectoryExists(folder.c_str())) return folder + "/" + name + "_se_list.txt";
  return base + name + "_se_list.txt";
}

int32_t PlayerSE_MakeListTmp(const std::string& name, int32_t slot) {
  if (!ValidSlot(slot)) return 0;
  auto record = std::make_unique<BtlPlayerSeSlot>();
  record->key = std::to_string(slot);
  record->path = BtlPlayerSe_MakePath(name);
  if (!ReadGameFileWhole(record->path.c_str(), &record->image)) record->image.clear();
  g_slots[slot] = std::move(record);
  return 1;
}

const BtlPlayerSeSlot* BtlPlayerSe_GetSlot(int32_t slot) { return ValidSlot(slot) ? g_slots[slot].get() : nullptr; }

int32_t BtlPlayerSe_Register(int32_t slot) {
  if (!ValidSlot(slot)) return 0;
  // Done even when no image is held, so the previous character's list does not stay under this
  // slot.
  BtlPlayerSe_RemoveList(slot);
  int32_t result = 0;
  if (const BtlPlayerSeSlot* s = g_slots[slot].get(); s != nullptr && !s->image.empty()) {
    result = RunSeListScript(reinterpret_cast<const char*>(s->image.data()), s->image.size(), s->key) ? 1 : 0;
  }
  g_slots[slot].reset();
  return result;
}

bool BtlPlayerSe_LoadPending(int32_t slot) { return SoundEffectManager().LoadPendingList(std::to_string(slot)); }

int32_t BtlPlayerSe_RemoveList(int32_t slot) {
  CSoundEffect_Manager& manager = SoundEffectManager();
  manager.ClearPlayRequests();
  manager.RemoveList(std::to_string(slot));
  return 1;
}

void ReleaseCharaSoundBanks() {
  for (int32_t slot = 0; slot < kPlayerSeSlotCount; ++slot) BtlPlayerSe_RemoveList(slot);
}

// Frees only the records held here; lists already registered stay with the manager.
void BtlPlayerSe_DeleteAll() {
  for (auto& s : g_slots) s.reset();
}

int32_t GetSeListParam31() { return GetSeListParam(31); }

}  // namespace audio
