#include "app/scene_log.h"

#include "app/process_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "app/frame_loop.h"
#include "app/shell_net_session.h"
#include "battle/battle_intro.h"
#include "battle/battle_finish.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/replay_recorder.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "scene/scene_control.h"
#include "scene/update_scene.h"
#include "select/battle_slot_list.h"
#include "battle/records/input_log.h"
#include "training/pause_menu.h"
#include "training/training.h"
#include "training/training_dummy.h"
#include "tutorial/tutorial_manager.h"

namespace app {
namespace {

std::mutex g_scene_log_mutex;
std::FILE* g_scene_log = nullptr;
int32_t g_last_scene_run = 0;
// A battle is "on" from its first frame past its entry until the flow
// leaves it; its end is written once, at the match's end or on leaving.
bool g_logged_battle_on = false;
bool g_logged_battle_ended = false;

// Scene 12 is where the battle hands over to its win demo (and a story
// battle to its talk); the battle is not over by going there.
constexpr int32_t kSceneAfterBattle = scene::scene_no::kArcadeTalk;

int64_t SceneLogFrame() { return static_cast<int64_t>(GameFrame().frame_counter) + 1; }

std::string g_scene_log_path;
// The first failed write's error (0: none failed).
int g_scene_log_error = 0;

void NoteSceneLogError(int error) {
  if (g_scene_log_error != 0) return;
  g_scene_log_error = error != 0 ? error : EIO;
  std::fprintf(stderr, "--scene-log: %s: a line was lost (%s)\n", g_scene_log_path.c_str(),
               std::strerror(g_scene_log_error));
}

// The line a pad script waits for (app/frame_loop.h), and whether it came.
struct AwaitedLine {
  std::string text;
  bool seen = false;
};
AwaitedLine g_awaited_line;

void WriteSceneLogLine(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_scene_log_mutex);
  // Waited for with the log written or not.
  if (!g_awaited_line.text.empty() && text.find(g_awaited_line.text) != std::string::npos) g_awaited_line.seen = true;
  if (g_scene_log == nullptr) return;
  errno = 0;
  const bool written = std::fprintf(g_scene_log, "%lld %s\n", static_cast<long long>(SceneLogFrame()), text.c_str()) >= 0;
  // Flushed at once: a run that crashes or is killed still shows how far it got.
  if (!written || std::fflush(g_scene_log) != 0) NoteSceneLogError(errno);
}

// The side's fighter as the battle holds it (its folder name); a battle the
// select did not set up (a story's, the battle runner's) has no slot to ask.
// The fighter the battle loaded: the side's selection record, which the
// fighter loader reads (a battle runner's run sets only that one), else the
// side's battle record.
std::string SceneLogFighter(int32_t side) {
  const char* name = selection::CharaSelectSlot_GetCharaName(side);
  if (name == nullptr || name[0] == '\0') name = battle::BtlCharaTbl_GetName(ShellBattle().BtlPcInfo[side].chara_no);
  return name != nullptr && name[0] != '\0' ? name : "?";
}

const char* SceneLogSinglePlayMode(int32_t kind) {
  switch (kind) {
    case core::kSinglePlayNormal: return "arcade";
    case core::kSinglePlayTrainingAC: return "training";
    case core::kSinglePlayScoreAttack: return "score-attack";
    case core::kSinglePlayTimeAttack: return "time-attack";
    case core::kSinglePlaySurvival: return "survival";
    case core::kSinglePlayCsStory: return "story";
    case core::kSinglePlayCpuBattle: return "cpu-battle";
    default: return "single";
  }
}

std::string SceneLogMode() {
  const core::CBtlSetting& s = BtlSetting(ShellBattle());
  if (s.IsDemo()) return "demonstration";
  if (battle::ReplayRec_IsPlaying()) return "replay";
  switch (s.GetGameMode()) {
    case 0: return SceneLogSinglePlayMode(s.GetSinglePlayKind());
    case 1:
    case 2: return "versus";
    case 3: return "training";
    case 4: return "tutorial";
    case 5: return "lesson";
    default: return "mode-" + std::to_string(s.GetGameMode());
  }
}

// The menu over the battle, as the log last saw it: where each of its items
// led is what a run's script is checked against.
struct PauseSeen {
  bool open = false;
  int32_t screen = -1;
  uint32_t question = 0;
  std::string choice;
};
PauseSeen g_pause_seen;

const char* PauseScreenName(int32_t kind) {
  switch (kind) {
    case training::kPauseCommandList: return "move list";
    case training::kPauseSoundSetting: return "sound settings";
    case training::kPauseButtonSetting: return "button settings";
    case training::kPauseKeyboardSetting: return "keyboard settings";
    default: return "screen";
  }
}

// The key of the item the menu would close with (its text file's name);
// the items are the loader thread's until the menu has waited for it.
std::string PauseChoiceKey(const training::PauseMenuView& view) {
  if (view.loader_done == 0) return g_pause_seen.choice;
  for (const training::PauseMenuItem& item : training::BtlPauseMenu_Items())
    if (item.kind == view.choice) return item.key;
  return "kind " + std::to_string(view.choice);
}

// One line when the menu opens, one for each screen or question it opens
// (and for coming back from it), one with the chosen item when it closes.
void FollowPauseMenu() {
  const training::PauseMenuView* view = training::BtlPauseMenu_View();
  if (view == nullptr) {
    if (g_pause_seen.open) WriteSceneLogLine("pause closed " + g_pause_seen.choice);
    g_pause_seen = PauseSeen{};
    return;
  }
  if (!g_pause_seen.open) {
    g_pause_seen.open = true;
    WriteSceneLogLine(std::string(view->is_pause != 0 ? "pause open mode " : "end-of-play menu open mode ") +
                      std::to_string(view->mode));
  }
  const int32_t screen = training::BtlPauseMenu_OpenSubScreen();
  if (screen != g_pause_seen.screen) {
    WriteSceneLogLine(screen >= 0 ? std::string("pause opens ") + PauseScreenName(screen) : "pause back");
    g_pause_seen.screen = screen;
  }
  const uint32_t question = training::BtlPauseMenu_ConfirmText();
  if (question != g_pause_seen.question) {
    WriteSceneLogLine(question != 0 ? "pause asks " + std::to_string(question) : "pause back");
    g_pause_seen.question = question;
  }
  g_pause_seen.choice = PauseChoiceKey(*view);
}

// The training dummy as the log last saw it: what its recorder did and
// which slots were marked for playback, so a run shows a recording made,
// its marks set and its playback, not only the battle around them.
struct DummySeen {
  bool known = false;
  int32_t state = 0;
  int32_t slot = -1;
  uint32_t marks = 0;
};
DummySeen g_dummy_seen;

uint32_t DummyMarks() {
  uint32_t marks = 0;
  const auto& enable = training::TrainingSetting().block.slotEnable;
  for (int32_t k = 0; k < battle::kInputLogSlots; ++k)
    if (enable[static_cast<size_t>(k)] != 0) marks |= 1u << k;
  return marks;
}

void FollowTrainingDummy() {
  if (BtlSetting(ShellBattle()).GetGameMode() != 3 || scene::g_SceneControl.scene_no != scene::scene_no::kBattle) {
    g_dummy_seen = DummySeen{};
    return;
  }
  const battle::InputLog& log = battle::InputLog_Get(battle::kInputLogDummy);
  const int32_t state = training::Training_IsRecording(ShellBattle()) ? battle::kInputLogRecording
                        : training::Training_IsPlaying(ShellBattle()) ? battle::kInputLogPlaying
                                                         : 0;
  const uint32_t marks = DummyMarks();
  // Whatever the battle starts with is the baseline, not a change.
  if (!g_dummy_seen.known) {
    g_dummy_seen = {true, state, log.slot_in_use, marks};
    return;
  }
  if (state != g_dummy_seen.state || (state != 0 && log.slot_in_use != g_dummy_seen.slot)) {
    const std::string was = "slot " + std::to_string(g_dummy_seen.slot + 1);
    if (g_dummy_seen.state == battle::kInputLogRecording)
      WriteSceneLogLine("dummy recorded " + was + ", " +
                        std::to_string(battle::InputLog_SlotFrames(battle::kInputLogDummy, g_dummy_seen.slot)) +
                        " frames");
    const std::string now = "slot " + std::to_string(log.slot_in_use + 1);
    if (state == battle::kInputLogRecording) WriteSceneLogLine("dummy records " + now);
    if (state == battle::kInputLogPlaying) WriteSceneLogLine("dummy plays " + now);
  }
  for (int32_t k = 0; k < battle::kInputLogSlots; ++k) {
    const uint32_t bit = 1u << k;
    if ((marks & bit) != (g_dummy_seen.marks & bit))
      WriteSceneLogLine("dummy slot " + std::to_string(k + 1) + ((marks & bit) != 0 ? " marked" : " unmarked"));
  }
  g_dummy_seen = {true, state, log.slot_in_use, marks};
}

// A lesson's round set up again (a retry, the next lesson, one chosen from
// the list) stays in the same battle scene: the log names each set-up and
// the lesson it is for, so a run shows which lesson a pause choice led to.
struct LessonSeen {
  bool known = false;
  int32_t rounds = 0;
};
LessonSeen g_lesson_seen;

void FollowLessons() {
  const int32_t mode = BtlSetting(ShellBattle()).GetGameMode();
  if ((mode != 4 && mode != 5) || scene::g_SceneControl.scene_no != scene::scene_no::kBattle) {
    g_lesson_seen = LessonSeen{};
    return;
  }
  const tutorial::CTutorialManager& manager = tutorial::TutorialManager();
  const int32_t rounds = manager.RoundsStarted();
  if (g_lesson_seen.known && rounds == g_lesson_seen.rounds) return;
  if (g_lesson_seen.known || rounds != 0)
    WriteSceneLogLine("lesson " + std::to_string(manager.GetLessonIndex() + 1) + " set up");
  g_lesson_seen = {true, rounds};
}

void EndLoggedBattle(const char* winner) {
  g_logged_battle_ended = true;
  WriteSceneLogLine(std::string("battle end winner ") + winner);
}

}  // namespace

