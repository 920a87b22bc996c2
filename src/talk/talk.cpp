/*
 * Starts a talk from a script, steps and draws it, and turns the way it ended into the next scene.
 * The Start calls set up the one controller through Create, choose a style, try their script paths
 * and let FinishStart keep or drop the result. SceneStep runs a talk scene: it takes the entry
 * code, updates, draws, picks the change from kind_ and the controller's end code, and releases
 * last. Both are lost to later questions once Release has destroyed the controller, except kind_,
 * which outlives it. The overlay is shared with the controller by pointer and can be drawn without
 * one.
 */
#include "talk/talk.h"

#include <cstdio>
#include <memory>

#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/data/chara_table.h"
#include "battle/game_mode_query.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "talk/talk_controller.h"
#include "talk/talk_paths.h"

namespace talk {
namespace {

constexpr int32_t kOverlayPriority = 999;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kTalkSceneBackdrop = 0xFF008C40u;

constexpr int32_t kSceneModeTalk = 26;
// The single-player menu's entry back to its episode list.
constexpr int32_t kEpisodeListEntry = 0x100;

void Quad(uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, colour, colour, colour, colour, priority, 1);
}

int32_t ModeKind() { return battle::GameMode_GetCurrentKind(); }
int32_t ActiveChara() { return battle::GameMode_GetActiveChara(); }
int32_t TalkVariant() { return core::g_BtlSetting.setup_kind; }
// One less than the stage number, and callers add to it. At stage number 3 this is 2: the
// pre-battle and stage talks add 1 and use 3, while the post-battle talk uses 2 with extra 0 and 3
// with extra 1.
int32_t RouteIndex() { return battle::GameMode_GetCurrentStageNumber() - 1; }
bool BossRush() { return ModeKind() == kTalkKindBossRush; }

// Tries the first code's path, then the second's; the story kind builds
// none, so its talks never start here.
bool TrySituation(CTalkController& c, int32_t kind, int32_t chara, int32_t code1, int32_t number1, int32_t code2,
                  int32_t number2, int32_t variant) {
  std::string path;
  // A path must be both built and accepted by the controller, so a path it refuses also falls
  // through to the second code.
  if (BuildSituationTalkPath(code1, kind, chara, number1, variant, &path) && c.SetScriptPath(path)) return true;
  // A negative second code means there is no alternative; the mode talk passes -1 here.
  if (code2 < 0) return false;
  path.clear();
  return BuildSituationTalkPath(code2, kind, chara, number2, variant, &path) && c.SetScriptPath(path);
}

}  // namespace

TalkSystem::TalkSystem(const TalkModeRecord& record, save::sysdata::SysSaveData& sysdata,
                       TalkStageFighterProvider* stage_fighters)
    : record_(record), sysdata_(sysdata), stage_fighters_(stage_fighters) {}

TalkSystem::~TalkSystem() { Release(); }

// Common tail of the Start calls. Without a script the controller is destroyed again, so a failed
// start leaves no talk behind; the message configuration is loaded only once a path has been
// accepted.
int32_t TalkSystem::FinishStart(bool found) {
  if (!found) {
    Release();
    return 0;
  }
  controller_->LoadMessageConfig();
  return 1;
}

// An existing controller is reused, so it is released and reset first to keep the previous talk
// out of the new one. The fields below are written after Reset so that it cannot undo them. The
// callers use controller_ unchecked because it exists from here on.
void TalkSystem::Create(int32_t scene_class) {
  if (!controller_) controller_ = std::make_unique<CTalkController>(record_, sysdata_, stage_fighters_, &overlay_);
  CTalkController& c = *controller_;
  c.Release();
  c.Reset();
  c.fastForward = c.fastForwardFrames = c.fastForwardBarActive = c.fastForwardBarOffset = 0;
  c.SyncAutoAdvance();
  c.sceneClass = scene_class;
  c.SetEpisodeValue(-1);
}

const gfx::TalkControllerWords* TalkSystem::ActiveTalkWords() const {
  return controller_ ? controller_->PublishedBattleWords() : nullptr;
}

// Clearing the colour also stops the full-screen quad in DrawOverlay. Afterwards EndCode gives -1
// and ExitKind gives 0, so read how a talk ended before calling this. A second call only clears
// the colour again.
int32_t TalkSystem::Release() {
  overlay_.colour = 0;
  if (controller_) {
    controller_->Release();
    controller_.reset();
  }
  return 0;
}

