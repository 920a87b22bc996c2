// Public header of src/audio (namespace audio).
// The fighters' own sound-effect lists: each battle player slot (0 to 11)
// reads its character's list file "./data/<name>/<name>_se_list.txt" (or
// "./data/<name>_se_list.txt" without the folder; characters named "npc..."
// under "./data/_talk") into memory, and registers it with the sound-effect
// manager under the slot's number ("0" to "11"), so that the character's
// scripts play its voices and effects by that list. Both steps run on the
// fighter loader thread before the fighters' data loads; the next load
// drops a slot's old list before it registers the new one.
//
// The slot table is not locked: while a load runs only the loader thread
// touches it; the game thread reads it only once the loader is joined.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

inline constexpr int32_t kPlayerSeSlotCount = 12;

struct BtlPlayerSeSlot {
  std::string key;   // the slot number as text
  std::string path;  // the list file
  std::vector<uint8_t> image;  // the file as read (empty: no file)
};

// The list file of a character (rule above).
std::string BtlPlayerSe_MakePath(const std::string& name);
// Replaces the slot's record and reads the character's list into it; a
// missing file leaves the slot without an image. Returns 1 (0 for a slot
// outside 0..11).
int32_t PlayerSE_MakeListTmp(const std::string& name, int32_t slot);
// The slot's record, null when it holds none.
const BtlPlayerSeSlot* BtlPlayerSe_GetSlot(int32_t slot);
// Removes the slot's registered list, runs the held image as the slot's
// list script, frees the slot; the script's result, 0 without an image.
int32_t BtlPlayerSe_Register(int32_t slot);
// Loads the sounds of the slot's list that are still pending.
bool BtlPlayerSe_LoadPending(int32_t slot);
// Drops the manager's queued plays and removes the slot's list; returns 1.
int32_t BtlPlayerSe_RemoveList(int32_t slot);
// Frees every slot record (character release).
void BtlPlayerSe_DeleteAll();
// The fighters' sound banks go: for each of the 12 slots, the manager's
// queued plays dropped and the list named by the slot number removed.
void ReleaseCharaSoundBanks();

// Parameter 31 of the sound-effect list parameters (SetSeListParams sets
// all 32, audio/se_manager.h).
int32_t GetSeListParam31();

}  // namespace audio
