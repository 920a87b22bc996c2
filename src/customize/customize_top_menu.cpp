/*
 * Builds the text-driven menus: a top menu of four categories, two of which can open a sub-list,
 * and one class that serves as both the card plate and the card information menu. Init loads
 * texts, card and animations; then Update turns the pad into a cursor move or the kind of the next
 * menu, and Draw places and shows everything, advancing the top menu's fade counters as it goes. A
 * decision made while the cursor glides is held until the glide is over. A menu object is rebuilt
 * at each swap, so the cursor positions to be remembered sit in function-level statics.
 */
#include "customize/customize_top_menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "customize/customize_items.h"
#include "customize/customize_menu.h"
#include "gfx/draw_list.h"
#include "save/play_points.h"
#include "save/player_result.h"
#include "save/sysdata_settings.h"
#include "scene/glyph_draw.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/sys_window.h"

namespace customize {

namespace {

constexpr const char* kScreenCut = "./grpdat/Customize/customize00.pat";
constexpr const char* kCursorCut = "./grpdat/System/cursor_ef00.pat";
constexpr const char* kListTexture = "./grpdat/Customize/customize_list00";
constexpr const char* kArrowTexture = "./grpdat/Customize/submenu_arrow";
constexpr int32_t kDirUp = 8, kDirDown = 2;
constexpr int32_t kGlideSteps = 5;
constexpr int32_t kCounterTop = 5;
// Five counts of 51 make exactly 255, so a fade is complete when its counter reaches kCounterTop.
constexpr int32_t kFadeAlphaStep = 51;
constexpr int32_t kLabelPriority = 37;
constexpr int32_t kCardX = 744, kCardY = 144, kCardPriority = 21;
constexpr int32_t kPointsRight = 1208, kPointsY = 47, kPointsPriority = 20;
constexpr int32_t kGuidePriority = 17;
constexpr int32_t kHelpX = 190, kHelpY = 580, kHelpPriority = 16;
constexpr int32_t kItems = 5;

float Ticks(int32_t n) { return static_cast<float>(n) / 60.0f; }

// Replaces the top byte and keeps the other three: alpha 153 on white gives 0x99FFFFFF. Without
// the clamp, 256 would wrap round to 0.
uint32_t Alpha(uint32_t colour, int32_t alpha) {
  return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | (colour & 0xFFFFFFu);
}

// Five steps towards a target; the position is where a cursor is drawn and
// the step number times the holding back of a decision.
struct Glide {
  int32_t x = 0, y = 0;
  int32_t step = kGlideSteps - 1;
  int32_t target_x = 0, target_y = 0;
  int32_t dx = 0, dy = 0;
  void Start(int32_t tx, int32_t ty) {
    target_x = tx;
    target_y = ty;
    step = 0;
    // Integer division drops a remainder, which the snap in Step makes up. From y 96 to 136 dy is
    // 8: four steps give 104, 112, 120 and 128, and the fifth call sets 136.
    dx = (tx - x) / kGlideSteps;
    dy = (ty - y) / kGlideSteps;
  }
  void Place(int32_t tx, int32_t ty) {
    x = target_x = tx;
    y = target_y = ty;
    step = kGlideSteps - 1;
  }
  // Already false after the fourth step, so a held decision is released in the same Update whose
  // Step call snaps to the target.
  bool Moving() const { return step < kGlideSteps - 1; }
  void Step() {
    if (Moving()) {
      x += dx;
      y += dy;
      ++step;
    } else {
      x = target_x;
      y = target_y;
    }
  }
};

// Adds `count` consecutive cells: set "Rcursor288_ac" with first 100 and count 4 gives
// "Rcursor288_ac_100" to "Rcursor288_ac_103", each lasting ticks / 60.
void AddRun(scene::CPaniData_Anime* a, const char* set, int32_t first, int32_t count, int32_t ticks) {
  char cell[64];
  for (int32_t i = 0; i < count; ++i) {
    std::snprintf(cell, sizeof cell, "%s_%03d", set, first + i);
    a->AddFrame(cell, Ticks(ticks));
  }
}

// The back panel's cells carry their number straight after the set's name.
void AddBackRun(scene::CPaniData_Anime* a, int32_t first, int32_t count, int32_t ticks) {
  for (int32_t i = 0; i < count; ++i) a->AddFrame(TopMenuBackPanelCell(first + i).c_str(), Ticks(ticks));
}

// A cursor of the labels NO_SELECT, START (runs on into WAIT), WAIT
// (looping), END, SUB_START and SUB_END (back to WAIT), from the cell sets
// "<stem>_ac_NNN" and "<stem>_na_NNN".
void BuildCursor(scene::CPaniData_Anime* a, const char* stem) {
  const std::string ac = std::string(stem) + "_ac", na = std::string(stem) + "_na";
  a->ClearFrame();
  a->AddTag("NO_SELECT");
  AddRun(a, na.c_str(), 0, 1, 1);
  a->AddEnd(true);
  a->AddTag("START");
  AddRun(a, ac.c_str(), 0, 4, 4);
  a->AddTag("WAIT");
  AddRun(a, ac.c_str(), 100, 4, 45);
  a->AddTagJump("WAIT");
  a->AddTag("END");
  AddRun(a, ac.c_str(), 200, 4, 4);
  a->AddEnd(true);
  a->AddTag("SUB_START");
  AddRun(a, na.c_str(), 0, 4, 4);
  a->AddEnd(true);
  a->AddTag("SUB_END");
  AddRun(a, na.c_str(), 200, 4, 4);
  a->AddTagJump("WAIT");
  a->ResetPlay();
}

// Restarts an animation at a label and clears its stopped state. It also switches the view on, so
// a caller that wants it hidden must call SetView(0) afterwards. Null is accepted, which lets the
// menus run without their cut files.
void Jump(scene::CPaniData_Anime* a, const char* label) {
  if (a == nullptr) return;
  a->stopped = 0;
  a->SetView(1);
  a->SetFrameByTag(label);
  a->SkipTagItems();
  a->time_in_item = 0.0f;
}

// A single cell placed at the middle of the 1280 x 720 screen; callers move the returned animation
// when it belongs elsewhere.
scene::CPaniData_Anime* AddStill(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* name,
                                 const char* cell, int32_t priority) {
  scene::CPaniData_Anime* a = m->Add(d, name);
  a->AddFrame(cell, 1.0f);
  a->AddEnd(true);
  a->ResetPlay();
  a->SetPosition(640, 360);
  a->SetPrio(priority);
  return a;
}

// A file that cannot be read yields empty text, so the menu still opens and can still be left with
// cancel.
std::string ReadText(const char* path) {
  std::string text;
  if (!core::ReadGameFileText(path, &text)) {
    std::fprintf(stderr, "customize: %s cannot be read; the menu has no entries\n", path);
    text.clear();
  }
  return text;
}

void DrawHelp(const std::string& text, uint32_t colour, int32_t scale) {
  if (text.empty()) return;
  scene::DrawGlyphTextAligned(kHelpX, kHelpY, text.c_str(), scene::GetGuideIconTexture(), colour, kHelpPriority,
                              false, scale, scale, 0);
}

// The points are fetched at each draw, so a changed balance shows on the next frame.
void DrawCommon(CPlayerBoard& card, uint32_t colour) {
  card.SetPosition(kCardX, kCardY);
  card.SetPriority(kCardPriority);
  card.SetAlpha(255);
  card.Draw();
  DrawCustomizeGuideLine(CustomizeGuideText(), colour, kGuidePriority, CustomizeGuideStillScroll());
  DrawPointsText(kPointsRight, kPointsY, PlayPoints_Get(), colour, kPointsPriority);
}

// ---- the top menu ----

class CCustomizeMenuTop : public CCustomizeMenuBase {
 public:
  explicit CCustomizeMenuTop(const save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {}
  // The animations are finalised while the pattern data they were added from still exists.
  ~CCustomizeMenuTop() override {
    if (list_ != nullptr) gfx::DeleteDxTexture(list_);
    if (arrow_ != nullptr) gfx::DeleteDxTexture(arrow_);
    screen_.Finalize();
    cursors_.Finalize();
  }

  int32_t Init() override {
    list_ = gfx::LoadTextureFromFile(kListTexture);
    arrow_ = gfx::LoadTextureFromFile(kArrowTexture);
    // The table must be read before the back panel is set up, since HasSubs picks its first label
    // from the sub-entry counts.
    table_ = ReadTopMenuTable(ReadText(kTopMenuTextPath), kTopMenuTextPath);
    PlayerRecord_SetDisplayName(&PlayerResult_GetLocal(), "");
    CustomizeCard_SetContent(&card_, sysdata_);
    CustomizeTopMenuMemory& m = TopMenuMemory();
    category_ = std::clamp(m.category, 0, TopMenuTable::kCategories - 1);
    if (screen_data_.Load(kScreenCut)) {
      AddStill(&screen_, &screen_data_, "CustomizeMenu_Bg", "cus_bg000", 11);
      AddStill(&screen_, &screen_data_, "CustomizeMenu_Help", "cus_info_4line", 15);
      AddStill(&screen_, &screen_data_, "CustomizeMenu_IP", "cus_ip000", 16);
      AddStill(&screen_, &screen_data_, "CustomizeMenu_BoardSitaji", "cus_preview_000", 16);
      AddStill(&screen_, &screen_data_, "CustomizeMenu_Header", "cus_listbg000", 19);
      back_ = cursors_.Add(&screen_data_, "SUBMENU_BACK");
      // This label has no cell of its own, so nothing is added for a category without sub-entries.
      back_->AddTag("NO_SELECT");
      back_->AddEnd(false);
      back_->AddTag("START");
      AddBackRun(back_, 0, 3, 4);
      // START runs through cells 000 to 002 and goes on into WAIT, which holds 002.
      back_->AddTag("WAIT");
      AddBackRun(back_, 2, 1, 45);
      back_->AddTagJump("WAIT");
      back_->AddTag("END");
      AddBackRun(back_, 100, 2, 4);
      back_->AddEnd(false);
      back_->ResetPlay();
      back_->SetPosition(640, 360);
      back_->SetPrio(18);
      Jump(back_, HasSubs(category_) ? "START" : "NO_SELECT");
    } else {
      std::fprintf(stderr, "customize: %s cannot be read; the menu has no frame\n", kScreenCut);
    }
    if (cursor_data_.Load(kCursorCut)) {
      for (int32_t c = 0; c < TopMenuTable::kCategories; ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", c);
        scene::CPaniData_Anime* a = cursors_.Add(&cursor_data_, name);
        BuildCursor(a, "Lcursor384");
        // Labels are 32 high and start at 96 + 40 * c, so 112 is the middle of the first one.
        // Category 2 has its label at 176 and its cursor at 192.
        a->SetPosition(0, 112 + 40 * c);
        a->SetPrio(28);
        Jump(a, c == category_ ? "START" : "NO_SELECT");
        left_[static_cast<size_t>(c)] = a;
      }
      for (int32_t i = 0; i < TopMenuTable::kSubsMax; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "RIGHT_SITAJI_%d", i);
        boards_[static_cast<size_t>(i)] = AddStill(&cursors_, &cursor_data_, name, "Rcursor288_na_000", 27);
      }
      right_ = cursors_.Add(&cursor_data_, "RIGHT_CURSOR");
      BuildCursor(right_, "Rcursor288");
      right_->SetPrio(28);
      Jump(right_, "NO_SELECT");
      // Has to follow Jump, which has just switched the view on.
      right_->SetView(0);
    } else {
      std::fprintf(stderr, "customize: %s cannot be read; the menu has no cursors\n", kCursorCut);
    }
    // Placed rather than started, so the first decision is not held back by a glide.
    glide_.Place(120, 96 + 40 * category_);
    level_ = 0;
    const bool reopen = m.level == 1 && category_ < 2 && table_.sub_count[category_] > 0;
    SetLoaded();
    if (reopen) {
      OpenSubList();
      sub_ = std::clamp(m.sub_entry, 0, table_.sub_count[category_] - 1);
      fade_ = kCounterTop;
      sub_move_ = kCounterTop;
      for (int32_t i = 0; i < 12; ++i) cursors_.Update();
    }
    return 0;
  }