void TalkSystem::SetOverlayColour(uint32_t colour) {
  overlay_.colour = colour;
  overlay_.priority = kOverlayPriority;
}

// Does nothing without a controller. Create puts the value back to -1, so it has to be set after a
// Start call, not before.
void TalkSystem::SetEpisodeValue(int32_t value) {
  if (controller_) controller_->SetEpisodeValue(value);
}

int32_t TalkSystem::StartModeTalkFor(int32_t scene_class, int32_t kind, int32_t chara, int32_t variant) {
  Create(scene_class);
  controller_->SelectTalkStyle(std::string(), 0);
  return FinishStart(TrySituation(*controller_, kind, chara, kTalkCodeMode, -1, -1, -1, variant));
}

int32_t TalkSystem::StartPreBattleTalkFor(int32_t scene_class, int32_t kind, int32_t chara, int32_t number40, int32_t number41,
                              int32_t variant) {
  Create(scene_class);
  controller_->SelectTalkStyle(std::string(), 1);
  return FinishStart(TrySituation(*controller_, kind, chara, kTalkCodePreBattle, number40,
                                  kTalkCodePreBattleAlt, number41, variant));
}

int32_t TalkSystem::StartPostBattleTalkFor(int32_t scene_class, int32_t kind, int32_t chara, int32_t number60,
                               int32_t number61, int32_t variant) {
  Create(scene_class);
  controller_->SelectTalkStyle(std::string(), 3);
  return FinishStart(TrySituation(*controller_, kind, chara, kTalkCodePostBattle, number60,
                                  kTalkCodePostBattleAlt, number61, variant));
}

int32_t TalkSystem::StartModeTalk(int32_t scene_class) {
  return StartModeTalkFor(scene_class, ModeKind(), ActiveChara(), TalkVariant());
}

int32_t TalkSystem::StartPreBattleTalk(int32_t scene_class) {
  // Without a current route entry there is no value for code 41: its short
  // file name is tried instead.
  return StartPreBattleTalkFor(scene_class, ModeKind(), ActiveChara(), RouteIndex() + 1,
                               battle::GameMode_GetCurrentStageId(), TalkVariant());
}

int32_t TalkSystem::StartPostBattleTalk(int32_t scene_class, int32_t extra) {
  return StartPostBattleTalkFor(scene_class, ModeKind(), ActiveChara(), RouteIndex() + extra,
                                battle::GameMode_GetCurrentStageId(), TalkVariant());
}

// Asks for the same codes and numbers in the same order as StartStageTalk, but opens the files
// itself and leaves the controller alone. A change to the choice of paths there has to be made
// here too.
bool StageTalkScriptExists() {
  const int32_t kind = ModeKind();
  const int32_t chara = ActiveChara();
  std::string path;
  if (BuildSituationTalkPath(kTalkCodeStage, kind, chara, RouteIndex() + 1, TalkVariant(), &path) &&
      TalkScriptExists(path))
    return true;
  path.clear();
  return BuildSituationTalkPath(kTalkCodeStageAlt, kind, chara, battle::GameMode_GetCurrentStageId(), TalkVariant(),
                                &path) &&
         TalkScriptExists(path);
}

int32_t TalkSystem::StartStageTalk(int32_t scene_class) {
  Create(scene_class);
  controller_->SelectTalkStyle(std::string(), 2);
  return FinishStart(TrySituation(*controller_, ModeKind(), ActiveChara(), kTalkCodeStage, RouteIndex() + 1,
                                  kTalkCodeStageAlt, battle::GameMode_GetCurrentStageId(), TalkVariant()));
}

int32_t TalkSystem::StartTalkFromFile(int32_t scene_class, const std::string& path) {
  Create(scene_class);
  controller_->SelectTalkStyle(path, 9);
  return FinishStart(controller_->SetScriptPath(path));
}

