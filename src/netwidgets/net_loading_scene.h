// The network menu's loading scene (namespace netwidgets): starts the full
// load of the resource set on its loader thread and shows the now-loading
// overlay until the load has been seen to end. The sub-screen switch owns
// one; game thread only.
#pragma once

#include <cstdint>

#include "netwidgets/net_resources.h"

namespace scene {
class CNowLoading;
}

namespace netwidgets {

class CNetworkMenuLoadingScene {
 public:
  CNetworkMenuLoadingScene(CNetworkMenuResourceData& resources, scene::CNowLoading& overlay)
      : resources_(resources), overlay_(overlay) {}
  virtual ~CNetworkMenuLoadingScene() = default;

  // Steps 0..31 without 23 on the loader thread: 1 when it started, 0 when
  // it could not (the next Update then reports done).
  int32_t Start(bool display_reset);
  // The overlay's frame, then the finish check: done once the load ended.
  void Update();
  void Draw();
  bool IsDone() const { return done_ != 0; }
  void ClearDone() { done_ = 0; }

 private:
  CNetworkMenuResourceData& resources_;
  scene::CNowLoading& overlay_;
  uint8_t done_ = 0;
};

// The overlay's draw layer while the loading scene shows it.
inline constexpr int32_t kNetLoadingOverlayLayer = 100;

}  // namespace netwidgets
