// The replay store's dialog flow as a test binary builds it: one, as the
// shell builds one for the run, so that what a save leaves is there for the
// next screen that reads it.
#pragma once

#include "save/replay_store_flow.h"

namespace test_support {

inline save::ReplayStoreFlow& TestReplayStore() {
  static save::ReplayStoreFlow flow;
  return flow;
}

}  // namespace test_support