  void UpdateExtra() override {
    screen_.Update();
    cursors_.Update();
  }

  // Reads the pad only while no decision is held. Say the cursor moves in one frame and decide
  // comes in the next: the glide is at step 1, so the kind goes into held_, and it is answered
  // three frames later, when the step has reached 4. Input in between is ignored.
  int32_t Update() override {
    int32_t result = kMenuStay;
    if (held_ == kMenuStay) result = ReadInput();
    if (result != kMenuStay && glide_.Moving()) {
      held_ = result;
      result = kMenuStay;
    } else if (held_ != kMenuStay && !glide_.Moving()) {
      result = held_;
      held_ = kMenuStay;
    }
    glide_.Step();
    // Stored only when a kind is really answered, so the next top menu can start from the place
    // this one was left at.
    if (result != kMenuStay) {
      CustomizeTopMenuMemory& m = TopMenuMemory();
      m.level = level_;
      m.category = category_;
      m.sub_entry = sub_;
    }
    return result;
  }

  // The counters advance here and not in Update, so fades also run during the scene's own fade,
  // when Update is not called. DrawLists has to come before cursors_.Render because it sets the
  // view, place and colour of the boards and the sub-list cursor.
  int32_t Draw(uint32_t colour, int32_t) override {
    DrawCommon(card_, colour);
    // A sub-entry's help is found by its code: category 1, sub-entry 1 looks for 201. A code that
    // is not in the table gives -1 and no help text.
    const int32_t row = level_ == 1 ? table_.RowOfCode(100 + 100 * category_ + sub_) : table_.category_row[category_];
    if (row >= 0) DrawHelp(table_.descriptions[row], colour, 100);
    DrawLists(colour);
    ++frames_;
    fade_ = std::min(fade_ + 1, kCounterTop);
    sub_move_ = std::min(sub_move_ + 1, kCounterTop);
    screen_.Render();
    cursors_.Render();
    return 0;
  }

