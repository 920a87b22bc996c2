/*
 * Measures time with a pausable stopwatch and adds up play time with four of them. CPerfTimer
 * counts ticks of the platform's performance counter, or seconds from a millisecond clock when the
 * counter reports no frequency; Init chooses, and Control follows that choice. The play-time
 * functions fill a request for UpdatePlayTimeRecord, which moves whole seconds from the
 * stopwatches into one shared record and calls the registered writer if a field changed. Only the
 * writer pointer is atomic, so calls that touch the stopwatches or the record must not overlap. A
 * small wrapper around a platform mutex closes the code.
 */
#include "core/perf_timer.h"

#include <atomic>
#include <cstdio>

#include "platform/perf_counter.h"

namespace core {

void CPerfTimer::Init() {
  frequency_ = vrk::PerfCounterFrequency();
  has_counter_ = frequency_ > 0 ? 1 : 0;
  // A pause mark of zero means "not paused", so the marks are cleared before start and lap take
  // one common reading.
  pause_mark_ = lap_mark_ = start_ = 0;
  pause_mark_s_ = lap_mark_s_ = start_s_ = 0.0;
  if (has_counter_ != 0) {
    start_ = lap_mark_ = vrk::PerfCounterNow();
  } else {
    start_s_ = lap_mark_s_ = vrk::MillisecondClock() * 0.001;
  }
}

int64_t CPerfTimer::GetTicks() const {
  // The unit depends on the branch: counter ticks or milliseconds.
  return has_counter_ != 0 ? vrk::PerfCounterNow() : static_cast<int64_t>(vrk::MillisecondClock());
}

float CPerfTimer::Control(int32_t command) {
  if (command < kReset || command > kLap) return -1.0f;
  if (has_counter_ != 0) {
    const int64_t current = vrk::PerfCounterNow();
    // While paused, the pause mark stands in for the present, which freezes elapsed and lap times.
    // Resume needs the real time to measure the pause.
    const int64_t now = (pause_mark_ != 0 && command != kResume) ? pause_mark_ : current;
    const double freq = static_cast<double>(frequency_);
    switch (command) {
      case kReset:
        // A reset during a pause starts from the pause mark and leaves the pause on, so elapsed
        // time reads 0 until the resume.
        start_ = lap_mark_ = now;
        return 0.0f;
      case kResume:
        // Started at tick 100, paused at 150 and resumed at 400, the start moves to 350, so
        // elapsed time goes on from 50 ticks.
        lap_mark_ = now;
        // Only a paused stopwatch has a span to skip; resuming a running one
        // leaves its start alone instead of pushing it past the present.
        if (pause_mark_ != 0) start_ += now - pause_mark_;
        pause_mark_ = 0;
        return 0.0f;
      case kPause:
        // Pausing twice keeps the first mark, because now already equals it.
        pause_mark_ = now;
        lap_mark_ = now;
        return 0.0f;
      case kStep:
        // Moves the frozen time on by a tenth of a second; a running stopwatch ignores the
        // command.
        if (pause_mark_ != 0) pause_mark_ += frequency_ / 10;
        return 0.0f;
      case kNow:
        return static_cast<float>(static_cast<double>(now) / freq);
      case kElapsed:
        return static_cast<float>(static_cast<double>(now - start_) / freq);
      case kLap: {
        const float lap = static_cast<float>(static_cast<double>(now - lap_mark_) / freq);
        lap_mark_ = now;
        return lap;
      }
    }
    return -1.0f;
  }
  const double current = vrk::MillisecondClock() * 0.001;
  const double now = (pause_mark_s_ != 0.0 && command != kResume) ? pause_mark_s_ : current;
  switch (command) {
    case kReset:
      start_s_ = lap_mark_s_ = now;
      return 0.0f;
    case kResume:
      lap_mark_s_ = now;
      if (pause_mark_s_ != 0.0) start_s_ += now - pause_mark_s_;
      pause_mark_s_ = 0.0;
      return 0.0f;
    case kPause:
      pause_mark_s_ = now;
      return 0.0f;
    case kStep:
      if (pause_mark_s_ != 0.0) pause_mark_s_ += 0.1;
      return 0.0f;
    case kNow:
      return static_cast<float>(now);
    case kElapsed:
      return static_cast<float>(now - start_s_);
    case kLap: {
      const float lap = static_cast<float>(now - lap_mark_s_);
      lap_mark_s_ = now;
      return lap;
    }
  }
  return -1.0f;
}

namespace {

struct PlayStopwatch {
  CPerfTimer timer;
  // The timer itself has no stopped state and counts on after a reset, so this flag tells whether
  // its time means anything.
  int32_t running = 0;
};

// Index 0 is the total stopwatch, 1 to 3 the numbered ones.
PlayStopwatch& Stopwatch(int which) {
  static PlayStopwatch watches[4];
  // 0 to 2 select slots 1 to 3; any other number, such as -1, selects the total.
  const int index = (which >= 0 && which <= 2) ? which + 1 : 0;
  return watches[index];
}

void Restart(PlayStopwatch& w) {
  w.timer.Control(CPerfTimer::kReset);
  w.running = 1;
}

void Halt(PlayStopwatch& w) {
  w.timer.Control(CPerfTimer::kReset);
  w.running = 0;
}

int32_t WholeSeconds(PlayStopwatch& w) {
  if (w.running == 0) return 0;
  // 59.9 seconds count as 59; the fraction is lost when the stopwatch is then halted.
  return static_cast<int32_t>(w.timer.Control(CPerfTimer::kElapsed));  // cut toward zero
}

}  // namespace

namespace {
std::atomic<void (*)()> g_play_time_writer{nullptr};
}  // namespace

void SetPlayTimeRecordWriter(void (*write)()) { g_play_time_writer = write; }

PlayTimeFields& PlayTimeRecord() {
  static PlayTimeFields fields;
  return fields;
}

bool PlayTimeStopwatchRunning(int which) { return Stopwatch(which).running != 0; }
CPerfTimer& PlayTimeStopwatch(int which) { return Stopwatch(which).timer; }

// A stopwatch that already runs keeps its start, so repeated calls lose no time.
void StartPlayTimeCount(int n) {
  PlayStopwatch& total = Stopwatch(-1);
  if (total.running == 0) Restart(total);
  PlayStopwatch& numbered = Stopwatch(n);
  if (numbered.running == 0) Restart(numbered);
}

// An n other than 0 or 1 sets neither stop flag but still counts one play.
void StopPlayTimeCount(int n) {
  PlayTimeRequest request;
  if (n == 0) request.stop0 = 1;
  if (n == 1) request.stop1 = 1;
  request.plays = 1;
  UpdatePlayTimeRecord(request);
}

void FinishSecondPlayTime() {
  PlayTimeRequest request;
  request.account2 = 1;
  request.second_counts = 1;
  UpdatePlayTimeRecord(request);
}

int UpdatePlayTimeRecord(const PlayTimeRequest& request) {
  PlayTimeFields& record = PlayTimeRecord();
  const PlayTimeFields before = record;
  if (request.stop0 != 0 || request.stop1 != 0) {
    PlayStopwatch& w0 = Stopwatch(0);
    PlayStopwatch& w1 = Stopwatch(1);
    const bool ran0 = w0.running != 0;
    const bool ran1 = w1.running != 0;
    // Both are halted, and one that ran without being asked to stop restarts from zero. If both
    // run and only stop0 is set, the total's seconds are booked and the total restarts alongside
    // stopwatch 1. Only the total is added, so overlapping time counts once.
    Halt(w0);
    Halt(w1);
    if (ran0 && request.stop0 == 0) Restart(w0);
    if (ran1 && request.stop1 == 0) Restart(w1);
    PlayStopwatch& total = Stopwatch(-1);
    // The seconds must be read before Halt, which clears the flag and would make them 0.
    record.total_seconds += WholeSeconds(total);
    Halt(total);
    if (w0.running != 0 || w1.running != 0) Restart(total);
  }
  if (request.account2 != 0) {
    PlayStopwatch& w2 = Stopwatch(2);
    record.stopwatch2_seconds += WholeSeconds(w2);
    Halt(w2);
  }
  record.play_count += request.plays;
  record.second_count += request.second_counts;
  if (record.play_count != before.play_count || record.total_seconds != before.total_seconds ||
      record.second_count != before.second_count || record.stopwatch2_seconds != before.stopwatch2_seconds) {
    // The pointer is loaded once, so the null test and the call see the same value.
    if (auto write = g_play_time_writer.load()) write();
  }
  return 1;
}

void FollowVersusPlayTime(bool versus_match_played) {
  PlayStopwatch& versus = Stopwatch(2);
  if (versus_match_played) {
    if (versus.running == 0) Restart(versus);
    return;
  }
  // Only the first call with false after a run books the time; later ones return here.
  if (versus.running == 0) return;
  PlayTimeRequest request;
  request.account2 = 1;
  UpdatePlayTimeRecord(request);
}

void AccountRunningPlayTime() {
  PlayTimeRequest request;
  request.stop0 = 1;
  request.stop1 = 1;
  request.account2 = 1;
  UpdatePlayTimeRecord(request);
}

void ResetPlayTimeTimers() {
  // Time still running is dropped, not booked; call AccountRunningPlayTime first to keep it.
  for (int which = -1; which <= 2; ++which) Halt(Stopwatch(which));
}

CNamedMutex::~CNamedMutex() = default;

void CNamedMutex::Create() {
  char name[256];
  // The object's address serves as the name, so two live objects in one process get different
  // names.
  std::snprintf(name, sizeof(name), "%p", static_cast<const void*>(this));
  handle_ = vrk::OpenNamedMutex(name);
}

// Returns false until Create has obtained a handle.
bool CNamedMutex::Lock() { return handle_ != nullptr && handle_->Lock(-1); }
bool CNamedMutex::Unlock() { return handle_ != nullptr && handle_->Unlock(); }

}  // namespace core
