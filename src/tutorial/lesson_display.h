// Public header of src/tutorial (namespace tutorial): how a lesson looks on
// screen. Its title line (number, title, filter and item-type icons, the
// cleared mark), the header of the talk window, the list of its steps with
// their marks, and the lesson HUD the battle draws over a lesson: the talk,
// the title banner and step list, the speed, the play-mode line and the key
// guide. The pictures are cells of the tutorial sheets (Tutorial0 cells,
// Tutorial1 faces); every text goes through message text. Game thread.
#pragma once

#include <cstdint>
#include <string>

#include "battle/lesson_words.h"

namespace tutorial {

class CTutorialChara;
class CTutorialManager;
class MessageTextOps;  // message_text.h: what every text here is drawn with
struct CTutorialInfo_Item;
using TutorialStepProgress = battle::BtlLessonStepProgress;  // tutorial_manager.h

// ---- icons and marks ----

// The filter icon (80 wide; 0 for filter <= 0), the item-type icon of one
// index (144 wide; 0 below 0) and of each set bit 0..3 side by side.
// Colour 0 measures only.
int32_t LessonIcons_DrawFilter(int32_t filter, int32_t x, int32_t y, uint32_t colour, int32_t priority);
int32_t LessonIcons_DrawItemType(int32_t index, int32_t x, int32_t y, uint32_t colour, int32_t priority);
int32_t LessonIcons_DrawItemTypes(int32_t bits, int32_t x, int32_t y, uint32_t colour, int32_t priority);
// The cleared mark of a progress status (a green tint for 10, cleared
// below full speed); nothing for colour 0.
void DrawLessonStatusMark(int32_t status, int32_t x, int32_t y, uint32_t colour, int32_t priority);

// ---- the lesson's title line ----

// Group = 1-based place of the lesson's category among the set's menu
// entries (0 when none lists it); place = its place among the lessons of
// that category, counted in file order.
void TutorialLesson_GetNumber(const CTutorialChara& set, int32_t lesson, int32_t* group, int32_t* place);
// "%d-%d:", or padded " %2d-%d:" (place below 10) and "%2d-%d:".
std::string TutorialLesson_FormatNumber(const CTutorialChara& set, int32_t lesson, bool padded);
// The lesson's title, or "#<index>[<explanation>]" when it has none.
std::string TutorialMenu_GetLessonTitle(const CTutorialChara& set, int32_t lesson);

enum : int32_t {
  kTitleOutlined = 1,
  kTitleNoFilterIcon = 2,
  kTitleNoNumber = 4,
  kTitleNoItemType = 8,
  kTitleNoStatus = 16,
  kTitlePlainNumber = 32,
};
// Draws (colour 0: measures) the title line of a lesson at (x, y); the
// width used. `status` is the lesson's progress status.
int32_t DrawLessonTitleText(MessageTextOps& ops, const CTutorialChara& set, int32_t lesson, int32_t status, int32_t x,
                            int32_t y, uint32_t colour, int32_t priority, int32_t flags);

// ---- the header and the step list ----

// The centred banner with the current lesson's title line, at y.
void LessonHeader_DrawTitleBanner(MessageTextOps& ops, const CTutorialManager& manager, int32_t y);
// The talk window's header (category, title, face, icons) while a talk
// plays, then the talk itself; `playerSide` mirrors the highlight.
void LessonHeader_Draw(MessageTextOps& ops, CTutorialManager& manager, int32_t y, int32_t playerSide,
                       int32_t cockpitPriority);

// The step list of a lesson: where each step's text and mark go.
struct LessonStepPlace {
  int32_t step = 0;
  int32_t x = 0, y = 0;  // the text's place
  int32_t mark = 0;      // 0 open, 1 current, 2 done, 3 wound back
  bool group_start = false;
};
// Whether step i begins a group of steps (after a space, at a step that
// resets alone, at the start).
bool LessonSteps_GroupStart(const CTutorialInfo_Item& lesson, int32_t i);
// Lays out (and with draw true draws) the steps' texts and marks from y.
// Progress null: every step shows done; `current` is the step the lesson
// is at; `inOrder` marks it current. Answers the places.
int32_t LessonSteps_Draw(MessageTextOps& ops, const CTutorialInfo_Item& lesson, const TutorialStepProgress* progress,
                         int32_t current, bool inOrder, int32_t y, bool draw, LessonStepPlace* places, int32_t maxPlaces);

// ---- the lesson HUD ----

// The guide glyph of the button a pad gives the shortcut (assignment code:
// 0 square, 1 triangle, 2 circle, 3 cross, 4 R1, 5 L1, 6 R2, 7 L2, 9
// select, 10 R3, 11 L3); "" for any other code.
const char* GetAssignedButtonTag(int32_t code);
// The lesson's key guide: the start button's menu, the example's shortcut
// (up or down with the button the player's pad has for the shortcut) while
// the lesson has an example, and the next lesson while one is offered.
std::string LessonGuideText(CTutorialManager& manager);
// How much of the assist line's bar (`length` long) is used up: by the
// example's cursor in assist mode 1 while the line is white, by the reload
// hold in mode 2; -1 for no yellow bar.
int32_t LessonAssistProgress(CTutorialManager& manager, int32_t length, bool white);
// "SPEED:%d%%" value of a speed level (level 7 counts 7.5).
int32_t LessonSpeedPercent(int32_t level);
// What the HUD shows this frame.
struct LessonHudView {
  bool talk = false, banner = false, steps = false, speed = false, mode_line = false, guide = false;
};
LessonHudView LessonHud_View(const CTutorialManager& manager, bool paused);
// Draws the lesson HUD over the battle (nothing while paused).
void DrawLessonHud(MessageTextOps& ops, CTutorialManager& manager, bool paused, int32_t playerSide,
                   int32_t cockpitPriority);

}  // namespace tutorial
