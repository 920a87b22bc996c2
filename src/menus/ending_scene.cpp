#include "menus/ending_scene.h"

#include <cstdio>

#include "audio/bgm_player.h"
#include "battle/game_mode_query.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "save/play_records.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_request.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"
#include "scene/select_cursor.h"
#include "talk/talk.h"

namespace menus {
namespace {

EndingSceneState g_ending;

constexpr uint32_t kPlaceholderFrames = 180;
constexpr uint32_t kPlaceholderGreen = 0xFF006400u;
constexpr int32_t kPlaceholderPriority = 500;
constexpr int32_t kModeKindSpecial1 = 6;
constexpr int32_t kModeKindSpecial2 = 7;
// The character whose second clear marks the repeat-clear ending.
constexpr int32_t kRepeatClearChara = 6;

void ReleaseBattle() {
  if (scene::SceneObject* battle = scene::RegisteredScene(scene::scene_no::kBattle)) battle->Release();
}

bool PlainArcade() { return core::g_BtlSetting.GetGameMode() == 0 && core::g_BtlSetting.GetSinglePlayKind() == 0; }

int32_t LocalSide() { return core::g_BtlSetting.GetMainSide(); }

void Enter(const battle::BattleView& battle, talk::TalkSystem& talk, save::sysdata::SysSaveData& sysdata) {
  save::RecordArcadeClearAndUnlocks(battle, sysdata);
  if (PlainArcade()) save::ArcadeClearAchievements();
  ReleaseBattle();
  audio::StopBgmIfPlaying();
  g_ending.frames = 0;
  g_ending.done = 0;
  const int32_t scene_class = talk::GetSceneStateClass();
  const int32_t kind = battle::GameMode_GetCurrentKind();
  // A boss rush whose last battle had its talk after it goes on from that
  // talk: its own ending talk would tell the run's end a second time.
  const bool after_talk = g_ending.postBattleTalkStarted == 1;
  g_ending.postBattleTalkStarted = 0;
  if (PlainArcade() && (kind == kModeKindSpecial1 || kind == kModeKindSpecial2) && !after_talk) {
    g_ending.talkRunning = talk.StartEndingTalk80(scene_class);
  } else {
    g_ending.talkRunning = talk.StartEndingTalkForCurrentMode(scene_class);
  }
  if (g_ending.talkRunning == 0) std::fprintf(stderr, "ending: no ending talk for this run (a placeholder shows)\n");
  core::SceneEntryCode = 0;
}

void DrawPlaceholder() {
  scene::DrawGuideText(100, 100, "Ending Scene !!!!", 0xFFFFFFFFu, kPlaceholderPriority);
  char line[64];
  const uint32_t f = g_ending.frames;
  std::snprintf(line, sizeof line, "%u:[%u:%u]", f, f / 60, (f % 60) * 100 / 60);
  scene::DrawGuideText(100, 120, line, 0xFFFFFFFFu, kPlaceholderPriority);
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kPlaceholderGreen, kPlaceholderGreen, kPlaceholderGreen,
                     kPlaceholderGreen, 0, 1);
}

// The repeat-clear ending is marked for character 6's second clear, unless
// the player left the talk through its menu.
void MarkRepeatClear(const talk::TalkSystem& talk, save::sysdata::SysSaveData& sysdata) {
  const int32_t code = talk.EndCode();
  if (code == 6 || code == 7 || code == 8) return;
  const int32_t chara = battle::GameMode_GetActiveChara();
  if (chara != kRepeatClearChara) return;
  const save::sysdata::CharaProgress* c = save::sysdata::Chara(sysdata, chara);
  if (c == nullptr || static_cast<uint32_t>(c->clear_record[0]) < 2) return;
  uint8_t& flag = sysdata.repeat_clear_ending;
  if (flag == 0) save::MarkSysDataSavePending();
  flag = 1;
}

void ReleaseAll(talk::TalkSystem& talk) {
  audio::StopBgmIfPlaying();
  talk.TalkKind_Release(1);
  ReleaseBattle();
}

// The ending reads no pad itself (its talk does): the step ignores the
// frame's menu input.
class EndingSceneObject : public scene::InputScene {
 public:
  EndingSceneObject(scene::SceneSessionProvider& online, const battle::BattleView& battle, talk::TalkSystem& talk,
                    save::sysdata::SysSaveData& sysdata)
      : online_(online), battle_(battle), talk_(talk), sysdata_(sysdata) {}
  scene::SceneChange Step(const scene::MenuInput& /*input*/) override {
    return EndingScene_Step(online_, battle_, talk_, sysdata_);
  }

 private:
  scene::SceneSessionProvider& online_;
  battle::BattleView battle_;
  talk::TalkSystem& talk_;
  save::sysdata::SysSaveData& sysdata_;
};

}  // namespace

const EndingSceneState& EndingScene() { return g_ending; }

void EndingScene_NotePostBattleTalk(bool tried) { g_ending.postBattleTalkStarted = tried ? 1 : 0; }

void ResetEndingScene() { g_ending = EndingSceneState{}; }

// The scene object keeps nothing of its own but the session it asks: any
// one steps the scene.
int32_t EndingScene_Update(scene::SceneSessionProvider& online, const battle::BattleView& battle, talk::TalkSystem& talk,
                           save::sysdata::SysSaveData& sysdata) {
  EndingSceneObject scene(online, battle, talk, sysdata);
  return scene.Update();
}

scene::SceneChange EndingScene_Step(scene::SceneSessionProvider& online, const battle::BattleView& battle,
                                    talk::TalkSystem& talk, save::sysdata::SysSaveData& sysdata) {
  if (core::SceneEntryCode != 0) Enter(battle, talk, sysdata);
  if (g_ending.talkRunning == 1) {
    const bool ended = talk.UpdateAndCheckEnd();
    // A talk whose pictures cannot load is over: the run goes on rather
    // than waiting on a black screen.
    if (ended || talk.LoadFailed() || talk.Controller() == nullptr) g_ending.done = 1;
    talk.DrawOverlay();
  } else {
    if (g_ending.frames > kPlaceholderFrames) g_ending.done = 1;
    ++g_ending.frames;
    DrawPlaceholder();
  }
  bool broken = false;
  scene::SceneChange change;
  if (online.IsNetworkSessionBroken()) {
    // Leaving a broken session takes the game to the title.
    change = online.LeaveBrokenNetworkSession();
    broken = true;
  }
  if (g_ending.done == 0 && !broken) return scene::SceneChange::Stay();
  if (!broken) {
    scene::GetAppCredit().players[LocalSide() != 0 ? 1 : 0].Reset();
    MarkRepeatClear(talk, sysdata);
    const int32_t next = scene::g_SceneWords.ending_kind != 0 ? scene::g_SceneWords.ending_kind : 19;
    change = scene::SceneChange::Enter(next);
  }
  ReleaseAll(talk);
  return change;
}

std::unique_ptr<scene::SceneObject> MakeEndingScene(scene::SceneSessionProvider& online, const battle::BattleView& battle,
                                                    talk::TalkSystem& talk, save::sysdata::SysSaveData& sysdata) {
  return std::make_unique<EndingSceneObject>(online, battle, talk, sysdata);
}

}  // namespace menus