bool OpenSceneLog(const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> lock(g_scene_log_mutex);
  if (g_scene_log != nullptr) std::fclose(g_scene_log);
  g_scene_log = std::fopen(path.c_str(), "w");
  g_scene_log_path = path;
  g_scene_log_error = 0;
  if (g_scene_log == nullptr) {
    *error = "--scene-log: " + path + " cannot be written";
    return false;
  }
  return true;
}

bool CloseSceneLog() {
  std::lock_guard<std::mutex> lock(g_scene_log_mutex);
  if (g_scene_log != nullptr) {
    errno = 0;
    const bool lost = std::ferror(g_scene_log) != 0;
    if (std::fclose(g_scene_log) != 0 || lost) NoteSceneLogError(errno);
  }
  g_scene_log = nullptr;
  return g_scene_log_error == 0;
}

void NoteSceneChange(int32_t scene_no) {
  g_last_scene_run = scene_no;
  WriteSceneLogLine("scene " + std::to_string(scene_no) + " " + SceneLogName(scene_no));
}

void FollowSceneFlow() {
  g_last_scene_run = 0;
  g_logged_battle_on = false;
  g_logged_battle_ended = false;
  g_pause_seen = PauseSeen{};
  g_dummy_seen = DummySeen{};
  // What the online screens did before is not this flow's.
  TakeShellNetEvents();
}

