/*
 * Runs the lesson choice menu, and a small hint notice beside it, as frame-by-frame state machines
 * over single shared records. Opening binds the manager's lesson set, builds one flat list of
 * group headers and lesson indices under the current filter, and puts the cursor on the manager's
 * lesson. Each update then moves the menu through waiting, opening, open and closing, and pad
 * input is read in the open state. A chosen lesson or a confirmed leave sets an outcome, which
 * callers can read once the closing cover is full. Closing afterwards drops the dialog and cursors
 * and undoes a filter change when no lesson was chosen.
 */
#include "tutorial/tutorial_menu.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/battle_setting.h"
#include "core/system_text.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "tutorial/lesson_display.h"
#include "tutorial/message_text.h"
#include "tutorial/screen_pieces.h"
#include "tutorial/tutorial_manager.h"

namespace tutorial {
namespace {

// Cover and window alphas run from 0 to 10000. With these steps the cover takes 10 frames to clear
// or fill, and a window takes 8 frames to fade.
constexpr int32_t kCoverFull = 10000;
constexpr int32_t kCoverStep = 1000;
constexpr int32_t kAlphaStep = 1250;
constexpr int32_t kLeaveQuestionText = 15;
constexpr uint32_t kGroupColour = 0xFFE800u;
constexpr uint32_t kFilterTitleColour = 0xFFCD40u;

// Null means the statuses come from the tutorial manager instead.
LessonStatusSource g_status_source = nullptr;

// The stage and music choice's steps (the panel's open, its run, its close).
constexpr int32_t kStageStepOpen = 1, kStageStepRunning = 10, kStageStepClose = 255;
// Over the menu's own windows.
constexpr int32_t kStagePanelPriorityAbove = 10;

// What the menu owns beyond its record: the leave question and the three
// cursor pictures (list, group window, filter window).
struct MenuParts {
  // A non-null pointer is what marks the leave question as being up: the update withholds menu
  // input and the drawing drops the guide lines for as long as it exists.
  std::unique_ptr<scene::CSceneMessageDlg> dialog;
  scene::CSelectCursor list_cursor, group_cursor, filter_cursor;
  // True between setting the cursors' kinds on opening and finalizing them on close; cursor
  // updates are skipped while it is false.
  bool kinds_set = false;
};
MenuParts& Parts() {
  static MenuParts parts;
  return parts;
}

// Scales 0..10000 to 0..255 and puts it in the top byte, ready to be OR-ed with an RGB colour. For
// example 1250 gives 318750 / 10000 = 31, and 10000 gives 255.
uint32_t Alpha255(int32_t value) {
  return static_cast<uint32_t>(std::clamp(value * 255 / kCoverFull, 0, 255)) << 24;
}

// The min and max stop the value exactly on the target, so a step cannot overshoot; a value
// already there stays put.
void StepTowards(int32_t& value, int32_t target) {
  value = value < target ? std::min(value + kAlphaStep, target) : std::max(value - kAlphaStep, target);
}

// Where the statuses come from: the installed source, else the manager's
// progress block while the manager holds the menu's set. Null: the menu keeps
// the statuses it has.
int32_t StatusFromSource(const CTutorialMenu& m, int32_t lesson, bool* known) {
  *known = true;
  // An installed source wins even when the manager holds the same set.
  if (g_status_source != nullptr) return g_status_source(m.set, m.set_index, lesson);
  const CTutorialManager& manager = TutorialManager();
  // The manager's progress is indexed by lesson within its own set, so it is used only if that set
  // is the one the menu shows.
  if (m.set != nullptr && manager.GetLessonSet() == m.set) return manager.GetLessonStatus(lesson);
  *known = false;
  return 0;
}

// A lesson cleared in the battle marks the progress block; the menu's copy
// follows before it is counted or drawn.
void SyncStatuses(CTutorialMenu& m) {
  for (size_t i = 0; i < m.lessons.size(); ++i) {
    bool known = false;
    const int32_t status = StatusFromSource(m, static_cast<int32_t>(i), &known);
    // Whether a status is known depends on the source and the set, not on the lesson, so this
    // leaves on the first pass and the old copies stay untouched.
    if (!known) return;
    m.lessons[i].status = status;
  }
}

// An index outside the copied lessons reads as status 0, which the counts treat as not cleared.
int32_t LessonStatusOf(const CTutorialMenu& m, int32_t lesson) {
  return lesson >= 0 && lesson < static_cast<int32_t>(m.lessons.size()) ? m.lessons[static_cast<size_t>(lesson)].status
                                                                        : 0;
}

// Keeps one row of context visible above and below the cursor. With list_first at 5, moving the
// cursor to row 5 scrolls the list to 4.
void ScrollToCursor(CTutorialMenu& m) {
  const int32_t count = m.ItemCount();
  if (m.list_cursor < m.list_first + 1) m.list_first = m.list_cursor - 1;
  if (m.list_cursor > m.list_first + kMenuListRows - 2) m.list_first = m.list_cursor - kMenuListRows + 2;
  // At the ends there is no neighbour to show, so the clamp lets the cursor reach the first or
  // last visible row. A list shorter than the window stays at 0.
  m.list_first = std::clamp(m.list_first, 0, std::max(count - kMenuListRows, 0));
}

// Follows the same one-row margin rule as the lesson list, applied to current_group.
void ScrollGroups(CTutorialMenu& m) {
  const int32_t count = m.GroupCount();
  if (m.current_group < m.group_first_row + 1) m.group_first_row = m.current_group - 1;
  if (m.current_group > m.group_first_row + kMenuGroupRows - 2) m.group_first_row = m.current_group - kMenuGroupRows + 2;
  m.group_first_row = std::clamp(m.group_first_row, 0, std::max(count - kMenuGroupRows, 0));
}

// The group whose lessons (or header) hold display position `position`.
int32_t GroupAt(const CTutorialMenu& m, int32_t position) {
  int32_t group = 0;
  // Header positions rise with the group index, so the last header at or before the position wins.
  // With headers at 0, 4 and 9, position 6 belongs to group 1. With no groups the result is 0, so
  // callers must check GroupCount before indexing with it.
  for (int32_t g = 0; g < m.GroupCount(); ++g)
    if (m.groups[static_cast<size_t>(g)].position <= position) group = g;
  return group;
}

// Wraps the group number and moves the list cursor to that group's header, which keeps both
// windows on the same group.
void SelectGroup(CTutorialMenu& m, int32_t group) {
  if (m.GroupCount() == 0) return;
  // Adding the count before the second modulo handles negative numbers: with 4 groups, -1 becomes
  // (-1 + 4) % 4 = 3.
  m.current_group = (group % m.GroupCount() + m.GroupCount()) % m.GroupCount();
  ScrollGroups(m);
  TutorialMenu_SetCursor(m.groups[static_cast<size_t>(m.current_group)].position);
}

// The pad of the side the lesson is played on; -1 when that side has no pad
// (then any pad answers, so that the menu is never left without one).
int32_t MenuPlayerPad() { return input::GetPlayerPad(core::g_BtlSetting.GetMainSide()); }

void Leave(CTutorialMenu& m) {
  scene::PlayCancelSe();
  // Without confirmation the outcome is set at once, and the update starts closing in the same
  // frame. Otherwise the dialog is raised and the update sets the outcome when it is answered
  // positively.
  if (m.confirm_leaving == 0) {
    m.outcome = kMenuOutcomeLeft;
    return;
  }
  MenuParts& parts = Parts();
  parts.dialog = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg& d = *parts.dialog;
  d.Open(scene::kDlgYesNo, 0);
  d.AddMessage(ScreenText(kLeaveQuestionText), -1);
  const int32_t player_pad = MenuPlayerPad();
  if (player_pad >= 0) {
    d.SetInputSource(0, player_pad);
  } else {
    for (int32_t pad = 0; pad < input::kPadCount; ++pad) d.SetInputSource(0, pad);
  }
  // Puts the question above the list window, whose highest layer is priority + 8.
  d.SetPriority(m.priority + 10);
  d.BeginOpen();
}

bool Pushed(const input::CPadSnapshot& snap, int32_t button) {
  return (snap.buttons[button] & input::kPadPushed) != 0;
}

// The second action button opens the stage and music choice (when the
// opener handed in its panel).
bool OpenStageChoice(CTutorialMenu& m, const input::CPadSnapshot& snap) {
  // Returning true tells the input code that this frame's press is used up, so a cancel in the
  // same frame is not handled as well. The panel itself opens on the next update, when the stage
  // mode is seen.
  if (m.stage_panel == nullptr || !Pushed(snap, input::kPadFaceY)) return false;
  m.mode = kMenuModeStage;
  m.stage_step = kStageStepOpen;
  scene::PlayDecideSe();
  return true;
}

// The fighter whose theme the panel's theme entry plays: the challenger's
// own, else the lesson's player under the cursor.
int32_t ThemeCharacter(const CTutorialMenu& m) {
  const int32_t chosen = TutorialManager().chosenCharacter;
  if (chosen >= 0) return chosen;
  const int32_t value = m.CursorValue();
  const CTutorialInfo_Item* item =
      m.set != nullptr && value >= 0 && value < kMenuGroupHeader ? m.set->GetLesson(value) : nullptr;
  // A header under the cursor or an empty list gives no lesson, and character 0 is used.
  return item != nullptr ? item->player : 0;
}

// One frame of the stage and music choice: the panel opens on the stage
// this kind of opening chose last, runs until it answers, and a decision
// becomes the lessons' stage and music.
void StageChoiceStep(CTutorialMenu& m) {
  LessonStageChoice& choice = TutorialMenu_StageChoice();
  // Stages are remembered separately for open kind 1 and for every other kind, so the index is
  // forced to 0 or 1.
  const int32_t kind = m.open_kind == 1 ? 1 : 0;
  if (m.stage_step == kStageStepOpen) {
    const bool open = m.stage_panel != nullptr &&
                      m.stage_panel->Open(choice.stored_stage[kind], choice.music, ThemeCharacter(m),
                                          m.priority + kStagePanelPriorityAbove);
    // A missing panel or a failed open goes to the close step, which the last block handles in
    // this same call, so the menu returns to the list without a stuck frame.
    m.stage_step = open ? kStageStepRunning : kStageStepClose;
  } else if (m.stage_step == kStageStepRunning) {
    int32_t stage = -1;
    int32_t music = 0;
    const int32_t answer = m.stage_panel != nullptr ? m.stage_panel->Step(&stage, &music) : -1;
    // Only answer 1 stores the choice. Any other non-zero answer closes the panel and leaves the
    // earlier stage and music in place.
    if (answer == 1) {
      choice.stage = stage;
      choice.music = music;
      choice.stored_stage[kind] = stage;
      m.stage_chosen = 1;
    }
    if (answer != 0) m.stage_step = kStageStepClose;
  }
  // Tested separately rather than as another else, so that either branch above can finish the
  // close within the same frame.
  if (m.stage_step == kStageStepClose) {
    if (m.stage_panel != nullptr) m.stage_panel->Release();
    m.stage_step = 0;
    m.mode = kMenuModeList;
  }
}

// One frame of the player's input while the menu is open. True when the
// filter changed (the list is rebuilt by the caller).
bool InputStep(CTutorialMenu& m) {
  input::CPadSnapshot snap;
  const int32_t player_pad = MenuPlayerPad();
  // When the pad read fails there is no input this frame, and no menu state changes.
  if (!(player_pad >= 0 ? snap.ReadPad(player_pad, 0) : snap.ReadAllPads())) return false;
  uint8_t dir = input::DirByte(snap.dir, 1);
  // 0xFF is treated as no direction. In the tests below 8 and 2 step back and forward through a
  // list, while 4 and 6 are the sideways pair.
  if (dir == 0xFF) dir = 0;
  const bool decide = snap.IsDecidePushed(1);
  const bool cancel = snap.IsCancelPushed(1);
  const bool has_filters = !m.filters.empty();
  if (m.mode == kMenuModeFilter) {
    // Input waits until the filter window has fully faded in, so the press that opened it cannot
    // also decide in it.
    if (m.filter_alpha < kCoverFull) return false;
    const int32_t n = static_cast<int32_t>(m.filters.size());
    if ((dir == 8 || dir == 2) && n > 0) {
      // Moving the cursor applies the filter at once as a preview, because the list is built from
      // filter_cursor. filter_decided keeps the earlier choice for a cancel to go back to.
      m.filter_cursor = ((m.filter_cursor + (dir == 8 ? -1 : 1)) % n + n) % n;
      m.filter_shown = m.filter_cursor;
      scene::PlayCursorMoveSe();
      return true;
    }
    // No rebuild is needed here: the list already matches filter_cursor from the last move.
    if (decide) {
      m.filter_decided = m.filter_shown = m.filter_cursor;
      m.mode = kMenuModeList;
      scene::PlayDecideSe();
      return false;
    }
    if (cancel) {
      // Going back to the decided filter needs a rebuild only if the preview had moved away from
      // it. The comparison must come before filter_cursor is overwritten.
      const bool changed = m.filter_cursor != m.filter_decided;
      m.filter_cursor = m.filter_shown = m.filter_decided;
      m.mode = kMenuModeList;
      scene::PlayCancelSe();
      return changed;
    }
    return false;
  }
  if (m.mode != kMenuModeList) return false;
  // The group window has the focus here: up and down change group, and sideways or decide hands
  // the focus to the lesson list.
  if (m.list_focused == 0) {
    if (dir == 8 || dir == 2) {
      SelectGroup(m, m.current_group + (dir == 8 ? -1 : 1));
      scene::PlayCursorMoveSe();
    } else if (dir == 4 || dir == 6) {
      m.list_focused = 1;
      scene::PlayCursorMoveSe();
    } else if (decide && m.GroupCount() > 0) {
      m.list_focused = 1;
      scene::PlayDecideSe();
    } else if (OpenStageChoice(m, snap)) {
    } else if (cancel) {
      Leave(m);
    }
    return false;
  }
  const int32_t count = m.ItemCount();
  if ((dir == 8 || dir == 2) && count > 0) {
    // The cursor wraps at both ends: with 10 rows, going up from row 0 gives (-1 + 10) % 10 = 9.
    TutorialMenu_SetCursor(((m.list_cursor + (dir == 8 ? -1 : 1)) % count + count) % count);
    // The group highlight follows the list cursor, and must be worked out after the cursor has
    // moved. The explanation text also relies on current_group being right when the cursor is on a
    // header.
    m.current_group = GroupAt(m, m.list_cursor);
    ScrollGroups(m);
    scene::PlayCursorMoveSe();
    return false;
  }
  const bool back = dir == 4 || Pushed(snap, input::kPadLeftShoulder);
  const bool forward = dir == 6 || Pushed(snap, input::kPadRightShoulder);
  if ((back || forward) && m.GroupCount() > 0) {
    const int32_t group = GroupAt(m, m.list_cursor);
    // With headers at 0, 4 and 9 and the cursor on 6, one press back goes to 4 and a second goes
    // to 0. From group 0's header, back wraps to the last group.
    const bool on_header = m.list_cursor == m.groups[static_cast<size_t>(group)].position;
    // Back from inside a group stops at its own header first.
    SelectGroup(m, forward ? group + 1 : on_header ? group - 1 : group);
    scene::PlayCursorMoveSe();
    return false;
  }
  if (Pushed(snap, input::kPadFaceX) && has_filters) {
    m.mode = kMenuModeFilter;
    scene::PlayDecideSe();
    return false;
  }
  if (OpenStageChoice(m, snap)) return false;
  if (decide) {
    const int32_t value = m.CursorValue();
    // Deciding on a group header does nothing, since headers have values from kMenuGroupHeader
    // upwards and an empty list gives -1.
    if (value >= 0 && value < kMenuGroupHeader) {
      m.chosen_lesson = value;
      m.outcome = kMenuOutcomeChosen;
      scene::PlayDecideSe();
    }
    return false;
  }
  if (cancel) {
    Leave(m);
  }
  return false;
}

void UpdateCursorGraphics(const CTutorialMenu& m) {
  MenuParts& parts = Parts();
  if (!parts.kinds_set) return;
  parts.list_cursor.Update();
  parts.group_cursor.Update();
  parts.filter_cursor.Update();
  (void)m;
}

// Places and renders a cursor in one go. It is called from the row loops, so a cursor whose row is
// scrolled out of view is not rendered that frame.
void PlaceCursor(scene::CSelectCursor& c, int32_t x, int32_t y, int32_t alpha, int32_t priority) {
  c.x = x;
  c.y = y;
  c.alpha = alpha;
  c.priority = priority;
  c.visible = 1;
  c.SyncAnimations();
  c.Render();
}

void DrawFilterWindow(MessageTextOps& ops, const CTutorialMenu& m, bool dialog_open) {
  const uint32_t a = Alpha255(m.filter_alpha);
  // 20 above the menu's base layer, which is higher than the lists and the stage panel.
  const int32_t p = m.priority + 20;
  const uint32_t white = a | 0xFFFFFFu;
  const char* title = ScreenText(123);
  // The first call has colour 0 and serves to measure the text; the second draws it centred. A
  // width of 300 starts at 640 - 150 = 490. Note that these text calls take the vertical position
  // before the horizontal one.
  const int32_t tw = DrawMessageTextWith(ops, 0, 0, 0, title, 0, 0, 255, p);
  DrawMessageTextWith(ops, 205 - 12, 640 - tw / 2, 0, title, a | kFilterTitleColour, 0, 255, p + 2);
  for (size_t i = 0; i < m.filters.size(); ++i) {
    const CTutorialInfo_ItemFilter& f = m.filters[i];
    const int32_t y = 241 + 28 * static_cast<int32_t>(i);
    std::string name = f.title;
    // A filter without a title is still selectable, so it shows its id, such as "filter[3]".
    if (name.empty()) name = "filter[" + std::to_string(f.filter) + "]";
    // Filter id 0 selects every lesson and has no icon, so its name starts further left, at 548
    // instead of 628.
    if (f.filter > 0) {
      LessonIcons_DrawFilter(f.filter, 540, y + 2, white, p + 1);
      DrawMessageTextWith(ops, y + 6 - 6, 628, 0, name.c_str(), white, 0, 255, p + 2);
    } else {
      DrawMessageTextWith(ops, y + 6 - 6, 548, 0, name.c_str(), white, 0, 255, p + 2);
    }
    int32_t lessons = 0, cleared = 0;
    // Counts with the row's own filter id rather than the current one, so each row shows its own
    // totals.
    const int32_t mark = TutorialMenu_CountCleared(f.filter, &lessons, &cleared);
    DrawLessonStatusMark(mark, 476, y, white, p + 1);
    char counts[32];
    std::snprintf(counts, sizeof counts, "%d/%d", cleared, lessons);
    DrawMessageTextWith(ops, y, 780, 0, counts, white, 0, 255, p + 2);
    if (static_cast<int32_t>(i) == m.filter_shown) {
      PlaceCursor(Parts().filter_cursor, 640, y + 18, static_cast<int32_t>(a >> 24), p + 1);
    }
  }
  if (m.filter_shown >= 0 && m.filter_shown < static_cast<int32_t>(m.filters.size()))
    DrawMessageTextWith(ops, 431, 206, 1058, m.filters[static_cast<size_t>(m.filter_shown)].explanation.c_str(), white, 0, 255,
                    p + 2);
  if (!dialog_open) {
    char guide[256];
    // Each doubled percent sign leaves a single one in the result, so the guide line receives
    // button tags such as %OK% followed by their text.
    std::snprintf(guide, sizeof guide, "%%DPAD_V%%%s %%OK%%%s %%CANCEL%%%s", ScreenText(9), ScreenText(2), ScreenText(3));
    scene::DrawGuideLine(640, 686, 2, guide, white, p + 2, m.frames);
  }
  scene::CSceneWindowFrame frame;
  frame.centre_x = 640;
  frame.centre_y = 360;
  frame.width = 1280;
  frame.height = 355;
  frame.open = 1.0f;
  frame.colour = white;
  frame.priority = p;
  scene::WindowFrame_DrawWithFooter(frame);
  // Dims the screen behind the window at half its alpha: 255 becomes 127. The mask drops the bit
  // that the shift pushes down into the colour bytes.
  ScreenRect(0, 0, 1280, 720, (a >> 1) & 0xFF000000u, p - 1);
}

void DrawLists(MessageTextOps& ops, const CTutorialMenu& m, bool dialog_open) {
  const uint32_t a = Alpha255(m.list_alpha);
  const uint32_t white = a | 0xFFFFFFu;
  const int32_t p = m.priority;
  const CTutorialChara& set = *m.set;
  // The group window.
  for (int32_t i = 0; i < kMenuGroupRows; ++i) {
    const int32_t g = m.group_first_row + i;
    if (g >= m.GroupCount()) break;
    const int32_t y = 100 + 28 * i;
    const std::string title = TutorialMenu_GetGroupTitle(g);
    // Measured first with colour 0, then drawn right-aligned: a width of 120 starts at 304 - 120 =
    // 184.
    const int32_t w = DrawMessageTextWith(ops, 0, 0, 0, title.c_str(), 0, 0, 255, p);
    DrawMessageTextWith(ops, y - 8, 304 - w, 0, title.c_str(), g == m.current_group ? white : (a | 0xB0B0B0u), 0, 255, p + 2);
    Cell0(92, y + 12, 272, 8, 384, 432, 272, 8, white, p + 1);
    if (g == m.current_group && m.list_focused == 0) PlaceCursor(Parts().group_cursor, 350 - 128, y, static_cast<int32_t>(a >> 24), p + 1);
  }
  if (m.GroupCount() > kMenuGroupRows)
    scene::DrawScrollBar(324, 88, m.group_first_row, kMenuGroupRows, m.GroupCount(), 448, static_cast<int32_t>(a >> 24),
                         m.frames, p + 2);
  // The lesson list.
  for (int32_t i = 0; i < kMenuListRows; ++i) {
    const int32_t row = m.list_first + i;
    if (row >= m.ItemCount()) break;
    const int32_t y = 80 + 28 * i;
    const int32_t value = m.display[static_cast<size_t>(row)];
    // One number tells both row types apart: below kMenuGroupHeader it is a lesson index, and from
    // there on it is a header carrying its group index.
    if (value < kMenuGroupHeader) {
      const bool under = row == m.list_cursor && m.list_focused != 0;
      DrawLessonTitleText(ops, set, value, LessonStatusOf(m, value), 416, y + 8, white, p + 2, under ? kTitleOutlined : 0);
    } else {
      const int32_t g = value - kMenuGroupHeader;
      int32_t lessons = 0, cleared = 0, mark = 0;
      // Takes the display value with the header offset still in it, unlike the title lookup below,
      // which takes the plain group index.
      const bool all = TutorialMenu_GetGroupProgress(value, &lessons, &cleared, &mark);
      char counts[32];
      std::snprintf(counts, sizeof counts, "  (%d/%d)", cleared, lessons);
      const std::string text = TutorialMenu_GetGroupTitle(g) + counts;
      DrawMessageTextWith(ops, y, 416, 0, text.c_str(), a | kGroupColour, 0, 255, p + 2);
      if (all && mark != 0) DrawLessonStatusMark(mark, 376, y - 8 + 8, white, p + 2);
    }
    Cell0(384, y + 20 + 8, 840, 8, 384, 440, 272, 8, white, p + 1);
    if (row == m.list_cursor) PlaceCursor(Parts().list_cursor, 372 + 420, y + 8 + 8, static_cast<int32_t>(a >> 24), p + 1);
  }
  if (m.ItemCount() > kMenuListRows)
    scene::DrawScrollBar(1196, 90, m.list_first, kMenuListRows, m.ItemCount(), kMenuListRows * 27,
                         static_cast<int32_t>(a >> 24), m.frames, p + 2);
  // The explanation.
  if (m.mode == kMenuModeList || m.mode == kMenuModeStage) {
    const std::string text = TutorialMenu_Explanation();
    if (m.open_kind == 1) {
      DrawMessageTextWith(ops, 588, 352, 816, text.c_str(), white, 0, 255, p + 7);
    } else {
      // The wider line spacing is put back to 0 straight after, so that it does not carry over to
      // text drawn later.
      SetMessageLineSpacing(24);
      DrawMessageTextWith(ops, 570, 352, 816, text.c_str(), white, 0, 255, p + 7);
      SetMessageLineSpacing(0);
    }
  }
  const int32_t value = m.CursorValue();
  if (m.open_kind == 0 && m.list_focused != 0 && value >= 0 && value < kMenuGroupHeader) {
    const CTutorialInfo_Item* item = set.GetLesson(value);
    if (item != nullptr && item->titlechara > 0) {
      // The sheet holds 128-pixel faces in two columns, numbered from 1. Face 1 is at (0, 0), face
      // 2 at (128, 0) and face 3 at (0, 128).
      const int32_t n = item->titlechara;
      const gfx::DxTexHandle faces = scene::GetSysSheet(scene::kSysSheetTutorial1);
      if (faces != nullptr)
        gfx::DrawTexQuad(nullptr, faces, 210, 556, 128, 128, n % 2 == 1 ? 0 : 128, (n - 1) / 2 * 128, 128, 128, white,
                         0, p + 6, 1);
      Cell0(0, 676, 368, 16, 0, 336, 368, 16, white, p + 6);
    }
  }
  if (!dialog_open) {
    char guide[256];
    if (m.mode == kMenuModeStage) {
      std::snprintf(guide, sizeof guide, "%%DPAD_H%%%s %%OK%%%s %%CANCEL%%%s", ScreenText(9), ScreenText(2), ScreenText(3));
    } else {
      // n follows the length written so far. snprintf returns the length it wanted, so after a
      // truncation n is at least the buffer size and the later additions are skipped instead of
      // writing past the end.
      int32_t n = std::snprintf(guide, sizeof guide, "%%DPAD_ON%%%s %%OK%%%s %%CANCEL%%%s", ScreenText(9), ScreenText(2),
                                ScreenText(3));
      auto add = [&](const char* fmt, const char* text) {
        if (n > 0 && n < static_cast<int32_t>(sizeof guide))
          n += std::snprintf(guide + n, sizeof guide - static_cast<size_t>(n), fmt, text);
      };
      if (m.list_focused != 0) add(" %%L1%%%%R1%%%s", ScreenText(126));
      if (m.stage_panel != nullptr) add(" %%TRIANGLE%%%s", ScreenText(124));
      if (!m.filters.empty()) add(" %%SQUARE%%%s", ScreenText(125));
    }
    scene::DrawGuideLine(640, 687, 2, guide, white, p + 8, m.frames);
  }
  scene::CSceneWindowFrame header;
  header.centre_x = 640;
  header.centre_y = 360;
  header.width = 1280;
  header.height = 720;
  header.open = 1.0f;
  header.colour = white;
  header.priority = p;
  scene::DrawMenuHeaderBar(header, m.open_kind == 1 ? 1 : 0);
  // The explanation's frame.
  const int32_t top = m.open_kind == 1 ? 568 : 550;
  // The backing is drawn at a quarter of the window's alpha (255 becomes 63), with the shift done
  // before the mask. It lies below the explanation text, which is at p + 7.
  ScreenRect(328, top, 1188 - 328, 696 - top, (a >> 2 & 0xFF000000u) | 0x102040u, p + 5);
  ScreenRect(328, top, 1188 - 328, 2, a | 0xB0C8FFu, p + 5);
  ScreenRect(328, 694, 1188 - 328, 2, a | 0xB0C8FFu, p + 5);
}

}  // namespace

// Gives a lesson index, a header value, or -1 when the cursor is outside the list, which is also
// the result for an empty one.
int32_t CTutorialMenu::CursorValue() const {
  return list_cursor >= 0 && list_cursor < ItemCount() ? display[static_cast<size_t>(list_cursor)] : -1;
}

CTutorialMenu& TutorialMenu() {
  static CTutorialMenu menu;
  return menu;
}

// Passing null goes back to the manager's progress.
void TutorialMenu_SetStatusSource(LessonStatusSource source) { g_status_source = source; }

int32_t TutorialMenu_LessonStatus(int32_t lesson) {
  SyncStatuses(TutorialMenu());
  return LessonStatusOf(TutorialMenu(), lesson);
}

void TutorialMenu_RefreshStatuses() { SyncStatuses(TutorialMenu()); }

// Copies the filters and sets up one record per lesson, then rebuilds the list. Pointers from
// TutorialMenu_GetCurrentFilter point into the copied filters, so they must not be kept across a
// bind. A null set leaves the menu empty.
void TutorialMenu_Bind(const CTutorialChara* set) {
  CTutorialMenu& m = TutorialMenu();
  m.set = set;
  m.has_lesson_set = set != nullptr;
  m.filters.clear();
  m.lessons.clear();
  if (set != nullptr) {
    m.filters = set->Info().filters;
    // The list builder uses the same cap, so every lesson index it puts in the list has a status
    // record here.
    const int32_t n = std::min(set->GetLessonCount(), kMenuMaxLessons);
    for (int32_t i = 0; i < n; ++i) {
      TutorialMenuLesson l;
      l.filter = set->GetLesson(i)->filter;
      m.lessons.push_back(l);
    }
    SyncStatuses(m);
  }
  TutorialMenu_BuildList();
}

// Sorts the lessons that pass the filter into categories, then lays the categories out in the
// order of the set's menu entries. With entries for categories 2 and 0, and lessons 0, 1 and 2 in
// categories 0, 2 and 0, the list becomes header 0, lesson 1, header 1, lessons 0 and 2, with
// headers at positions 0 and 2.
void TutorialMenu_BuildList() {
  CTutorialMenu& m = TutorialMenu();
  for (std::vector<int32_t>& list : m.group_lists) list.clear();
  m.groups.clear();
  m.display.clear();
  if (m.set == nullptr) return;
  const CTutorialInfo_ItemFilter* filter = TutorialMenu_GetCurrentFilter();
  const int32_t filter_id = filter != nullptr ? filter->filter : 0;
  const int32_t n = std::min(m.set->GetLessonCount(), kMenuMaxLessons);
  for (int32_t i = 0; i < n; ++i) {
    const CTutorialInfo_Item* lesson = m.set->GetLesson(i);
    // A category outside the menu's range has no group to go in.
    if (lesson->category < 0 || lesson->category >= kMenuCategories) continue;
    // Filter id 0, which also stands in when there is no current filter, lets every lesson
    // through.
    if (filter_id == 0 || lesson->filter == filter_id) m.group_lists[lesson->category].push_back(i);
  }
  const std::vector<CTutorialInfo_Menu>& menus = m.set->Info().menus;
  for (size_t i = 0; i < menus.size(); ++i) {
    const int32_t category = menus[i].category;
    // A category left without lessons by the filter gets no header, so group numbers depend on the
    // current filter and must not be kept across a rebuild.
    if (category < 0 || category >= kMenuCategories || m.group_lists[category].empty()) continue;
    // A category listed by two entries shows once.
    bool shown = false;
    for (const TutorialMenuGroup& g : m.groups) shown = shown || g.category == category;
    if (shown) continue;
    // The item count is read before the header is added, so it is the header's own position in the
    // list.
    m.groups.push_back({category, static_cast<int32_t>(i), m.ItemCount()});
    m.display.push_back(kMenuGroupHeader + m.GroupCount() - 1);
    m.display.insert(m.display.end(), m.group_lists[category].begin(), m.group_lists[category].end());
  }
  // A shorter list must not leave the cursor past its end. Scroll positions and current_group are
  // not adjusted here, so callers that change the filter in the open menu reset the cursor
  // afterwards.
  m.list_cursor = std::clamp(m.list_cursor, 0, std::max(m.ItemCount() - 1, 0));
}

// Clamps instead of wrapping, so callers may pass any position; on an empty list the cursor rests
// at 0.
void TutorialMenu_SetCursor(int32_t position) {
  CTutorialMenu& m = TutorialMenu();
  m.list_cursor = std::clamp(position, 0, std::max(m.ItemCount() - 1, 0));
  ScrollToCursor(m);
}

void TutorialMenu_ResetCursor() {
  CTutorialMenu& m = TutorialMenu();
  m.current_group = 0;
  m.group_first_row = 0;
  m.list_first = 0;
  TutorialMenu_SetCursor(0);
}

void TutorialMenu_Open(const TutorialMenuParams& params) {
  CTutorialMenu& m = TutorialMenu();
  m.open_kind = params.open_kind;
  // A smaller number keeps the set index from the previous opening. The index is handed on to the
  // installed status source.
  if (params.lesson_set >= -4) m.set_index = params.lesson_set;
  // A negative filter keeps the one from last time. This must come before the bind below, which
  // builds the list from filter_cursor.
  if (params.filter >= 0) m.filter_cursor = params.filter;
  // Remembered so that closing without a chosen lesson can restore it.
  m.filter_at_open = m.filter_cursor;
  m.priority = params.priority;
  m.confirm_leaving = params.confirm_leaving;
  m.stage_panel = params.stage_panel;
  m.open_request = 1;
  m.closed = 0;
  m.state = kMenuWaiting;
  m.state_frames = 0;
  m.cover = kCoverFull;
  m.filter_alpha = 0;
  m.list_alpha = 0;
  m.mode = kMenuModeList;
  m.stage_step = 0;
  m.stage_chosen = 0;
  m.list_focused = 1;
  m.outcome = kMenuOutcomeNone;
  m.group_first_row = 0;
  m.list_first = 0;
  TutorialMenu_Bind(TutorialManager().GetLessonSet());
  // The cursor starts on the lesson the manager is at.
  const int32_t lesson = TutorialManager().GetLessonIndex();
  // If the filter hides the manager's lesson, the cursor starts from the top of the list. The
  // caller's offset is added afterwards and clamped.
  int32_t position = 0;
  for (int32_t i = 0; i < m.ItemCount(); ++i)
    if (m.display[static_cast<size_t>(i)] == lesson) position = i;
  TutorialMenu_SetCursor(position + params.cursor_offset);
  m.current_group = GroupAt(m, m.list_cursor);
  ScrollGroups(m);
}

void TutorialMenu_Update() {
  CTutorialMenu& m = TutorialMenu();
  if (m.set == nullptr) return;
  ++m.frames;
  MenuParts& parts = Parts();
  // The question is handled before the state switch, so a positive answer starts the closing in
  // this same frame. Any other answer simply drops the dialog and the menu carries on.
  if (parts.dialog != nullptr) {
    parts.dialog->Update();
    if (parts.dialog->IsIdle()) {
      if (parts.dialog->result == scene::kDlgResultPositive) m.outcome = kMenuOutcomeLeft;
      parts.dialog.reset();
    }
  }
  // The fades look at the state from before the switch below, so a window starts to fade on the
  // frame after its state or mode changes.
  StepTowards(m.filter_alpha, m.state == kMenuOpen && m.mode == kMenuModeFilter ? kCoverFull : 0);
  StepTowards(m.list_alpha, m.state == kMenuOpen ? kCoverFull : 0);
  ++m.state_frames;
  switch (m.state) {
    case kMenuWaiting:
      // The request is used up once, so a waiting menu starts opening once per call to
      // TutorialMenu_Open.
      if (m.open_request == 0) break;
      m.open_request = 0;
      m.state = kMenuOpening;
      m.state_frames = 0;
      if (m.GroupCount() == 0) m.list_focused = 1;
      if (!parts.kinds_set) {
        parts.list_cursor.SetKind(11);
        parts.group_cursor.SetKind(10);
        parts.filter_cursor.SetKind(3);
        parts.kinds_set = true;
      }
      break;
    case kMenuOpening:
      m.cover -= kCoverStep;
      if (m.cover <= 0) {
        m.cover = 0;
        // The filter in force when the menu becomes usable is what a cancel in the filter window
        // returns to.
        m.filter_decided = m.filter_shown = m.filter_cursor;
        m.mode = !m.filters.empty() && m.start_on_filters != 0 ? kMenuModeFilter : kMenuModeList;
        m.state = kMenuOpen;
        m.state_frames = 0;
      }
      break;
    case kMenuClosing:
      m.cover += kCoverStep;
      if (m.cover >= kCoverFull) {
        m.cover = kCoverFull;
        // The closed flag is raised only once the screen is fully covered. TutorialMenu_GetOutcome
        // waits for it, so a caller cannot switch scenes in the middle of the fade.
        m.closed = 1;
      }
      break;
    case kMenuOpen:
      // stage_chosen lasts a single frame: it is cleared here and set again only by the frame in
      // which the panel is answered.
      m.stage_chosen = 0;
      if (m.mode == kMenuModeStage) {
        StageChoiceStep(m);
      } else if (parts.dialog == nullptr && InputStep(m)) {
        // The list must be rebuilt before the reset, since the reset clamps and scrolls against
        // the new item count.
        TutorialMenu_BuildList();
        TutorialMenu_ResetCursor();
      }
      // Over a battle the chosen music plays at once.
      if (m.stage_chosen != 0 && m.open_kind == 1 && m.stage_panel != nullptr) m.stage_panel->PlayMusic(
          TutorialMenu_StageChoice().music);
      break;
    default:
      break;
  }
  // The state check keeps a set outcome from restarting the closing and its frame count every
  // frame.
  if (m.outcome != kMenuOutcomeNone && m.state != kMenuClosing) {
    m.state = kMenuClosing;
    m.state_frames = 0;
  }
  UpdateCursorGraphics(m);
}

void TutorialMenu_Draw(MessageTextOps& ops) {
  const CTutorialMenu& m = TutorialMenu();
  if (m.set == nullptr) return;
  MenuParts& parts = Parts();
  const bool dialog_open = parts.dialog != nullptr;
  if (dialog_open) parts.dialog->Draw();
  // The panel is drawn only in its running step, which is reached only after its open succeeded.
  if (m.mode == kMenuModeStage && m.stage_step == kStageStepRunning && m.stage_panel != nullptr) m.stage_panel->Draw();
  if (m.filter_alpha > 0) DrawFilterWindow(ops, m, dialog_open);
  if (m.list_alpha > 0) DrawLists(ops, m, dialog_open);
}

// Gives 1 for a chosen lesson and -1 for leaving, but 0 until the cover has closed, even if the
// player has already decided.
int32_t TutorialMenu_GetOutcome() {
  const CTutorialMenu& m = TutorialMenu();
  if (m.closed == 0) return 0;
  return m.outcome == kMenuOutcomeChosen ? 1 : m.outcome == kMenuOutcomeLeft ? -1 : 0;
}

void TutorialMenu_Close() {
  CTutorialMenu& m = TutorialMenu();
  // A filter that was only tried out is undone on leaving. After a choice it stays, because
  // TutorialMenu_GetNextLesson walks the list built with it.
  if (m.outcome != kMenuOutcomeChosen && m.filter_cursor != m.filter_at_open) {
    m.filter_cursor = m.filter_at_open;
    TutorialMenu_BuildList();
  }
  if (m.mode == kMenuModeStage) {
    // In the other steps the panel has either not been opened yet or has already been released, so
    // it is released here only while running.
    if (m.stage_panel != nullptr && m.stage_step == kStageStepRunning) m.stage_panel->Release();
    m.stage_step = 0;
    m.mode = kMenuModeList;
  }
  MenuParts& parts = Parts();
  parts.dialog.reset();
  parts.list_cursor.Finalize();
  parts.group_cursor.Finalize();
  parts.filter_cursor.Finalize();
  // Makes the next opening set the cursor kinds again after they have been finalized.
  parts.kinds_set = false;
}


// Lives apart from the menu record, so the chosen stage and music last from one opening to the
// next.
LessonStageChoice& TutorialMenu_StageChoice() {
  static LessonStageChoice choice;
  return choice;
}

// 255 is fully covered and 0 is clear; halfway, a cover of 5000 gives 127.
int32_t TutorialMenu_CoverAlpha() { return std::clamp(TutorialMenu().cover * 255 / kCoverFull, 0, 255); }

const CTutorialInfo_ItemFilter* TutorialMenu_GetCurrentFilter() {
  const CTutorialMenu& m = TutorialMenu();
  if (!m.has_lesson_set || m.filter_cursor < 0 || static_cast<size_t>(m.filter_cursor) >= m.filters.size())
    return nullptr;
  return &m.filters[static_cast<size_t>(m.filter_cursor)];
}

// Returns the mark for a filter: 0 unless every matching lesson is cleared, 10 if any of them has
// status 10, otherwise 1. Statuses 1, 10, 1 give 10, while 1, 0, 1 give 0 with two of three
// cleared. No matching lesson also gives 0. Either output pointer may be null.
int32_t TutorialMenu_CountCleared(int32_t filter_id, int32_t* lessons, int32_t* cleared) {
  SyncStatuses(TutorialMenu());
  int32_t n = 0, done = 0;
  bool slow = false;
  for (const TutorialMenuLesson& l : TutorialMenu().lessons) {
    if (filter_id != 0 && l.filter != filter_id) continue;
    ++n;
    if (l.status != 0) ++done;
    if (l.status == 10) slow = true;
  }
  if (lessons != nullptr) *lessons = n;
  if (cleared != nullptr) *cleared = done;
  if (done < n || n == 0) return 0;
  return slow ? 10 : 1;
}

// Takes a display value: a lesson counts as a group of one, and a header covers its group's
// lessons under the current filter. The mark follows the same 0, 1 or 10 rule as the filter count,
// but here the output pointers must not be null.
bool TutorialMenu_GetGroupProgress(int32_t value, int32_t* lessons, int32_t* cleared, int32_t* mark) {
  SyncStatuses(TutorialMenu());
  const CTutorialMenu& m = TutorialMenu();
  std::vector<int32_t> members;
  if (value >= 0 && value < kMenuGroupHeader) {
    members.push_back(value);
  } else if (value >= kMenuGroupHeader && value - kMenuGroupHeader < m.GroupCount()) {
    const TutorialMenuGroup& g = m.groups[static_cast<size_t>(value - kMenuGroupHeader)];
    members = m.group_lists[g.category];
  }
  int32_t done = 0;
  bool slow = false;
  for (int32_t lesson : members) {
    const int32_t s = LessonStatusOf(m, lesson);
    if (s != 0) ++done;
    if (s == 10) slow = true;
  }
  const int32_t n = static_cast<int32_t>(members.size());
  *lessons = n;
  *cleared = done;
  const bool all = n > 0 && done == n;
  *mark = all ? (slow ? 10 : 1) : 0;
  return all;
}

int32_t TutorialMenu_CheckAllClearedOnce(int32_t ask) {
  const CTutorialInfo_ItemFilter* filter = TutorialMenu_GetCurrentFilter();
  if (filter == nullptr || TutorialMenu_CountCleared(filter->filter, nullptr, nullptr) == 0) return 0;
  CTutorialManager& manager = TutorialManager();
  // A non-zero ask only looks: it gives 1 while the announcement is still due. With ask at 0 the
  // announcement is marked as made, and the result is 1 even if it had been made before.
  if (ask != 0) return manager.allClearedAnnounced == 0 ? 1 : 0;
  manager.allClearedAnnounced = 1;
  return 1;
}

// Follows the order shown in the menu, not the lesson numbers, and steps over headers. With
// header, 1, header, 0, 2, lesson 1 is followed by 0, and 2 is followed by -1.
int32_t TutorialMenu_GetNextLesson(int32_t lesson) {
  const CTutorialMenu& m = TutorialMenu();
  // Without a built list the lessons run in index order, and a negative lesson starts at 0.
  if (m.display.empty()) {
    const int32_t count = TutorialManager().GetLessonCount();
    const int32_t next = lesson < 0 ? 0 : lesson + 1;
    return next < count ? next : -1;
  }
  const auto at = std::find(m.display.begin(), m.display.end(), lesson);
  if (lesson < 0 || lesson >= kMenuGroupHeader || at == m.display.end()) return -1;
  for (auto it = at + 1; it != m.display.end(); ++it)
    if (*it < kMenuGroupHeader) return *it;
  return -1;
}

int32_t TutorialMenu_GetChosenLesson() {
  const int32_t chosen = TutorialMenu().chosen_lesson;
  // The lesson count is taken from the manager, so a choice that does not fit its present set
  // falls back to lesson 0.
  return chosen >= 0 && chosen < TutorialManager().GetLessonCount() ? chosen : 0;
}

std::string TutorialMenu_GetGroupTitle(int32_t group) {
  const CTutorialMenu& m = TutorialMenu();
  if (m.set != nullptr && group >= 0 && group < m.GroupCount()) {
    const std::vector<CTutorialInfo_Menu>& menus = m.set->Info().menus;
    const int32_t entry = m.groups[static_cast<size_t>(group)].menu;
    if (entry >= 0 && entry < static_cast<int32_t>(menus.size()) && !menus[static_cast<size_t>(entry)].title.empty())
      return menus[static_cast<size_t>(entry)].title;
  }
  // Stands in for a missing or empty title, counted from 1: group 0 shows as "#1".
  return "#" + std::to_string(group + 1);
}

std::string TutorialMenu_Explanation() {
  const CTutorialMenu& m = TutorialMenu();
  if (m.set == nullptr || m.ItemCount() == 0) return std::string();
  const int32_t value = m.CursorValue();
  // With the focus on the groups or the cursor on a header, the group's text is shown. It is
  // looked up through current_group, which therefore has to be kept in step with the cursor.
  if (m.list_focused == 0 || value >= kMenuGroupHeader) {
    if (m.GroupCount() == 0) return std::string();
    const int32_t entry = m.groups[static_cast<size_t>(m.current_group)].menu;
    const std::vector<CTutorialInfo_Menu>& menus = m.set->Info().menus;
    if (entry < 0 || entry >= static_cast<int32_t>(menus.size())) return "NO DATA";
    return menus[static_cast<size_t>(entry)].explanation;
  }
  const CTutorialInfo_Item* lesson = m.set->GetLesson(value);
  return lesson != nullptr ? lesson->explanation : "NO DATA";
}

// ---- the hint notice ----

TutorialHintNotice& TutorialHint() {
  static TutorialHintNotice hint;
  return hint;
}

// Copies the current lesson's hint, so the notice does not depend on the manager moving to another
// lesson. Without a lesson the text is empty and the panel is shown bare.
void TutorialHint_Open(int32_t priority) {
  TutorialHintNotice& h = TutorialHint();
  const CTutorialInfo_Item* lesson = TutorialManager().GetCurrentLesson();
  h.text = lesson != nullptr ? lesson->hint : std::string();
  h.priority = priority;
  h.fade = kCoverFull;
  h.phase = kHintFadingIn;
}

// Returns 1 once the notice has closed, including when it was not open, and 0 while it still holds
// the screen.
int32_t TutorialHint_Update() {
  TutorialHintNotice& h = TutorialHint();
  switch (h.phase) {
    case kHintFadingIn:
      h.fade = std::max(h.fade - kCoverStep, 0);
      if (h.fade == 0) h.phase = kHintOpen;
      return 0;
    case kHintOpen: {
      input::CPadSnapshot snap;
      // Buttons are read only in the open phase, so presses made during the 10 frames of fading in
      // do not dismiss the notice.
      if (snap.ReadAllPads() && (snap.IsDecidePushed(1) || snap.IsCancelPushed(1) || snap.IsAnyPushedButCancel())) {
        h.phase = kHintFadingOut;
        scene::PlayCancelSe();
      }
      return 0;
    }
    case kHintFadingOut:
      h.fade = std::min(h.fade + kCoverStep, kCoverFull);
      if (h.fade == kCoverFull) h.phase = kHintClosed;
      return h.phase == kHintClosed ? 1 : 0;
    default:
      return 1;
  }
}

void TutorialHint_Draw(MessageTextOps& ops) {
  const TutorialHintNotice& h = TutorialHint();
  if (h.phase == kHintClosed) return;
  // The fade counts down to visible, so it is turned round here: 10000 gives 0, 5000 gives 0.5 and
  // an alpha of 127, and 0 gives 255.
  const float v = std::clamp(static_cast<float>(kCoverFull - h.fade) / static_cast<float>(kCoverFull), 0.0f, 1.0f);
  const uint32_t alpha = static_cast<uint32_t>(v * 255.0f) << 24;
  // The text has no fade of its own: it is drawn at full strength only while the panel is
  // completely faded in.
  if (h.fade == 0 && !h.text.empty())
    DrawMessageTextWith(ops, 120, 100, 1080, h.text.c_str(), 0xFFFFFFFFu, 0, 255, h.priority + 1);
  scene::DrawSystemPanel(100, 120, 1080, 480, alpha | 0xFFFFFFu, h.priority);
}

void TutorialHint_Forget() { TutorialHint() = TutorialHintNotice{}; }

}  // namespace tutorial
