// Public header of src/app (namespace app).
// Process-wide state of the process shell, shared by start-up, the game
// thread, the UI thread's message loop and the window procedure.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/threading.h"

namespace battle {
struct BattleState;
}

namespace app {

// One text names the single-instance lock, the window and its title.
inline constexpr const char kWindowIdentity[] = "VELDARIN II Sys:Orrin";

// Test-mode record: the test flag stops play-time accounting and simplifies
// the composition; the movie flag is rewritten by every frame's input step.
struct TestModeStateRecord {
  uint8_t test_flag = 0;
  int32_t movie_flag = 0;
};

extern int TestMode;                          // 1 when the command line begins with "/T"
extern TestModeStateRecord* TestModeState;    // made by start-up
extern uint64_t LobbyIdToJoin;
extern std::atomic<bool> GameThreadStopRequested;
extern std::atomic<bool> GameThreadEnded;

// The frame lock: the game thread holds it for each whole frame; the UI
// thread takes it to apply display changes.
vrk::CriticalSection& FrameLock();

// Display request for the UI thread: full-screen mode, resolution index,
// vertical sync, antialias; "none" while the first three words are -1.
void SetPendingDisplayRequest(const int request[4]);
bool TakePendingDisplayRequest(int request[4]);  // copies without clearing; false when none
void ClearPendingDisplayRequest();

// Window title waiting for the UI thread to set it.
void SetPendingWindowTitle(const std::string& title);
std::string TakePendingWindowTitle();  // empties it

// Puts every value above back to what it was before start-up.
void ResetProcessState();

// The process's own battle, the one the scenes run: the one place the shell
// names it, to hand the screens its view and the records it carries from
// one match to the next.
battle::BattleState& ShellBattle();

}  // namespace app
