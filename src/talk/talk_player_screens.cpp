// The screens the player opens over a waiting talk: the pause menu, the
// backlog, the hidden windows and the sound and message options.
#include <algorithm>

#include "core/battle_setting.h"
#include "options/options_scene.h"
#include "scene/select_cursor.h"
#include "talk/message_config.h"
#include "talk/talk_controller.h"

namespace talk {
namespace {

constexpr int32_t kOptionsPriority = 798;
constexpr int32_t kSoundPage = 1;
constexpr int32_t kMessagePage = 15;
constexpr int32_t kHiddenGuidePriority = 785;

// What the pause menu's items do.
enum PauseItem : int32_t {
  // The menu hands the chosen id back to PauseMenuStep, which acts on it. The items are added in
  // the order of BuildPauseMenuItems, not in the order of these values.
  kItemResume = 0, kItemHide = 1, kItemBackLog = 2, kItemLeaveStory = 4, kItemToTitle = 5, kItemToMainMenu = 6,
  kItemSkip = 7, kItemSound = 8, kItemMessages = 9,
};

}  // namespace

int32_t CTalkController::AddPauseMenuItem(int32_t id, int32_t label, bool needs_confirmation, int32_t confirmation,
                                          bool fades_out) {
  // The key guide of every item is the menu's own line.
  return pauseMenu.AddItem(id, GetTalkText(label), needs_confirmation, GetTalkText(confirmation), GetTalkText(1),
                           fades_out);
}

void CTalkController::ResetPauseMenu() {
  pauseMenu.ClearItems();
  pauseMenu.cursor = 0;
}

void CTalkController::BuildPauseMenuItems() {
  // Adds nothing in the gallery scene or in a game mode other than 0. Nothing here clears earlier
  // items; ResetPauseMenu does that.
  if (TalkCurrentScene() == kTalkGalleryScene || TalkGameMode() != 0) return;
  const int32_t sub_mode = core::g_BtlSetting.single_play_kind;
  const bool story = sub_mode == core::kSinglePlayCsStory;
  if (sub_mode == core::kSinglePlayNormal) AddPauseMenuItem(kItemSkip, 13, true, 14, true);
  AddPauseMenuItem(kItemBackLog, 11, false, -1, true);
  AddPauseMenuItem(kItemHide, 8, false, -1, true);
  if (story) AddPauseMenuItem(kItemLeaveStory, 15, true, 16, true);
  // These two do not ask for the menu to fade out: when their page closes, OptionsStep puts the
  // menu straight back to open at alpha 1.
  AddPauseMenuItem(kItemSound, 9, false, -1, false);
  AddPauseMenuItem(kItemMessages, 10, false, -1, false);
  AddPauseMenuItem(kItemToTitle, 17, true, story ? 19 : 18, true);
  AddPauseMenuItem(kItemToMainMenu, 20, true, story ? 22 : 21, true);
  AddPauseMenuItem(kItemResume, 7, false, -1, true);
}

void CTalkController::PauseVoices() {
  for (CTalkSoundVoice& v : voices) v.stream.Pause();
}

void CTalkController::ResumeVoices() {
  for (CTalkSoundVoice& v : voices) v.stream.Resume();
}

// A true pause_voices marks a menu opened over the running talk, and only then is the state saved.
// Coming back from the hidden windows or the backlog it has to be false: the state is then that
// screen's own, and saving it would lose the talk state that PauseMenuStep returns to.
void CTalkController::OpenPauseMenu(bool pause_voices, bool at_once) {
  if (pause_voices) {
    savedState = state;
    PauseVoices();
  }
  pauseMenu.result = CTalkModePauseMenu::kResultNone;
  pauseMenu.busy = 0;
  pauseMenu.finished = 0;
  if (at_once) {
    pauseMenu.state = CTalkModePauseMenu::kOpen;
    pauseMenu.alpha = 1.0f;
  } else {
    pauseMenu.Reset();
    pauseMenu.state = CTalkModePauseMenu::kOpening;
  }
  pauseMenu.visible = 1;
  state = kStatePauseMenu;
}

void CTalkController::StepWindowFades() {
  // The talk's layers stand still behind these screens, but the windows
  // they hide or show again still fade.
  messageWindow.Update();
  keyWaitMark.Update();
  keyWaitMarkAuto.Update();
  title.Update();
  cinemaScape.Update();
}

int32_t CTalkController::PauseMenuStep() {
  // Keys are read here only in the open state, so a push while the menu is still opening does
  // nothing. When several are down in one frame the first in this chain wins: the directions
  // before cancel, start and decide.
  if (pauseMenu.state == CTalkModePauseMenu::kOpen) {
    // Up, down, left and right are read as they stand; the menu's own
    // operations ignore them while its dialog is open.
    if (keys.entries[kKeyUp].pressed == 1) {
      pauseMenu.CursorUp();
    } else if (keys.entries[kKeyDown].pressed == 1) {
      pauseMenu.CursorDown();
    } else if (keys.entries[kKeyLeft].pressed == 1) {
      // A single push stops at the first choice; a held key wraps.
      pauseMenu.PrevChoice(keys.entries[kKeyLeft].frames < 2);
    } else if (keys.entries[kKeyRight].pressed == 1) {
      pauseMenu.NextChoice(keys.entries[kKeyRight].frames < 2);
    } else {
      const bool cancel = keys.Take(kKeyCancel);
      const bool start = !cancel && keys.Take(kKeyStart);
      if (cancel || start) {
        pauseMenu.Cancel();
      } else if (keys.Take(kKeyDecide2)) {
        pauseMenu.Decide();
      }
    }
  }
  if (PauseMenuOpen()) pauseMenu.Update();
  StepWindowFades();
  if (pauseMenu.finished == 0) return 0;

  // The talk's state goes back first because the mark handling below tests it, and because hiding
  // the windows, the backlog and the options then overwrite it with their own. savedState keeps
  // its value, so a later return to the menu still knows where the talk stood.
  state = savedState;
  // A setting of 0 turns auto advance on, any other value turns it off.
  autoAdvance = TalkSetting(sysdata_, 0) == 0 ? 1 : 0;
  const TalkPauseMenuItem* item = pauseMenu.CurrentItem();
  const int32_t id = item != nullptr ? item->id : -1;
  if (autoAdvance != 0) {
    keyWaitMark.Stop();
    ShowAutoMark();
  } else {
    EndAutoMark();
    // The key-wait mark starts again only when the talk waits for a key and the mark has no items,
    // so one that is already there is not restarted.
    if (state == kStateKeyWait && !keyWaitMark.HasItems()) {
      keyWaitMark.Play();
      PlaceKeyWaitMark();
    }
  }
  if (pauseMenu.result == CTalkModePauseMenu::kResultChosen) {
    switch (id) {
      case kItemResume: ResumeVoices(); break;
      // Hiding, the backlog and both option pages leave the voices paused, since each of them
      // comes back to this menu. The voices resume here when the player picks resume or cancels.
      case kItemHide: HideWindows(); break;
      case kItemBackLog: OpenBackLog(true); break;
      case kItemLeaveStory:
      case kItemToTitle:
      case kItemToMainMenu:
        endCode = id == kItemLeaveStory ? 6 : id == kItemToTitle ? 7 : 8;
        BeginEnd();
        break;
      case kItemSkip:
        skipRequested = 1;
        Skip();
        break;
      case kItemSound: OpenOptions(kSoundPage); break;
      case kItemMessages: OpenOptions(kMessagePage); break;
      default: ResumeVoices(); break;
    }
  } else {
    ResumeVoices();
  }
  return 1;
}

void CTalkController::HideWindows() {
  state = kStateHidden;
  messageWindow.FadeOut();
  keyWaitMark.FadeOut(false);
  keyWaitMarkAuto.FadeOut(false);
  title.FadeOut(false);
  cinemaScape.FadeOut(false);
  // Starting the blink at 0 makes the guide line begin fully transparent.
  hiddenBlink = 0;
}

void CTalkController::ShowWindows() {
  messageWindow.FadeIn();
  keyWaitMark.FadeIn(false);
  keyWaitMarkAuto.FadeIn(false);
  OpenPauseMenu(false, false);
  title.FadeIn(false);
  cinemaScape.FadeIn(false);
  stageBgBoard.FadeIn(false);
}

int32_t CTalkController::HiddenWindowsStep() {
  StepWindowFades();
  const bool pushed = keys.Take(kKeyCancel) || keys.Take(kKeyStart) || keys.Take(kKeyDecide2);
  if (pushed) {
    ShowWindows();
    return 1;
  }
  hiddenBlink = (hiddenBlink + 1) % 120;
  return 0;
}

void CTalkController::DrawHiddenGuide() {
  const char* text = GetTalkText(5);
  if (text == nullptr) return;
  // The line breathes in and out over two seconds.
  const int32_t alpha = hiddenBlink < 60 ? 255 * hiddenBlink / 60 : (30600 - 255 * hiddenBlink) / 60;
  const uint32_t colour = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFFu;
  scene::DrawGuideLine(1280, 656, 1, text, colour, kHiddenGuidePriority, frameCount);
}

// From the pause menu, savedState already holds the talk's state and the voices are already
// paused. Straight from the talk both are done here, and the saving has to come before the state
// becomes the backlog's.
void CTalkController::OpenBackLog(bool from_pause_menu) {
  backLogFromMenu = from_pause_menu ? 1 : 0;
  messageWindow.SetHidden(true);
  keyWaitMark.SetHidden(true);
  keyWaitMarkAuto.SetHidden(true);
  if (!from_pause_menu) {
    savedState = state;
    PauseVoices();
  }
  backLog.Open();
  state = kStateBackLog;
}

int32_t CTalkController::BackLogStep() {
  // A true result keeps the backlog open. Once it closes, the talk goes on directly or the pause
  // menu opens again, depending on where the backlog was opened from.
  if (backLog.Update(keys)) return 0;
  if (backLogFromMenu == 0) {
    state = savedState;
    ResumeVoices();
  } else {
    OpenPauseMenu(false, false);
  }
  messageWindow.SetHidden(false);
  keyWaitMark.SetHidden(false);
  keyWaitMarkAuto.SetHidden(false);
  return 0;
}

void CTalkController::OpenOptions(int32_t page) {
  options::COptionCS::Init(page, kOptionsPriority, sysdata_);
  state = page == kSoundPage ? kStateSoundOptions : kStateMessageOptions;
}

int32_t CTalkController::OptionsStep() {
  options::COptionCS::Update();
  // Applied on every frame of the sound page, its last one included, so a changed volume takes
  // effect while the page is still open. The message page's changes wait until it closes.
  if (state == kStateSoundOptions) ApplySoundSettings();
  if (!options::COptionCS::IsFinished()) return 0;
  options::COptionCS::Release();
  // What the message page set takes effect on the message on screen.
  if (state == kStateMessageOptions) RelayoutText();
  pauseMenu.result = CTalkModePauseMenu::kResultNone;
  pauseMenu.busy = 0;
  pauseMenu.finished = 0;
  pauseMenu.visible = 1;
  pauseMenu.state = CTalkModePauseMenu::kOpen;
  pauseMenu.alpha = 1.0f;
  // Changed last, because the test above still needs the old state to tell which page was open.
  state = kStatePauseMenu;
  return 0;
}

void CTalkController::ApplySoundSettings() {
  // The game's volumes first (master, music, effects, voices), then the
  // talk's own players take their kind's volume at once.
  options::COptionCS::ApplySettings(sysdata_);
  for (CTalkSoundBGM& b : bgm) {
    b.stream.SetOptionVolume(b.GetOptionVolume());
    b.stream.ApplyVolume();
  }
  for (CTalkSoundVoice& v : voices) {
    v.stream.SetOptionVolume(v.GetOptionVolume());
    v.stream.ApplyVolume();
  }
  for (CTalkSoundSE& e : se) {
    e.stream.SetOptionVolume(e.GetOptionVolume());
    e.stream.ApplyVolume();
  }
}

}  // namespace talk
