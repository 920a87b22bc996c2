// Public header of src/storefront (namespace storefront).
// Waiting on the storefront from a loop of one's own (a tool's or a
// command-line run's start, before any frame loop runs): the callbacks run
// while it waits, so the answers it waits for can come in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "storefront/storefront.h"

namespace storefront {

// Milliseconds of the steady clock, the clock the deadlines below count in.
inline int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs the callbacks until `done` says so (true) or the deadline passes
// (false), 5 ms apart.
inline bool PumpUntil(Client& client, int64_t deadline_ms, const std::function<bool()>& done) {
  for (;;) {
    client.RunCallbacks();
    if (done()) return true;
    if (SteadyNowMs() >= deadline_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A call's answer, kept where one that comes after the wait was given up
// still lands safely; id -1 until it came, and kResultFail at once for a
// call that was refused.
inline std::shared_ptr<CallbackData> AwaitResult(Client& client, CallHandle call) {
  auto out = std::make_shared<CallbackData>();
  out->id = -1;
  if (call == 0) {
    out->id = 0;
    out->result = kResultFail;
    return out;
  }
  client.OnCallResult(call, [out](const CallbackData& d) { *out = d; });
  return out;
}

}  // namespace storefront
