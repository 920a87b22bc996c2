/*
 * Keeps one flag, false at first, that Start sets and Stop clears.
 */
#include "save/replay_recorder.h"

namespace save {

namespace {

bool g_recording = false;

}  // namespace

void ReplayRecorder_Start() { g_recording = true; }
void ReplayRecorder_Stop() { g_recording = false; }
bool ReplayRecorder_IsRecording() { return g_recording; }

}  // namespace save
