// src/talk (namespace talk): the talk's backlog.
//
// Every message a talk shows goes into the log (the last 1,024 of them);
// the player opens it from the talk to read earlier messages again, moves a
// cursor from message to message (the log scrolls to keep it in view) and
// replays a message's voice with decide. Only the messages near the view
// are laid out at a time. Geometry: every entry takes a name line, its text
// lines and a blank line; backlog line k sits at screen y = scroll + k x LH.
// Game thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"
#include "talk/talk_sound.h"

namespace talk {

class CTalkKeyState;

// The voice played with a message.
struct TalkVoiceRecord {
  uint8_t hasVoice = 0;
  int32_t voicePlayer = 0;  // 0 to 2
  std::string file;         // below "se/talk/"
  int32_t parameter = 0;    // the volume it played at
};

struct TalkBackLogEntry {
  std::string speakerName;
  std::string text;                // at most 1,024 bytes
  std::vector<std::string> lines;  // N text lines, as the message showed them
  uint8_t laidOut = 0;
  int32_t namePlate = -1;
  int32_t firstLine = 0;
  TalkVoiceRecord voice;
};

class CTalkBackLog {
 public:
  static constexpr int32_t kMaxEntries = 1024;
  static constexpr int32_t kMaxText = 1024;
  static constexpr int32_t kNamePlates = 16;
  enum State : int32_t { kNeverOpened = 0, kOpening = 1, kOpen = 2, kClosing = 3, kClosed = 4 };

  CTalkBackLog();
  virtual ~CTalkBackLog();
  CTalkBackLog(const CTalkBackLog&) = delete;
  CTalkBackLog& operator=(const CTalkBackLog&) = delete;

  void Reset();
  void Release();
  // Empties the log for a new talk, with the geometry of the message
  // configuration current now.
  void Init(const void* owner);
  void SetSpeakerName(const std::string& name) { pendingSpeakerName = name; }
  // The message now on screen: its laid-out lines and its plain text. No
  // lines, no entry.
  void AddMessage(const std::vector<std::string>& lines, const std::string& text, const TalkVoiceRecord* voice);
  void Open();
  // One frame; false once the log has closed.
  bool Update(CTalkKeyState& keys);
  // The talk interface picture gives the header bar, the cursor frame and
  // the voice icons (none without it).
  void Draw(gfx::DxTexHandle picture);
  void StopVoices();
  // Lays the entries in view out again (after a font change).
  void Relayout();

  // Geometry.
  int32_t EntryCount() const { return static_cast<int32_t>(entries.size()); }
  int32_t LogHeight() const;
  int32_t MinScroll() const;
  int32_t MaxScroll() const;
  int32_t EntryTop(int32_t index) const;
  int32_t EntryHeight(int32_t index) const;
  // The entry holding backlog line k (binary search over the first lines).
  int32_t EntryAtLine(int32_t line) const;

  int32_t state = kNeverOpened;
  int32_t scroll = 0;
  int32_t cursor = 0;
  int32_t previousCursor = 0;
  int32_t scrollSteps = 0;
  int32_t cursorTop = 0;
  int32_t cursorHeight = 0;
  std::vector<TalkBackLogEntry> entries;
  int32_t lastVisible = 0;
  int32_t firstVisible = 0;
  uint8_t plateInUse[kNamePlates] = {};
  std::string pendingSpeakerName;
  const void* owner = nullptr;
  int32_t backgroundAlpha = 0;
  int32_t textAlpha = 0;
  int32_t upHold = 0;
  int32_t downHold = 0;
  int32_t lineHeight = 0;
  int32_t voiceIconOffset = 0;
  int32_t frameCounter = 0;
  int32_t savedCredit = 0;
  CTalkSoundVoice voices[3];
  std::vector<int32_t> visibleList;
  // The view's bottom moves down by the configuration's offset.
  int32_t drawOffsetY = 0;
  // The backlog section's text sizes, read at a layout.
  int32_t normalFontH = 0;
  int32_t rubyFontH = 0;
  int32_t textX = 0;
  // The "normal_se" sounds played, in order (tests read them).
  std::vector<int32_t> playedSounds;

 private:
  void PlaySe(int32_t number);
  void StepCursor(CTalkKeyState& keys);
  void UpdateVisibleRange();
  void ComputeVisibleRange(int32_t* first, int32_t* last) const;
  void LayoutEntry(int32_t index);
  void ReleaseEntries(const std::vector<int32_t>& indices);
};

}  // namespace talk
