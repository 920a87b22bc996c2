// Each side's select status: the sprite slot that shows its fighter, the
// state of the loader that fills it, the fades, and the voice player that
// speaks the fighter's name lines: two idle lines while the cursor rests
// on a fighter (301 frames after the fighter shows, then 600 more) and one
// when the fighter is decided.
//
// A line is pended on one frame and played on the next, and only when the
// pending fighter's voice set is the one selected: a cursor that moved on
// drops the lines meant for the fighter it left.
//
// Threads: the select's status loader (select_resources.h) fills a record
// only while the record is not `shown`, holding its `lock`; the game thread
// releases a record's voices and animations under the same lock, and never
// waits for it (it tries the lock and comes back next frame).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "select/select_sprites.h"

namespace audio { class CSoundEffect_Element; }

namespace selection {

// Voice set: three lines from "./se/charaselect_se/<name>/<name>_00_400<i>"
// (0 first idle line, 1 second idle line, 2 the decide line).
inline constexpr int32_t kSelVoiceLines = 3;
inline constexpr int32_t kSelVoiceIdle1 = 0;
inline constexpr int32_t kSelVoiceIdle2 = 1;
inline constexpr int32_t kSelVoiceDecide = 2;

struct CharaSelVoiceLine {
  bool present = false;  // loaded: it can be played
  bool playing = false;
  std::unique_ptr<audio::CSoundEffect_Element> element;  // null without a sound device
};
struct CharaSelVoiceSet {
  std::array<CharaSelVoiceLine, kSelVoiceLines> lines;
};

// Loads one line; true when it can be played. The default reads the sound
// file through the sound layer (and, with no sound device, says whether the
// file is there); tests put their own.
using CharaSelVoiceLoader = bool (*)(const std::string& path, CharaSelVoiceLine* line);
void CharaSelVoice_SetLoader(CharaSelVoiceLoader loader);

// Voice player states.
inline constexpr int32_t kSelVoiceWaiting = 0;
inline constexpr int32_t kSelVoiceFirstWait = 1;
inline constexpr int32_t kSelVoiceSecondWait = 2;
inline constexpr int32_t kSelVoiceIdleDone = 10;
inline constexpr int32_t kSelVoiceDecided = 255;
// Frames of rest before each idle line.
inline constexpr int32_t kSelVoiceFirstIdleFrames = 300;
inline constexpr int32_t kSelVoiceSecondIdleFrames = 600;
// Characters a voice table holds (entries 100 + c).
inline constexpr int32_t kSelVoiceCharas = 100;

struct CharaSelVoicePlayer {
  CharaSelVoiceSet* current = nullptr;
  int32_t state = kSelVoiceWaiting;
  int32_t frames = 0;
  int32_t pendingLine = -1;
  int32_t pendingChara = -1;
  int32_t loadedChara = -1;
  // 200 entries; 100 + c holds character c's set. Null until reset.
  std::unique_ptr<std::array<std::unique_ptr<CharaSelVoiceSet>, 2 * kSelVoiceCharas>> table;
  // Played lines, for whoever watches (tests, the log): chara * 10 + line.
  std::vector<int32_t> played;
};

struct CharaSelStatus {
  CharaSelStatus();
  ~CharaSelStatus();
  CharaSelStatus(const CharaSelStatus&) = delete;
  CharaSelStatus& operator=(const CharaSelStatus&) = delete;

  int32_t word0 = 0;
  int32_t ready = 0;
  float fadeA = 0.0f;
  float fadeB = 0.0f;
  int32_t side = 0;
  int32_t word5 = 0;
  int32_t decidedFrames = 0;
  std::atomic<int32_t> shown{0};
  int32_t slotHeader[3] = {0, 0, 0};
  CharaSelSlot slot;
  int32_t partWord = 0;
  CharaSelVoicePlayer voice;
  std::mutex lock;
  std::atomic<int32_t> voiceChara{-1};
  std::atomic<int32_t> loadState{0};
  int32_t loadCount = 0;
  bool decidePending = false;
  int32_t decidedChara = 0;
  // What the loader brought in besides the slot: the voice set to select
  // when the game thread takes the load, and why a body did not load.
  int32_t loadedVoiceChara = -1;
  std::string loadMessage;
};

// Load states.
inline constexpr int32_t kSelLoadIdle = 0;
inline constexpr int32_t kSelLoadBusy = 1;
inline constexpr int32_t kSelLoadDone = 2;

void CharaSelStatus_SetSlot(CharaSelStatus* status, int32_t side);
// Under the lock: the voices and animations go. False when the loader held
// the lock (try again next frame).
bool CharaSelStatus_ReleaseAnim(CharaSelStatus* status);
void CharaSelStatus_SetVoiceChara(CharaSelStatus* status, int32_t chara);
bool CharaSelStatus_CanSpeak(const CharaSelStatus& status);
// The side decided: its decide line waits for its set.
void CharaSelStatus_Decide(CharaSelStatus* status, int32_t chara);

// What the voice step needs of the side's pick this frame.
struct CharaSelVoicePick {
  bool active = false;   // the side is choosing and has not decided
  int32_t cursorChara = -1;  // 99 on the random cell
  bool released = true;  // the status's voice character is released
};
void CharaSelStatus_UpdateVoice(CharaSelStatus* status, const CharaSelVoicePick& pick);

// The path of a line; false for a line outside 0-2 or an empty name.
bool CharaSelVoice_MakePath(int32_t line, const std::string& name, std::string* out);
// Builds character `chara`'s set into the table when it has none. False
// for a character outside 0-99 or without a name; a line that does not
// load stays silent (named on stderr).
bool CharaSelVoice_LoadSet(CharaSelVoicePlayer* player, int32_t chara, const std::string& name);
void CharaSelVoice_Select(CharaSelVoicePlayer* player, int32_t chara);
void CharaSelVoice_StopAll(CharaSelVoicePlayer* player);
// -1 when the line is not there.
int32_t CharaSelVoice_Play(CharaSelVoicePlayer* player, int32_t line);
void CharaSelVoice_ResetPlayer(CharaSelVoicePlayer* player);

}  // namespace selection
