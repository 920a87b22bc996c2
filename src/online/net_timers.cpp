// The network clock, the fixed-rate counter, pings and wait statistics.
#include "online/net_timers.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace online {

namespace {

class SteadyNetClock : public NetClock {
 public:
  uint64_t Now() const override {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
  }
  uint64_t Frequency() const override { return 1000000000ull; }
  // The steady clock is always there.
  bool Available() const override { return true; }
};

// Accumulate stops at this ceiling instead of wrapping round to a small count.
constexpr uint64_t kMaxAccumulated = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
// A longer trip counts as this many microseconds, so one stray reply cannot swamp the average.
constexpr int64_t kLongestRoundTrip = 999999;
constexpr int32_t kPingScan = 60;
// write_ is a blank slot, so going 31 back from it passes over the 30 newest pings, whose replies
// may still be under way.
constexpr int32_t kPingSkipNewest = 31;

}  // namespace

const NetClock& SystemNetClock() {
  static const SteadyNetClock clock;
  return clock;
}

uint64_t NetTimer_Elapsed(uint64_t then, uint64_t now) {
  if (now > then) return now - then;
  if (now == then) return 0;
  // Unsigned arithmetic makes this right for a 63-bit counter: then 2^63 - 1 and now 4 give 5.
  return now - then + (1ull << 63);
}

uint64_t NetTimer_Microseconds(const NetClock& clock, uint64_t count) {
  const uint64_t f = clock.Frequency();
  if (f == 0) return 0;
  // Whole seconds and the rest are scaled apart, because count * 1000000 would overflow after
  // about five hours of nanoseconds. At 1000000000 a second, 2500000000 gives 2000000 + 500000.
  return count / f * 1000000ull + count % f * 1000000ull / f;
}

bool CNetworkWaitCounter::Start(uint32_t a, uint32_t b) {
  if (b < 1 || !clock_->Available()) return false;
  const uint64_t f = clock_->Frequency();
  // With a = 1, b = 60 and 1000000000 counts a second, the period is 16666666, 40 counts are lost
  // and fraction_ is 40 / 60, about 0.67 a tick.
  period_ = f / b * a;
  // The part of a second the integer period loses, spread over the ticks.
  const uint32_t low = static_cast<uint32_t>(f);
  const int64_t lost = static_cast<int64_t>(low) - static_cast<int64_t>(b) * static_cast<int64_t>(low / b);
  fraction_ = static_cast<float>(std::llabs(lost)) / static_cast<float>(b) * static_cast<float>(a);
  last_ = clock_->Now();
  accumulated_ = 0;
  carry_ = 0.0f;
  return true;
}

void CNetworkWaitCounter::Restart() {
  period_ = clock_->Frequency();
  fraction_ = 0.0f;
  last_ = clock_->Now();
  accumulated_ = 0;
  carry_ = 0.0f;
}

void CNetworkWaitCounter::Accumulate() {
  const uint64_t now = clock_->Now();
  const uint64_t elapsed = NetTimer_Elapsed(last_, now);
  last_ = now;
  accumulated_ = elapsed > kMaxAccumulated - accumulated_ ? kMaxAccumulated : accumulated_ + elapsed;
}

// Start or Restart must come first: while period_ is 0 every call answers true.
bool CNetworkWaitCounter::Tick() {
  Accumulate();
  const float whole = std::floor(carry_);
  // A fraction of 0.67 makes about two steps in three one count longer. carry_ moves only when a
  // tick is given.
  const uint64_t step = period_ + static_cast<uint64_t>(whole);
  if (accumulated_ < step) return false;
  accumulated_ -= step;
  carry_ = carry_ - whole + fraction_;
  // 2.5 periods waiting give one tick and lose the other 1.5; from 1.5 periods the remaining half
  // is kept.
  if (accumulated_ > period_) accumulated_ = 0;
  return true;
}

void ChannelPingTable::Clear() {
  write_ = 0;
  next_sequence_ = 0;
  reply_count_ = 0;
  for (ChannelPingRecord& r : records_) r = ChannelPingRecord{};
  period_ = kChannelPingPeriod;
  silence_ = 0;
  average_ = -1;
  jitter_ = -1;
  loss_ = -1;
  stopped_ = false;
}

