// Public header of src/online (namespace online): the network code's
// clock and fixed-rate counter, the ping record table, the wait statistics
// and small countdowns.
//
// None of this is battle state: the clock is the machine's own, and the
// network layers read it to pace resends and measure round trips.
#pragma once

#include <cstdint>

namespace online {

// A high-resolution counter: counts and counts per second.
class NetClock {
 public:
  virtual ~NetClock() = default;
  // False when the machine has no such counter.
  virtual bool Available() const = 0;
  virtual uint64_t Now() const = 0;
  virtual uint64_t Frequency() const = 0;
};

// The machine's steady clock in nanoseconds.
const NetClock& SystemNetClock();

// now - then; 0 when equal; a counter that went backwards is taken to have
// wrapped (now - then + 2^63).
uint64_t NetTimer_Elapsed(uint64_t then, uint64_t now);
// Microseconds of a count on a clock.
uint64_t NetTimer_Microseconds(const NetClock& clock, uint64_t count);

// Ticks at a fixed rate of b per a seconds, carrying the fraction the
// integer period loses; a counter left alone for several periods ticks
// once and drops the rest (no catching up).
class CNetworkWaitCounter {
 public:
  explicit CNetworkWaitCounter(const NetClock& clock = SystemNetClock()) : clock_(&clock) {}
  virtual ~CNetworkWaitCounter() = default;
  // A period of a/b seconds: false when b < 1 or there is no clock.
  bool Start(uint32_t a, uint32_t b);
  // A one-second period.
  void Restart();
  void Accumulate();
  bool Tick();
  uint64_t period() const { return period_; }

 private:
  const NetClock* clock_;
  uint64_t last_ = 0;
  uint64_t accumulated_ = 0;
  uint64_t period_ = 0;
  float fraction_ = 0.0f;
  float carry_ = 0.0f;
};

inline constexpr int32_t kChannelPingRecords = 120;
inline constexpr int32_t kChannelPingPeriod = 30;
inline constexpr int32_t kChannelPingSilenceLimit = 300;
inline constexpr uint64_t kChannelPingUnset = ~0ull;

struct ChannelPingRecord {
  uint32_t sequence = 0;
  uint64_t send_us = kChannelPingUnset;
  uint32_t reply_count = 0;
  uint64_t reply_us = kChannelPingUnset;
};

// The round trips of the channel-0 pings to the linked peer and what they add up to
// over the last 30 that had their time to come back.
class ChannelPingTable {
 public:
  ChannelPingTable() { Clear(); }
  void Clear();
  // Records a ping sent now (microseconds): its sequence.
  uint32_t Add(uint64_t now_us);
  // A reply to sequence at now_us.
  void OnReply(uint32_t sequence, uint64_t now_us);
  // One statistics step (each ping sent): unless stopped, the silence
  // counter grows unless hold; every 30th step recomputes.
  void Step(bool hold);
  void ResetSilence() { silence_ = 0; }
  void set_stopped(bool stopped) { stopped_ = stopped; }
  bool stopped() const { return stopped_; }
  int32_t silence() const { return silence_; }
  bool HostLost() const { return silence_ >= kChannelPingSilenceLimit; }
  // Average round trip and jitter in microseconds (-1 before anything was
  // scanned) and loss in percent.
  int64_t average_us() const { return average_; }
  int64_t jitter_us() const { return jitter_; }
  int32_t loss_percent() const { return loss_; }
  const ChannelPingRecord& record(int32_t index) const { return records_[index]; }
  void Compute();

 private:
  ChannelPingRecord records_[kChannelPingRecords];
  int32_t write_ = 0;
  uint32_t next_sequence_ = 0;
  uint32_t reply_count_ = 0;
  int32_t silence_ = 0;
  int32_t period_ = kChannelPingPeriod;
  int64_t average_ = -1;
  int64_t jitter_ = -1;
  int32_t loss_ = 0;
  bool stopped_ = false;
};

// reply - send; kChannelPingUnset without a reply; the smallest signed value when
// the reply is not later.
int64_t ChannelPingRecord_RoundTrip(const ChannelPingRecord& record);

// Runs of waits by kind (0 and 1): how often and how long in a row.
class NetWaitStats {
 public:
  NetWaitStats() { Reset(); }
  void Reset();
  // Counting off: Record does nothing until the next Reset.
  void Disable() { total_ = -1; }
  // kind -1 ends the current run.
  void Record(int32_t kind);
  int32_t total() const { return total_; }
  int32_t count(int32_t kind) const { return kind == 0 || kind == 1 ? counts_[kind] : 0; }
  int32_t longest(int32_t kind) const { return kind == 0 || kind == 1 ? longest_[kind] : 0; }
  int32_t kind0_events() const { return kind0_; }
  int32_t other_events() const { return other_; }
  int32_t run() const { return run_; }

 private:
  int32_t total_ = 0;
  int32_t counts_[2] = {};
  int32_t longest_[2] = {};
  int32_t kind0_ = 0;
  int32_t other_ = 0;
  int32_t run_ = 0;
  int32_t last_ = -1;
};

// A countdown that reloads a value each step: false once at 0.
struct ReloadCountdown {
  int32_t count = 0;
  int32_t reload = 0;
  int32_t value = 0;
  bool Step() {
    if (count == 0) return false;
    value = reload;
    --count;
    return true;
  }
};

struct Countdown {
  int32_t count = 0;
  bool Step() {
    if (count == 0) return false;
    --count;
    return true;
  }
};

}  // namespace online