  int32_t Level() const { return level_; }

 private:
  // The range check also lets callers pass -1, the value of prev_category_ before the first move.
  bool HasSubs(int32_t c) const { return c >= 0 && c < 2 && table_.sub_count[c] > 0; }

  // Callers must have checked that the category has sub-entries, because ReadInput later takes a
  // remainder by their count. Clearing prev_sub_ keeps the cursor from sliding in from a row of an
  // earlier list.
  void OpenSubList() {
    level_ = 1;
    sub_ = 0;
    prev_sub_ = -1;
    if (scene::CPaniData_Anime* a = left_[static_cast<size_t>(category_)]) {
      a->SetPosition(0, 112 + 40 * category_);
      Jump(a, "SUB_START");
    }
    Jump(right_, "START");
  }

  void CloseSubList() {
    level_ = 0;
    Jump(left_[static_cast<size_t>(category_)], "SUB_END");
    Jump(right_, "END");
  }

  int32_t ReadInput() {
    const MenuInput in = ReadMenuInput();
    if (level_ == 0 && (in.dir == kDirUp || in.dir == kDirDown)) {
      const int32_t old = category_;
      // Adding 3 modulo 4 moves up by one without going negative: from 0 it gives 3.
      category_ = (category_ + (in.dir == kDirDown ? 1 : 3)) % 4;
      prev_category_ = old;
      glide_.Start(120, 96 + 40 * category_);
      // Starts at 1 rather than 0, so the new sub-list is already faintly visible, at alpha 51, in
      // this frame's draw.
      fade_ = 1;
      sub_ = 0;
      prev_sub_ = -1;
      if (right_ != nullptr) right_->SetView(0);
      Jump(left_[static_cast<size_t>(old)], "END");
      Jump(left_[static_cast<size_t>(category_)], "START");
      // This one counter moves both labels: in DrawLists the old one slides back while the new one
      // slides out.
      slide_[static_cast<size_t>(old)] = 0;
      // The panel moves only between a category with sub-entries and one without; going from one
      // list to another leaves it open.
      if (HasSubs(category_) && !HasSubs(old)) Jump(back_, "START");
      if (!HasSubs(category_) && HasSubs(old)) Jump(back_, "END");
      PlayMenuSe(kSeMove);
    } else if (level_ == 1 && (in.dir == kDirUp || in.dir == kDirDown)) {
      const int32_t n = table_.sub_count[category_];
      prev_sub_ = sub_;
      // Wraps at both ends: with two entries, up from 0 gives (0 + 1) % 2 = 1.
      sub_ = (sub_ + (in.dir == kDirDown ? 1 : n - 1)) % n;
      sub_move_ = 0;
      PlayMenuSe(kSeMove);
    }
    // Tested after the move, so a direction and decide in the same frame act on the new entry.
    if (in.decide) {
      PlayMenuSe(kSeDecide);
      if (level_ == 0) {
        // Categories 2 and 3 are bound to their answers by position; the codes in the text file
        // have no say here.
        if (category_ == 2) return kMenuMenuCharacter;
        if (category_ == 3) return kMenuLeave;
        // A category without sub-entries has no list to open.
        if (HasSubs(category_)) OpenSubList();
        return kMenuStay;
      }
      // An entry whose number maps to no menu plays the sound and stays.
      const int32_t kind = TopMenuSubEntryKind(table_.subs[category_][sub_]);
      return kind >= 0 ? kind : kMenuStay;
    }
    if (in.cancel) {
      PlayMenuSe(kSeCancel);
      if (level_ == 1) {
        CloseSubList();
        return kMenuStay;
      }
      return kMenuLeave;
    }
    return kMenuStay;
  }

