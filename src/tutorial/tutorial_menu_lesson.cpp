/*
 * Loads a lesson set and runs the lesson menu on it, then carries a challenge into training and
 * back. CTutorialMenuLesson is a state machine: Start picks a record, and Update moves it through
 * two loader runs to the menu and its result, changing state at most once a call. The loader
 * thread and the game thread share load_phase and files_, so the game thread touches them only
 * before a run starts or after it has ended. The records live as long as the process, so the
 * manager, the menu and the way back from training can hold plain pointers to them.
 * Tutorial_GoToTraining must run before either return function has a challenge to go back to.
 */
#include "tutorial/tutorial_menu_lesson.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "battle/battle_state.h"
#include "battle/data/chara_table.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "gfx/draw_list.h"
#include "scene/part_anime.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"

namespace tutorial {
namespace {

constexpr int32_t kCharaSets = 100;
constexpr int32_t kFullCover = 10000;
// The game mode a character's challenges are fought in.
constexpr int32_t kChallengeGameMode = 5;

CTutorialMenuLesson g_launcher;
int32_t g_lesson_timer = 0;

struct LessonSetRecords {
  CTutorialChara common;
  CTutorialChara modes;
  CTutorialChara charas[kCharaSets];
};
LessonSetRecords& Records() {
  static LessonSetRecords records;
  return records;
}

// A character's set is the folder of the character's name in the battle's
// character table (its number while the table does not name it).
std::string SetFolder(int32_t set) {
  // A negative index must be caught before the size_t cast below: -1 would become the largest
  // index and end up as a folder named by the text "-1".
  if (set < 0) return Tutorial_MakeFolderPath(set, std::string());
  const std::vector<battle::CBtlCharaTable::Entry>& entries = battle::BtlCharaTable().entries;
  const auto at = static_cast<size_t>(set);
  const bool named = at < entries.size() && entries[at].valid != 0;
  return Tutorial_MakeFolderPath(set, named ? entries[at].name_short : std::to_string(set));
}

void Black(int32_t alpha, int32_t priority) {
  // Alpha fills the top byte and the colour bytes stay 0, so 255 gives 0xFF000000. The clamp keeps
  // a value outside 0 to 255 from spilling out of that byte.
  const uint32_t c = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, c, c, c, c, priority, 1);
}

}  // namespace

CTutorialChara& TutorialChara_GetSet(int32_t index) {
  LessonSetRecords& r = Records();
  // Indices -2, -3 and -4 share one record, so loading one hint set replaces another. An index of
  // 100 or more falls through to the common record rather than reading past the array.
  if (index >= 0 && index < kCharaSets) return r.charas[index];
  if (index >= -4 && index <= -2) return r.modes;
  return r.common;
}

void TutorialLessons_CountAll(int32_t charaCount) {
  CTutorialManager& m = TutorialManager();
  m.commonLessonTotal = m.characterLessonTotal = 0;
  for (int32_t& n : m.charaLessonCount) n = 0;
  for (auto& row : m.charaMenuLessonCount) row[0] = row[1] = 0;
  const int32_t kCountedCharas = static_cast<int32_t>(std::size(m.charaLessonCount));
  const int32_t last = std::min(charaCount, kCountedCharas);
  // A scratch record: the launcher's records keep whatever set is bound.
  CTutorialChara set;
  // The loop begins at -1 so that the common tutorial takes the same path as the characters; with
  // a charaCount of 0 it alone is counted.
  for (int32_t c = -1; c < last; ++c) {
    const std::string folder = SetFolder(c);
    // Most characters have no lessons: their folder is not looked into.
    if (!core::FileExists((folder + "_info.txt").c_str()) || !set.Load(folder)) continue;
    if (c < 0) {
      m.commonLessonTotal += set.GetLessonCount();
      continue;
    }
    const std::vector<CTutorialInfo_Menu>& menus = set.Info().menus;
    for (const CTutorialInfo_Item& lesson : set.Info().lessons) {
      const auto menu = std::find_if(menus.begin(), menus.end(),
                                     [&](const CTutorialInfo_Menu& e) { return e.category == lesson.category; });
      // A character's lesson counts only when a menu entry has its category, whereas the common
      // tutorial above counts all its lessons.
      if (menu == menus.end()) continue;
      ++m.charaLessonCount[c];
      const auto position = menu - menus.begin();
      // Only the second and third menu entries have counts of their own: position 1 goes to slot 0
      // and position 2 to slot 1. Lessons under other entries are in the character's total alone.
      if (position == 1 || position == 2) ++m.charaMenuLessonCount[c][position - 1];
    }
    m.characterLessonTotal += m.charaLessonCount[c];
  }
  set.Release();
}

