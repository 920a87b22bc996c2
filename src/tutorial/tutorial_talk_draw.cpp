// The talk reader's drawing: the message window sliding in from the right
// (and out to the left, or in from the left when the player went back),
// the talk box from the left, the key guide while a message waits, and the
// pulsing highlight box.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/system_text.h"
#include "gfx/draw_list.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "tutorial/message_text.h"
#include "tutorial/screen_pieces.h"
#include "tutorial/tutorial_talk.h"

namespace tutorial {
namespace {

constexpr int32_t kSlide = 48;
constexpr int32_t kGuideY = 550;

// 48 d^2 with d = 1 - alpha / 255: how far a window still has to slide.
int32_t SlideOffset(int32_t alpha) {
  // Squaring makes the slide slow down as the window settles: alpha 0 gives 48, 128 gives 11 and
  // 255 gives 0.
  const float d = 1.0f - static_cast<float>(alpha) / 255.0f;
  return static_cast<int32_t>(static_cast<float>(kSlide) * d * d);
}

uint32_t White(int32_t alpha) { return (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24) | 0xFFFFFFu; }

}  // namespace

int32_t TalkHighlightX(const CTutorialTalkReader& reader, int32_t playerSide) {
  // Kinds 0 and 1 point at things that sit on the player's side.
  const int32_t* box = reader.Place().highlight;
  const int32_t kind = box[1];
  // Mirrors the box within a width of 1280, taking off its own width because x is the left edge: x
  // 100 and width 200 give 980.
  if ((kind == 0 || kind == 1) && playerSide == 1) return 1280 - box[4] - box[2];
  return box[2];
}

int32_t CTutorialTalkReader::Draw(MessageTextOps& ops, int32_t playerSide, int32_t cockpitPriority) {
  if (!IsPlaying()) return 0;
  const int32_t p = draw_priority;
  // The window remembers its own item, so its text stays on screen while the reader has already
  // moved on to a wait or a voice.
  const CTutorialTalk_Item* shown = Item(place_->message.shown);
  if (shown != nullptr && shown->kind == kTalkItemMessage) {
    const int32_t a = place_->message.alpha;
    const int32_t slide = SlideOffset(a);
    // At alpha 0 the window stands at 52 when it comes from the left and at 148 when it comes from
    // the right.
    const bool from_left = place_->came_back != 0 || place_->message.state == kTalkWindowFadeOut;
    const int32_t x = from_left ? kTalkMessageX - slide : kTalkMessageX + slide;
    DrawMessageTextWith(ops, kTalkMessageY, x, kTalkMessageW, shown->text.c_str(), White(a), 0, 255, p + 2);
    // The moving mark and the page count show only at full alpha. The first fade-out step drops it
    // to 239, so they vanish as soon as the window starts to leave.
    if (a == 255) {
      static const int32_t kBob[10] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1};
      // Each entry lasts two frames, so the bob repeats every 20 frames; item_frames 10 gives the
      // lowest point, 5 pixels down.
      const int32_t b = kBob[(place_->item_frames / 2) % 10];
      const int32_t bottom = kTalkMessageY + kTalkMessageH - 24;
      DrawMessageTextWith(ops, bottom + b, x + kTalkMessageW - 96, 0, ScreenText(142), White(a), 0, 255, p + 2);
      char pages[32];
      std::snprintf(pages, sizeof pages, "%2d/%2d", place_->page, place_->page_count);
      DrawMessageTextWith(ops, bottom, x + kTalkMessageW - 64, 0, pages, White(a), 0, 255, p + 2);
    }
    scene::DrawSystemPanel(x, kTalkMessageY, kTalkMessageW, kTalkMessageH, White(a), p + 1);
  }
  const CTutorialTalk_Item* line = Item(place_->talk_box.shown);
  if (line != nullptr && line->kind == kTalkItemTalk) {
    const int32_t a = place_->talk_box.alpha;
    const int32_t x = kTalkBoxX - SlideOffset(a);
    DrawMessageTextWith(ops, kTalkBoxY, x, kTalkBoxW, line->text.c_str(), White(a), 0, 255, p + 2);
    // Scales the window's alpha so that the panel behind the line goes no higher than 200 when the
    // text is at 255.
    ScreenRect(x - 8, kTalkBoxY - 8, kTalkBoxW + 16, kTalkBoxH + 16, (static_cast<uint32_t>(a * 200 / 255) << 24) | 0x006400u,
         p + 1);
  }
  if (place_->message.state >= kTalkWindowFadeIn && place_->message.state <= kTalkWindowWaiting) {
    char guide[256];
    std::snprintf(guide, sizeof guide, "%%START%%%s %%OK%%%s", ScreenText(128), ScreenText(129));
    // Only asks whether an earlier message exists and moves nothing, so the cancel hint is missing
    // on the first message.
    if (GoBack(false)) {
      const size_t n = std::strlen(guide);
      std::snprintf(guide + n, sizeof guide - n, " %%CANCEL%%%s", ScreenText(130));
    }
    scene::DrawGuideLine(640, kGuideY, 2, guide, 0xFFFFFFFFu, p + 2, place_->item_frames);
  }
  if (place_->highlight[0] != 0 && place_->highlight[1] >= 0 && place_->highlight[1] <= 3) {
    const int32_t kind = place_->highlight[1];
    const int32_t x = TalkHighlightX(*this, playerSide);
    const int32_t y = place_->highlight[3], w = place_->highlight[4], h = place_->highlight[5];
    int32_t v = place_->highlight_frames % 30;
    // Rises from 0 to 16, then falls: frame 17 gives 15 and frame 29 gives 3, after which the
    // count wraps to 0.
    if (v > 16) v = 32 - v;
    const int32_t hp = cockpitPriority + 10;
    if (kind == 1 || kind == 3) {
      // The frame's alpha runs between 64 and 192, so it stays visible at its dimmest; the filled
      // box below runs from 0 to 128.
      const uint32_t c = (static_cast<uint32_t>(std::clamp((v + 8) * 8, 0, 255)) << 24) | 0xFFFF00u;
      // The four strips each stop 5 pixels short of a corner that the next one covers. They do not
      // overlap, so the translucent corners are not blended twice.
      ScreenRect(x, y, w - 5, 5, c, hp);
      ScreenRect(x, y + 5, 5, h - 5, c, hp);
      ScreenRect(x + 5, y + h - 5, w - 5, 5, c, hp);
      ScreenRect(x + w - 5, y, 5, h - 5, c, hp);
    } else {
      ScreenRect(x, y, w, h, (static_cast<uint32_t>(std::clamp(v * 8, 0, 255)) << 24) | 0xFFFFFFu, hp);
    }
  }
  return 1;
}

}  // namespace tutorial