// The online screens' cues and wait, as they came.
void FollowOnlineScreens() {
  for (const ShellNetEvent& e : TakeShellNetEvents()) {
    switch (e.kind) {
      case ShellNetEvent::kCue:
        WriteSceneLogLine("online cue " + std::to_string(e.cue) + (e.played ? " played" : " not in the sound list"));
        break;
      case ShellNetEvent::kWaitOn: WriteSceneLogLine("online wait on"); break;
      case ShellNetEvent::kWaitOff: WriteSceneLogLine("online wait off"); break;
      case ShellNetEvent::kRoomMenuUp: WriteSceneLogLine("room menu up over " + SceneLogName(e.cue)); break;
      case ShellNetEvent::kRoomMenuGone: WriteSceneLogLine("room menu gone over " + SceneLogName(e.cue)); break;
      case ShellNetEvent::kRoomIn: WriteSceneLogLine(e.cue != 0 ? "room entered as its owner" : "room entered as a guest"); break;
      case ShellNetEvent::kRoomOut: WriteSceneLogLine("room left"); break;
      case ShellNetEvent::kSelectShared: WriteSceneLogLine("online select shared, side " + std::to_string(e.cue)); break;
      case ShellNetEvent::kSelectPeerDecided: WriteSceneLogLine("online select peer decided"); break;
      case ShellNetEvent::kRoomListShown: WriteSceneLogLine("room list shows " + std::to_string(e.cue) + " rooms"); break;
      case ShellNetEvent::kRoomListFailed: WriteSceneLogLine("room list failed, kind " + std::to_string(e.cue)); break;
      case ShellNetEvent::kRoomMembers: WriteSceneLogLine("room holds " + std::to_string(e.cue) + " members"); break;
      case ShellNetEvent::kRoomSeatReady:
        WriteSceneLogLine("room player " + std::to_string(e.cue + 1) + (e.played ? " ready" : " not ready"));
        break;
      case ShellNetEvent::kRoomResultShown: WriteSceneLogLine("room result window up"); break;
      case ShellNetEvent::kRoomResultAnswered: WriteSceneLogLine("room result window answered"); break;
      case ShellNetEvent::kRoomSearchMenu: WriteSceneLogLine("room search menu opens"); break;
      case ShellNetEvent::kRoomTurnAsked: WriteSceneLogLine("room entry notice asks for the turn"); break;
      case ShellNetEvent::kTopMenuOpen: WriteSceneLogLine("network top menu open"); break;
    }
  }
}