// Style and entry depend on two questions: is it code 90, and is it the boss rush kind or the one
// after it. Boss rush with code 90 gives style 7 and entry flag 1; another kind with code 80 gives
// style 4 and flag 0. Any code other than 90 counts as the first ending.
int32_t TalkSystem::StartEndingTalkFor(int32_t scene_class, int32_t kind, int32_t chara, int32_t variant, int32_t code) {
  Create(scene_class);
  CTalkController& c = *controller_;
  const bool special = kind == kTalkKindBossRush || kind == kTalkKindBossRush + 1;
  const bool after = code == kTalkCodeEnding90;
  c.SelectTalkStyle(std::string(), after ? (special ? 7 : 5) : (special ? 6 : 4));
  c.SelectEndingEntry(kind, after ? 1 : 0, chara);
  std::string path;
  // The story kind builds no path here, so FinishStart drops the controller and the call returns
  // 0.
  const bool found = kind != kTalkKindStory && BuildTalkScriptPath(kind, chara, code, variant, &path) &&
                     c.SetScriptPath(path);
  return FinishStart(found);
}

int32_t TalkSystem::StartEndingTalk80(int32_t scene_class) {
  return StartEndingTalkFor(scene_class, ModeKind(), ActiveChara(), TalkVariant(), kTalkCodeEnding80);
}

int32_t TalkSystem::StartEndingTalkForCurrentMode(int32_t scene_class) {
  return StartEndingTalkFor(scene_class, ModeKind(), ActiveChara(), TalkVariant(), kTalkCodeEnding90);
}

bool TalkScriptExists(const std::string& path) {
  core::CFileObj f;
  return !path.empty() && f.Open(path.c_str());
}

// Gives 4 for an ending name and 0 for others. The loop covers "_90_00." to "_90_99." with exactly
// two digits: "a_90_07.txt" matches at i = 7, "a_90_7.txt" does not match.
int32_t TalkNameEndingMark(const std::string& name) {
  if (name.find("_90.") != std::string::npos || name.find("_95.") != std::string::npos) return 4;
  for (int32_t i = 0; i < 100; ++i) {
    char pattern[16];
    std::snprintf(pattern, sizeof pattern, "_90_%02d.", i);
    if (name.find(pattern) != std::string::npos) return 4;
  }
  return 0;
}

// The returned change is the same for each kind; the kind is only remembered, for
// TalkKind_StartTalk and TalkKind_NextScene to act on later.
scene::SceneChange TalkSystem::Request(int32_t kind) {
  scene_requested_ = true;
  kind_ = kind;
  return scene::SceneChange::EnterVsScreen(1, 0);
}

scene::SceneChange TalkSystem::RequestTalkScene() { return Request(kTalkKindPreBattle); }
scene::SceneChange TalkSystem::RequestTalkSceneDefault() { return Request(kTalkKindDefault); }
scene::SceneChange TalkSystem::RequestTalkSceneIndexed(int32_t n) {
  // The cast keeps the low eight bits: 1 gives the second post-battle kind, 256 wraps to 0 and
  // gives the first.
  return Request(kTalkKindPostBattle + static_cast<uint8_t>(n));
}
void TalkSystem::ClearTalkSceneRequest() {
  scene_requested_ = false;
  kind_ = kTalkKindNoChange;
}

// A result of 1 does not prove that a talk is running: the first two kinds start nothing and still
// report success. Kinds without a case, the episode kind among them, give 0.
int32_t TalkSystem::TalkKind_StartTalk() {
  switch (kind_) {
    case kTalkKindNoChange:
    case kTalkKindDefault: return 1;
    case kTalkKindPreBattle: return StartPreBattleTalk(GetSceneStateClass());
    case kTalkKindPostBattle: return StartPostBattleTalk(GetSceneStateClass(), 0);
    case kTalkKindPostBattle + 1: return StartPostBattleTalk(GetSceneStateClass(), 1);
    default: return 0;
  }
}

// The request is spent by the first call, and later calls stay until a new request is made. kind_
// is kept, since SceneStep still chooses by it.
scene::SceneChange TalkSystem::TalkKind_NextScene() {
  if (!scene_requested_) return scene::SceneChange::Stay();
  scene_requested_ = false;
  switch (kind_) {
    case kTalkKindPreBattle: return scene::SceneChange::EnterVsScreen(1, 0);
    // The ending of the run's last talk (its kind word set).
    case kTalkKindPostBattle + 1: return scene::SceneChange::EnterEnding(1);
    case kTalkKindDefault:
    case kTalkKindEpisode:
    case kTalkKindPostBattle: return scene::SceneChange::EnterVsScreen(0, 0);
    // Any other kind leads nowhere: the talk's owner stays where it is.
    default: return scene::SceneChange::Stay();
  }
}

void TalkSystem::TalkKind_Release(int32_t /*what*/) {
  // The battle's talk resources (sound slots, cut-ins, the stage a talk
  // loaded) are not taken by a talk yet, so only the talk system goes.
  if (controller_) controller_->ReleaseSoundPlayers(true);
  Release();
}

