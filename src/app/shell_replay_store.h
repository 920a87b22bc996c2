// src/app (namespace app): the run's replay store flow. The start-up's
// check of the store, the end menu's kept matches and a watcher's kept
// replay all go through this one, so what the check found of the store
// holds for every later save.
#pragma once

#include "save/replay_store_flow.h"

namespace app {

inline save::ReplayStoreFlow& ShellReplayStore() {
  static save::ReplayStoreFlow flow;
  return flow;
}

}  // namespace app