void FollowBattleAfterDispatch() {
  FollowOnlineScreens();
  FollowPauseMenu();
  FollowTrainingDummy();
  FollowLessons();
  const int32_t now = scene::g_SceneControl.scene_no;
  // The battle scene sets itself up again for each round (and for a
  // replay's seek): an entry code there is the same battle going on. It
  // starts on its first frame past its first entry and its talk (a battle
  // that only hosts a talk pass is left with the talk, unfought).
  if (now == scene::scene_no::kBattle) {
    if (!g_logged_battle_on && core::SceneEntryCode == 0 && !battle::BtlIntro_IsTalking()) {
      g_logged_battle_on = true;
      g_logged_battle_ended = false;
      WriteSceneLogLine("battle start " + SceneLogFighter(0) + " " + SceneLogFighter(1) + " " + SceneLogMode());
    }
    const battle::BattleView view(ShellBattle());
    if (g_logged_battle_on && !g_logged_battle_ended && view.MatchOver()) {
      const int32_t winner = view.Result().winner;
      EndLoggedBattle(winner == 0 ? "1P" : winner == 1 ? "2P" : "none");
    }
    return;
  }
  // The battle's own after-scene keeps it on: a decided match leaves for it
  // through the exit word on its last frame, with the result record as the
  // match left it; anywhere else the battle is over, as left when it did
  // not reach its end.
  if (now == kSceneAfterBattle) {
    const battle::BtlResultRecord& result = battle::BattleView(ShellBattle()).Result();
    if (g_logged_battle_on && !g_logged_battle_ended && result.result_flag != 0) {
      const int32_t winner = result.winner;
      EndLoggedBattle(winner == 0 ? "1P" : winner == 1 ? "2P" : "none");
    }
    return;
  }
  if (g_logged_battle_on && !g_logged_battle_ended) EndLoggedBattle("none");
  g_logged_battle_on = false;
}

void AwaitSceneLogLine(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_scene_log_mutex);
  g_awaited_line = AwaitedLine{text, false};
}

bool SceneLogLineSeen() {
  std::lock_guard<std::mutex> lock(g_scene_log_mutex);
  return g_awaited_line.seen;
}

std::string SceneLogName(int32_t scene_no) {
  switch (scene_no) {
    case 1: return "battle";
    case 2: return "start-up";
    case 3: return "title";
    case 4: return "mode dispatch";
    case 5: return "main menu";
    case 6: return "arcade menu";
    case 7: case 8: case 9: return "arcade result";
    case 10: return "boot sequence";
    case 11: return "ending";
    case 12: return "win demo";
    case 13: return "continue";
    case 15: return "VS screen";
    case 16: return "black interval";
    case 17: return "rankings";
    case 18: return "game over";
    case 19: return "game clear";
    case 20: return "new fighter";
    case 21: return "system settings";
    case 22: return "options";
    case 23: return "replay viewer";
    case 24: return "character select";
    case 25: return "story select";
    case 26: case 27: case 28: case 29: case 30: return "talk";
    case 31: return "test menu";
    case 32: return "demonstration VS screen";
    case 34: return "event logo";
    case 38: return "exit";
    case 40: return "tutorial menu";
    case 41: return "language reload";
    case 42: return "light character select";
    case 44: return "gallery";
    case 45: return "customize";
    case 46: return "replay menu";
    case 47: return "single-player menu";
    case 48: return "single battle start";
    case 49: return "network menu";
    case 53: return "soft reset";
    default: return "scene " + std::to_string(scene_no);
  }
}

int32_t LastSceneRun() { return g_last_scene_run; }

std::string FormatGameExitLine(int64_t frames) {
  return "game: frames " + std::to_string(frames) + ", last scene " + std::to_string(g_last_scene_run) + " " +
         SceneLogName(g_last_scene_run);
}

}  // namespace app