CTutorialMenuLesson::~CTutorialMenuLesson() {
  // The loader writes to this object through its argument, so it has to end before the members go.
  thread_.Wait();
  delete background_;
}

void CTutorialMenuLesson::Start() {
  record_ = &TutorialChara_GetSet(lesson_set);
  record_->Release();
  // Worked out here on the game thread, so the loader only reads a finished string. A later change
  // to lesson_set does not reach folder_ without another Start.
  folder_ = SetFolder(lesson_set);
  thread_made_ = false;
  result = 0;
  state = kLauncherStart;
  frames = 0;
}

uint32_t CTutorialMenuLesson::LoaderThread(void* argument) {
  auto* self = static_cast<CTutorialMenuLesson*>(argument);
  const int32_t phase = self->load_phase;
  // Success is assumed first, and only a missing or unreadable _info.txt puts the phase back to 0.
  // The _charadefine.txt file is optional.
  self->load_phase = 1;
  if (phase == 0) {
    // The set's own files; the scripts in them run on the game thread next.
    self->files_.clear();
    for (const char* name : {"_charadefine.txt", "_info.txt"}) {
      std::vector<uint8_t> bytes;
      const std::string path = self->folder_ + name;
      if (core::FileExists(path.c_str()) && core::ReadGameFileWhole(path.c_str(), &bytes)) {
        self->files_.emplace_back(path, std::move(bytes));
      } else if (std::string(name) == "_info.txt") {
        self->load_phase = 0;
      }
    }
  }
  // Phase 1 is the set's input lists and lesson AI files, which the lesson
  // manager reads for itself when a lesson starts.
  return 1;
}

void CTutorialMenuLesson::StartLoader() {
  if (!thread_.Start(&CTutorialMenuLesson::LoaderThread, this)) {
    // No thread could be made: the same work on the game thread.
    LoaderThread(this);
  }
}

void CTutorialMenuLesson::LoadBackground() {
  // A background kept from an earlier start is used again, which also keeps its animation from
  // being added twice. After a failed load the pointer stays null and the next start tries again.
  if (fade_kind != 1 || background_ != nullptr) return;
  auto* data = new scene::CPaniData();
  if (!data->Load(kTutorialBackgroundPath)) {
    std::fprintf(stderr, "lessons: the menu background %s could not be read; the menu shows without it\n",
                 kTutorialBackgroundPath);
    delete data;
    return;
  }
  background_ = data;
  background_->SetPosition(640, 653);
  scene::CPaniData_Anime* a = anims_.Add(background_, "bg00");
  a->AddTag("Loop");
  // Eight cells, menu_bg000 to menu_bg007, are shown in turn before the jump back to the Loop tag.
  for (int32_t i = 0; i < 8; ++i) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "menu_bg%03d", i);
    a->AddFrame(cell, kBackgroundCellSeconds);
  }
  a->AddModeTagJump("Loop", 0, 0);
  a->SetPrio(std::max(priority - 1, 0));
  a->SetView(1);
}