uint32_t ChannelPingTable::Add(uint64_t now_us) {
  const uint32_t sequence = next_sequence_++;
  records_[write_] = ChannelPingRecord{sequence, now_us, 0, kChannelPingUnset};
  write_ = (write_ + 1) % kChannelPingRecords;
  // The slot after the newest ping is blanked, so the backward scan in Compute stops there instead
  // of running on into the newest pings again.
  records_[write_] = ChannelPingRecord{};
  return sequence;
}

void ChannelPingTable::OnReply(uint32_t sequence, uint64_t now_us) {
  for (ChannelPingRecord& r : records_) {
    // Blank slots also hold sequence 0, so the send time must be checked too.
    if (r.sequence == sequence && r.send_us != kChannelPingUnset) {
      r.reply_us = now_us;
      r.reply_count = reply_count_;
    }
  }
  // A reply whose record is already overwritten still counts and ends the silence.
  ++reply_count_;
  silence_ = 0;
}

void ChannelPingTable::Step(bool hold) {
  if (stopped_) return;
  if (!hold && silence_ < kChannelPingSilenceLimit) ++silence_;
  if (--period_ > 0) return;
  period_ = kChannelPingPeriod;
  Compute();
}

void ChannelPingTable::Compute() {
  int32_t scanned = 0, counted = 0, replied = 0, lost = 0;
  int64_t sum = 0, differences = 0, previous = -1;
  // The remainder can be negative, hence the added 120: write_ 10 gives -21, then 99.
  int32_t index = ((write_ - kPingSkipNewest) % kChannelPingRecords + kChannelPingRecords) % kChannelPingRecords;
  for (int32_t i = 0; i < kPingScan && counted < kChannelPingPeriod; ++i) {
    const ChannelPingRecord& r = records_[index];
    if (r.send_us == kChannelPingUnset) break;
    ++scanned;
    if (r.reply_us == kChannelPingUnset) {
      // A ping counts as lost only once a later one came back.
      if (replied > 0) {
        ++lost;
        ++counted;
      }
    } else {
      int64_t t = r.reply_us > r.send_us ? static_cast<int64_t>(r.reply_us - r.send_us) : 0;
      if (t > kLongestRoundTrip || t < 0) t = kLongestRoundTrip;
      sum += t;
      // The jitter sums the change between neighbouring answered pings: trips of 20000, 26000 and
      // 23000 give (6000 + 3000) / 2 = 4500.
      if (previous >= 0) differences += std::llabs(t - previous);
      previous = t;
      ++replied;
      ++counted;
    }
    index = (index + kChannelPingRecords - 1) % kChannelPingRecords;
  }
  if (scanned == 0) {
    average_ = -1;
    jitter_ = -1;
    loss_ = 0;
    return;
  }
  if (replied == 0) {
    average_ = 0;
    jitter_ = 0;
    // Pings were old enough but none was answered: reported as 100 percent loss.
    lost = kChannelPingPeriod;
  } else if (replied == 1) {
    average_ = jitter_ = sum;
  } else {
    average_ = sum / replied;
    jitter_ = differences / (replied - 1);
  }
  // The divisor is fixed at 30, so 4 lost pings give 13.
  loss_ = lost * 100 / kChannelPingPeriod;
}

int64_t ChannelPingRecord_RoundTrip(const ChannelPingRecord& record) {
  if (record.reply_us == kChannelPingUnset || record.send_us == kChannelPingUnset) return static_cast<int64_t>(kChannelPingUnset);
  if (record.reply_us <= record.send_us) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(record.reply_us - record.send_us);
}

void NetWaitStats::Reset() {
  total_ = 0;
  counts_[0] = counts_[1] = 0;
  longest_[0] = longest_[1] = 0;
  kind0_ = other_ = run_ = 0;
  last_ = -1;
}

void NetWaitStats::Record(int32_t kind) {
  if (total_ == -1) return;
  ++total_;
  if (kind == -1) {
    last_ = -1;
    run_ = 0;
    return;
  }
  run_ = kind == last_ ? run_ + 1 : 1;
  // All kinds but 0 share slot 1, yet a run needs the same kind: 2 after 1 starts a new run.
  const int32_t k = kind == 0 ? 0 : 1;
  if (run_ > longest_[k]) longest_[k] = run_;
  last_ = kind;
  ++counts_[k];
  if (kind == 0) {
    ++kind0_;
  } else {
    ++other_;
  }
}

}  // namespace online
