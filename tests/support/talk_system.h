// The game's talk as a test binary builds it: the battle's mode record and
// no battle characters on the talk's stage.
#pragma once

#include "talk/talk.h"
#include "talk/talk_hosts.h"

namespace test_support {

// One for a test binary, as the shell builds one for the run.
inline talk::TalkSystem& TestTalk() {
  static const talk::BattleModeRecord record;
  static talk::TalkSystem system(record, nullptr);
  return system;
}

}  // namespace test_support
