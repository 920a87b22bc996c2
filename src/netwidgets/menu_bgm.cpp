/*
 * Builds the list of choosable music, translates the choice to and from its saved code and
 * switches the playing track. A player's pick goes through SelectMenuBgm, which starts the loader
 * thread, and StartNetworkMenuBgm, which is polled until the switch has ended and then saves the
 * choice. The menu's own load takes the same thread through StartMenuBgmLoad and PollMenuBgmLoad,
 * with LoadNetworkMenuBgm doing the work. Both paths share one loader, so each checks that it is
 * idle before changing its fields.
 */
#include "netwidgets/menu_bgm.h"

#include <cstdio>

#include "audio/bgm_player.h"
#include "audio/sound_fade.h"
#include "core/ini_file.h"
#include "core/system_text.h"

namespace netwidgets {

namespace {

// A missing text becomes an empty name, since a std::string must not be built from a null pointer.
std::string SystemTextOr(uint32_t number) {
  const char* text = core::GetSystemText(number);
  return text ? text : "";
}

}  // namespace

void MenuBgmList::Load(int32_t seed, const char* path) {
  if (loaded_) return;
  core::RandGen_Seed(&random_, seed);
  // ClearLoaded only drops the flag and keeps the entries, so a reload would list everything twice
  // without this.
  entries_.clear();
  entries_.reserve(100);
  entries_.push_back({kMenuBgmDefaultTrack, SystemTextOr(kMenuBgmDefaultText)});
  entries_.push_back({kMenuBgmRandomChoice, SystemTextOr(kMenuBgmRandomText)});
  entries_.push_back({kMenuBgmNoMusic, SystemTextOr(kMenuBgmNoneText)});
  core::CIniFile ini;
  if (ini.Load(path)) {
    for (int32_t n = 0; n <= 99; ++n) {
      char section[8];
      std::snprintf(section, sizeof section, "%02d", n);
      // Numbers may have gaps: a missing section is skipped and the search goes on to 99.
      if (!ini.HasSection(section)) continue;
      char name[256] = "";
      ini.GetString(section, "name", name, sizeof name);
      entries_.push_back({ini.GetInt(section, "num", 1), name});
    }
  }
  // Loaded also without the file: the three fixed entries are the list.
  loaded_ = true;
}

int32_t MenuBgmList::IndexOfTrack(int32_t track) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].track == track) return static_cast<int32_t>(i);
  }
  // Index 0 is the default track's entry after Load, so a choice that is not listed shows as the
  // default.
  return 0;
}

// Draws from the whole list and repeats while it hits "random" or "none"; the check before the
// loop guarantees that it can end. With five entries, a raw value of 7 gives index 2, "none", and
// draws again, while 8 gives index 3, the first track from the file.
int32_t MenuBgmList::PickRandomBgm() {
  if (entries_.empty()) return 0;
  bool any_track = false;
  for (const MenuBgmEntry& e : entries_) any_track |= e.track != kMenuBgmRandomChoice && e.track != kMenuBgmNoMusic;
  // A list of only "random" and "none" has nothing to pick: the default.
  if (!any_track) return kMenuBgmDefaultTrack;
  for (;;) {
    // Unsigned, so that the remainder cannot become a negative index.
    const uint32_t raw = static_cast<uint32_t>(core::RandGen_Step(&random_));
    const MenuBgmEntry& e = entries_[raw % entries_.size()];
    if (e.track != kMenuBgmRandomChoice && e.track != kMenuBgmNoMusic) return e.track;
  }
}

int32_t MenuBgmToSaved(int32_t choice) {
  return choice == kMenuBgmRandomChoice ? kMenuBgmNoMusic : choice == kMenuBgmNoMusic ? kMenuBgmRandomChoice : choice;
}
// The swap is its own inverse: "random" is -1 as a choice, -2 when saved and -1 again when read
// back.
int32_t MenuBgmFromSaved(int32_t saved) { return MenuBgmToSaved(saved); }

bool AudioMenuMusic::IsLocked() { return audio::IsBgmLocked(); }
int32_t AudioMenuMusic::PlayingTrack() { return audio::GetPlayingBgmNo(); }
int32_t AudioMenuMusic::CurrentTrack() { return audio::GetCurrentBgmNo(); }
void AudioMenuMusic::StopAndFree() { audio::StopAndFreeBgm(); }
void AudioMenuMusic::Play(int32_t track) {
  if (track < 0 || !audio::IsValidBgmNo(track)) return;
  // Asking for the track that already plays must not restart it.
  if (audio::GetPlayingBgmNo() == track) return;
  // A failure is only printed, so a caller has to compare PlayingTrack with what it asked for.
  if (!audio::LoadBgm(track)) {
    std::fprintf(stderr, "network menu: music %d cannot be played\n", static_cast<int>(track));
    return;
  }
  audio::StartBgm();
}
bool AudioMenuMusic::IsValidTrack(int32_t track) { return audio::IsValidBgmNo(track); }
void AudioMenuMusic::Stop() {
  audio::StopBgmIfPlaying();
  audio::GetBgmFade().Reset();
}

int32_t CBgmLoadThread::Run() {
  if (menuLoad != nullptr && menuSaved != nullptr) {
    // On this path the selection's own fields and the saved setting are written from the loader
    // thread, so the game thread should leave them alone until PollMenuBgmLoad has joined it.
    menuLoad->LoadNetworkMenuBgm(*menuSaved, false);
    SetDone();
    return 0;
  }
  if (!music_.IsLocked()) music_.StopAndFree();
  if (track != kMenuBgmNoMusic) music_.Play(track);
  SetDone();
  return 1;
}

