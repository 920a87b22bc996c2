// Per-account request budgets: a token bucket per account and kind of
// request, kept by each server process for the calls it answers. A client
// spread over several processes gets each one's budget; a client keeps to
// one process (its stream's) in practice.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace vrkserver {

struct RateLimit {
  double burst = 0;       // requests allowed at once
  double per_second = 0;  // refill; 0 burst means unlimited
};

class RateLimiter {
 public:
  // True when the request may go ahead (and takes its token).
  bool Allow(const std::string& who, int kind, const RateLimit& limit, int64_t now_ms) {
    if (limit.burst <= 0) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    if (buckets_.size() > kMaxBuckets) Prune(now_ms);
    auto [it, fresh] = buckets_.try_emplace({who, kind}, Bucket{limit.burst, now_ms});
    Bucket& b = it->second;
    if (!fresh) {
      const double elapsed = static_cast<double>(now_ms - b.at_ms) / 1000.0;
      if (elapsed > 0) b.tokens = std::min(limit.burst, b.tokens + elapsed * limit.per_second);
      b.at_ms = now_ms;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
  }

 private:
  struct Bucket {
    double tokens;
    int64_t at_ms;
  };
  // Buckets idle long enough to be full again are dropped, so the table
  // stays as large as the set of recent callers.
  static constexpr size_t kMaxBuckets = 100000;
  void Prune(int64_t now_ms) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      it = now_ms - it->second.at_ms > 600000 ? buckets_.erase(it) : std::next(it);
    }
  }

  std::mutex mutex_;
  std::map<std::pair<std::string, int>, Bucket> buckets_;
};

}  // namespace vrkserver
