// The session tasks' surroundings with no screen open: nothing beside the
// tasks keeps the network busy, and the network is on.
#pragma once

#include "online/session_tasks.h"

namespace testsupport {

struct IdleSessionTasks : online::SessionTaskEnvironment {
  bool NetworkOff() override { return false; }
  bool StepRoomSearch() override { return false; }
  bool PingMeasuring() override { return false; }
  void UpdateSearchFrame() override {}
  bool StepTextEntries() override { return false; }
};

}  // namespace testsupport
