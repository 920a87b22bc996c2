// The network menus' music choice (namespace netwidgets).
//
// The player picks the music behind the network menus: the default track,
// a track of "grpdat/CSel/bgmselect.txt", a random track or none.
// `MenuBgmList` holds the choosable tracks; `MenuBgmSelection` the choice,
// its translation to and from the saved setting (which swaps the codes of
// "random" and "none"), the random pick, the menu's own music load (the
// one the menu's resource load and its screens run when they open), and
// `CBgmLoadThread`, which switches the playing track or runs that load on
// a thread of its own so the menu keeps animating. The game thread starts the switch, polls it with
// `StartNetworkMenuBgm` and never starts a second one while it runs; the
// thread touches only the music through its `MenuMusic`. The selection's
// destructor waits for a switch still running.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "scene/scene_loader.h"

namespace netwidgets {

inline constexpr const char* kMenuBgmListPath = "grpdat/CSel/bgmselect.txt";
inline constexpr int32_t kMenuBgmDefaultTrack = 41;
inline constexpr int32_t kMenuBgmRandomChoice = -1;
inline constexpr int32_t kMenuBgmNoMusic = -2;
// Track numbers run below this.
inline constexpr int32_t kMenuBgmTrackLimit = 200;
// System texts naming the three fixed entries.
inline constexpr uint32_t kMenuBgmDefaultText = 189, kMenuBgmRandomText = 191, kMenuBgmNoneText = 192;

struct MenuBgmEntry {
  int32_t track = 0;
  std::string name;  // at most 255 bytes
};

class MenuBgmList {
 public:
  // Reads the list unless it is loaded: the default, random and no-music
  // entries (named by the system texts, empty when the table lacks them),
  // then sections "00" .. "99" of the file in number order ("name", empty
  // when absent; "num", 1 when absent). A missing file leaves the three.
  // The seed starts the list's own random generator.
  void Load(int32_t seed, const char* path = kMenuBgmListPath);
  void ClearLoaded() { loaded_ = false; }
  bool IsLoaded() const { return loaded_; }
  size_t Size() const { return entries_.size(); }
  const MenuBgmEntry* At(size_t i) const { return i < entries_.size() ? &entries_[i] : nullptr; }
  // The first entry holding the track, or 0.
  int32_t IndexOfTrack(int32_t track) const;
  // A listed track, never "random" or "none"; 0 for an empty list.
  int32_t PickRandomBgm();

 private:
  std::vector<MenuBgmEntry> entries_;
  bool loaded_ = false;
  core::RandGenState random_{};
};

// The saved setting: the choice in the saved code, and whether it was
// ever set.
struct MenuBgmSaved {
  int32_t choice = 0;
  int32_t initialised = 0;
};
// -1 and -2 swap between the two codes; track numbers stay.
int32_t MenuBgmToSaved(int32_t choice);
int32_t MenuBgmFromSaved(int32_t saved);

// A track number in the music's range (1 .. 199): what a music without a
// table of its own counts as valid.
inline bool InMenuTrackRange(int32_t track) { return track > 0 && track < kMenuBgmTrackLimit; }

// The music as the loader switches it.
class MenuMusic {
 public:
  virtual ~MenuMusic() = default;
  virtual bool IsLocked() = 0;
  // The track playing, -1 when none; and the sound layer's current track.
  virtual int32_t PlayingTrack() = 0;
  virtual int32_t CurrentTrack() = 0;
  // Stops the music and frees its stream (current track -1).
  virtual void StopAndFree() = 0;
  virtual void Play(int32_t track) = 0;
  // Stops the stream and resets the music fade.
  virtual void Stop() = 0;
  // A track the music table holds (InMenuTrackRange without a table).
  virtual bool IsValidTrack(int32_t track) = 0;
};

// The game's: the sound layer's one music player.
class AudioMenuMusic final : public MenuMusic {
 public:
  bool IsLocked() override;
  int32_t PlayingTrack() override;
  int32_t CurrentTrack() override;
  void StopAndFree() override;
  void Play(int32_t track) override;
  void Stop() override;
  bool IsValidTrack(int32_t track) override;
};

class MenuBgmSelection;

class CBgmLoadThread final : public scene::CSceneResourceThread {
 public:
  explicit CBgmLoadThread(MenuMusic& music) : music_(music) {}
  ~CBgmLoadThread() override { Join(); }
  int32_t track = 0;
  // Set: the thread runs the menu's music load of this selection instead
  // of switching to `track`.
  MenuBgmSelection* menuLoad = nullptr;
  struct MenuBgmSaved* menuSaved = nullptr;

