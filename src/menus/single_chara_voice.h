// src/menus (namespace menus): the character under the single-player
// menu's grid cursor speaks. Resting on a character plays its first select
// line after 300 counted frames, its second line 300 frames after the
// first has finished; picking a character plays its decide line at once.
// A character's three lines ("./se/charaselect_se/<name>/<name>_00_400<n>",
// the sound layer adds ".wav") are loaded when the cursor character
// changes. Game thread only: the lines are three small wave files, loaded
// on the frame that hands the character over, like the rest of the
// menu's data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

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

// Makes the line of `path`; null leaves the line silent. The default goes
// through the sound-effect manager (a missing file or no sound device gives
// a line that plays nothing); tests put their own.
using SingleVoiceLoader = std::unique_ptr<SingleVoiceLine> (*)(const std::string& path);
void SingleCharaVoice_SetLoader(SingleVoiceLoader loader);  // null: the default

// "./se/charaselect_se/<name>/<name>_00_400<line>", "" for an empty name.
std::string SingleCharaVoicePath(const std::string& name, int32_t line);

class CSingleCharaVoice {
 public:
  static constexpr int32_t kIdle = -1;
  static constexpr int32_t kDecidePending = 0;
  static constexpr int32_t kFirstPending = 1;
  static constexpr int32_t kSecondPending = 2;
  static constexpr uint32_t kRestFrames = 300;

  // Drops the lines and every request (the menu's entry).
  void Reset();
  // The cursor rests on `chara` from now: the idle lines start over,
  // unless a decide line is still to play.
  void Request(int32_t chara);
  // `chara` is picked: its decide line plays once its lines are held.
  void RequestDecide(int32_t chara);
  // Leaving the menu: nothing more plays and no load is handed over.
  void Cancel();
  void StopAll();
  // Plays line n (silent when it has no sound); false while a load runs.
  bool Play(int32_t n);
  // True once the requested character's lines are held. The frame that
  // hands a new character over loads its lines and answers false.
  bool IsReady();
  // One frame of the sequence.
  void Update();

  int32_t state = kIdle;
  uint32_t counter = 0;
  uint8_t stop = 0;
  int32_t loaded_chara = -1;
  int32_t requested_chara = -1;
  std::array<std::unique_ptr<SingleVoiceLine>, 3> voices;
};

}  // namespace menus
