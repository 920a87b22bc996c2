// Public header of src/platform (namespace vrk).
// Time for the game: a monotonic high-resolution counter (the frame pacing
// and every stopwatch read it), a millisecond clock and sleeps.
#pragma once

#include <cstdint>

namespace vrk {

// Ticks of the monotonic counter; PerfCounterFrequency() ticks make a second.
int64_t PerfCounterNow();
int64_t PerfCounterFrequency();

// Milliseconds since an arbitrary start, wrapping at 2^32 like the
// multimedia timer the game was written against.
uint32_t MillisecondClock();

// Sleeps the calling thread for about ms milliseconds (0 yields).
void SleepMs(int ms);
// Sleeps the calling thread for at least ns nanoseconds (of the real clock,
// whatever counter source is set); 0 or less returns at once.
void SleepNs(int64_t ns);

// Tests replace the counter with a source of their own so that pacing and
// stopwatches can be checked without waiting; nullptr restores the real one.
using PerfCounterSource = int64_t (*)();
void SetPerfCounterSource(PerfCounterSource source);

}  // namespace vrk
