// src/talk (namespace talk): the talk's sound players.
//
// A talk plays its own music, voices and sound effects on streamed buffers
// of the sound layer, apart from the battle's effect banks: the controller
// owns three players of each. A player opens one file at a time (a wave
// or an Ogg Vorbis file, whichever exists), plays it from its start, and
// has a volume of three factors (the player's option volume, the scene's
// and the current one, which a linear fade moves and which may stop the
// sound at its end). Volumes are linear, 0 to 10,000. Game thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace audio { class CDSoundStreamBuffer; }

namespace talk {

// The file of a sound name: ".wav" first, then ".ogg"; its kind (1 wave, 2
// Ogg Vorbis) and path, or -1 when neither exists.
int32_t FindSoundFile(const std::string& name, std::string* path);

class CSoundStreamPlay {
 public:
  CSoundStreamPlay();
  ~CSoundStreamPlay();
  CSoundStreamPlay(const CSoundStreamPlay&) = delete;
  CSoundStreamPlay& operator=(const CSoundStreamPlay&) = delete;

  // Option and scene volume back to full.
  void ResetVolume();
  // The buffer closed.
  void Release();
  void ApplyVolume();
  // Stops what this player started (the buffer stays open); the fade ends.
  void Stop();
  void PlayFromStart();
  // Stops a playing sound where it stands; Resume plays it on from there.
  void Pause();
  void Resume();
  // Stops and closes what played, then opens the file of the name (false
  // when there is none or it cannot be opened: the player is then empty).
  bool Load(const std::string& name, double loop_position, int32_t loop, float stream_factor);
  // From below 0 starts at the current volume; percentages otherwise.
  void StartFade(int32_t from_percent, int32_t to_percent, int32_t frames, int32_t stop_at_end);
  void UpdateFade();
  void SetOptionVolume(int32_t v);
  bool IsPlaying() const;
  bool Open() const { return stream != nullptr; }
  // The volume the buffer gets: scene x option x current.
  int32_t EffectiveVolume() const;

  std::unique_ptr<audio::CDSoundStreamBuffer> stream;
  int32_t kind = -1;
  int32_t fadeState = 0;
  int32_t volume = 10000;
  int32_t fadeFrom = 0;
  int32_t fadeTo = 0;
  int32_t fadeElapsed = 0;
  int32_t fadeTotal = 0;
  int32_t optionVolume = 10000;
  int32_t sceneVolume = 10000;
  int32_t stopAtFadeEnd = 0;
  bool playing = false;
  bool paused = false;
  // The file opened last ("" when none): what a test or a message names.
  std::string path;
};

class CTalkSoundPlayer {
 public:
  virtual ~CTalkSoundPlayer() = default;
  // Full scene volume, then the option volume of this kind of sound.
  void RefreshVolume();
  void Release() { stream.Release(); }
  virtual int32_t GetOptionVolume() const = 0;
  // Load and start; true only when both do.
  bool Play(const std::string& name, double loop_position, int32_t loop, float stream_factor, int32_t volume_percent);
  bool Load(const std::string& name, double loop_position, int32_t loop, float stream_factor) {
    return stream.Load(name, loop_position, loop, stream_factor);
  }
  // From its start at the percentage, without a fade.
  bool Start(int32_t volume_percent);

  CSoundStreamPlay stream;
};

// Music: the music option through the music fade; silent while the game's
// sound is muted.
class CTalkSoundBGM : public CTalkSoundPlayer {
 public:
  int32_t GetOptionVolume() const override;
};

// Voices ("se/talk/" + name): the voice volume.
class CTalkSoundVoice : public CTalkSoundPlayer {
 public:
  static constexpr const char* kFolder = "se/talk/";
  int32_t GetOptionVolume() const override;
};

// Effects ("se/" + name): the effect volume.
class CTalkSoundSE : public CTalkSoundPlayer {
 public:
  static constexpr const char* kFolder = "se/";
  int32_t GetOptionVolume() const override;
};

// A sound name a script gives is a plain name inside its folder.
bool TalkSoundNameAllowed(const std::string& name);

// How long a wave sound file lasts, in frames of 60 a second (rounded up);
// 0 when it is not a wave file that can be read (its length is then not
// known here).
int32_t TalkVoiceFrames(const std::string& path);

}  // namespace talk
