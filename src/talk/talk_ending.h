// src/talk (namespace talk): the ending tables and an ending's last pictures.
//
// Two picture sets ("BattleRes/talk/st_ending/ed_cg_info.csv" for set 0 and
// "ed_cg_info_0001.csv" for set 1) say how many closing pictures an ending
// has, how long each holds and fades, and which credit pictures its staff
// roll scrolls. "BattleRes/talk/script/talk_ending_info.csv" names the
// endings (music, roll length, picture set) and which character's ending is
// which. Both are read at start-up; a missing or damaged file leaves the
// defaults, says so on stderr and the game goes on. Game thread, except
// TalkEndingLastCg::Load on the talk loader thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"

namespace talk {

inline constexpr const char* kEndingPictureFolder = "BattleRes/talk/st_ending";
inline constexpr const char* kEndingInfoPath = "BattleRes/talk/script/talk_ending_info.csv";
inline constexpr int32_t kEndingLastPictureMax = 10;

struct EndingCgSet {
  int32_t lastPictureCount = 0;
  int32_t minimumFrames = 60;
  int32_t fadeFrames = 30;
  int32_t holdFrames = 240;
  std::vector<std::string> staffRollPictures;
  void ResetNumbers() {
    lastPictureCount = 0;
    minimumFrames = 60;
    fadeFrames = 30;
    holdFrames = 240;
  }
};

struct TalkEndingEntry {
  std::string name;
  int32_t bgm = 1;
  int32_t staffRollLength = 94;
  int32_t lastCgSet = 0;
};

struct TalkEndingListEntry {
  int32_t modeKind = -1;  // 0 "normal", 6 "boss_rush"
  std::string chara;
  int32_t variantOnly = 0;
  std::string ending;
};

struct TalkEndingInfo {
  int32_t defaultBgm = 1;
  int32_t defaultStaffRollLength = 94;
  int32_t defaultLastCgSet = 0;
  int32_t scrollScale = 8192;
  int32_t scrollFraction = 256;
  int32_t scrollSpeed = -1310;
  std::vector<TalkEndingEntry> endings;    // at most 10
  std::vector<TalkEndingListEntry> list;   // at most 32
};

// Set 0 or 1; any other number reads set 0.
EndingCgSet& EndingCgSetAt(int32_t set);
TalkEndingInfo& EndingInfo();
// The ending whose pictures the last-picture sequence and the roll use.
int32_t& CurrentEndingIndex();

// Both sets, each reset to its defaults first. The name list changes only
// when a file was read whole.
void LoadEndingCgInfo();
// From text, for the sets' one file (false when it cannot be read).
bool ParseEndingCgInfo(const std::string& text, EndingCgSet* set);
void ResetTalkEndingInfo();
// Resets, then reads the file; false (defaults everywhere) when it is
// missing or damaged.
bool LoadTalkEndingInfo();
bool ParseTalkEndingInfo(const std::string& text, TalkEndingInfo* info, std::string* error);
// The ending of a mode kind and a character's short name; the defaults and
// false when there is none. `variant` is the talk variant of the run.
bool FindTalkEnding(int32_t modeKind, const std::string& chara, int32_t variant, int32_t* bgm,
                    int32_t* staffRollLength, int32_t* lastCgSet);

// The closing pictures, one after another with fades.
class TalkEndingLastCg {
 public:
  enum State : int32_t { kIdle = 0, kHolding = 1, kFadingOut = 2, kFadingIn = 3, kFinished = 4 };
  struct Fade {
    int32_t active = 0;
    int32_t start = 0;
    int32_t change = 0;
    int32_t total = 1;
    int32_t elapsed = 1;
    int32_t Alpha() const { return active != 0 ? elapsed * change / total + start : 0; }
  };

  ~TalkEndingLastCg() { Release(); }
  // 0 all loaded, -1 one failed (those before it stay), 1 told to stop.
  int32_t Load(const std::atomic<int32_t>* stop);
  bool IsLoaded() const;
  void Start();
  // decidePushed: the decide key newly pushed this frame.
  void Step(bool decidePushed);
  void Draw() const;
  void Release();
  void Reset();

  int32_t state = kIdle;
  int32_t done = 0;
  int32_t runCount = 0;
  int32_t holdCount = 0;
  gfx::DxTexHandle pictures[kEndingLastPictureMax] = {};
  Fade fades[kEndingLastPictureMax];
  int32_t priority = 400;
  int32_t current = 0;

 private:
  const EndingCgSet& Set() const { return EndingCgSetAt(CurrentEndingIndex()); }
  void StartFade(int32_t index, int32_t start, int32_t change);
};

}  // namespace talk
