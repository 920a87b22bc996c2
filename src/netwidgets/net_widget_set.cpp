#include "netwidgets/net_widget_set.h"

#include "scene/now_loading.h"

namespace netwidgets {

void RestartNowLoadingOverlay(scene::CNowLoading& overlay, int32_t priority) {
  overlay.anime_priority = priority;
  overlay.alpha = 0;
  // Restart puts the fade back to its start and, with the animation
  // loaded, resets it with the new priority and no alpha.
  overlay.Restart();
}

}  // namespace netwidgets
