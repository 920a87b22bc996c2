/*
 * Times and draws the black pause between screens on the shared scene clock. ResetBlackoutScreen
 * has to come first, because it zeroes the seconds that BlackInterval_IsDone compares; nothing
 * here advances them. The voice functions pass straight through to the one system voice player.
 */
#include "screens/black_interval.h"

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sys_voice_player.h"
#include "gfx/draw_list.h"
#include "scene/scene_control.h"

namespace screens {
namespace {

constexpr int32_t kPauseSe = 155;
constexpr int32_t kOtherPauseSe = 153;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

}  // namespace

void ResetBlackoutScreen(int32_t kind) {
  scene::SceneWords& w = scene::g_SceneWords;
  w.clock_frames = 0;
  w.clock_seconds = 0.0f;
  audio::StopBgmIfPlaying();
  audio::SysVoicePlayer_StopAndRelease();
  audio::SoundEffectManager().PlayNormal(kind == 1 ? kPauseSe : kOtherPauseSe);
  w.clock_sub = 0;
  w.clock_sub_running = 1;
}

// The compare is strict: a clock at exactly 2.5 still counts as pausing.
bool BlackInterval_IsDone() { return scene::g_SceneWords.clock_seconds > 2.5f; }

void BlackInterval_DrawBlack() {
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, 0, 1);
}

void SysVoicePlayer_Step() { audio::SysVoicePlayer_Update(); }

bool SysVoicePlayer_IsBusy() { return audio::SysVoicePlayer_IsBusy(); }

void SysVoicePlayer_StopLoader() { audio::SysVoicePlayer_Stop(); }

void BlackInterval_Release() { audio::SysVoicePlayer_Stop(); }

}  // namespace screens
