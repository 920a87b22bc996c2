// src/menus (namespace menus): the character under the single-player
// menu's grid cursor speaks. Resting on a character plays its first select
// line after 300 counted frames, its second line 300 frames after the
// first has finished; picking a character plays its decide line at once.
// A character's three lines ("./se/charaselect_se/<name>/<name>_00_400<n>",
// the sound layer adds ".wav") are loaded when the cursor character
// changes, on a loader thread of the object's own, so that a cursor
// sweeping over the grid never holds a frame up for the files.
//
// The game thread and the loader share the load word, the loaded
// character and the three lines: the game thread hands a load over by
// setting the word to 1 once it has let the old lines go; the loader only
// writes the lines and then the word back to 0. While the word is not 0
// the game thread leaves the lines alone (StopAll, Play and IsReady return
// at once). Everything else is the game thread's.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace menus {

// One select line as the player needs it: started from its beginning,
// stopped and rewound, and asked whether it still sounds.
class SingleVoiceLine {
 public:
  virtual ~SingleVoiceLine() = default;
  virtual void PlayFromStart() = 0;
  virtual void StopAndRewind() = 0;
  virtual bool IsPlaying() const = 0;
};

// Makes the line of `path`; null leaves the line silent. The voice object
// is handed its loader when it is made (tests hand in their own).
using SingleVoiceLoader = std::unique_ptr<SingleVoiceLine> (*)(const std::string& path);
// The game's loader: through the sound-effect manager (a missing file or no
// sound device gives a line that plays nothing).
std::unique_ptr<SingleVoiceLine> LoadSelectLineSound(const std::string& path);

// "./se/charaselect_se/<name>/<name>_00_400<line>", "" for an empty name.
std::string SingleCharaVoicePath(const std::string& name, int32_t line);

class CSingleCharaVoice {
 public:
  static constexpr int32_t kIdle = -1;
  static constexpr int32_t kDecidePending = 0;
  static constexpr int32_t kFirstPending = 1;
  static constexpr int32_t kSecondPending = 2;
  static constexpr uint32_t kRestFrames = 300;
  // The load word: the loader waits (0), loads (1) or has ended (2); -1
  // until a loader runs.
  static constexpr int32_t kLoadWaiting = 0;
  static constexpr int32_t kLoadRequested = 1;
  static constexpr int32_t kLoadEnded = 2;
  static constexpr int32_t kLoadNone = -1;

  // `load` runs on the loader thread; null keeps every line silent.
  explicit CSingleCharaVoice(SingleVoiceLoader load) : load_(load) {}
  CSingleCharaVoice(const CSingleCharaVoice&) = delete;
  CSingleCharaVoice& operator=(const CSingleCharaVoice&) = delete;
  ~CSingleCharaVoice();

  // The menu's entry: every word reset, then a fresh loader started.
  void StartThread();
  // Ends the loader (waiting for it), drops the lines and every request.
  void Reset();
  // Ends the loader and drops the lines, the words left as they are.
  void Release();
  // The cursor rests on `chara` from now: the idle lines start over,
  // unless a decide line is still to play.
  void Request(int32_t chara);
  // `chara` is picked: its decide line plays once its lines are held.
  void RequestDecide(int32_t chara);
  // Leaving the menu: nothing more plays and no load is handed over; the
  // loader ends after the load it may be running.
  void Cancel();
  void StopAll();
  // Plays line n (silent when it has no sound); false while a load runs.
  bool Play(int32_t n);
  // True once the requested character's lines are held. The frame that
  // finds another character wanted hands its load to the loader and
  // answers false, as it does while a load runs or no loader is there.
  bool IsReady();
  // One frame of the sequence.
  void Update();
  // Whether the loader holds the lines now (a load handed over and not yet
  // done).
  bool LoadRunning() const { return load_word.load(std::memory_order_acquire) == kLoadRequested; }
  int32_t LoadWord() const { return load_word.load(std::memory_order_acquire); }

  int32_t state = kIdle;
  uint32_t counter = 0;
  int32_t loaded_chara = -1;
  int32_t requested_chara = -1;
  std::array<std::unique_ptr<SingleVoiceLine>, 3> voices;

 private:
  void ThreadMain();
  void JoinLoader();

  const SingleVoiceLoader load_;
  std::atomic<uint8_t> stop_{0};
  std::atomic<int32_t> load_word{kLoadNone};
  // The loaded character's name, looked up on the game thread as the load
  // is handed over (the character table is the game thread's).
  std::string loaded_name_;
  std::thread loader_;
};

}  // namespace menus