  // The sheet holds one label per 32-pixel row, so row 6 is cut from y 192. A missing sheet or a
  // negative row draws nothing.
  void DrawLabel(int32_t x, int32_t y, int32_t texture_row, uint32_t colour) const {
    if (list_ == nullptr || texture_row < 0) return;
    gfx::DrawTexQuad(nullptr, list_, x, y, 512, 32, 0, 32 * texture_row, 512, 32, colour, 0, kLabelPriority, 1);
  }

  // The list starts level with its category. The first four sheet rows are the categories, so
  // running number 2 uses row 6. The second condition ends the list at the fifth screen row:
  // category 1 shows at most four entries.
  void DrawSubs(int32_t c, int32_t x, int32_t alpha, uint32_t colour) const {
    for (int32_t i = 0; i < table_.sub_count[c] && c + i <= 4; ++i)
      DrawLabel(x, 96 + 40 * (c + i), table_.subs[c][i] + 4, Alpha(colour, alpha));
  }

  void DrawLists(uint32_t colour) {
    for (int32_t& s : slide_) s = std::min(s + 1, kCounterTop);
    for (int32_t c = 0; c < table_.category_count; ++c) {
      int32_t x = 120;
      if (c == category_) {
        // After a move the old category's counter goes from 1 to 5, taking the new label from x
        // 122 to 130 while the old one returns from 128 to 120. Before any move the label uses its
        // own counter.
        x = 120 + 2 * slide_[static_cast<size_t>(prev_category_ >= 0 ? prev_category_ : c)];
      } else if (frames_ > 5) {
        x = 120 + 2 * (kCounterTop - slide_[static_cast<size_t>(c)]);
      }
      DrawLabel(x, 96 + 40 * c, c, colour);
      if (!HasSubs(c) || arrow_ == nullptr) continue;
      const bool here = c == category_;
      // At rest, with fade_ at 5, the arrow of the selected category has alpha 0 and the others
      // stand at x 334 fully opaque.
      const int32_t ax = here ? 334 + 2 * fade_ : 344 - 2 * fade_;
      const int32_t aa = here ? 255 - kFadeAlphaStep * fade_ : kFadeAlphaStep * fade_;
      gfx::DrawTexQuad(nullptr, arrow_, ax, 96 + 40 * c, 32, 32, 0, 0, 32, 32, Alpha(colour, aa), 0, kLabelPriority, 1);
    }
    // The sub-list of the category under the cursor fades in; the one
    // left for a category without sub-entries fades out.
    const int32_t shown = HasSubs(category_) ? category_ : -1;
    if (shown >= 0) {
      DrawSubs(shown, 416 + 2 * fade_, kFadeAlphaStep * fade_, colour);
    } else if (HasSubs(prev_category_) && fade_ < kCounterTop) {
      // Once fade_ reaches 5 the alpha would be 0, so the old list is no longer drawn.
      DrawSubs(prev_category_, 426 - 2 * fade_, 255 - kFadeAlphaStep * fade_, colour);
    }
    for (int32_t i = 0; i < TopMenuTable::kSubsMax; ++i) {
      scene::CPaniData_Anime* b = boards_[static_cast<size_t>(i)];
      if (b == nullptr) continue;
      // With no list shown, `shown` is -1 and the place worked out below means nothing, but the
      // board is hidden then.
      const bool on = shown >= 0 && i < table_.sub_count[shown] && shown + i <= 4;
      b->SetView(on ? 1 : 0);
      b->SetPosition(394 + 2 * fade_, 112 + 40 * (shown + i));
      b->colour = Alpha(0xFFFFFFFFu, kFadeAlphaStep * fade_);
    }
    if (right_ != nullptr) {
      // Set at each draw, so it overrides the view that Jump switches on.
      right_->SetView(level_ == 1 ? 1 : 0);
      // Right after a move sub_move_ is 0 and the offset is 40 per row, exactly the previous
      // entry's place; it then shrinks by 8 per row and frame. A wrap from the last entry to the
      // first glides back over the whole list.
      const int32_t offset = prev_sub_ >= 0 ? 8 * (prev_sub_ - sub_) * (kCounterTop - sub_move_) : 0;
      right_->SetPosition(404, 112 + 40 * (category_ + sub_) + offset);
    }
  }

