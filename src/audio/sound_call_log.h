// What was asked of the sound layer, in order, while a log is attached: the
// effect requests (queued, or started at once) with their rollback keys, the
// frame's request upkeep and clears, the stops of an effect list and of the
// music, whether or not anything was playing then. Tests watch a screen, an
// animation or the scene dispatcher through it, with no sound device. One
// log at a time, attached for its lifetime; the layer notes calls from any
// thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace audio {

struct SoundCall {
  enum Kind : int32_t {
    kQueue,        // CSoundEffect_Manager::Play: list, element, key
    kStartAtOnce,  // CSoundEffect_Manager::PlayNormal: "normal_se", element
    kUpkeep,       // UpdateSoundRequests: the frame's requests start
    kClear,        // ClearPlayRequests
    kStopList,     // every element of a list stops (StopAllOfList): list
    kStopMusic,    // StopBgmIfPlaying
    kOpenMusic,    // LoadBgm opens a stream (or tries to): element = music number
    kStartMusic,   // StartBgm with a music opened: element = music number
    kStopElement,  // one element of a list named by its name stops (StopByName): list, element
  };
  Kind kind = kQueue;
  std::string list;
  int32_t element = -1;
  std::array<int32_t, 5> key{-1, 0, 0, 0, 0};
};

class SoundCallLog {
 public:
  SoundCallLog();
  ~SoundCallLog();
  SoundCallLog(const SoundCallLog&) = delete;
  SoundCallLog& operator=(const SoundCallLog&) = delete;
  // The elements of one list requested by calls of one kind (kQueue or
  // kStartAtOnce), in order.
  std::vector<int32_t> Elements(SoundCall::Kind kind, const std::string& list_name = "normal_se") const;
  int32_t Count(SoundCall::Kind kind) const;
  std::vector<SoundCall> Calls() const;
  void Clear();

 private:
  friend void NoteSoundCall(SoundCall call);
  std::vector<SoundCall> calls_;
};

// The layer's own note of a call; nothing without a log.
void NoteSoundCall(SoundCall call);
void NoteSoundCall(SoundCall::Kind kind, const std::string& list_name = std::string());

}  // namespace audio