void MenuBgmSelection::InitMenuBgmChoice(MenuBgmSaved& saved) {
  if (saved.initialised == 0) {
    saved.initialised = 1;
    choice_ = kMenuBgmDefaultTrack;
  } else {
    choice_ = MenuBgmFromSaved(saved.choice);
  }
  // Forgetting the earlier pick makes the next load with a random setting draw a new track.
  randomPicked_ = false;
  randomPickContext_ = -1;
  saved.choice = MenuBgmToSaved(choice_);
}

void MenuBgmSelection::SelectMenuBgm(int32_t context, size_t i) {
  if (context != 0 || !list_.IsLoaded() || i >= list_.Size() || loader_.IsRunning()) return;
  playingAtSelect_ = music_.PlayingTrack();
  const int32_t c = list_.At(i)->track;
  // "Random" is resolved before the thread starts, so the loader receives a track number or
  // kMenuBgmNoMusic.
  const int32_t play = c == kMenuBgmRandomChoice ? list_.PickRandomBgm() : c;
  randomPickContext_ = 0;
  randomPicked_ = c == kMenuBgmRandomChoice;
  loadStarted_ = false;
  // If 41 plays and 41 is chosen, no switch starts and StartNetworkMenuBgm answers false without
  // saving; CommitMenuBgmChoice writes the setting in that case.
  if (play != playingAtSelect_) {
    loader_.track = play;
    loader_.menuLoad = nullptr;
    // A thread that cannot start leaves the flag set: the poll then finds
    // nothing running and completes at once.
    loader_.Start();
    loadStarted_ = true;
  }
  choice_ = c;
}

bool MenuBgmSelection::StartNetworkMenuBgm(MenuBgmSaved& saved) {
  if (!loadStarted_) return false;
  if (loader_.IsRunning()) return true;
  loader_.Join();
  // The switch that left no music resets the fade; a track it has just
  // started keeps playing (stopping every changed track would silence the
  // very music the player picked).
  if (playingAtSelect_ != music_.CurrentTrack() && music_.CurrentTrack() < 0) music_.Stop();
  saved.choice = MenuBgmToSaved(choice_);
  loadStarted_ = false;
  return false;
}

int32_t MenuBgmSelection::LoadNetworkMenuBgm(MenuBgmSaved& saved, bool skip_load) {
  // These defaults stand for a first run and for a saved value that fails the checks below.
  int32_t wanted = kMenuBgmDefaultTrack;
  int32_t current = kMenuBgmDefaultTrack;
  bool random = false;
  if (saved.initialised == 0) {
    saved.initialised = 1;
  } else {
    const int32_t set = saved.choice;
    // Zero and the two negative codes are not looked up in the music table; a positive number must
    // be below 200 and known to it.
    const bool valid = set >= kMenuBgmNoMusic && set < kMenuBgmTrackLimit && (set <= 0 || music_.IsValidTrack(set));
    if (valid && set == MenuBgmToSaved(kMenuBgmNoMusic)) {
      // PlayingTrack answers -1 for silence, so "none" with nothing playing compares equal below
      // and changes nothing.
      wanted = -1;
      current = kMenuBgmNoMusic;
    } else if (valid && set == MenuBgmToSaved(kMenuBgmRandomChoice)) {
      // A random track already playing keeps playing unless a new pick is
      // asked for.
      if (randomPicked_ && keepRandom_ == 0) return 0;
      // The draw may hit the track that is already playing, which then simply continues and gives
      // a result of 0.
      wanted = list_.PickRandomBgm();
      current = kMenuBgmRandomChoice;
      random = true;
    } else if (valid) {
      wanted = current = set;
    }
  }
  const int32_t playing = music_.PlayingTrack();
  int32_t result = 0;
  if (wanted != playing) {
    // One stream: the track that played goes before another one opens.
    if (playing >= 0 && !music_.IsLocked()) music_.StopAndFree();
    if (wanted >= 0 && !skip_load) {
      music_.Play(wanted);
      // Play returns nothing, so success is read back from the music.
      result = music_.PlayingTrack() == wanted ? 1 : 0;
    }
  }
  choice_ = current;
  context_ = 0;
  saved.choice = MenuBgmToSaved(current);
  randomPicked_ = random;
  // The request for a fresh pick holds for one load.
  keepRandom_ = 0;
  return result;
}

bool MenuBgmSelection::StartMenuBgmLoad(MenuBgmSaved& saved) {
  if (loader_.IsRunning()) return false;
  // Taken before the start, because the thread may change the track at once.
  playingAtLoad_ = music_.PlayingTrack();
  loader_.menuLoad = this;
  // The thread writes through this pointer, so the saved setting must outlive the load.
  loader_.menuSaved = &saved;
  if (!loader_.Start()) {
    loader_.menuLoad = nullptr;
    menuLoadState_ = 0;
    return false;
  }
  menuLoadState_ = 1;
  return true;
}

bool MenuBgmSelection::PollMenuBgmLoad() {
  if (menuLoadState_ != 1) return false;
  if (loader_.IsRunning()) return true;
  loader_.Join();
  // Cleared only after the join, since Run reads both pointers.
  loader_.menuLoad = nullptr;
  loader_.menuSaved = nullptr;
  // A load that left no music stops the stream and its fade, as a switch
  // does; a track it has just started keeps playing.
  if (playingAtLoad_ != music_.CurrentTrack() && music_.CurrentTrack() < 0) music_.Stop();
  menuLoadState_ = 2;
  return true;
}

int32_t MenuBgmSelection::PollBgmLoadThread() const {
  const int32_t state = loader_.GetState();
  // A running thread is reported as 1 whatever its state; once it is not running, any state but 1
  // gives -256.
  if (loader_.IsRunning()) return 1;
  return state == 1 ? 0 : -256;
}

}  // namespace netwidgets