  const save::sysdata::SysSaveData& sysdata_;
  CPlayerBoard card_;
  gfx::DxTexHandle list_ = nullptr;
  gfx::DxTexHandle arrow_ = nullptr;
  TopMenuTable table_;
  int32_t level_ = 0;
  int32_t category_ = 0;
  int32_t sub_ = 0;
  scene::CPaniData screen_data_;
  scene::CPaniData cursor_data_;
  scene::CPaniData_AnimeManager screen_;
  scene::CPaniData_AnimeManager cursors_;
  // These pointers come from cursors_ and stay null when the cut file could not be loaded, so they
  // are tested before use or passed to Jump, which accepts null.
  std::array<scene::CPaniData_Anime*, TopMenuTable::kCategories> left_{};
  std::array<scene::CPaniData_Anime*, TopMenuTable::kSubsMax> boards_{};
  scene::CPaniData_Anime* right_ = nullptr;
  scene::CPaniData_Anime* back_ = nullptr;
  Glide glide_;
  int32_t held_ = kMenuStay;
  int32_t prev_category_ = -1;
  int32_t prev_sub_ = -1;
  int32_t frames_ = 0;
  std::array<int32_t, TopMenuTable::kCategories> slide_{};
  int32_t fade_ = kCounterTop;
  int32_t sub_move_ = kCounterTop;
};

// ---- the card menus ----

struct CardMenuRows {
  std::array<std::string, kItems> labels;
  std::array<std::string, kItems> descriptions;
};

// Takes a label from the first cell and a description from the second cell of up to five rows.
// Reading ends at the first row without a label, and the rest stay empty, which Draw skips.
CardMenuRows ReadCardMenuRows(const char* path) {
  CardMenuRows rows;
  const std::string text = ReadText(path);
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t r = 0; r < static_cast<uint32_t>(kItems); ++r) {
    const char* label = csv.GetCell(0, r);
    if (label == nullptr) break;
    const char* description = csv.GetCell(1, r);
    rows.labels[r] = label;
    // A std::string must not be assigned from a null pointer, so a missing cell becomes empty
    // text.
    rows.descriptions[r] = description != nullptr ? description : "";
  }
  return rows;
}

// Both kinds share the five rows, the gliding pointer and the held decision; kind_ picks the
// texts, the values beside the rows and the answers. The fifth row leads back to the top menu in
// either kind.
class CCustomizeCardMenu : public CCustomizeMenuBase {
 public:
  // kind 1: the card plate menu; kind 6: the card information menu.
  CCustomizeCardMenu(int32_t kind, const save::sysdata::SysSaveData& sysdata) : kind_(kind), sysdata_(sysdata) {
    // The card plate row is taken once and cleared; DecisionKind stores it again on the way into a
    // part picker. The card information row is instead kept and rewritten at each move.
    if (kind_ == kMenuCardPlate) {
      cursor_ = std::clamp(CardPlateMenuMemory(), 0, kItems - 1);
      CardPlateMenuMemory() = 0;
    } else {
      cursor_ = std::clamp(CardInfoMenuCursor(), 0, kItems - 1);
    }
    glide_.Place(48, 124 + 40 * cursor_);
    // These names need only the system data, so they are ready before Init; the card plate's names
    // wait for the card to be filled.
    if (kind_ == kMenuCardInfo) {
      for (int32_t line = 0; line < 3; ++line) {
        const int32_t item = save::sysdata::CardInfoKind(sysdata_, line);
        const CustomizeInfoItem* info = CustomizeInfoItems_Get(item);
        values_[static_cast<size_t>(line)] = info != nullptr ? info->name : "";
      }
    }
  }
  ~CCustomizeCardMenu() override {
    screen_.Finalize();
    cursors_.Finalize();
  }

