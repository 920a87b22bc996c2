// Public header of src/tutorial (namespace tutorial): the tutorial menu, the
// lesson list of one lesson set. The lessons are grouped under the set's
// menu entries (one group per category that has lessons after filtering),
// narrowed by the filter in force, each with its cleared mark. The player
// moves between the group window and the list, opens the filter window,
// chooses a lesson or leaves (with a question when the opener asks for
// one). The lesson launcher opens it in the tutorial and challenge scenes;
// the battle's lesson end reads its filters and clear counts.
//
// One process-wide menu. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tutorial/lesson_set.h"

namespace tutorial {

// A lesson as the menu counts it: the filter it belongs to and its progress
// status (0 not cleared; 10 cleared below full speed; any other nonzero
// value cleared).
struct TutorialMenuLesson {
  int32_t filter = 0;
  int32_t status = 0;
};

// One shown group: its category, its menu entry and where its header sits in
// the display list.
struct TutorialMenuGroup {
  int32_t category = 0;
  int32_t menu = 0;
  int32_t position = 0;
};

// Display list values: lessons 0..9,999, group headers 10,000 + group.
inline constexpr int32_t kMenuGroupHeader = 10000;
inline constexpr int32_t kMenuCategories = 100;
// The most lessons a set's list shows.
inline constexpr int32_t kMenuMaxLessons = 10000;
inline constexpr int32_t kMenuListRows = 17;
inline constexpr int32_t kMenuGroupRows = 16;

// Menu states and modes.
enum : int32_t { kMenuWaiting = 0, kMenuOpening = 1, kMenuClosing = 2, kMenuOpen = 3 };
enum : int32_t { kMenuModeList = 0, kMenuModeFilter = 1, kMenuModeStage = 2 };
// Outcomes.
enum : int32_t { kMenuOutcomeNone = 0, kMenuOutcomeChosen = 1, kMenuOutcomeLeft = 2 };

class LessonStagePanel;
class MessageTextOps;

struct TutorialMenuParams {
  int32_t open_kind = 0;      // 1 inside a battle
  int32_t lesson_set = -1;    // negative below -4 keeps the previous one
  int32_t filter = 0;         // negative keeps the previous one
  int32_t priority = 10;
  int32_t confirm_leaving = 1;
  int32_t cursor_offset = 0;
  // The stage and music panel the menu opens with its second action button
  // (the opener's; null: the menu offers no choice).
  LessonStagePanel* stage_panel = nullptr;
};

struct CTutorialMenu {
  bool has_lesson_set = false;
  const CTutorialChara* set = nullptr;
  int32_t set_index = -1;
  // The set's filters and each lesson's filter and status, taken at bind.
  std::vector<CTutorialInfo_ItemFilter> filters;
  std::vector<TutorialMenuLesson> lessons;

  int32_t open_kind = 0;
  int32_t open_request = 0;
  int32_t closed = 0;
  int32_t priority = 10;
  int32_t state = kMenuWaiting;
  int32_t state_frames = 0;
  int32_t cover = 0;
  int32_t filter_alpha = 0;
  int32_t list_alpha = 0;
  int32_t start_on_filters = 0;
  int32_t mode = kMenuModeList;
  // The stage and music choice's step while the panel is up: 1 to open it,
  // 10 while it runs, 255 to close it (0 otherwise).
  int32_t stage_step = 0;
  // Set for the frame the panel came back with a choice.
  int32_t stage_chosen = 0;
  // The opener's panel (TutorialMenuParams), null for none.
  LessonStagePanel* stage_panel = nullptr;
  int32_t confirm_leaving = 0;
  int32_t list_focused = 1;
  int32_t group_first_row = 0;
  int32_t current_group = 0;
  int32_t list_first = 0;
  int32_t list_cursor = 0;
  int32_t filter_cursor = 0;
  int32_t filter_decided = 0;
  int32_t filter_shown = 0;
  int32_t filter_at_open = 0;
  int32_t remembered_index = -1;
  std::vector<int32_t> group_lists[kMenuCategories];
  std::vector<TutorialMenuGroup> groups;
  std::vector<int32_t> display;
  int32_t outcome = kMenuOutcomeNone;
  int32_t frames = 0;
  // The lesson the menu closed on.
  int32_t chosen_lesson = 0;
  // Set by the battle's lesson end once the filter's lessons are all
  // cleared.
  int32_t all_cleared = 0;

