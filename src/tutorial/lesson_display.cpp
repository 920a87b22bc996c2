/*
 * Draws what a lesson puts on the screen: its title, the list of steps, the talk's header, the
 * assist or playback line and the button guide. DrawLessonHud is the entry for a frame: it asks
 * LessonHud_View which parts are wanted, then draws each from the tutorial manager's lesson and
 * round state. Text and icon helpers return the width they take up, and with colour 0 they serve
 * as a measuring pass. Centred and right-aligned parts are therefore laid out twice, first to
 * measure and then to draw.
 */
#include "tutorial/lesson_display.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "battle/battle_state.h"
#include "core/battle_setting.h"
#include "core/system_text.h"
#include "gfx/draw_list.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "tutorial/lesson_set.h"
#include "tutorial/message_text.h"
#include "tutorial/screen_pieces.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"

namespace tutorial {
namespace {

constexpr int32_t kScreenW = 1280;
constexpr int32_t kBannerPriority = 710;
constexpr int32_t kTextPriority = 709;
constexpr int32_t kFramePriority = 707;
// The pad configurations' entry of the shortcut button (FN1).
constexpr int32_t kShortcutButtonEntry = 10;

// Takes the alpha from one colour and the rest from the other, so text and outline fade along with
// the colour the caller passes.
uint32_t WithAlphaOf(uint32_t colour, uint32_t rgb) { return (colour & 0xFF000000u) | (rgb & 0xFFFFFFu); }

// The three-piece plate behind a title: caps 64 x 48, the middle stretched.
void TitlePlate(int32_t x, int32_t y, int32_t w, int32_t priority) {
  // The caps lie outside the given span: the plate covers x - 64 to x + w + 64, so x and w are
  // those of the text alone.
  Cell0(x - 64, y, 64, 48, 0, 0, 64, 48, 0xFFFFFFFFu, priority);
  Cell0(x, y, w, 48, 64, 0, 384, 48, 0xFFFFFFFFu, priority);
  Cell0(x + w, y, 64, 48, 448, 0, 64, 48, 0xFFFFFFFFu, priority);
}

}  // namespace

// ---- icons and marks ----

int32_t LessonIcons_DrawFilter(int32_t filter, int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  // The width comes back even when colour 0 draws nothing, which keeps the measuring pass equal to
  // the drawing pass. Filters count from 1, so filter 1 takes the sheet row at 80.
  if (filter <= 0) return 0;
  if (colour != 0) Cell0(x, y, 80, 32, 0, 48 + 32 * filter, 80, 32, colour, priority);
  return 80;
}

int32_t LessonIcons_DrawItemType(int32_t index, int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  // Unlike the filters, item types count from 0: index 0 is a valid icon, in the row at 80, and
  // only a negative index takes no room.
  if (index < 0) return 0;
  if (colour != 0) Cell0(x, y, 144, 32, 112, 80 + 32 * index, 144, 32, colour, priority);
  return 144;
}

int32_t LessonIcons_DrawItemTypes(int32_t bits, int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  if (bits <= 0) return 0;
  // The running width places each icon directly after the one before, without a gap for an unset
  // bit. Bits 5 draw types 0 and 2 at x and x + 144 and return 288.
  int32_t w = 0;
  for (int32_t b = 0; b < 4; ++b)
    if ((bits & (1 << b)) != 0) w += LessonIcons_DrawItemType(b, x + w, y, colour, priority);
  return w;
}

void DrawLessonStatusMark(int32_t status, int32_t x, int32_t y, uint32_t colour, int32_t priority) {
  if (colour == 0) return;
  uint32_t c = colour;
  // Status 10 tints the mark green by quartering red and blue while alpha and green stay:
  // 0xFFFFFFFF becomes 0xFF3FFF3F.
  if (status == 10) {
    const uint32_t r = ((c >> 16) & 0xFF) / 4, b = (c & 0xFF) / 4;
    c = (c & 0xFF00FF00u) | (r << 16) | b;
  }
  Cell0(x, y, 32, 32, status == 0 ? 480 : 448, 144, 32, 32, c, priority);
}

// ---- the title line ----

void TutorialLesson_GetNumber(const CTutorialChara& set, int32_t lesson, int32_t* group, int32_t* place) {
  *group = 0;
  *place = 0;
  const CTutorialInfo_Item* item = set.GetLesson(lesson);
  if (item == nullptr) return;
  const std::vector<CTutorialInfo_Menu>& menus = set.Info().menus;
  for (size_t i = 0; i < menus.size(); ++i)
    if (menus[i].category == item->category) {
      *group = static_cast<int32_t>(i) + 1;
      break;
    }
  // The place is counted among the lessons of the same category up to and including this one. With
  // categories 1, 2, 1 the lesson at index 2 gets place 2. A category without a menu leaves the
  // group at 0, but the place is still counted.
  for (int32_t i = 0; i <= lesson; ++i) {
    const CTutorialInfo_Item* other = set.GetLesson(i);
    if (other != nullptr && other->category == item->category) ++*place;
  }
}

std::string TutorialLesson_FormatNumber(const CTutorialChara& set, int32_t lesson, bool padded) {
  int32_t group = 0, place = 0;
  TutorialLesson_GetNumber(set, lesson, &group, &place);
  char out[32];
  if (!padded) {
    std::snprintf(out, sizeof out, "%d-%d:", group, place);
  } else if (place < 10) {
    // The extra leading space makes up for the missing digit, so for groups below 100 and places
    // below 100 the padded form has six characters: "  1-3:" and " 1-12:".
    std::snprintf(out, sizeof out, " %2d-%d:", group, place);
  } else {
    std::snprintf(out, sizeof out, "%2d-%d:", group, place);
  }
  return out;
}

std::string TutorialMenu_GetLessonTitle(const CTutorialChara& set, int32_t lesson) {
  const CTutorialInfo_Item* item = set.GetLesson(lesson);
  if (item == nullptr) return std::string();
  if (!item->title.empty()) return item->title;
  // A lesson without a title is shown by its index, which counts from 0, and its explanation in
  // brackets.
  return "#" + std::to_string(lesson) + "[" + item->explanation + "]";
}

// Returns the width of the whole line, and with colour 0 only measures it. Both passes need the
// same lesson, status and flags, or the centred result is off.
int32_t DrawLessonTitleText(MessageTextOps& ops, const CTutorialChara& set, int32_t lesson, int32_t status, int32_t x,
                            int32_t y, uint32_t colour, int32_t priority, int32_t flags) {
  const CTutorialInfo_Item* item = set.GetLesson(lesson);
  if (item == nullptr) return 0;
  const uint32_t text_colour = WithAlphaOf(colour, 0xFFFFFF);
  const uint32_t outline = (flags & kTitleOutlined) != 0 ? WithAlphaOf(colour, 0x000000) | 0x010101u : 0;
  int32_t width = 0, text_x = 0;
  if ((flags & kTitleNoFilterIcon) == 0) {
    // With an 80-pixel filter icon the text starts at x + 104 and the width so far is 120. The
    // width stays 16 ahead of the text's end, which leaves a margin on the right to match the one
    // on the left.
    const int32_t icon = LessonIcons_DrawFilter(item->filter, x + 16, y - 6, colour, priority);
    text_x = x + icon + 24;
    width = icon + 40;
  } else {
    text_x = x + 16;
    width = 32;
  }
  std::string text;
  if ((flags & kTitleNoNumber) == 0) text = TutorialLesson_FormatNumber(set, lesson, (flags & kTitlePlainNumber) == 0);
  text += TutorialMenu_GetLessonTitle(set, lesson);
  const int32_t advance =
      DrawMessageTextWith(ops, y - 2, text_x, 0, text.c_str(), colour == 0 ? 0 : text_colour, outline, 255,
                          priority + 1);
  width += advance;
  if ((flags & kTitleNoItemType) == 0) {
    const int32_t icons = LessonIcons_DrawItemTypes(item->itemtype, text_x + advance + 8, y - 6, colour, priority);
    if (icons > 0) width += icons + 8;
  }
  if ((flags & kTitleNoStatus) == 0) {
    // The mark hangs to the left of x, yet the width grows by 32 whether or not there is a mark,
    // so a status change does not shift a centred title.
    if (status != 0) DrawLessonStatusMark(status, x - 18, y - 8, colour, priority);
    width += 32;
  }
  return width;
}

// ---- the header and the step list ----

void LessonHeader_DrawTitleBanner(MessageTextOps& ops, const CTutorialManager& manager, int32_t y) {
  const CTutorialChara* set = manager.GetLessonSet();
  if (set == nullptr || manager.GetCurrentLesson() == nullptr) return;
  const int32_t lesson = manager.GetLessonIndex();
  const int32_t status = TutorialMenu_LessonStatus(lesson);
  // Colour 0 makes this the measuring pass. A width of 600 then gives x = 340, which centres the
  // line on the 1280-pixel screen.
  const int32_t w = DrawLessonTitleText(ops, *set, lesson, status, 0, 0, 0, kBannerPriority, kTitleOutlined);
  const int32_t x = (kScreenW - w) / 2;
  DrawLessonTitleText(ops, *set, lesson, status, x, y + 11, 0xFFFFFFFFu, kBannerPriority, kTitleOutlined);
  if (w > 0) TitlePlate(x, y, w, kBannerPriority);
}

void LessonHeader_Draw(MessageTextOps& ops, CTutorialManager& manager, int32_t y, int32_t playerSide,
                       int32_t cockpitPriority) {
  CTutorialTalkReader& reader = manager.TalkReader();
  const CTutorialInfo_Item* lesson = manager.GetCurrentLesson();
  const CTutorialChara* set = manager.GetLessonSet();
  const bool talk_shown = reader.IsPlaying() && reader.Place().message.state != kTalkWindowFadeOut &&
                          reader.Place().message.state != kTalkWindowClosed;
  (void)y;
  if (talk_shown && lesson != nullptr && set != nullptr) {
    int32_t c = 0;
    if (const CTutorialInfo_Menu* menu = set->FindMenuByCategory(lesson->category); menu != nullptr && !menu->title.empty()) {
      const int32_t w =
          DrawMessageTextWith(ops, 141, 350, 0, menu->title.c_str(), 0xFFFFFFFFu, 0, 255, kTextPriority);
      if (w > 0) {
        Cell0(334, 136, 16, 32, 0, 48, 16, 32, 0xFFFFFFFFu, kFramePriority);
        Cell0(350, 136, w, 32, 16, 48, 192, 32, 0xFFFFFFFFu, kFramePriority);
        Cell0(350 + w, 136, 16, 32, 208, 48, 16, 32, 0xFFFFFFFFu, kFramePriority);
        c = w + 32;
      }
    }
    // Measured first, since the title is centred on 640 only while it is narrower than 581: a
    // width of 400 starts at 440. Wider titles start at 350, just where a centred title of 580
    // would, so there is no jump between the two cases.
    int32_t e = DrawMessageTextWith(ops, 0, 0, 0, lesson->title.c_str(), 0, 0, 255, kTextPriority);
    const int32_t title_x = e < 581 ? 640 - e / 2 : 350;
    DrawMessageTextWith(ops, 178, title_x, 0, lesson->title.c_str(), 0xFFFFFFFFu, 0, 255, kTextPriority);
    int32_t x = title_x;
    // The plate is at least 580 wide from 350 whatever the title's length, so a short title sits
    // in the middle of a fixed plate. From here on x and e describe the plate and no longer the
    // text.
    if (e < 580) {
      x = 350;
      e = 580;
    }
    if (const int32_t g = lesson->titlechara; g > 0) {
      // The portraits lie two to a row, numbered from 1: 1 is at (0, 0), 2 at (128, 0) and 3 at
      // (0, 128).
      SheetCell(scene::kSysSheetTutorial1, x - 153, 104, 128, 128, g % 2 == 1 ? 0 : 128, 128 * ((g - 1) / 2), 128, 128,
           0xFFFFFFFFu, kFramePriority);
      SheetCell(scene::kSysSheetTutorial1, 0, 224, 368, 16, 0, 336, 368, 16, 0xFFFFFFFFu, kFramePriority);
    }
    Cell0(x - 32, 168, 64, 48, 0, 0, 64, 48, 0xFFFFFFFFu, kFramePriority);
    Cell0(x + 32, 168, e - 64, 48, 64, 0, 384, 48, 0xFFFFFFFFu, kFramePriority);
    Cell0(x + e - 32, 168, 64, 48, 448, 0, 64, 48, 0xFFFFFFFFu, kFramePriority);
    // c is the room the menu title's frame took, or 0 when it was not drawn, so the icons close up
    // to the left without it.
    const int32_t fw = LessonIcons_DrawFilter(lesson->filter, 350 + c, 136, 0xFFFFFFFFu, kFramePriority);
    LessonIcons_DrawItemTypes(lesson->itemtype, 350 + c + fw, 136, 0xFFFFFFFFu, kFramePriority);
  }
  reader.Draw(ops, playerSide, cockpitPriority);
}

// A step without any reset opens a group. One with a reset belongs to the nearest earlier step
// that has text, unless a space step comes first on the way back. Steps that do not exist, and
// text-less steps of other kinds, are passed over; with nothing found, it opens a group.
bool LessonSteps_GroupStart(const CTutorialInfo_Item& lesson, int32_t i) {
  const CTutorialInfo_SkillItem* step = lesson.GetStep(static_cast<uint32_t>(i));
  if (i == 0 || step == nullptr || (step->reset == 0 && step->reset_time == 0)) return true;
  for (int32_t k = i - 1; k >= 0; --k) {
    const CTutorialInfo_SkillItem* before = lesson.GetStep(static_cast<uint32_t>(k));
    if (before == nullptr || !before->exists) continue;
    if (before->kind == kStepSpace) return true;
    if (!before->text.empty()) return false;
  }
  return true;
}

// Lays out the steps with text, and draws them only when asked. sum is the line's offset down from
// y, f the offset across, and e the width of the step before plus 32, which a step on the same
// line moves on by.
int32_t LessonSteps_Draw(MessageTextOps& ops, const CTutorialInfo_Item& lesson, const TutorialStepProgress* progress,
                         int32_t current, bool inOrder, int32_t y, bool draw, LessonStepPlace* places, int32_t maxPlaces) {
  ClearMessageDirectionMirror();
  int32_t sum = 0, f = 0, e = 0, placed = 0;
  bool first = true;
  const int32_t count = static_cast<int32_t>(lesson.skill.size());
  for (int32_t i = 0; i < count && i < kMaxLessonSteps; ++i) {
    const CTutorialInfo_SkillItem& step = lesson.skill[static_cast<size_t>(i)];
    bool g = LessonSteps_GroupStart(lesson, i);
    if (lesson.viewtype == 1) g = true;
    if (!step.exists || step.text.empty()) continue;
    const int32_t l = DrawMessageTextWith(ops, 0, 0, 0, step.text.c_str(), 0, 0, 255, kTextPriority);
    if (!first) {
      // The advance goes by the step's own kind: a text-less space between
      // two groups moves nothing (the group after it starts a line of its
      // own by its postype, not 4 pixels under the one before).
      int32_t t = 32;
      if (step.kind == kStepSpace) {
        t = 4;
      } else if (step.kind == kStepMemberSwitch) {
        t = 32;
      } else if (step.postype == 0) {
        t = 32;
        // A group's first step starts at the left edge and the steps that follow it on new lines
        // are indented by 24.
        f = g ? 0 : 24;
      } else if (step.postype == 1) {
        t = 0;
        f += e;
      }
      // Wraps a step that would run past 980. After a step 300 wide at offset 0, the next is at
      // 332; with a width of 700 it would end at 1032, so it moves down a line to 24. A step
      // already at 24 or less stays, since a new line would gain it no room.
      if (!g && l + f > 980 && f > 24) {
        t += 32;
        f = 24;
      }
      sum += t;
    }
    // m picks the row of the frame's art: 0 still to do, 1 current, 2 done, 3 wound back. Without
    // progress, every step gets row 2.
    int32_t m = 2;
    if (progress != nullptr) {
      if (inOrder && i == current) {
        m = 1;
      } else {
        const int32_t s = progress[i].status;
        m = s == kStepWindBackMark ? 3 : s == kStepDone ? 2 : 0;
      }
    }
    const int32_t ty = y + sum;
    if (draw) {
      e = DrawMessageTextWith(ops, ty, f + 160, 0, step.text.c_str(), 0xFFFFFFFFu, 0, 255, kTextPriority);
      const int32_t r = 80 + 32 * m;
      // A leading step has its own left piece, and its middle starts 20 pixels earlier and is 20
      // wider, so the right end still meets the text's end.
      const bool lead = first || g;
      Cell0(f + 128, ty - 4, 32, 32, 256, lead ? 208 : r, 32, 32, 0xFFFFFFFFu, kFramePriority);
      const int32_t mx = lead ? f + 140 : f + 160, mw = lead ? e + 20 : e;
      Cell0(mx, ty - 4, mw, 32, 288, r, 64, 32, 0xFFFFFFFFu, kFramePriority);
      Cell0(mx + mw, ty - 4, 32, 32, 352, r, 32, 32, 0xFFFFFFFFu, kFramePriority);
    } else {
      e = l;
    }
    // The count goes on after the array is full, so the result can exceed maxPlaces; a caller must
    // not read more entries than it gave room for.
    if (places != nullptr && placed < maxPlaces) places[placed] = {i, f + 160, ty, m, g};
    ++placed;
    e += 32;
    first = false;
  }
  return placed;
}

// ---- the lesson HUD ----

const char* GetAssignedButtonTag(int32_t code) {
  // A code without a case, such as 8, gives an empty string, which LessonGuideText takes as a sign
  // to leave the example's hint out.
  switch (code) {
    case 0: return "%SQUARE%";
    case 1: return "%TRIANGLE%";
    case 2: return "%CIRCLE%";
    case 3: return "%CROSS%";
    case 4: return "%R1%";
    case 5: return "%L1%";
    case 6: return "%R2%";
    case 7: return "%L2%";
    case 9: return "%SELECT%";
    case 10: return "%R3%";
    case 11: return "%L3%";
    default: return "";
  }
}

int32_t LessonSpeedPercent(int32_t level) {
  // Level 7 stands for 7.5: a quarter of full speed.
  const float l = level == 7 ? 7.5f : static_cast<float>(level);
  // Each level takes off ten percent: level 3 gives 70, and level 7, counted as 7.5, gives 25.
  return static_cast<int32_t>(100.0f - 10.0f * l);
}

// Returns how much of a bar of the given length is used up, or -1 when there is nothing to
// measure. At position 30 of 120 a bar of 200 gives 50; a hold of 30 frames gives 100. The 64-bit
// product keeps a long example from overflowing.
int32_t LessonAssistProgress(CTutorialManager& manager, int32_t length, bool white) {
  const TutorialRoundState& r = manager.Round();
  // Following the example, the part still to come shrinks as the player
  // goes; waiting for the reload, it shrinks over the hold's 60 frames.
  if (r.assist_mode == 1 && white && r.assist_length >= 1)
    return static_cast<int32_t>(static_cast<int64_t>(manager.ExampleCursor().Words().position) * length / r.assist_length);
  if (r.assist_mode == 2 && r.reload_hold_frames > 0) return r.reload_hold_frames * length / 60;
  return -1;
}

std::string LessonGuideText(CTutorialManager& manager) {
  char part[256];
  // The doubled percent signs leave a plain %START% tag in the string for the guide line.
  std::snprintf(part, sizeof part, "%%START%%%s ", ScreenText(132));
  std::string guide = part;
  // Up or down with the player's shortcut button plays the example: the
  // guide names the button the player's pad has for it.
  if (manager.GetExampleInputLength() > 0) {
    // A side without a pad has a negative number here; configuration 0 then supplies the button's
    // name.
    const int32_t pad = input::GetPlayerPad(BtlSetting(manager.Battle()).GetMainSide());
    const char* tag = GetAssignedButtonTag(input::GetPadConfig(pad < 0 ? 0 : pad).Assignment(kShortcutButtonEntry));
    if (tag[0] != '\0') {
      std::snprintf(part, sizeof part, "%%DPAD_V%%+%s%s ", tag, ScreenText(134));
      guide += part;
    }
  }
  if (manager.Round().next_lesson_offer == 1) {
    std::snprintf(part, sizeof part, "%%DPAD_V%%+%%START%%%s ", ScreenText(133));
    guide += part;
  }
  return guide;
}

LessonHudView LessonHud_View(const CTutorialManager& manager, bool paused) {
  LessonHudView v;
  const CTutorialChara* set = manager.GetLessonSet();
  if (set == nullptr || paused) return v;
  // Set before the header is checked, so the talk is still drawn while the header is hidden or the
  // lesson index is out of range.
  v.talk = true;
  const TutorialRoundState& r = manager.Round();
  const int32_t kind = manager.GetLessonKind();
  const int32_t lesson = manager.GetLessonIndex();
  if (r.header_shown == 0 || lesson < 0 || lesson >= set->GetLessonCount()) return v;
  const CTutorialInfo_Item* item = set->GetLesson(lesson);
  v.banner = kind != kLessonKindHint && item != nullptr && !item->skill.empty();
  v.steps = true;
  v.speed = r.speed_level > 0;
  const bool running = (kind == kLessonKindTutorial || kind == kLessonKindChallenge) && r.lesson_result == 0 &&
                       set->GetLessonCount() > 0;
  v.mode_line = running && (manager.GetAssistState() != 0 || manager.IsPlaybackRunning());
  v.guide = running;
  return v;
}

void DrawLessonHud(MessageTextOps& ops, CTutorialManager& manager, bool paused, int32_t playerSide,
                   int32_t cockpitPriority) {
  const LessonHudView v = LessonHud_View(manager, paused);
  if (!v.talk) return;
  const int32_t kind = manager.GetLessonKind();
  // The step list hangs 50 below this, so it starts at 170 in the tutorial, 70 in a challenge and
  // 190 for the other kinds.
  const int32_t top = kind == kLessonKindTutorial ? 120 : kind == kLessonKindChallenge ? 20 : 140;
  LessonHeader_Draw(ops, manager, top, playerSide, cockpitPriority);
  if (v.banner) LessonHeader_DrawTitleBanner(ops, manager, top);
  const TutorialRoundState& r = manager.Round();
  if (v.steps) {
    if (const CTutorialInfo_Item* item = manager.GetCurrentLesson()) {
      LessonSteps_Draw(ops, *item, r.progress, static_cast<int32_t>(r.shown_step_index), item->skilltype == 0,
                       top + 50, true, nullptr, 0);
    }
    ClearMessageDirectionMirror();
  }
  if (v.speed) {
    char speed[32];
    std::snprintf(speed, sizeof speed, "SPEED:%d%%", LessonSpeedPercent(r.speed_level));
    DrawMessageTextWith(ops, 696, 592, 0, speed, 0xFFFFFFFFu, 0xFF000000u, 255, kTextPriority);
  }
  if (v.mode_line) {
    const char* text = nullptr;
    uint32_t colour = 0xFFFFFFFFu;
    const int32_t assist = manager.GetAssistState();
    // The assist's text goes before the playback's when both apply, and only the assist has a
    // progress bar.
    if (assist != 0) {
      text = ScreenText(137);
      // Grey marks assist state 2 before the hold has begun. The same colour test later tells
      // LessonAssistProgress whether the text is white.
      if (assist == 2 && r.reload_hold_frames == 0) colour = 0xFF808080u;
    } else {
      text = ScreenText(r.playback_source == kPlaybackExample ? 135 : 136);
    }
    const int32_t w = DrawMessageTextWith(ops, 0, 0, 0, text, 0, 0, 255, kTextPriority);
    // Aligns the text's right end to 1216, so a text 200 wide starts at 1016.
    const int32_t x = 1216 - w;
    DrawMessageTextWith(ops, 560, x, 0, text, colour, 0, 255, kTextPriority);
    ScreenRect(x - 2, 558, w + 4, 28, 0x96000000u, kTextPriority - 1);
    if (w > 0 && assist != 0) {
      const int32_t len = w + 32;
      const int32_t progress = LessonAssistProgress(manager, len, colour == 0xFFFFFFFFu);
      // The yellow part is what remains: a text of 168 gives a bar of 200, and progress 50 leaves
      // 150 yellow. At -1 or once the bar is used up, only the red one is drawn.
      if (progress >= 0 && len - progress > 0) ScreenRect(x, 588, len - progress, 4, 0xFFFFFF00u, kTextPriority - 1);
      ScreenRect(x, 588, len, 4, 0xFFC80000u, kTextPriority - 1);
    }
  }
  if (v.guide) scene::DrawGuideLine(640, 600, 2, LessonGuideText(manager).c_str(), 0xFFFFFFFFu, kTextPriority, 0);
}

}  // namespace tutorial
