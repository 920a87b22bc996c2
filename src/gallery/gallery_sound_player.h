// Public header of src/gallery (namespace gallery): the gallery's sound
// player, its lists of voices, music and win demos.
//
// Opened from a voice item (one character's voices), the music item (every
// piece of music) or a win-demo item (one character's win demos), it lists
// the group's rows of SoundList.csv or WinnerDemoList.csv, plays, pauses,
// stops and loops them, and sells locked entries of unlock kind 1 for play
// points one by one (decide) or all at once (START). A win demo whose
// message the player has seen in play is asked of the win demo scene
// (core/gallery_win_demo.h), which plays it and comes back; the player keeps
// its list meanwhile and fades in again. Its texts come from
// GallerySoundText.csv.
//
// The lists and the voices are read on the frame the player opens, on the
// game thread: they are a few small files, and the gallery shows black while
// it fades over. Music starts on the game thread too, so no icon or word of
// the player is touched from another thread. Sound goes through an output
// that tests replace. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gallery/gallery_scene.h"

namespace gallery {

inline constexpr int32_t kSoundEntriesMax = 128;
inline constexpr int32_t kSoundTexts = 16;
inline constexpr const char* kGallerySoundTextPath = "./System/str_jp/GallerySoundText.csv";
// The gallery's own music, started again when the music list closes.
inline constexpr int32_t kGalleryMusic = 40;

struct SoundEntry {
  int32_t group = 0;
  int32_t flag_id = -1;
  std::string key;
  std::string title;
  std::string file;  // a voice's file under ./se/, or the music number
  bool hide_title = false;
  int32_t unlock_kind = 0;
  int32_t unlock_param = 0;  // the price for kind 1
  std::string comment;
  bool Buyable() const { return unlock_kind == kUnlockBought && unlock_param >= 0; }
};

struct WinDemoEntry {
  int32_t chara = 0;
  int32_t flag_id = -1;
  std::string key;
  std::string name;
  int32_t variant = 0;
  int32_t message = -1;  // the win message, 0..127; -1 when the row names none
  int32_t second_chara = -1;
  std::string comment;
};

// The rows of `group` in file order from row 2; rows past the 128th of the
// group are a data error, named with `file` on stderr and left out.
std::vector<SoundEntry> SoundEntries_Parse(const std::string& text, int32_t group, const char* file);
std::vector<WinDemoEntry> WinDemoEntries_Parse(const std::string& text, int32_t chara, const char* file);

// What the player asks of the sound layer (voices by entry index, and the
// one music stream).
class GallerySoundOutput {
 public:
  virtual ~GallerySoundOutput() = default;
  // False when the file cannot be read: the entry then plays nothing.
  virtual bool LoadVoice(int32_t entry, const std::string& path) = 0;
  virtual void PlayVoice(int32_t entry) = 0;
  virtual void PauseVoice(int32_t entry) = 0;
  virtual void ResumeVoice(int32_t entry) = 0;
  virtual void StopVoice(int32_t entry) = 0;  // stopped and rewound
  virtual bool VoicePlaying(int32_t entry) = 0;
  virtual void ReleaseVoices() = 0;
  virtual void PlayMusic(int32_t number) = 0;
  virtual void PauseMusic() = 0;
  virtual void RestartMusic() = 0;
  virtual void StopMusic() = 0;
  virtual int32_t PlayingMusic() = 0;  // -1 when none plays
  // The options' music volume times `scale`.
  virtual void SetMusicScale(float scale) = 0;
};
// The output through the game's sound layer.
GallerySoundOutput& DefaultGallerySoundOutput();

class CGallerySoundPlayer : public GallerySoundPlayer {
 public:
  explicit CGallerySoundPlayer(GallerySoundOutput* output = nullptr);
  ~CGallerySoundPlayer() override;
  void Open(int32_t group, bool list_mode, int32_t flag_id) override;
  GallerySoundStep Update() override;
  void Draw() override;
  void Release() override;
  bool Showing() const override;

  // What the tests look at.
  bool ListMode() const { return list_mode_; }
  int32_t Cursor() const { return cursor_; }
  int32_t Playing() const { return playing_; }
  bool Paused() const { return paused_; }
  bool StartingWinDemo() const { return starting_demo_; }
  bool Looping() const { return loop_; }
  bool DialogOpen() const { return dialog_ != kDialogNone; }
  int32_t PlayIconFrame() const { return play_icon_frame_; }
  const std::vector<SoundEntry>& Sounds() const { return sounds_; }
  const std::vector<WinDemoEntry>& WinDemos() const { return demos_; }
  const std::string& Text(int32_t i) const { return texts_[static_cast<size_t>(i)]; }
  // The last one-button message's first line ("" when none was shown).
  const std::string& LastMessage() const { return last_message_; }

 private:
  enum Dialog : int32_t { kDialogNone = 0, kDialogBuyOne, kDialogBuyAll, kDialogMessage };
  struct Work;

  void LoadTexts();
  void BuildSoundEntries();
  void BuildWinDemoEntries();
  bool EntryUnlocked(int32_t i) const;
  void MoveCursor(int32_t step);
  void Decide();
  // Win-demo mode: asks the win demo scene for the entry under the cursor.
  void StartWinDemo();
  void PlayEntry(int32_t i);
  void Stop();
  void Cancel();
  void AskBuyAll();
  void AskBuyOne();
  void OpenMessage(const std::string& first, const std::string& second);
  void StepDialog();
  void CheckPlayAchievement(int32_t i);
  void VoiceEnd();

  GallerySoundOutput* out_;
  std::array<std::string, kSoundTexts> texts_;
  bool open_ = false;
  bool list_mode_ = true;
  int32_t loaded_ = 0;
  int32_t group_ = 0;
  int32_t item_flag_ = -1;
  int32_t cursor_ = 0;
  int32_t scroll_ = 0;
  int32_t playing_ = -1;
  bool loop_ = false, paused_ = false, closing_ = false, closed_ = false;
  bool played_any_ = false;
  bool starting_demo_ = false;
  int32_t play_icon_frame_ = 0;
  int32_t frames_ = 0;
  Dialog dialog_ = kDialogNone;
  uint32_t buy_all_total_ = 0;
  std::string last_message_;
  std::vector<SoundEntry> sounds_;
  std::vector<WinDemoEntry> demos_;
  std::unique_ptr<Work> w_;
};

}  // namespace gallery
