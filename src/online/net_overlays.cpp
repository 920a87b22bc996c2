/*
 * Plays the online screens' menu cues from one sound list and runs the shared now-loading overlay;
 * UpdateAndDraw advances and draws it without looking at the state Switch keeps.
 */
#include "online/net_overlays.h"

#include "audio/se_manager.h"
#include "scene/now_loading.h"

namespace online {

namespace {

bool PlayNormalCue(int32_t cue) { return audio::SoundEffectManager().Play("normal_se", cue, nullptr); }

}  // namespace

void NetLoadingOverlay::UpdateAndDraw() {
  overlay_.Update();
  overlay_.Draw();
}

void NetLoadingOverlay::Switch(bool on) {
  if (on && !on_) overlay_.StartShown();
  on_ = on;
}

bool NetSound_Decide() { return PlayNormalCue(kNetCueDecide); }
// Shares the decision cue's number, so changing that number changes both sounds.
bool NetSound_Accept() { return PlayNormalCue(kNetCueDecide); }
bool NetSound_Ready() { return PlayNormalCue(kNetCueReady); }
bool NetSound_Cursor() { return PlayNormalCue(kNetCueCursor); }
bool NetSound_System() { return PlayNormalCue(kNetCueSystem); }

void CDebugColorTile::Clear() {
  tiles_.clear();
  count_ = 0;
}

}  // namespace online
