// src/talk (namespace talk): what a talk script's commands ask of the game
// around the reader, one interface per provider. The reader is built with
// all of them, so a talk that could not answer a command does not compile;
// the controller answers the flow, the pictures, the sounds and the stage
// itself, and reads the running mode through the record it is built with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talk {

// The running single-player mode, as a talk's branches read it.
class TalkModeRecord {
 public:
  // Whether the character named was fought on the route before the current
  // stage; -1 for a name that is no character.
  virtual int32_t CharaPassed(const std::string& name) const = 0;
  // The branch counter of the active player's mode record (0 when the mode
  // starts).
  virtual int32_t ModeCounter() const = 0;

 protected:
  ~TalkModeRecord() = default;
};

// The reading's own flow: choices, calls, branches, the window, the
// message's advance, the script's text table and the notice banner.
class TalkFlowHost {
 public:
  virtual int32_t ChoiceResult() = 0;
  // A call: the file ("" for the script itself) and the text to search for
  // in it. False when the call cannot be made (the stack is full).
  virtual bool PushCallFrame(const std::string& file, const std::string& pattern) = 0;
  virtual void SetChoiceTexts(std::vector<std::string> texts) = 0;
  virtual int32_t BranchOverride() = 0;
  virtual void SetBranchOverride(int32_t value) = 0;
  // The counter branch's choice as the talk's kind and the player's
  // settings turn it.
  virtual int32_t ResolveModeSetting(int32_t choice) = 0;
  virtual void CallScript(int32_t n) = 0;
  virtual void WindowControl(int32_t code) = 0;
  virtual void SetDimScreen(int32_t on) = 0;
  virtual void SetAdvanceMode(int32_t on, int32_t speed, int32_t voiced, int32_t plain) = 0;
  // The text table's first row with the id: its two texts.
  virtual bool FindTextPairById(int32_t id, std::string* first, std::string* second) = 0;
  // Notice text 0 to 2 ("" when missing), and a banner to show.
  virtual std::string NoticeText(int32_t index) = 0;
  virtual void ShowNotice(const std::string& text) = 0;

 protected:
  ~TalkFlowHost() = default;
};

// The pictures a talk shows over the stage.
class TalkPictureHost {
 public:
  virtual void SetMonoEffect(int32_t on) = 0;
  virtual void ClearOverlayColour() = 0;
  // The background picture: shown with its fade preset when the condition
  // allows (-1 always, 0 in the story's scene class), faded out, dropped.
  virtual void ShowBackground(const std::string& name, int32_t preset, int32_t condition) = 0;
  virtual void HideBackground(int32_t preset) = 0;
  virtual void ClearBackground() = 0;
  // Event picture slot 0 to 2: the code's units give the size, its tens
  // the fade-in; the fade-out code's units give its frames.
  virtual void ShowEventCg(int32_t slot, const std::string& name, int32_t code) = 0;
  virtual void HideEventCg(int32_t slot, int32_t code) = 0;
  virtual void ClearEventCg(int32_t slot) = 0;
  // Talk characters 0 to 4: in and out with a picture set, face, path code
  // and preset; a new face (with a delayed one); mirror, focus colour, an
  // emotion move; cleared.
  virtual void CharaIn(int32_t slot, int32_t set, int32_t face, int32_t path, int32_t preset) = 0;
  virtual void CharaOut(int32_t slot, int32_t set, int32_t face, int32_t path, int32_t preset) = 0;
  virtual void SetCharaFace(int32_t slot, int32_t face, int32_t delayed, int32_t delay) = 0;
  virtual void ClearChara(int32_t slot) = 0;
  virtual void SetCharaMirror(int32_t slot, int32_t code) = 0;
  virtual void SetCharaFocusColor(int32_t slot, int32_t mode) = 0;
  virtual void CharaEmotion(int32_t slot, int32_t face, int32_t kind) = 0;
  // The speaker face: the twelve values after the unused first one, in the
  // script's order (set, face, start x, start y, end x, end y, start
  // opacity, end opacity, frames, width, height, mirror code).
  virtual void ShowSpeakerCg(const int32_t* v12) = 0;
  virtual void HideSpeakerCg(const int32_t* v12) = 0;
  virtual void ClearSpeakerCg() = 0;
  // Fade -1 is the screen's, 0 to 2 the extra ones: 0 out (to the colour),
  // 1 in (from it), 2 cleared.
  virtual void ScreenFadeCommand(int32_t fade, int32_t mode, int32_t red, int32_t green, int32_t blue,
                                 int32_t speed) = 0;
  // The quake's kind and up to ten values.
  virtual void Quake(int32_t kind, const int32_t* values, int32_t count) = 0;
  virtual void SetStaffRollText(const std::string& name) = 0;
  // The easy message: set up with its font heights and size, printed.
  virtual void SetupEasyMessage(int32_t normal, int32_t ruby, int32_t emphasis, int32_t offset, int32_t line,
                                int32_t columns, int32_t lines) = 0;
  virtual void ShowEasyMessage(const std::string& text, int32_t x, int32_t y, int32_t style) = 0;

