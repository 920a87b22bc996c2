/*
 * Turns the frames a pause button has been held into a fade level and queues the matching notice,
 * and also queues the black quad of the leave fade. DrawPlayerPauseNotice asks PauseNoticeAlpha
 * first and stops on a negative answer, so its own division by total is never reached with total
 * at zero.
 */
#include "battle_view/pause_notice.h"

#include <cstdio>

#include "battle_view/battle_fonts.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"

namespace battle_view {

namespace {

constexpr int32_t kNoticePriority = 752;
constexpr int32_t kNoticeFirstFrame = 4;
constexpr int32_t kBarX = 590, kBarY = 158, kBarW = 100, kBarH = 6;

void Quad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 0);
}

}  // namespace

// The early return also keeps total from being zero in the division. With total 30, count 4 gives
// 255 - 221 = 34 and count 30 gives 255.
int32_t PauseNoticeAlpha(int32_t count, int32_t total) {
  if (total < kNoticeFirstFrame || count < kNoticeFirstFrame || count > total) return -1;
  return 255 + (count - total) * 255 / total;
}

void DrawPlayerPauseNotice(int32_t player, int32_t count, int32_t total) {
  const int32_t a = PauseNoticeAlpha(count, total);
  if (a < 0) return;
  const uint32_t alpha = static_cast<uint32_t>(a) << 24;
  const uint32_t white = alpha | 0xFFFFFFu;
  if (player >= 0) {
    char text[32];
    std::snprintf(text, sizeof text, "PLAYER %d PAUSE", player + 1);
    if (gfx::CBMFont* font = FindBMFontSlot20()) {
      font->DrawTextCentered(nullptr, 640, 130, text, white, kNoticePriority);
    }
  }
  // The bar, then a black frame round it, then a white one round that.
  Quad(kBarX, kBarY, count * kBarW / total, kBarH, white, kNoticePriority);
  // All three quads share one priority, so only the order they are queued in can layer them.
  Quad(kBarX - 2, kBarY - 2, kBarW + 4, kBarH + 4, alpha, kNoticePriority);
  Quad(kBarX - 4, kBarY - 4, kBarW + 8, kBarH + 8, white, kNoticePriority);
}

void DrawLeaveFadeQuad() { Quad(0, 0, 1280, 720, 0xFF000000u, 0); }

}  // namespace battle_view