// Also false when there is no controller or the load failed, so a caller waiting for the end has
// to ask LoadFailed as well.
bool TalkSystem::UpdateAndCheckEnd() {
  if (!controller_) return false;
  controller_->Update();
  return controller_->state == kStateEnded;
}

bool TalkSystem::LoadFailed() const { return controller_ && controller_->state == kStateLoadFailed; }

// A failed load shows plain black instead of the talk. The flag test leaves out bit 2: flags of 2
// draw no black, flags of 6 do because of the 4. The overlay colour comes after all of that and
// needs no controller; colour 0 means none.
int32_t TalkSystem::DrawOverlay() {
  CTalkController* c = controller_.get();
  if (c != nullptr && c->state != kStateIdle) {
    if (c->state == kStateLoadFailed) {
      Quad(kOpaqueBlack, 0);
    } else {
      if (c->loadKind != 0) scene::GetNowLoading().Draw();
      c->Draw();
      // Only the stage talk and a named file's talk without an ending mark
      // leave what lies behind them visible.
      if ((c->endFlags & (1 | 4 | 8 | 16 | 32)) != 0) Quad(kOpaqueBlack, 0);
    }
  }
  if (overlay_.colour != 0) Quad(overlay_.colour, overlay_.priority);
  return 0;
}

// The talk's own way out as a value: its end codes 7 and 8 lead to the
// title, in the mode's default; any other stays.
scene::SceneChange TalkSystem::ExitRequest() {
  if (!controller_) return scene::SceneChange::Stay();
  const int32_t code = controller_->endCode;
  if (code != 7 && code != 8) return scene::SceneChange::Stay();
  // This changes the global settings, so with end code 7 or 8 the call is more than a question.
  // Make it only when the returned change will be used.
  core::g_BtlSetting.ResetModeDefault();
  return scene::SceneChange::EnterTitle(1, code == 7 ? 10000 : 1);
}

// Here 0 stands both for no controller and for an end code without a mapping.
int32_t TalkSystem::ExitKind() const {
  if (!controller_) return 0;
  switch (controller_->endCode) {
    case 6: return 3;
    case 7: return 1;
    case 8: return 2;
    default: return 0;
  }
}

int32_t TalkSystem::EndCode() const { return controller_ ? controller_->endCode : -1; }

bool TalkSystem::IsExitToStory() const { return controller_ && controller_->endCode == 6; }

void TalkSystem::ResetWindowsKeepTime(bool reset_time) {
  CTalkController* c = controller_.get();
  if (c == nullptr) return;
  // Shows the whole message at once if its reveal has begun: 5 of 40 becomes 40, while a count of
  // 0 stays 0. The sound players are released in either case.
  if (reset_time && c->revealCount > 0) c->revealCount = c->revealTotal;
  c->ReleaseSoundPlayers(true);
}

bool TalkSystem::IsCharaLoadPending() const { return controller_ && controller_->charaLoadPending != 0; }

// The single numbers are exceptions and the last test is a range: 56 gives 0, 57 and above give 1.
// The talk scenes 26 to 30 give 0.
int32_t GetSceneStateClass() {
  const int32_t scene = scene::g_SceneControl.scene_no;
  if (scene == 20) return -1;
  if (scene == 43 || scene == 47 || scene == 48 || scene == 55 || scene > 56) return 1;
  return 0;
}

// For a name "x" and scene 3 the path ends in "/story/x/st_x_03.txt"; numbers from 100 up simply
// take more digits. An empty result means the name is missing or the number negative.
std::string StoryTalkPath(int32_t chara, int32_t scene_number) {
  std::string name;
  battle::BtlCharaTbl_CopyName(chara, &name);
  if (name.empty() || scene_number < 0) return std::string();
  char file[64];
  std::snprintf(file, sizeof file, "_%02d.txt", scene_number);
  return std::string(kTalkScriptFolder) + "/story/" + name + "/st_" + name + file;
}

