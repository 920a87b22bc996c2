// Public header of src/core (namespace core).
// A record of the start-up, frame and shutdown steps that ran, in order.
// Off unless enabled; tests read it to check that steps run once and in the
// order the process shell promises.
#pragma once

#include <string>
#include <vector>

namespace core {

void EnableStepTrace(bool enabled);
bool StepTraceEnabled();
void TraceStep(const std::string& step);
std::vector<std::string> TakeStepTrace();  // returns and clears the record

}  // namespace core