  int32_t Init() override {
    rows_ = ReadCardMenuRows(kind_ == kMenuCardPlate ? kCardPlateMenuTextPath : kCardInfoMenuTextPath);
    PlayerRecord_SetDisplayName(&PlayerResult_GetLocal(), "");
    CustomizeCard_SetContent(&card_, sysdata_);
    if (screen_data_.Load(kScreenCut)) {
      AddStill(&screen_, &screen_data_, "CustomizeMenu_Bg", "cus_bg000", 11);
      AddStill(&screen_, &screen_data_, "CustomizeMenu_Help", "cus_info_4line", 15);
      AddStill(&screen_, &screen_data_, "CustomizeMenu_IP", "cus_ip000", 16);
      AddStill(&screen_, &screen_data_, "CustomizeMenu_BoardSitaji", "cus_preview_000",
               kind_ == kMenuCardInfo ? 20 : 16);
      AddStill(&screen_, &screen_data_, "CustomizeMenu_Header",
               kind_ == kMenuCardPlate ? "cus_listbg100" : "cus_listbg200", 19);
    }
    if (cursor_data_.Load(kCursorCut)) {
      for (int32_t k = 0; k < kItems; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "LEFT_CURSOR_%d", k);
        scene::CPaniData_Anime* a = AddStill(&cursors_, &cursor_data_, name, "Rcursor656_na_000", 28);
        a->SetPosition(48, 124 + 40 * k);
      }
      pointer_ = cursors_.Add(&cursor_data_, "LEFT_CURSOR");
      AddRun(pointer_, "Rcursor656_ac", 100, 4, 45);
      pointer_->AddJump(0);
      pointer_->ResetPlay();
      pointer_->SetPrio(29);
      pointer_->SetPosition(glide_.x, glide_.y);
    }
    if (kind_ == kMenuCardPlate) {
      // The order must match the card's part numbers and the menu kinds counted up from
      // kMenuFrame, since one index serves all three. card_ must have its content by now.
      static constexpr int32_t kKinds[4] = {kItemFrame, kItemPanel, kItemChara, kItemBase};
      for (int32_t k = 0; k < 4; ++k) {
        const CustomizeItemRow* row = CustomizeItems(kKinds[k]).FindById(card_.Part(k));
        // A part in no row of its table has no name to show.
        values_[static_cast<size_t>(k)] = row != nullptr ? row->name : "";
      }
    }
    SetLoaded();
    return 0;
  }

