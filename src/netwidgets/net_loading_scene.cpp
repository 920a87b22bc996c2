/*
 * Runs the resource load behind the now-loading overlay: Start clears done_ and begins the load,
 * and Update steps the overlay before polling for the end.
 */
#include "netwidgets/net_loading_scene.h"

#include "scene/now_loading.h"

namespace netwidgets {

int32_t CNetworkMenuLoadingScene::Start(bool display_reset) {
  done_ = 0;
  overlay_.anime_priority = kNetLoadingOverlayLayer;
  resources_.StepList() = NetLoadingSceneStepList();
  return resources_.StartLoad(display_reset);
}

void CNetworkMenuLoadingScene::Update() {
  overlay_.Update();
  if (resources_.PollLoadFinished()) done_ = 1;
}

void CNetworkMenuLoadingScene::Draw() { overlay_.Draw(); }

}  // namespace netwidgets