 protected:
  ~TalkPictureHost() = default;
};

// The sounds a talk plays.
class TalkSoundHost {
 public:
  // Music: player 99 only names the ending's music.
  virtual void PlayBgm(int32_t player, int32_t number, int32_t volume) = 0;
  virtual void StopBgm(int32_t player) = 0;
  // From below 0 is the current volume; frames -1 to -3 are 60, 120, 180.
  virtual void FadeBgm(int32_t player, int32_t from, int32_t to, int32_t frames, int32_t stop) = 0;
  // A voice ("se/talk/" + name) and an effect ("se/talk/talk_se/" + name)
  // on players 0 to 2.
  virtual void PlayVoice(int32_t player, const std::string& name, int32_t volume) = 0;
  virtual void StopVoice(int32_t player) = 0;
  virtual void PlayTalkSe(int32_t player, const std::string& name, int32_t loop, int32_t volume) = 0;
  virtual void StopTalkSe(int32_t player) = 0;

 protected:
  ~TalkSoundHost() = default;
};

// Battle characters and the battle's stage behind a talk (slots 4 to 10).
class TalkStageHost {
 public:
  // The loads answer whether the talk must wait for them; `frames` (an
  // optional sixth value) is how long a fighter takes to fade in or to walk
  // to its new place.
  virtual bool LoadNpcChara(int32_t slot, int32_t chara, int32_t x, int32_t y, int32_t facing, int32_t frames) = 0;
  virtual bool RequestBattleBg(int32_t stage) = 0;
  virtual void SetTalkColour(int32_t slot, int32_t colour) = 0;
  virtual void SetTalkCharasOnly(int32_t flag) = 0;
  virtual void WatchCharaPattern(int32_t slot, int32_t pattern) = 0;
  // Move by name (kind 0), by command id (1), a pattern (2).
  virtual void SetCharaMove(int32_t kind, int32_t slot, int32_t value, const std::string& name) = 0;
  virtual void SetNpcShadow(int32_t kind) = 0;
  virtual void SetNpcEffect(int32_t mode, int32_t stage) = 0;

 protected:
  ~TalkStageHost() = default;
};

// The reader's providers, none owned; each must outlive the reader.
struct TalkCommandHosts {
  TalkFlowHost& flow;
  const TalkModeRecord& record;
  TalkPictureHost& pictures;
  TalkSoundHost& sounds;
  TalkStageHost& stage;
};

// A colour over the whole screen after a talk (0: none) and its priority:
// the talk system's, which its controller's script clears.
struct TalkOverlay {
  uint32_t colour = 0;
  int32_t priority = 0;
};

// The running mode as the battle's mode record keeps it.
class BattleModeRecord final : public TalkModeRecord {
 public:
  int32_t CharaPassed(const std::string& name) const override;
  int32_t ModeCounter() const override;
};

}  // namespace talk
