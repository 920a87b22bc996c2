/*
 * Draws what lies over a training battle while a match is sought: the message window, the matching
 * screen while it runs, and a black fade queued last.
 */
#include "netmenu/net_training_overlay.h"

#include <algorithm>

#include "gfx/draw_list.h"
#include "netmenu/matching_screen.h"
#include "netwidgets/net_text_cells.h"

namespace netmenu {

namespace {

// The training-wait table among the widget kit's cell tables.
constexpr int32_t kTrainingWaitCells = 14;

}  // namespace

std::string TrainingWaitOverlay::Line(int32_t row) const {
  const char* cell = cells_.TableCell(kTrainingWaitCells, row);
  // A missing cell becomes an empty string, because building a std::string from a null pointer is
  // undefined.
  return cell != nullptr ? cell : "";
}

void TrainingWaitOverlay::OpenPrompt() { window_.OpenWaitPrompt(); }

void TrainingWaitOverlay::OpenSearchMessage(int32_t dialog_id) { window_.OpenResultNotice(dialog_id); }

void TrainingWaitOverlay::Draw(bool paused, MatchingScreen* matching, int32_t fade_alpha) {
  window_.Draw(paused);
  if (matching != nullptr && matching->running()) matching->Draw(kTrainingOverlayLayer);
  if (fade_alpha <= 0) return;
  // The alpha goes into the top byte over black, so 128 gives 0x80000000. Without the clamp, 256
  // would shift out of the 32 bits and leave the fade fully transparent.
  const uint32_t colour = static_cast<uint32_t>(std::min(fade_alpha, 255)) << 24;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, colour, colour, colour, colour, kTrainingFadeLayer, 1);
}

}  // namespace netmenu