void CTutorialMenuLesson::Update() {
  switch (state) {
    case kLauncherStart:
      if (record_ == nullptr) record_ = &TutorialChara_GetSet(lesson_set);
      record_->Release();
      // The background's picture goes to the screen's textures, which only
      // the game thread makes.
      LoadBackground();
      // The loader picks its work by this value, so it is set before the thread starts.
      load_phase = 0;
      StartLoader();
      state = kLauncherFirstLoad;
      break;
    case kLauncherFirstLoad:
      // A poll of 1 means the loader is still running; the frame goes on and the next one asks
      // again, so loading never stalls the game here.
      if (thread_.Poll() == 1) break;
      thread_.Wait();
      thread_.Close();
      // A failure does not stop the launcher: it goes on with the record as it is, and the menu
      // still opens so the player can leave it.
      if (load_phase == 0) {
        std::fprintf(stderr, "lessons: the lesson set %s_info.txt could not be read; the menu shows no lessons\n",
                     folder_.c_str());
      } else if (!record_->Load(folder_)) {
        std::fprintf(stderr, "lessons: the lesson set %s_info.txt did not run; the menu shows no lessons\n",
                     folder_.c_str());
      } else if (lesson_set <= -2 && lesson_set >= -4) {
        // Only the hint sets' steps call functions of their own.
        record_->LoadSuccessFuncs(folder_);
      }
      files_.clear();
      load_phase = 1;
      StartLoader();
      state = kLauncherSecondLoad;
      break;
    case kLauncherSecondLoad: {
      // With start_at_once the state stays here after the result is set, and this check keeps the
      // manager and menu from being set up again each frame. IsLoading stays true meanwhile.
      if (result == 1) break;
      if (thread_.Poll() == 1) break;
      thread_.Wait();
      thread_.Close();
      const int32_t kind = play_kind == 1 ? kLessonKindChallenge : play_kind == 2 ? kLessonKindHint : kLessonKindTutorial;
      // The manager takes the set and its progress block before the menu opens, because without a
      // status source the menu reads lesson statuses from that block, and only while the manager
      // holds its set.
      TutorialManager().Reset(record_, kind);
      // The cleared marks the menu shows are the set's in the save data.
      TutorialManager().BindProgressBlock(lesson_set);
      TutorialMenuParams params;
      params.open_kind = play_kind;
      // The hint sets -2 to -4 are all passed as -1, and so is anything lower, so the menu's "keep
      // the previous set" case is not used from here.
      params.lesson_set = std::max(lesson_set, -1);
      params.filter = 0;
      params.priority = priority;
      params.confirm_leaving = play_kind == 1 ? 0 : 1;
      params.stage_panel = stage_panel;
      TutorialMenu_Open(params);
      TutorialMenu_ResetCursor();
      // The menu has been opened even when it will not be shown, since TutorialLesson_Begin takes
      // its set and lesson from it.
      if (start_at_once != 0) {
        result = 1;
        break;
      }
      state = kLauncherMenu;
      frames = 0;
      break;
    }
    case kLauncherMenu:
      anims_.Update();
      TutorialMenu_Update();
      if (TutorialMenu().closed == 0) break;
      // Read before TutorialMenu_Close, which is meant to follow the outcome. Anything but a
      // chosen lesson counts as leaving.
      result = TutorialMenu().outcome == kMenuOutcomeChosen ? 1 : 2;
      TutorialMenu_Close();
      state = kLauncherIdle;
      frames = 0;
      break;
    default:
      break;
  }
  // The count runs on from Start through both loads and restarts only on entering the menu or
  // idle, where this line makes it 1 by the end of that same call.
  ++frames;
}

void CTutorialMenuLesson::DrawFade(MessageTextOps& ops) {
  // Outside the menu state the cover stays solid, both while loading and after the menu has
  // closed, until Release clears fade_kind. In the menu it follows the menu's own cover: 10,000
  // gives 255 and 5,000 gives 127.
  int32_t a = 255;
  if (state >= kLauncherMenu) {
    a = TutorialMenu().cover * 255 / kFullCover;
    anims_.Render();
    TutorialMenu_Draw(ops);
  }
  if (fade_kind == 2) {
    // The backdrop darkens with the list to 70 percent at most: a list_alpha of 10,000 gives 255,
    // then 178.
    const int32_t dim = std::clamp(TutorialMenu().list_alpha * 255 / kFullCover, 0, 255);
    Black(static_cast<int32_t>(static_cast<float>(dim) * 0.7f), std::max(priority - 10, 0));
  }
  if (fade_kind == 1 && a != 0) Black(a, std::min(priority + 10, 1000));
}

