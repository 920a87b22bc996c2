/*
 * Covers the screen with up to three full-screen colour quads: the finish fade, the new round's
 * fade from black and the intro's cover. Two functions turn the battle's records into a colour or
 * an alpha, and the drawing function queues a quad for each cover that is not fully clear. No fade
 * state is kept here, so the same records give the same covers.
 */
#include "battle_view/round_fades.h"

#include <algorithm>

#include "battle/announcers.h"
#include "battle/battle_intro.h"
#include "battle/battle_result.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "gfx/draw_list.h"

namespace battle_view {

namespace {

constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 720;
constexpr int32_t kFadePriority = 1024;
constexpr uint8_t kFadeBlend = 1;
constexpr int32_t kFadeFull = 10000;

// The blend mode is shared drawing state, so the previous one is put back for whatever is drawn
// next.
void CoverQuad(uint32_t colour) {
  const uint8_t old_blend = gfx::SetDrawBlendMode(kFadeBlend);
  gfx::DrawColorQuad(nullptr, 0, 0, kScreenW, kScreenH, colour, colour, colour, colour, kFadePriority, 0);
  gfx::SetDrawBlendMode(old_blend);
}

}  // namespace

uint32_t FinishFadeColour(const battle::BtlResultRecord& r) {
  if (r.fade_active < 0) return 0;
  const uint32_t alpha = static_cast<uint32_t>(std::clamp(r.fade_alpha, 0, 255));
  return alpha << 24 | (r.fade_colour & 0xFFFFFFu);
}

// Frame 0 gives 255, frame 15 gives 255 - 4995 * 255 / 10000 = 128, and frame 30 gives 1; from
// frame 31 the cover is gone. A negative frame counts as 0, fully black.
int32_t RoundStartFadeAlpha(const battle::CBtlAnnounce_Round& round) {
  if (round.has_holder == 0 || round.active == 0 || round.kind == -3 || round.lesson_mode != 0) return 0;
  // Past the fade's length the product is not formed: a long round's frame
  // count would overflow it.
  if (round.frame > kFadeFull / kRoundFadeInStep) return 0;
  const int32_t fade = std::max(0, round.frame) * kRoundFadeInStep;
  return 255 - fade * 255 / kFadeFull;
}

void DrawRoundFades(const battle::BattleView& view) {
  const uint32_t finish = FinishFadeColour(view.Result());
  if ((finish >> 24) != 0) CoverQuad(finish);
  const int32_t start = RoundStartFadeAlpha(view.Record().ann_records.round);
  if (start > 0) CoverQuad(static_cast<uint32_t>(start) << 24);
  // A skipped entrance: its black, then the way back from it.
  const int32_t intro = battle::BtlIntro_CoverAlpha(view.Record().BtlIntro);
  if (intro > 0) CoverQuad(static_cast<uint32_t>(intro) << 24);
}

}  // namespace battle_view