scene::SceneChange TalkSystem::StartStoryTalkScene(int32_t chara, int32_t scene_number) {
  const std::string path = StoryTalkPath(chara, scene_number);
  // Checked before starting, because StartTalkFromFile resets the current talk even if the new one
  // then fails.
  if (path.empty() || !TalkScriptExists(path)) return scene::SceneChange::Stay();
  if (StartTalkFromFile(GetSceneStateClass(), path) == 0) return scene::SceneChange::Stay();
  scene_requested_ = false;
  kind_ = kTalkKindDefault;
  // The talk is started already: the scene runs it without starting one of
  // its own, which its entry code would ask for.
  return scene::SceneChange::Enter(kSceneModeTalk, 0);
}

// One step of a talk scene. The order matters: start, update, draw, choose the change, check the
// network session, release. Drawing and the exit questions read the controller, so it must still
// exist on the step in which the talk ends.
scene::SceneChange TalkSystem::SceneStep(scene::SceneSessionProvider& online) {
  using scene::SceneChange;
  bool finished = false;
  SceneChange change;
  const int32_t scene = scene::g_SceneControl.scene_no;
  if (core::SceneEntryCode != 0) {
    // What the sides' status lines said before belongs to what came before.
    battle::Btl_ClearSideTexts();
    // Cleared so that the talk is started once per entry and not on each step. An entry code of 0
    // means a talk started beforehand is simply run on, as StartStoryTalkScene arranges.
    core::SceneEntryCode = 0;
    int32_t started = 0;
    switch (scene) {
      case 26: started = StartModeTalk(GetSceneStateClass()); break;
      case 27: started = StartPreBattleTalk(GetSceneStateClass()); break;
      case 28: started = StartPostBattleTalk(GetSceneStateClass(), 0); break;
      case 29: started = StartPostBattleTalk(GetSceneStateClass(), 1); break;
      default: break;
    }
    // Covers both a talk without a script and a scene number without a case above, such as 30. The
    // update is then skipped.
    if (started == 0) {
      change = SceneChange::EnterVsScreen(0, 0);
      finished = true;
    }
  }
  CTalkController* c = controller_.get();
  if (!finished && c != nullptr) {
    c->Update();
    finished = c->state == kStateEnded;
    if (c->state == kStateLoadFailed) {
      // A talk that cannot load is skipped: the run goes on to the battle
      // preparation as after a talk that found no script.
      TalkKind_Release(1);
      return SceneChange::EnterVsScreen(0, 0);
    }
  }
  DrawOverlay();
  Quad(kTalkSceneBackdrop, 0);
  // The change is chosen only if the failed start above has not set one and the scene number is
  // still the one read at the top of the step.
  if (finished && scene != 1 && scene != 12 && change.Stays() && scene::g_SceneControl.scene_no == scene) {
    switch (kind_) {
      case kTalkKindNoChange: change = ExitRequest(); break;
      case kTalkKindDefault:
      case kTalkKindPreBattle:
        change = ExitRequest();
        if (change.Stays()) {
          // The run's opening is told: a lost first stage does not tell it
          // again.
          battle::GameMode_MarkOpeningTalkDone();
          // Boss rush passes 1 as the first argument, other modes 0.
          change = SceneChange::EnterVsScreen(BossRush() ? 1 : 0, 0);
        }
        break;
      case kTalkKindPostBattle:
        change = ExitRequest();
        if (change.Stays()) change = SceneChange::EnterVsScreen(0, 0);
        break;
      case kTalkKindEpisode:
        change = ExitRequest();
        if (!change.Stays()) break;
        // Must be asked while the controller exists. End code 6 gets this far because ExitRequest
        // answers only to 7 and 8.
        if (IsExitToStory()) {
          core::g_BtlSetting.ResetModeDefault();
          change = SceneChange::EnterSingleMenu(kEpisodeListEntry);
        } else {
          change = SceneChange::EnterVsScreen(0, 0);
        }
        break;
      default:
        core::g_BtlSetting.ResetModeDefault();
        change = SceneChange::EnterTitle(1);
        break;
    }
  }
  // A broken session overrides whatever change was chosen and ends the talk even in the middle.
  if (online.IsNetworkSessionBroken()) {
    change = online.LeaveBrokenNetworkSession();
    TalkKind_Release(1);
    return change;
  }
  if (finished) TalkKind_Release(1);
  return change;
}

// Takes only the numbers in 26 to 30 that are still free, so an earlier registration is kept. The
// object hands out its own pointer and has to outlive the use of these scenes.
void TalkScene::Register() {
  for (int32_t number = 26; number <= 30; ++number)
    if (scene::RegisteredScene(number) == nullptr) scene::RegisterScene(number, this);
}

}  // namespace talk
