/*
 * Builds the path for a parted frame's state and hands path and bytes to the game's own logger.
 */
#include "rollback/desync_log.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace rollback {

void WriteDesyncState(const SessionEnvironment& environment, const SessionCallbacks& callbacks, int32_t frame,
                      const std::vector<uint8_t>& state) {
  if (environment.sync_log_folder.empty() || !callbacks.log_game_state || state.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(environment.sync_log_folder, ignored);
  char name[64];
  // Frame 42 with folder "logs" and tag "p1" gives "logs/state-0042-p1.log"; the tag keeps two
  // sessions' files apart in one folder.
  std::snprintf(name, sizeof name, "/state-%04d-", frame);
  const std::string path = environment.sync_log_folder + name + environment.sync_log_tag + ".log";
  callbacks.log_game_state(path.c_str(), state.data(), static_cast<int32_t>(state.size()));
}

}  // namespace rollback