 protected:
  int32_t Run() override;

 private:
  MenuMusic& music_;
};

class MenuBgmSelection {
 public:
  MenuBgmSelection(MenuBgmList& list, MenuMusic& music) : list_(list), music_(music), loader_(music) {}
  ~MenuBgmSelection() { loader_.Join(); }
  MenuBgmSelection(const MenuBgmSelection&) = delete;
  MenuBgmSelection& operator=(const MenuBgmSelection&) = delete;

  // The choice from the saved setting (41 the first time, which is saved).
  void InitMenuBgmChoice(MenuBgmSaved& saved);
  // Applies entry i for context 0 and starts the switch when the track must
  // change; nothing for another context, an index past the list, an
  // unloaded list or a switch still running.
  void SelectMenuBgm(int32_t context, size_t i);
  // True while the switch runs; when it has ended, writes the choice into
  // the saved setting and answers false from then on.
  bool StartNetworkMenuBgm(MenuBgmSaved& saved);
  void CommitMenuBgmChoice(MenuBgmSaved& saved) const { saved.choice = MenuBgmToSaved(choice_); }

  int32_t GetMenuBgmChoice(int32_t context) const { return context == 0 ? choice_ : 0; }
  void SetMenuBgmChoice(int32_t context, int32_t value) {
    if (context == 0) choice_ = value;
  }
  bool IsMenuBgmChoiceNone(int32_t context) const { return context == 0 && choice_ == kMenuBgmNoMusic; }
  bool IsMenuBgmRandomPicked(int32_t context) const { return context == 0 && randomPicked_; }
  int32_t GetMenuBgmListIndexOfChoice(int32_t context) const {
    return context == 0 ? list_.IndexOfTrack(choice_) : 0;
  }
  int32_t GetMenuBgmRandomPickContext() const { return randomPickContext_; }
  void ResetMenuBgmRandomPickContext() { randomPickContext_ = -1; }
  // The context the last music load of the menu flow used (0 the menu's own).
  int32_t GetMenuBgmContext() const { return context_; }
  void SetMenuBgmContext(int32_t value) { context_ = value; }
  bool IsMenuBgmContextZero() const { return context_ == 0; }
  bool IsLoadStarted() const { return loadStarted_; }
  // 0 finished, 1 running, -256 never started.
  int32_t PollBgmLoadThread() const;
  CBgmLoadThread& Loader() { return loader_; }

  // The menu's own music as it opens: the first time track 41 whatever the
  // setting says; then the setting (-1 none, -2 random, a track; an
  // unknown track is 41 and written back as such). A random setting while
  // a random pick plays and no new pick is asked for changes nothing; so
  // does the track that plays already. Otherwise the playing track stops
  // and, unless skip_load, the wanted one starts. The choice and the
  // setting are updated: 1 when a track was started, else 0.
  int32_t LoadNetworkMenuBgm(MenuBgmSaved& saved, bool skip_load);
  // Asks the next load for a fresh random pick.
  void KeepRandomPick(bool fresh) { keepRandom_ = fresh ? 1 : 0; }
  // The same load on the loader thread: false (nothing started) while a
  // switch or load runs or when the thread cannot start; the game thread
  // then polls: true while it runs and on the frame it ends, false after.
  bool StartMenuBgmLoad(MenuBgmSaved& saved);
  bool PollMenuBgmLoad();
  // 0 idle, 1 loading, 2 done.
  int32_t MenuBgmLoadState() const { return menuLoadState_; }

 private:
  MenuBgmList& list_;
  MenuMusic& music_;
  CBgmLoadThread loader_;
  int32_t choice_ = 0;
  int32_t context_ = 0;
  bool randomPicked_ = false;
  bool loadStarted_ = false;
  int32_t playingAtSelect_ = 2147483647;
  int32_t randomPickContext_ = -1;
  int32_t keepRandom_ = 0;
  int32_t menuLoadState_ = 0;
  int32_t playingAtLoad_ = -1;
};

}  // namespace netwidgets
