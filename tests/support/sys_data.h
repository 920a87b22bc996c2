// The system data a test binary's long-lived scenes are handed, as the
// shell hands them the run's record: a record of the tests' own, never the
// process's live one. A test that sets a word of it puts it back.
#pragma once

#include "save/sys_save_data.h"

namespace test_support {

inline save::sysdata::SysSaveData& TestSysData() {
  // Made once and never destroyed, as the scenes it is handed to live to
  // the binary's end.
  static save::sysdata::SysSaveData* const record = save::sysdata::NewRecord().release();
  return *record;
}

}  // namespace test_support
