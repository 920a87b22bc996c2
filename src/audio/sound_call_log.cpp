/*
 * Holds a process-wide pointer to the log attached last and appends each noted call to it. A log's
 * constructor sets the pointer and its destructor clears it. One mutex guards both the pointer and
 * the recorded calls, so notes from several threads fall into one order and readers get copies.
 */
#include "audio/sound_call_log.h"

#include <mutex>
#include <utility>

namespace audio {

namespace {
std::mutex g_log_lock;
SoundCallLog* g_log = nullptr;
}  // namespace

SoundCallLog::SoundCallLog() {
  std::lock_guard<std::mutex> lock(g_log_lock);
  g_log = this;
}

SoundCallLog::~SoundCallLog() {
  std::lock_guard<std::mutex> lock(g_log_lock);
  // An older log destroyed after a newer one attached must leave the newer one in place.
  if (g_log == this) g_log = nullptr;
}

std::vector<int32_t> SoundCallLog::Elements(SoundCall::Kind kind, const std::string& list_name) const {
  std::lock_guard<std::mutex> lock(g_log_lock);
  std::vector<int32_t> out;
  for (const SoundCall& c : calls_)
    if (c.kind == kind && c.list == list_name) out.push_back(c.element);
  return out;
}

int32_t SoundCallLog::Count(SoundCall::Kind kind) const {
  std::lock_guard<std::mutex> lock(g_log_lock);
  int32_t n = 0;
  for (const SoundCall& c : calls_) n += c.kind == kind ? 1 : 0;
  return n;
}

std::vector<SoundCall> SoundCallLog::Calls() const {
  std::lock_guard<std::mutex> lock(g_log_lock);
  return calls_;
}

void SoundCallLog::Clear() {
  std::lock_guard<std::mutex> lock(g_log_lock);
  calls_.clear();
}

void NoteSoundCall(SoundCall call) {
  std::lock_guard<std::mutex> lock(g_log_lock);
  if (g_log != nullptr) g_log->calls_.push_back(std::move(call));
}

void NoteSoundCall(SoundCall::Kind kind, const std::string& list_name) {
  SoundCall call;
  call.kind = kind;
  call.list = list_name;
  // No lock is held here: the overload called takes this non-recursive mutex itself.
  NoteSoundCall(std::move(call));
}

}  // namespace audio
