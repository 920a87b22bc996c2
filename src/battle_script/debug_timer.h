// Public header of src/battle_script (namespace battle_script).
// The stopwatch that battle scripts time their own work with while they are
// written: the class `ProcTimer` of the table `BMvDeb`.
//
// It reads the performance counter, a clock, so nothing of the battle may
// depend on it. It stays out of the simulation by having no way in: a timer
// lives only in its script instance (no engine record holds one, so the
// battle state image never sees it), no native function reads a timer, and
// its readings go back only to the script that asked, as seconds to print.
// The game's own scripts never make one. A script that put a reading into an
// engine variable would break replays and rollback; timing is all it is for.
#pragma once

#include <cstdint>
#include <string>

#include "squirrel/bind/sqrat.h"

namespace battle_script {

// A counter stopwatch: start, stop and the time or count between them.
class CProcTimer {
 public:
  CProcTimer() = default;
  CProcTimer(const CProcTimer&) = default;
  CProcTimer& operator=(const CProcTimer&) = default;
  virtual ~CProcTimer() = default;

  // Reads the counter into the start count.
  virtual void Start();
  // Reads the counter into the end count, and the frequency.
  virtual void Stop();
  // Reads the counter again: seconds since the start (0 without a frequency).
  virtual double NowTime();
  // The same as a count of counter ticks.
  virtual int64_t NowCount();

  // Seconds between the stored counts, reading nothing; 0 before the first
  // reading of the frequency.
  double StoredTime() const;

 protected:
  int64_t start_ = 0;
  int64_t end_ = 0;
  int64_t frequency_ = 0;
};

namespace BtlSqDebugCode {

// The script class: running from construction; a stopped timer keeps its
// reading until it is started again.
class PTClass : public CProcTimer {
 public:
  PTClass() { PTClass::Start(); }
  PTClass(const PTClass&) = default;
  PTClass& operator=(const PTClass&) = default;
  ~PTClass() override { PTClass::Stop(); }

  void Start() override;
  void Stop() override;
  double NowTime() override;

  bool Stopped() const { return stopped_; }
  const std::string& Name() const { return name_; }

  // ---- what the scripts call ----
  void ReStart() { Start(); }
  void End() { Stop(); }
  // Any value as text; null gives the empty name.
  void SetName(Sqrat::Object name);
  float GetTime() { return static_cast<float>(StoredTime()); }
  float GetNowTime() { return static_cast<float>(NowTime()); }
  // Printing went to a debug console this game does not have.
  void PrintTime_Int() {}
  void PrintNowTime_Int() {}
  void EndPrint_Off() {}

 private:
  std::string name_;
  bool stopped_ = false;
};

}  // namespace BtlSqDebugCode

}  // namespace battle_script