  void UpdateExtra() override {
    screen_.Update();
    cursors_.Update();
  }

  int32_t Update() override {
    const MenuInput in = ReadMenuInput();
    if (in.dir == kDirUp || in.dir == kDirDown) {
      // Adding 4 modulo 5 steps up and wraps: from row 0 it gives 4.
      cursor_ = (cursor_ + (in.dir == kDirDown ? 1 : kItems - 1)) % kItems;
      if (kind_ == kMenuCardInfo) CardInfoMenuCursor() = cursor_;
      glide_.Start(48, 124 + 40 * cursor_);
      PlayMenuSe(kSeMove);
    }
    int32_t decided = kMenuStay;
    if (in.decide) {
      PlayMenuSe(kSeDecide);
      decided = DecisionKind();
    } else if (in.cancel) {
      PlayMenuSe(kSeCancel);
      decided = kMenuTop;
      if (kind_ == kMenuCardPlate) CardPlateMenuMemory() = 0;
    }
    // A later decision replaces one still held; the cursor keeps moving.
    if (decided != kMenuStay) held_ = decided;
    int32_t result = kMenuStay;
    // At rest a decision is answered in the same Update. Moving while one is held restarts the
    // glide and delays it, but the kind stays the one fixed when the button was pressed.
    if (held_ != kMenuStay && !glide_.Moving()) {
      result = held_;
      held_ = kMenuStay;
    }
    glide_.Step();
    if (pointer_ != nullptr) pointer_->SetPosition(glide_.x, glide_.y);
    return result;
  }

  int32_t Draw(uint32_t colour, int32_t) override {
    gfx::DxTexHandle sheet = scene::GetGuideIconTexture();
    for (int32_t k = 0; k < kItems; ++k) {
      const std::string& label = rows_.labels[static_cast<size_t>(k)];
      const int32_t y = 124 + 40 * k;
      uint32_t c = colour;
      // The card information menu ignores the colour passed in and sets its fourth row, the one
      // that opens the title menu, apart from the others.
      if (kind_ == kMenuCardInfo) c = k == 3 ? 0xFF80FFFFu : 0xFFFFFFFFu;
      if (!label.empty())
        scene::DrawGlyphTextAligned(75, y - (kind_ == kMenuCardInfo ? 9 : 10), label.c_str(), sheet, c, 30, false, 100,
                                    100, 0);
    }
    DrawCommon(card_, colour);
    if (kind_ == kMenuCardPlate) {
      for (int32_t k = 0; k < 4; ++k) {
        const std::string& name = values_[static_cast<size_t>(k)];
        if (!name.empty())
          scene::DrawGlyphTextAligned(254, 115 + 40 * k, name.c_str(), sheet, 0xFFFFE800u, 30, false, 100, 100, 0);
      }
    } else {
      for (int32_t k = 0; k < 3; ++k) {
        const std::string& name = values_[static_cast<size_t>(k)];
        if (!name.empty())
          scene::DrawGlyphTextAligned(336, 124 + 40 * k - 9, name.c_str(), sheet, 0xFFFFE850u, 30, false, 100, 100, 0);
      }
    }
    // A scale of zero or less falls back to 100 in the call below.
    const int32_t scale = kind_ == kMenuCardInfo ? CustomizeGuideStillScroll() : 100;
    DrawHelp(rows_.descriptions[static_cast<size_t>(cursor_)], colour, scale > 0 ? scale : 100);
    screen_.Render();
    cursors_.Render();
    return 0;
  }

 private:
  // For the card plate, rows 0 to 3 count up from kMenuFrame: row 2 gives 2 + 2 = 4, kMenuChara.
  // In the card information menu three rows answer the same kind, so the kind alone does not tell
  // which line was picked; the row remains in CardInfoMenuCursor.
  int32_t DecisionKind() {
    if (kind_ == kMenuCardPlate) {
      if (cursor_ < 4) {
        CardPlateMenuMemory() = cursor_;
        return kMenuFrame + cursor_;
      }
      CardPlateMenuMemory() = 0;
      return kMenuTop;
    }
    if (cursor_ < 3) return kMenuPlayerInfo;
    return cursor_ == 3 ? kMenuTitle : kMenuTop;
  }

