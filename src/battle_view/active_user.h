// The active user made current for the battle's presentation: the player
// name the battle shows and, when the user changed, the user's system
// sounds and the sound volumes.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace battle { struct BtlPlayerTable; }

namespace battle_view {

// The last user applied, whether the system voice is kept, and the name
// shown for the local player (the active user's; empty without one).
struct ActiveUserRecord {
  int32_t applied_id = -1;
  int32_t keep_voice = 0;
  std::string player_name;
};

// The character whose voice speaks the system's calls (-1: none picked).
extern int32_t g_SystemVoiceChara;
// Picks it at random among the available characters (from the shared menu
// generator, never the battle's); returns it, -1 when no character is
// available.
int32_t PickRandomSystemVoice();

// What applying a user does beside the battle's own words; the defaults
// reach the sound layer, tests count the calls.
struct ActiveUserSounds {
  virtual ~ActiveUserSounds() = default;
  // A new random system voice (the save data picks it).
  virtual void PickSystemVoice();
  // The user's system sound set: "normal_se" and the pending lists.
  virtual void LoadSystemSounds();
  // The music and effect volumes from the options.
  virtual void ApplyVolumes();
};

// Without the keep-voice flag a new system voice is picked. The record's
// player name becomes the current user's (empty without an active user).
// When the active user is not the one applied last, the system sounds are
// loaded and the volumes applied, and the record takes the new id.
void ApplyActiveUserProfile(ActiveUserRecord* record, const battle::BtlPlayerTable& table, ActiveUserSounds* sounds);

}  // namespace battle_view