void CTutorialMenuLesson::Release(int32_t reset_all) {
  // The thread ends first because it may still be filling files_, and the animations are finalized
  // before the background they were built on is deleted. The result is left alone, so a caller can
  // still read it afterwards.
  thread_.Wait();
  thread_.Close();
  anims_.Finalize();
  delete background_;
  background_ = nullptr;
  fade_kind = 0;
  state = kLauncherIdle;
  frames = 0;
  files_.clear();
  TutorialMenu_Close();
  // Without reset_all the records keep their lessons, which the manager and the menu may still
  // point to.
  if (reset_all != 0) {
    Tutorial_ResetAll();
    LessonSetRecords& r = Records();
    r.common.Release();
    r.modes.Release();
    for (CTutorialChara& c : r.charas) c.Release();
    TutorialMenu_Bind(nullptr);
  }
}

void CTutorialMenuLesson::Reset() {
  // Release comes first, so the loader has ended before load_phase and record_ are cleared.
  Release(0);
  lesson_set = -1;
  priority = 999;
  play_kind = 0;
  start_at_once = 0;
  stage_panel = nullptr;
  load_phase = 0;
  result = 0;
  record_ = nullptr;
}

CTutorialMenuLesson& LessonLauncher() { return g_launcher; }

void TutorialLesson_Begin() {
  CTutorialManager& manager = TutorialManager();
  const CTutorialMenu& menu = TutorialMenu();
  manager.Reset(menu.set, manager.GetLessonKind());
  // Only values 0 to 9,999 are lessons. On a group header such as 10,002, or at -1 for an empty
  // list, the lesson the menu closed on is used.
  const int32_t lesson = menu.CursorValue() >= 0 && menu.CursorValue() < kMenuGroupHeader ? menu.CursorValue()
                                                                                          : menu.chosen_lesson;
  if (const CTutorialInfo_Item* item = menu.set != nullptr ? menu.set->GetLesson(lesson) : nullptr) {
    manager.SetLesson(lesson, item->enemy);
  }
  manager.SelectLessonTalk(0, lesson);
}

void Tutorial_ReleaseOnExit() { Tutorial_ResetAll(); }

namespace {

// The challenge a training battle was opened from.
struct TrainingReturn {
  // Cleared when the return is made, so one trip to training allows one way back.
  bool armed = false;
  const CTutorialChara* set = nullptr;
  int32_t lesson_kind = kLessonKindTutorial;
  int32_t chosen_character = -1;
  int32_t game_mode = 5;
  // A position in the display list, group headers included, not a lesson index.
  int32_t menu_position = 0;
};
TrainingReturn g_training_return;

}  // namespace

void Tutorial_GoToTraining() {
  CTutorialManager& manager = TutorialManager();
  TrainingReturn& r = g_training_return;
  // All of this is copied before Tutorial_ResetAll below ends the lessons. Without a lesson set
  // there is nothing to return to, and armed stays false.
  r.armed = manager.GetLessonSet() != nullptr;
  r.set = manager.GetLessonSet();
  r.lesson_kind = manager.GetLessonKind();
  r.chosen_character = manager.chosenCharacter;
  r.game_mode = BtlSetting(manager.Battle()).GetGameMode();
  // The menu's place is the lesson being fought, wherever the cursor was
  // left.
  r.menu_position = TutorialMenu().list_cursor;
  const std::vector<int32_t>& display = TutorialMenu().display;
  // With a display of 10000, 4, 7 and lesson 7 being fought, the position becomes 2. A lesson the
  // filter leaves out matches nothing, and the cursor's place is kept.
  for (size_t i = 0; i < display.size(); ++i)
    if (display[i] == manager.GetLessonIndex()) r.menu_position = static_cast<int32_t>(i);
  Tutorial_ResetAll();
}

