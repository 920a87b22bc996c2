/*
 * Holds the process-wide flags and two mailboxes between threads, a display request and a window
 * title, which share one mutex. A display request stays after it is read until it is cleared,
 * while reading the title empties it.
 */
#include "app/process_state.h"

#include "battle/battle_state.h"
#include "gfx/display_change.h"

namespace app {

int TestMode = 0;
TestModeStateRecord* TestModeState = nullptr;
uint64_t LobbyIdToJoin = 0;
std::atomic<bool> GameThreadStopRequested{false};
std::atomic<bool> GameThreadEnded{false};

namespace {
std::mutex g_mutex;
int g_display_request[4] = {-1, -1, -1, -1};
std::string g_pending_title;
}  // namespace

vrk::CriticalSection& FrameLock() {
  // Made on the first call and never deleted, so it stays usable while other statics are destroyed
  // at exit.
  static auto* lock = new vrk::CriticalSection();
  return *lock;
}

void SetPendingDisplayRequest(const int request[4]) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int i = 0; i < 4; ++i) g_display_request[i] = request[i];
}

bool TakePendingDisplayRequest(int request[4]) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The fourth word is not looked at: {-1, -1, -1, 2} counts as none, {-1, -1, 1, -1} as a
  // request.
  if (g_display_request[0] == -1 && g_display_request[1] == -1 && g_display_request[2] == -1) return false;
  for (int i = 0; i < 4; ++i) request[i] = g_display_request[i];
  return true;
}

void ClearPendingDisplayRequest() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int& word : g_display_request) word = -1;
}

void SetPendingWindowTitle(const std::string& title) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_pending_title = title;
}

std::string TakePendingWindowTitle() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::string title;
  title.swap(g_pending_title);
  return title;
}

void ResetProcessState() {
  TestMode = 0;
  delete TestModeState;
  TestModeState = nullptr;
  LobbyIdToJoin = 0;
  GameThreadStopRequested = false;
  GameThreadEnded = false;
  gfx::DisplayChangeInProgress = 0;
  // This call and the next each take g_mutex, which is not recursive, so it must not be held here.
  ClearPendingDisplayRequest();
  TakePendingWindowTitle();
}

battle::BattleState& ShellBattle() { return battle::ProcessBattle(); }

}  // namespace app