  int32_t kind_;
  const save::sysdata::SysSaveData& sysdata_;
  int32_t cursor_ = 0;
  CardMenuRows rows_;
  std::array<std::string, 4> values_;
  CPlayerBoard card_;
  scene::CPaniData screen_data_;
  scene::CPaniData cursor_data_;
  scene::CPaniData_AnimeManager screen_;
  scene::CPaniData_AnimeManager cursors_;
  scene::CPaniData_Anime* pointer_ = nullptr;
  Glide glide_;
  int32_t held_ = kMenuStay;
};

}  // namespace

// Returned by reference, so a menu writes straight into the value that outlives it and that the
// next menu reads.
CustomizeTopMenuMemory& TopMenuMemory() {
  static CustomizeTopMenuMemory memory;
  return memory;
}

int32_t& CardPlateMenuMemory() {
  static int32_t item = 0;
  return item;
}

int32_t& CardInfoMenuCursor() {
  static int32_t cursor = 0;
  return cursor;
}

// Searches only the rows that were read; if a code occurs twice, the first row wins.
int32_t TopMenuTable::RowOfCode(int32_t code) const {
  for (int32_t r = 0; r < row_count; ++r)
    if (codes[r] == code) return r;
  return -1;
}

// A code below 100 opens a category and any other code adds a sub-entry to the latest one. Codes
// 0, 100, 101, 1, 200, 201, 2, 3 give categories at rows 0, 3, 6 and 7, with running numbers 0 and
// 1 under the first and 2 and 3 under the second.
TopMenuTable ReadTopMenuTable(const std::string& csv_text, const char* file) {
  TopMenuTable t;
  const core::CCsvTable csv(csv_text.data(), static_cast<uint32_t>(csv_text.size()));
  int32_t running = 0;
  // Without this flag, sub-entries below a surplus category would be added to the fourth one.
  bool past_categories = false;
  for (int32_t r = 0; r < TopMenuTable::kRows; ++r) {
    const char* description = csv.GetCell(0, static_cast<uint32_t>(r));
    if (description == nullptr) break;
    const char* code_cell = csv.GetCell(1, static_cast<uint32_t>(r));
    // A missing or non-numeric code reads as 0, so such a row counts as a category.
    const int32_t code = code_cell != nullptr ? std::atoi(code_cell) : 0;
    t.codes[r] = code;
    t.descriptions[r] = description;
    t.row_count = r + 1;
    if (code < 100) {
      if (t.category_count >= TopMenuTable::kCategories) {
        std::fprintf(stderr, "%s: row %d is a fifth category; the menu has four\n", file, r);
        past_categories = true;
        continue;
      }
      t.category_row[t.category_count++] = r;
      continue;
    }
    const int32_t c = t.category_count - 1;
    // A sub-entry needs a category above it and room in its list.
    if (c < 0 || past_categories || t.sub_count[c] >= TopMenuTable::kSubsMax) {
      std::fprintf(stderr, "%s: row %d has no place in the menu; it is left out\n", file, r);
      continue;
    }
    // Numbers follow the order of accepted rows, not their codes, and a row left out uses none.
    // Reordering the file therefore changes which menu and which label an entry gets.
    t.subs[c][t.sub_count[c]++] = running++;
  }
  return t;
}

// Indexed by the running number from ReadTopMenuTable, so this order must match that of the
// sub-entries in the text file.
int32_t TopMenuSubEntryKind(int32_t running) {
  static constexpr int32_t kKinds[4] = {kMenuCardPlate, kMenuCardInfo, kMenuDefaultColorCSel, kMenuColorCSel};
  return running >= 0 && running < 4 ? kKinds[running] : -1;
}

std::string TopMenuBackPanelCell(int32_t number) {
  char cell[48];
  std::snprintf(cell, sizeof cell, "submenu_listbg%03d", number);
  return cell;
}

// Answers null for a kind other than the top, card plate and card information menus.
std::unique_ptr<CCustomizeMenuBase> CreateTextMenu(int32_t kind, const save::sysdata::SysSaveData& sysdata) {
  switch (kind) {
    case kMenuTop: return std::make_unique<CCustomizeMenuTop>(sysdata);
    case kMenuCardPlate:
    case kMenuCardInfo: return std::make_unique<CCustomizeCardMenu>(kind, sysdata);
    default: return nullptr;
  }
}

}  // namespace customize
