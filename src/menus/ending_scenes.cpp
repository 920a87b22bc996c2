#include "menus/ending_scenes.h"

#include <memory>
#include <string>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/data/chara_table.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "gfx/bmfont.h"
#include "input/pad_input.h"
#include "match/continue_scene.h"
#include "menus/vs_record_text.h"
#include "scene/credit_service.h"

namespace menus {
namespace {

constexpr int32_t kEndOfRunMusic = 83;
constexpr int32_t kEndingVoiceFrame = 20;
constexpr int32_t kVoiceVolumeType = 1;

struct ScriptScene {
  ScriptSceneState state;
  core::CSqScriptHandle script;
  const char* path;
  const char* name;
  const char* table;
};
ScriptScene g_game_over{{}, {}, "./grpdat/Continue/gameover.txt", "CScene_GameOver", "SceneGameOverFunc"};
ScriptScene g_game_clear{{}, {}, "./grpdat/Continue/gameclear.txt", "CScene_GameClear", "SceneGameClearFunc"};
int32_t g_game_clear_chara = -1;
std::unique_ptr<audio::CSoundEffect_Element> g_ending_voice;

// The script goes into the shared machine on the game thread, where every
// other script call runs; the loader thread only marks the scene loaded.
void Init(ScriptScene& s) {
  s.state.running = true;
  s.state.frames = 0;
  s.script.Release();
  core::CSquirrel* vm = core::BattleScript_GetVM();
  if (vm != nullptr && s.script.Load(vm, s.path, s.name)) s.script.CallFunction(s.table, "Initialize");
  audio::StopBgmIfPlaying();
  audio::LoadBgm(kEndOfRunMusic);
  audio::StartBgm();
}
void Update(ScriptScene& s) {
  if (!s.state.running) return;
  ++s.state.frames;
  if (s.script.IsLoaded()) s.script.CallFunction(s.table, "Update");
}
void Finalize(ScriptScene& s) {
  if (s.script.IsLoaded()) s.script.CallFunction(s.table, "Finalize");
  s.script.Release();
  if (s.state.running) audio::StopBgmIfPlaying();
  s.state.running = false;
  s.state.loaded = false;
}
// Without its script a scene has ended once it has run a frame: waiting for
// an answer nobody gives would hold the player there for good.
int32_t SceneEnd(ScriptScene& s) {
  if (!s.state.running) return 0;
  if (!s.script.IsLoaded()) return s.state.frames > 0 ? 1 : 0;
  const Sqrat::Object f = s.script.GetTableMember(s.table, "GetSceneEnd");
  if (f.IsNull()) return s.state.frames > 0 ? 1 : 0;
  return match::CallScriptIntFunction(&s.script, s.table, "GetSceneEnd", 1);
}

void DrawCaption(const char* text, int32_t y) {
  if (gfx::CBMFont* font = gfx::GetBMFont(-1); font != nullptr && text != nullptr && *text != '\0')
    font->DrawTextCentered(nullptr, 640, y, text, 0xFFFFFFFFu, 10);
}

}  // namespace

bool GameOverScene_Load() {
  g_game_over.state.loaded = true;
  return true;
}
void GameOverScene_Init() { Init(g_game_over); }
void GameOverScene_Update() {
  Update(g_game_over);
  if (!g_game_over.state.running) return;
  if (g_game_over.script.IsLoaded()) g_game_over.script.CallFunction(g_game_over.table, "Render");
  DrawCaption(VsText("EN_GAMEOVER"), 340);
}
int32_t GameOverScene_GetSceneEnd() { return SceneEnd(g_game_over); }
void GameOverScene_Finalize() { Finalize(g_game_over); }
const ScriptSceneState& GameOverSceneState() { return g_game_over.state; }

void GameClearScene_SetChara(int32_t chara) { g_game_clear_chara = chara; }

bool GameClearScene_Load() {
  g_game_clear.state.loaded = true;
  g_ending_voice.reset();
  std::string name;
  if (g_game_clear_chara >= 0 && battle::BtlCharaTbl_CopyName(g_game_clear_chara, &name) && !name.empty()) {
    g_ending_voice = audio::CSoundEffect_Element::Create(&audio::SoundEffectManager());
    if (g_ending_voice) {
      const std::string path = "./se/ending_se/" + name + "/" + name + "_00_4200";
      g_ending_voice->LoadFile(path.c_str());
    }
  }
  return true;
}
void GameClearScene_Init() { Init(g_game_clear); }
void GameClearScene_Update() {
  if (g_game_clear.state.running && g_game_clear.state.frames == kEndingVoiceFrame && g_ending_voice) {
    g_ending_voice->volume_type = kVoiceVolumeType;
    g_ending_voice->Play(nullptr);
  }
  Update(g_game_clear);
}
void GameClearScene_Render() {
  if (!g_game_clear.state.running) return;
  // The picture is the script's own.
  if (g_game_clear.script.IsLoaded()) g_game_clear.script.CallFunction(g_game_clear.table, "Render");
}
int32_t GameClearScene_GetSceneEnd() { return SceneEnd(g_game_clear); }
void GameClearScene_Finalize() {
  Finalize(g_game_clear);
  g_ending_voice.reset();
}
const ScriptSceneState& GameClearSceneState() { return g_game_clear.state; }

// The common skip test of the end-of-run scenes and the demos: a start the
// credit service holds, or any pad's start or decide on the frame it goes
// down (a press held over from the screen before skips nothing; directions
// never skip).
bool IsSkipRequested() {
  if (scene::GetAppCredit().IsCoinOrStart()) return true;
  input::CPadSnapshot s;
  if (!s.ReadAllPads() || s.source == nullptr) return false;
  return s.TestStartButton(1) || s.IsDecidePushed(1);
}

void ResetEndingScenes() {
  Finalize(g_game_over);
  Finalize(g_game_clear);
  g_game_over.state = ScriptSceneState{};
  g_game_clear.state = ScriptSceneState{};
  g_ending_voice.reset();
  g_game_clear_chara = -1;
}

}  // namespace menus
