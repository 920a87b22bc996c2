// Public header of src/save (namespace save): the replay recorder.
//
// While a battle is recorded into a replay, changes that reach beyond the
// battle (achievement awards, activity counters) wait in the achievement
// queue so that every timeline replaying the battle applies them at the
// same frame. The recorder itself (seeding the generators, storing the
// inputs) is not built yet: Start and Stop only switch the recording state
// that the queue reads. The real recorder replaces this implementation.
#pragma once

namespace save {

void ReplayRecorder_Start();
void ReplayRecorder_Stop();
// True between Start and Stop.
bool ReplayRecorder_IsRecording();

}  // namespace save
