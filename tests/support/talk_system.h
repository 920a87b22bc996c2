// The game's talk as a test binary builds it: the battle's mode record and
// no battle characters on the talk's stage; the talk settings are the
// binary's own system data's.
#pragma once

#include "talk/talk.h"
#include "support/sys_data.h"
#include "talk/talk_hosts.h"

namespace test_support {

// One for a test binary, as the shell builds one for the run.
inline talk::TalkSystem& TestTalk() {
  static const talk::BattleModeRecord record;
  static talk::TalkSystem system(record, TestSysData(), nullptr);
  return system;
}

}  // namespace test_support
