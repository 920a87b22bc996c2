#include "scene/scene_procedures.h"

#include <utility>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_fade.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"

SceneProcedures g_SceneProcedures;

void ClearSceneProcedures() { g_SceneProcedures = SceneProcedures{}; }

void IdleStartUpScene_Update() {
  if (SceneEntryCode != 0) {
    // Nothing to load yet: the loader counts as joined from the start, so a
    // shutdown here has nothing to wait for.
    g_SceneWords.startup_loader_joined = 1;
    SceneEntryCode = 0;
  }
}

namespace {

class IdleStartUpScene : public SceneObject {
 public:
  int32_t Update() override {
    IdleStartUpScene_Update();
    return 1;
  }
};

template <class F, class G>
void Fill(F& slot, G&& fn) {
  if (!slot) slot = std::forward<G>(fn);
}

}  // namespace

void InstallBuiltInScenes() {
  SceneProcedures& p = g_SceneProcedures;
  static IdleStartUpScene idle_start_up;
  if (RegisteredScene(scene_no::kStartUp) == nullptr) RegisterScene(scene_no::kStartUp, &idle_start_up);
  // The sound layer's per-frame upkeep and the calls scenes make into it.
  Fill(p.UpdateSoundRequests, [] { SoundEffectManager().UpdateSoundRequests(); });
  Fill(p.ClearPlayRequests, [] { SoundEffectManager().ClearPlayRequests(); });
  Fill(p.CSoundProc_Fade_Bgm, [] { GetBgmFade().Step(); });
  Fill(p.CSoundProc_Fade_SE, [](int32_t type) {
    CSoundProc_Fade_SE* fade = GetSeFade(type);
    return fade != nullptr && fade->Step();
  });
  Fill(p.ApplyBgmVolume, [] { ApplySoundOptionVolumes(); });
  Fill(p.StopBgmIfPlaying, [] { StopBgmIfPlaying(); });
  Fill(p.PlayNormalSe, [](int32_t element) { SoundEffectManager().PlayNormal(element); });
  Fill(p.StopNormalSeAll, [] {
    int32_t index = -1;
    if (SoundEffectManager().FindListByName("normal_se", &index) != nullptr) {
      SoundEffectManager().StopEffect(index, -1, 0);
    }
  });
  Fill(p.SetSoundAttractFlag, [](int32_t flag) { SetSoundAttractFlag(flag); });
  // The now-loading overlay; its picture is read on the first restart.
  Fill(p.CNowLoading_Restart, [] {
    CNowLoading& n = GetNowLoading();
    n.Load();
    n.cover_flag = 1;
    n.Restart();
  });
  Fill(p.CNowLoading_Update, [] { GetNowLoading().Update(); });
  Fill(p.CNowLoading_Draw, [] { GetNowLoading().Draw(); });
}
