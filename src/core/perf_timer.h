// Public header of src/core (namespace core).
// Stopwatches on the performance counter (CPerfTimer), the play-time
// stopwatches that feed the play-time save record, and CNamedMutex.
#pragma once

#include <cstdint>

#include "platform/threading.h"

namespace core {

class CPerfTimer {
 public:
  enum Command : int32_t { kReset = 0, kResume = 1, kPause = 2, kStep = 3, kNow = 4, kElapsed = 5, kLap = 6 };

  CPerfTimer() { Init(); }
  // Queries the counter, zeroes the marks and starts the stopwatch.
  void Init();
  // Runs one command (see Command); -1.0 for any other number.
  float Control(int32_t command);
  // Raw counter value (milliseconds when there is no counter).
  int64_t GetTicks() const;
  bool Paused() const { return has_counter_ != 0 ? pause_mark_ != 0 : pause_mark_s_ != 0.0; }

 private:
  int32_t has_counter_ = 0;
  int64_t frequency_ = 0;
  int64_t pause_mark_ = 0;
  int64_t lap_mark_ = 0;
  int64_t start_ = 0;
  double pause_mark_s_ = 0.0;
  double lap_mark_s_ = 0.0;
  double start_s_ = 0.0;
};

// The four 32-bit values of the play-time save record that the stopwatches
// feed (bytes 8, 12, 16 and 20 of its data).
struct PlayTimeFields {
  int32_t play_count = 0;
  int32_t total_seconds = 0;
  int32_t second_count = 0;
  int32_t stopwatch2_seconds = 0;
};
PlayTimeFields& PlayTimeRecord();

struct PlayTimeRequest {
  int32_t stop0 = 0;
  int32_t stop1 = 0;
  int32_t account2 = 0;
  int32_t plays = 0;
  int32_t second_counts = 0;
};

// Stopwatch -1 is the total one; 0, 1 and 2 the numbered ones.
bool PlayTimeStopwatchRunning(int which);
CPerfTimer& PlayTimeStopwatch(int which);

void StartPlayTimeCount(int n);
void StopPlayTimeCount(int n);  // n is 0 or 1
void FinishSecondPlayTime();
int UpdatePlayTimeRecord(const PlayTimeRequest& request);
void ResetPlayTimeTimers();
// Stopwatch 2 follows a versus match on screen: it starts alone when one
// is played and is not running (the system information's total is the play
// seconds and the versus seconds together, so the total stopwatch stays
// out of it), and a running one is accounted, without a count, when none
// is played any more.
void FollowVersusPlayTime(bool versus_match_played);
// Adds what every running stopwatch holds to the record and stops them,
// counting nothing: play time is kept when the stopwatches are reset (the
// title, a soft reset) or the game closes.
void AccountRunningPlayTime();
// The save data writes the play-time, rank and result records whenever the
// play-time record changes. Save data sits above the timers, so the shell
// hands its writer in here at start-up; none: changes stay in memory.
void SetPlayTimeRecordWriter(void (*write)());

// A mutex of its own per record, named by the record's printed address as
// the network code expects. Lock waits without limit. A record whose mutex
// could not be made fails Lock and Unlock (returning false) rather than
// pretending to guard.
class CNamedMutex {
 public:
  CNamedMutex() = default;
  ~CNamedMutex();
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;

  void Create();
  bool Lock();
  bool Unlock();
  bool IsCreated() const { return handle_ != nullptr; }

 private:
  vrk::NamedMutexHandle handle_;
};

}  // namespace core
