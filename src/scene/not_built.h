// Public header of src/scene (namespace scene).
// What a subsystem that is not built yet says when it is reached: its
// plain implementation does the least (nothing, or its neutral answer) and
// prints "<name> is not built yet" once for the whole run, so that a scene
// reaching it idles visibly instead of failing.
#pragma once

namespace scene {

// Prints "<name> is not built yet" once per name; any thread.
void ReportNotBuiltOnce(const char* name);
// Forgets which names were reported (tests).
void ResetNotBuiltReports();

}  // namespace scene