  int32_t ItemCount() const { return static_cast<int32_t>(display.size()); }
  int32_t GroupCount() const { return static_cast<int32_t>(groups.size()); }
  // The display value under the cursor, -1 for an empty list.
  int32_t CursorValue() const;
};
CTutorialMenu& TutorialMenu();

// Binds a lesson set (null: none) and builds its display list; the lessons'
// statuses come from the status source.
void TutorialMenu_Bind(const CTutorialChara* set);
// Rebuilds the display list for the filter under the filter cursor.
void TutorialMenu_BuildList();
void TutorialMenu_Open(const TutorialMenuParams& params);
void TutorialMenu_Update();
// Its texts drawn with `ops` (message_text.h).
void TutorialMenu_Draw(MessageTextOps& ops);
// 0 while open, 1 once a lesson was chosen and the menu closed, -1 once it
// was left.
int32_t TutorialMenu_GetOutcome();
// After the outcome: unless a lesson was chosen, the filter goes back to the
// one the menu opened with; the cursors and the question are released.
void TutorialMenu_Close();
void TutorialMenu_ResetCursor();
// The list cursor on display position `position`, scrolled into view.
void TutorialMenu_SetCursor(int32_t position);
// The cover's alpha (0..255).
int32_t TutorialMenu_CoverAlpha();

// Where a lesson's progress status comes from (the set and the lesson's
// index); without a source, the manager's progress block while the manager
// holds the menu's set.
using LessonStatusSource = int32_t (*)(const CTutorialChara* set, int32_t setIndex, int32_t lesson);
void TutorialMenu_SetStatusSource(LessonStatusSource source);
// The bound menu's status of a lesson (0 outside the list).
int32_t TutorialMenu_LessonStatus(int32_t lesson);
// Re-reads every lesson's status (after a lesson was cleared).
void TutorialMenu_RefreshStatuses();

// The filter entry under the filter cursor; null without a lesson set or
// when the cursor is at or past the end of the filters.
const CTutorialInfo_ItemFilter* TutorialMenu_GetCurrentFilter();
// The lessons of filter `filter_id` (every lesson for 0): how many, how many
// are cleared, and the mark: 0 unless all are cleared, 10 when all are and
// any of them was cleared below full speed, else 1.
int32_t TutorialMenu_CountCleared(int32_t filter_id, int32_t* lessons, int32_t* cleared);
// A display value's lessons (a lesson, or every lesson of a group header's
// category in the list): count, cleared and mark; true when all are cleared.
bool TutorialMenu_GetGroupProgress(int32_t value, int32_t* lessons, int32_t* cleared, int32_t* mark);
// For the filter under the cursor when all its lessons are cleared: with
// `ask` 1 whether the manager has not announced it yet; with `ask` 0 marks
// it announced and answers 1. 0 when not all are cleared or there is no
// filter entry.
int32_t TutorialMenu_CheckAllClearedOnce(int32_t ask);
// The first lesson after `lesson` in the display list (group headers
// skipped); -1 when the lesson is not listed or is the last one. Without a
// display list, the lesson set's order.
int32_t TutorialMenu_GetNextLesson(int32_t lesson);
// The lesson the menu's cursor chose (0 when outside the list).
int32_t TutorialMenu_GetChosenLesson();
// The group's menu entry title, or "#<group + 1>".
std::string TutorialMenu_GetGroupTitle(int32_t group);
// The explanation the menu shows for the cursor (a group's or a lesson's;
// "NO DATA" for a missing entry; "" for an empty list).
std::string TutorialMenu_Explanation();

// ---- the stage and music choice ----

// The panel the menu's stage and music choice is made on (the select's
// stage and music panel, which the shell hands in). Without one the menu
// offers no choice and the lessons keep their own stage and music.
class LessonStagePanel {
 public:
  virtual ~LessonStagePanel() = default;
  // Opens on `stage` (-1: none chosen yet) and `music` (0: none), the
  // theme entry being character `chara`'s, drawn at `priority`. False when
  // it cannot open.
  virtual bool Open(int32_t stage, int32_t music, int32_t chara, int32_t priority) = 0;
  // One frame of the panel: 0 while it runs, 1 once decided (the stage,
  // 0 the random entry, and the music are given), -1 once cancelled.
  virtual int32_t Step(int32_t* stage, int32_t* music) = 0;
  virtual void Draw() = 0;
  virtual void Release() = 0;
  // Inside a battle a chosen music starts at once, unless it is playing.
  virtual void PlayMusic(int32_t music) = 0;
};

// The choice the lessons are fought with: the stage (-1 none: the lessons'
// own; 0 drawn at random) and the music (0 none: the lessons' own), and the
// stage each open kind's panel opens on (the last chosen there).
struct LessonStageChoice {
  int32_t stage = -1;
  int32_t music = 0;
  int32_t stored_stage[2] = {-1, -1};
};
LessonStageChoice& TutorialMenu_StageChoice();

// ---- the hint notice ----

// The current lesson's hint over the battle, from the pause menu: it fades
// in (10,000 to 0 by 1,000 a frame), stays until decide, cancel or any other
// button, fades out and reports closed.
enum : int32_t { kHintClosed = -1, kHintFadingIn = 1, kHintOpen = 3, kHintFadingOut = 2 };
struct TutorialHintNotice {
  int32_t phase = kHintClosed;
  int32_t fade = 10000;
  int32_t priority = 0;
  std::string text;
};
TutorialHintNotice& TutorialHint();
// Takes the current lesson's hint ("" without one) and starts fading in.
void TutorialHint_Open(int32_t priority);
// One frame; 1 once the notice has closed.
int32_t TutorialHint_Update();
void TutorialHint_Draw(MessageTextOps& ops);
// Forgets the hint (closed, no text).
void TutorialHint_Forget();

}  // namespace tutorial