bool Tutorial_CanReturnFromTraining() { return g_training_return.armed; }

bool Tutorial_HasChallenges(int32_t chara) {
  const CTutorialManager& m = TutorialManager();
  return chara >= 0 && static_cast<size_t>(chara) < std::size(m.charaLessonCount) &&
         m.charaLessonCount[chara] > 0;
}

namespace {

// The challenge at `position` of the set's list (moved on past a group
// header) started afresh on `stage` with `music`; the caller then loads the
// fighters anew (the battle preparation).
void StartChallengeAt(TutorialBattleHost& host, const CTutorialChara* set, int32_t position, int32_t stage,
                      int32_t music) {
  CTutorialManager& manager = TutorialManager();
  CTutorialMenu& menu = TutorialMenu();
  // Positions only make sense in this set's own display list, so it is bound before the position
  // is clamped.
  if (menu.set != set) TutorialMenu_Bind(set);
  // An empty list would give an upper bound of -1, below the lower one, which std::clamp does not
  // allow; the inner max makes it 0.
  position = std::clamp(position, 0, std::max(menu.ItemCount() - 1, 0));
  // In a display of 10000, 4, 7, position 0 moves on to 1. The walk stops at the last item, so a
  // header there stays under the cursor and the next step falls back to lesson 0.
  while (position + 1 < menu.ItemCount() && menu.display[static_cast<size_t>(position)] >= kMenuGroupHeader)
    ++position;
  TutorialMenu_SetCursor(position);
  menu.chosen_lesson = menu.CursorValue() >= 0 && menu.CursorValue() < kMenuGroupHeader ? menu.CursorValue() : 0;
  LessonStageChoice& choice = TutorialMenu_StageChoice();
  // The choice is stored before the lesson starts, as it is what the lessons are fought with.
  choice.stage = stage;
  choice.music = music;
  manager.StartSelectedLesson(host, menu.chosen_lesson);
}

}  // namespace

bool Tutorial_ReturnFromTraining(TutorialBattleHost& host, int32_t stage, int32_t music) {
  TrainingReturn& r = g_training_return;
  if (!r.armed || r.set == nullptr) return false;
  r.armed = false;
  CTutorialManager& manager = TutorialManager();
  BtlSetting(manager.Battle()).SetGameMode(r.game_mode);
  manager.Reset(r.set, r.lesson_kind);
  manager.chosenCharacter = r.chosen_character;
  // The cursor back on the challenge; it goes on where the training stood.
  StartChallengeAt(host, r.set, r.menu_position, stage, music);
  return true;
}

bool Tutorial_ChallengesFromTraining(TutorialBattleHost& host, int32_t chara, int32_t stage, int32_t music) {
  CTutorialManager& manager = TutorialManager();
  // Sets are compared by address, which works because each character has one record for the whole
  // process.
  const CTutorialChara* set = manager.GetLessonSet();
  // The challenge the training came from, when it is of the fighter's set.
  if (g_training_return.armed && g_training_return.set == set) return Tutorial_ReturnFromTraining(host, stage, music);
  g_training_return = TrainingReturn{};
  if (set == nullptr || set->GetLessonCount() <= 0) return false;
  BtlSetting(manager.Battle()).SetGameMode(kChallengeGameMode);
  manager.Reset(set, kLessonKindChallenge);
  manager.chosenCharacter = chara;
  // Position 0 is enough even when a group header stands there, as StartChallengeAt moves on to
  // the first lesson.
  StartChallengeAt(host, set, 0, stage, music);
  return true;
}

void Tutorial_ForgetMenuPosition() { g_training_return = TrainingReturn{}; }

void SetLessonTimer(int32_t frames) { g_lesson_timer = frames; }
int32_t LessonTimer() { return g_lesson_timer; }

}  // namespace tutorial
