/*
 * Lets the player pick, and buy with play points, one part of the card: its frame, panel,
 * character or plate base, all through one class steered by a small table of constants. Each
 * Update gives the input to the open dialog or else to the list, then takes in new entries of the
 * save data's unlock list. Build filters the item table into list_, and page_top_ + cursor_row_
 * names the chosen row there. A purchase is remembered in pending_row_ or pending_all_ while its
 * question is open and carried out once the dialog has closed. Init has to run before the first
 * Update, since it fills the list, the cards and the screen parts.
 */
#include "customize/board_list_menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "customize/colour_menu_parts.h"
#include "customize/customize_items.h"
#include "customize/customize_menu.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/play_points.h"
#include "save/player_result.h"
#include "save/sysdata_save_request.h"
#include "save/sysdata_settings.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace customize {

namespace {

constexpr const char* kBoardScreenCut = "./grpdat/Customize/customize00.pat";
constexpr const char* kBoardCursorCut = "./grpdat/System/cursor_ef00.pat";
constexpr int32_t kPageRows = 13;
// The size of tab_present_, so no picker may have more tabs; the character picker uses all five.
constexpr int32_t kMaxTabs = 5;
constexpr int32_t kDlgYes = 2, kDlgNo = 1;

// What each picker of the family differs in.
struct Family {
  int32_t kind;        // item table
  int32_t part;        // the card's part word: 0 frame, 1 panel, 2 character, 3 plate base
  int32_t tabs;        // all + categories
  // For the frame picker row 82 heads tab 0 and row 84 heads tab 2.
  int32_t header_row;  // text of tab 0; tab t is header_row + t
  int32_t empty_row;
  int32_t buy_row;
  int32_t buy_all_row;
  int32_t none_left_row;
  // The right edge of the state column: a text 100 wide with an edge of 636 starts at 536.
  int32_t price_right;
  int32_t priority_shift;  // the frame picker draws one lower
};

const Family* FamilyOf(int32_t menu_kind) {
  // The header rows of the four pickers follow on without a gap: 82..84, 85..87, 88..92 and
  // 93..96. One more tab on the frame picker would show the panel picker's first header.
  static const Family kFrame{kItemFrame, 0, 3, 82, 17, 4, 24, 31, 636, -1};
  static const Family kPanel{kItemPanel, 1, 3, 85, 18, 5, 32, 33, 612, 0};
  static const Family kChara{kItemChara, 2, 5, 88, 19, 6, 24, 35, 612, 0};
  static const Family kBase{kItemBase, 3, 4, 93, 20, 7, 24, 37, 612, 0};
  switch (menu_kind) {
    case kMenuFrame: return &kFrame;
    case kMenuPanel: return &kPanel;
    case kMenuChara: return &kChara;
    case kMenuPlateBase: return &kBase;
    default: return nullptr;
  }
}

// A missing text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string Text(int32_t row) {
  const char* t = CustomizeText(row);
  return t != nullptr ? t : "";
}

// Which held-direction latches the page cursor keeps across pickers.
bool g_held_up = false;
bool g_held_down = false;

// Holds the save record by reference, so that record must outlive the menu.
class CCustomizeBoardListMenu : public CCustomizeMenuBase {
 public:
  CCustomizeBoardListMenu(const Family& f, save::sysdata::SysSaveData& sysdata)
      : f_(f), sysdata_(sysdata), owned_(kItemIdMax + 1, 0) {
    const CustomizeItemTable& table = CustomizeItems(f_.kind);
    tab_present_[0] = 1;
    for (int32_t t = 1; t < f_.tabs; ++t) {
      // Slots past the loaded rows read as category 0.
      bool present = t == 1 && table.Count() < kItemRowsMax;
      // Tab t stands for category t - 1, so tab 3 shows category 2. A category without rows leaves
      // its tab absent, and the shoulder buttons step over it.
      for (const CustomizeItemRow& r : table.rows) present = present || r.category == t - 1;
      tab_present_[static_cast<size_t>(t)] = present ? 1 : 0;
    }
    // The count and the last index differ when a tab in the middle is absent: with tabs 0, 1 and 3
    // present the count is 3 and the last tab is 3.
    for (int32_t t = 0; t < f_.tabs; ++t)
      if (tab_present_[static_cast<size_t>(t)] != 0) {
        ++tab_count_;
        last_tab_ = t;
      }
  }
  ~CCustomizeBoardListMenu() override {
    // OpenDialog took the input lock; without this, leaving the picker with a question open would
    // keep it held.
    if (dialog_ != nullptr) dialog_->ReleaseInputLock();
    screen_.Finalize();
    rows_.Finalize();
  }

  int32_t Init() override {
    cursor_row_ = 0;
    SetOwnedOnly(false);
    FillCard(&current_, StoredId());
    const CustomizeItemTable& table = CustomizeItems(f_.kind);
    // The preview starts on the first row, where the cursor stands; with an empty table it shows
    // the stored part.
    FillCard(&preview_, table.Count() > 0 ? table.rows[0].id : StoredId());
    if (screen_data_.Load(kBoardScreenCut)) {
      ListPickerBackdrop(&screen_, &screen_data_, "cus_listbg100", "cus_preview_001");
    }
    // If the cursor cut can't be loaded, the row boards and the pointer stay null, which is why
    // Update and Draw test them before use.
    if (cursor_data_.Load(kBoardCursorCut)) {
      for (int32_t i = 0; i < kPageRows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Back_Board_%d", i);
        boards_[static_cast<size_t>(i)] =
            StillPartAt(&rows_, &cursor_data_, name, "Rcursor592_na_000", 18, 64, 164 + 40 * i);
      }
      pointer_ = ListRowPointer(&rows_, &cursor_data_, 19, 64, 164);
    }
    // Marks what is already owned and leaves synced_ at the number of entries read, the place
    // where SyncOwned carries on.
    const int32_t list = UnlockLetterOfKind(f_.kind);
    synced_ = save::sysdata::UnlockListCount(sysdata_, list);
    for (int32_t i = 0; i < synced_; ++i) MarkOwned(save::sysdata::UnlockListEntry(sysdata_, list, i));
    SetLoaded();
    return 0;
  }

  int32_t Update() override {
    int32_t result = kMenuStay;
    // The frame that closes a dialog doesn't reach HandleInput, so the press that answered it
    // can't also act on the list.
    if (dialog_ != nullptr) {
      StepDialog();
    } else {
      result = HandleInput();
    }
    screen_.Update();
    rows_.Update();
    // Comes after the input so that the pointer shows this frame's row; row 12 puts it at y 644.
    if (pointer_ != nullptr) pointer_->SetPosition(64, 164 + 40 * cursor_row_);
    SyncOwned();
    return result;
  }

  int32_t Draw(uint32_t colour, int32_t) override {
    const int32_t p = f_.priority_shift;
    current_.SetPosition(744, 414);
    preview_.SetPosition(744, 144);
    for (CPlayerBoard* card : {&current_, &preview_}) {
      card->SetPriority(18);
      card->SetAlpha(255);
      card->Draw();
    }
    screen_.Render();
    const int32_t n = static_cast<int32_t>(list_.size());
    if (n > 0) rows_.Render();
    gfx::DxTexHandle sheet = scene::GetGuideIconTexture();
    const std::string header = Text(f_.header_row + tab_);
    const int32_t hw = static_cast<int32_t>(scene::MeasureGlyphText(header.c_str(), 100, 100, 0));
    scene::DrawGlyphTextAligned(355 - hw / 2, 88, header.c_str(), sheet, colour, 21 + p, false, 100, 100, 0);
    DrawPointsText(1208, 47, PlayPoints_Get(), colour, 21 + p);
    // The boards are shown or hidden only when the list length changes: a list of 5 leaves boards
    // 0..4 visible and hides the other eight.
    if (n != drawn_size_) {
      drawn_size_ = n;
      for (int32_t i = 0; i < kPageRows; ++i)
        if (scene::CPaniData_Anime* b = boards_[static_cast<size_t>(i)]) b->SetView(i < n ? 1 : 0);
    }
    DrawListPage(colour, 22 + p);
    // `k` counts the tabs that are present, so an absent one leaves no gap between the marks.
    // Three marks stand at x 339, 351 and 363, and the current tab takes the picture at source x
    // 16.
    int32_t k = 0;
    for (int32_t t = 0; t < f_.tabs; ++t) {
      if (tab_present_[static_cast<size_t>(t)] == 0) continue;
      if (gfx::DxTexHandle navi = CustomizeNaviTexture())
        gfx::DrawTexQuad(nullptr, navi, 351 + 12 * (k - tab_count_ / 2), 111, 16, 16, t == tab_ ? 16 : 0, 0, 16, 16,
                         0xFFFFFFFFu, 0, 25 + p, 1);
      ++k;
    }
    scene::DrawGlyphL1(157, 88, colour, 25 + p);
    scene::DrawGlyphR1(511, 88, colour, 25 + p);
    if (n > kPageRows) scene::DrawScrollBar(682, 156, page_top_, kPageRows, n, 490, 255, 0, 22 + p);
    if (dialog_ != nullptr) {
      dialog_->SetPriority(122 + p);
      dialog_->Draw();
    } else {
      const std::string guide = "%DPAD_ON%" + Text(55) + " %OK%" + Text(58) + " %CANCEL%" + Text(57) + " %SQUARE%" +
                                Text(61) + " %TRIANGLE%" + Text(60) + " %L1%%R1%" + Text(65);
      DrawCustomizeGuideLine(guide, colour, 122 + p, CustomizeGuideStillScroll());
    }
    return 0;
  }

 private:
  int32_t Letter() const { return UnlockLetterOfKind(f_.kind); }
  int32_t StoredId() const { return PlayerResult_GetLocal().GetPartIdByKind(f_.part); }
  // The range test keeps an id from the tables or the save data from reaching outside owned_; such
  // an id counts as not owned.
  bool IsOwned(int32_t id) const { return id >= 0 && id <= kItemIdMax && owned_[static_cast<size_t>(id)] != 0; }
  void MarkOwned(int32_t id) {
    if (id >= 0 && id <= kItemIdMax) owned_[static_cast<size_t>(id)] = 1;
  }

  // Runs at the end of Update, so a purchase appended in the same call is marked before the next
  // Draw. At most kItemRowsMax entries are read per call, and the rest follow on later frames.
  void SyncOwned() {
    const int32_t list = Letter();
    const int32_t count = save::sysdata::UnlockListCount(sysdata_, list);
    for (int32_t step = 0; synced_ < count && step < kItemRowsMax; ++step)
      MarkOwned(save::sysdata::UnlockListEntry(sysdata_, list, synced_++));
  }

  // Fills list_ with pointers into the item table, so that table must not change while the list is
  // in use. The cursor returns to the top row but page_top_ is left alone: a caller whose list may
  // have become shorter has to set it.
  void Build() {
    list_.clear();
    for (const CustomizeItemRow& r : CustomizeItems(f_.kind).rows) {
      if (owned_only_ && !IsOwned(r.id)) continue;
      if (tab_ != 0 && r.category != tab_ - 1) continue;
      list_.push_back(&r);
    }
    cursor_row_ = 0;
  }
  void SetOwnedOnly(bool on) {
    owned_only_ = on;
    Build();
  }
  void SelectCategory() {
    Build();
    page_top_ = 0;
  }

  // The card from the profile as stored, wearing `id` as this picker's part.
  void FillCard(CPlayerBoard* card, int32_t id) { CustomizeCard_SetContent(card, sysdata_, f_.part, id); }

  // The part word of the profile; the save is asked for only when it
  // changes.
  void StorePart(int32_t id) {
    // Choosing the part already worn ends here and asks for no save.
    CPlayerResult& p = PlayerResult_GetLocal();
    if (p.GetPartIdByKind(f_.part) == id) return;
    p.SetCountByKind(f_.part, id);
    save::MarkSysDataSavePending();
  }

  // Expects cursor_row_ with the step already added, so it may lie off the page, and turns the
  // overshoot into scrolling, wrapping or a stop at the end. Afterwards page_top_ + cursor_row_ is
  // a valid index unless the list is empty.
  void ClampCursor(const input::CPadSnapshot& snap) {
    const int32_t n = static_cast<int32_t>(list_.size());
    if (n == 0) {
      page_top_ = cursor_row_ = 0;
    } else if (n < kPageRows) {
      page_top_ = 0;
      // A short list doesn't scroll and wraps on either side: with 5 rows, a cursor at -10 goes to
      // row 4 and one at 14 to row 0.
      if (cursor_row_ < 0) cursor_row_ = n - 1;
      if (cursor_row_ >= n) cursor_row_ = 0;
    } else if (cursor_row_ < 0) {
      if (page_top_ + cursor_row_ >= 0) {
        // The overshoot becomes scrolling: from page top 20 and row 3, a step of -12 gives row -9,
        // and the page moves to top 11 with the cursor on row 0, which is item 11.
        page_top_ += cursor_row_;
        cursor_row_ = 0;
      } else if (!g_held_up && page_top_ == 0 && (cursor_row_ == -1 || cursor_row_ == -12)) {
        // Wraps to the end, item 29 of 30 with the page top at 17. The latch still holds the
        // previous call's state, so a held direction stops at the first item and a fresh press is
        // needed to go round.
        page_top_ = n - kPageRows;
        cursor_row_ = kPageRows - 1;
      } else {
        page_top_ = cursor_row_ = 0;
      }
    } else if (cursor_row_ > kPageRows - 1) {
      if (page_top_ + cursor_row_ < n) {
        // With 30 items, page top 5 and row 10, a step of 12 gives row 22. Item 27 exists, so the
        // page top becomes 15 and the cursor the bottom row, which is again item 27.
        page_top_ = page_top_ + cursor_row_ - (kPageRows - 1);
        cursor_row_ = kPageRows - 1;
      } else if (!g_held_down && page_top_ == n - kPageRows && (cursor_row_ == 13 || cursor_row_ == 24)) {
        page_top_ = cursor_row_ = 0;
      } else {
        // A jump past the end that may not wrap stops at the last item: with 30 items the page top
        // becomes 17 and the row 12.
        page_top_ = n - kPageRows;
        cursor_row_ = kPageRows - 1;
      }
    }
    // The latches are renewed after the tests above, which need the previous state; renewed
    // earlier, a fresh press would look held and never wrap. Left and the left shoulder count as
    // up, right and the right shoulder as down.
    const uint8_t held = input::DirByte(snap.dir, 0);
    g_held_up = held == 8 || held == 4 || (snap.buttons[input::kPadLeftShoulder] & input::kPadHeld) != 0;
    g_held_down = held == 2 || held == 6 || (snap.buttons[input::kPadRightShoulder] & input::kPadHeld) != 0;
  }

  int32_t HandleInput() {
    input::CPadSnapshot snap;
    snap.ReadAllPads();
    const int32_t n = static_cast<int32_t>(list_.size());
    // With an empty list there is no row to index, so a decide press is passed over and the other
    // buttons still work.
    if (snap.IsDecidePushed(1) && n > 0) {
      Decide(*list_[static_cast<size_t>(page_top_ + cursor_row_)]);
      PlayMenuSe(kSeDecide);
      return kMenuStay;
    }
    if (snap.IsCancelPushed(1)) {
      PlayMenuSe(kSeCancel);
      return kMenuCardPlate;
    }
    // The place in the whole list, not on the page, so a scroll that leaves the cursor on its row
    // still plays the move sound.
    const int32_t before = page_top_ + cursor_row_;
    int32_t step = 0;
    switch (input::DirByte(snap.dir, 1)) {
      case 2: step = 1; break;
      case 8: step = -1; break;
      case 4: step = -12; break;
      case 6: step = 12; break;
      default: break;
    }
    cursor_row_ += step;
    ClampCursor(snap);
    if (n > 0) {
      FillCard(&preview_, list_[static_cast<size_t>(page_top_ + cursor_row_)]->id);
      if (page_top_ + cursor_row_ != before) PlayMenuSe(kSeMove);
    }
    const auto pushed = [&](int32_t b) { return (snap.buttons[b] & input::kPadPushed) != 0; };
    if (pushed(input::kPadFaceY)) {
      SetOwnedOnly(!owned_only_);
      page_top_ = 0;
    } else if (pushed(input::kPadFaceX)) {
      AskBuyEverything();
    } else if (pushed(input::kPadLeftShoulder)) {
      // Steps at least once and then on past absent tabs; with tab 2 absent it goes from 3 to 1.
      // Tab 0 is present in every picker, so the loop ends.
      do tab_ = tab_ <= 0 ? last_tab_ : tab_ - 1;
      while (tab_present_[static_cast<size_t>(tab_)] == 0);
      SelectCategory();
    } else if (pushed(input::kPadRightShoulder)) {
      do tab_ = tab_ >= last_tab_ ? 0 : tab_ + 1;
      while (tab_present_[static_cast<size_t>(tab_)] == 0);
      SelectCategory();
    } else {
      return kMenuStay;
    }
    PlayMenuSe(kSeMove);
    return kMenuStay;
  }

  void Decide(const CustomizeItemRow& row) {
    switch (CustomizeItemState(sysdata_, row, Letter(), IsOwned(row.id))) {
      case kItemSelectable:
        StorePart(row.id);
        FillCard(&current_, row.id);
        break;
      case kItemPurchasable:
        // Having exactly the price is enough. OnDialogClosed doesn't check it again for a single
        // item, so this test keeps its unsigned subtraction from wrapping.
        if (static_cast<uint32_t>(row.cost) > PlayPoints_Get()) {
          Notice(22);
        } else {
          pending_row_ = &row;
          Ask(Text(f_.buy_row), "");
        }
        break;
      default: break;
    }
  }

  void AskBuyEverything() {
    // The sum is kept while the question is open and is the amount charged later. Whether the
    // points suffice is tested only after a "yes".
    pending_all_ = BuyEverythingCost(sysdata_, CustomizeItems(f_.kind), f_.kind);
    pending_row_ = nullptr;
    if (pending_all_ == 0) {
      Notice(f_.none_left_row);
      return;
    }
    char number[32];
    scene::FormatNumberWithCommas(pending_all_, number);
    Ask(Text(f_.buy_all_row), std::string(number) + " " + Text(42));
  }

  void Ask(const std::string& line1, const std::string& line2) {
    OpenDialog(scene::kDlgYesNo);
    dialog_->AddMessage(line1.c_str(), -1);
    if (!line2.empty()) dialog_->AddMessageLine(line2.c_str(), -1);
    // A purchase is asked with the cursor on "no".
    dialog_->SelectById(kDlgNo);
    dialog_->BeginOpen();
  }

  // Both pending members are clear whenever a notice opens, so closing it passes through
  // OnDialogClosed without effect.
  void Notice(int32_t row) {
    OpenDialog(scene::kDlgOk);
    dialog_->AddMessage(Text(row).c_str(), -1);
    dialog_->CopyText(Text(102).c_str());
    dialog_->BeginOpen();
  }

  // Takes the input lock that StepDialog or the destructor gives back, so the previous dialog must
  // be closed before another is opened.
  void OpenDialog(int32_t kind) {
    dialog_ = std::make_unique<scene::CSceneMessageDlg>();
    dialog_->Open(kind, 1);
    dialog_->AcquireInputLock(1);
    dialog_->SetInputSource(1, 0);
  }

  void StepDialog() {
    scene::CSceneMessageDlg& d = *dialog_;
    if (!(d.IsIdle() && d.result != scene::kDlgResultNone)) d.Update();
    if (!d.IsIdle() || d.result == scene::kDlgResultNone) return;
    const bool yes = d.result == kDlgYes;
    d.ReleaseInputLock();
    // The answer is read before the dialog goes, and the dialog goes before the answer is acted
    // on: OnDialogClosed may open a notice, which a later reset would destroy.
    dialog_.reset();
    OnDialogClosed(yes);
  }

  void OnDialogClosed(bool yes) {
    const int32_t list = Letter();
    if (pending_row_ != nullptr) {
      // The row lives in the item table, so the reference stays good after the pending pointer is
      // cleared.
      const CustomizeItemRow& row = *pending_row_;
      pending_row_ = nullptr;
      if (!yes) return;
      PlayPoints_Set(sysdata_, PlayPoints_Get() - static_cast<uint32_t>(row.cost));
      StorePart(row.id);
      // owned_ isn't touched here; SyncOwned finds the new entry later in the same Update.
      save::sysdata::AppendUnlockList(sysdata_, list, row.id);
      FillCard(&current_, row.id);
      return;
    }
    if (pending_all_ == 0) return;
    const uint32_t cost = pending_all_;
    pending_all_ = 0;
    if (!yes) return;
    // Without this test the unsigned subtraction below could wrap to a huge balance.
    if (cost > PlayPoints_Get()) {
      Notice(22);
      return;
    }
    PlayPoints_Set(sysdata_, PlayPoints_Get() - cost);
    // Goes through the whole item table rather than list_, so items hidden by the current tab or
    // the owned-only view are bought too, as the price counted them.
    for (const CustomizeItemRow& r : CustomizeItems(f_.kind).rows)
      if (!IsOwned(r.id) && r.unlock_index < 0 && !CustomizeItems_IsOwned(sysdata_, f_.kind, r.id))
        save::sysdata::AppendUnlockList(sysdata_, list, r.id);
    const int32_t top = page_top_;
    SetOwnedOnly(owned_only_);
    page_top_ = top;
    save::MarkSysDataSavePending();
  }

  void DrawListPage(uint32_t colour, int32_t priority) const {
    gfx::DxTexHandle sheet = scene::GetGuideIconTexture();
    const int32_t n = static_cast<int32_t>(list_.size());
    if (n == 0) {
      const std::string empty = Text(f_.empty_row);
      const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(empty.c_str(), 100, 100, 0));
      scene::DrawGlyphTextAligned(349 - w / 2, 334, empty.c_str(), sheet, colour, priority, false, 100, 100, 0);
      return;
    }
    for (int32_t k = 0; k < kPageRows && page_top_ + k < n; ++k) {
      const CustomizeItemRow& r = *list_[static_cast<size_t>(page_top_ + k)];
      const int32_t y = 154 + 40 * k;
      scene::DrawGlyphTextAligned(88, y, r.name.c_str(), sheet, colour, priority, false, 100, 100, 0);
      std::string state;
      if (r.unlock_index == kUnlockFree) {
        state = Text(52);
      } else if (r.unlock_index == kUnlockBought) {
        state = IsOwned(r.id) ? Text(21) : std::to_string(r.cost) + " " + Text(47);
      } else {
        // A group or index below 0 is caught before the lookup and shows as not unlocked.
        state = r.unlock_group >= 0 && r.unlock_index >= 0 &&
                        CustomizeItems_IsUnlocked(sysdata_, Letter(), r.unlock_group, r.unlock_index)
                    ? Text(52)
                    : Text(51);
      }
      const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(state.c_str(), 100, 100, 0));
      scene::DrawGlyphTextAligned(f_.price_right - w, y, state.c_str(), sheet, colour, priority, false, 100, 100, 0);
    }
  }

  Family f_;
  // The record whose owned lists the picker shows and adds to.
  save::sysdata::SysSaveData& sysdata_;
  // One byte for each item id, not for each row.
  std::vector<uint8_t> owned_;
  int32_t synced_ = 0;
  std::array<uint8_t, kMaxTabs> tab_present_{};
  int32_t tab_count_ = 0;
  int32_t last_tab_ = 0;
  int32_t tab_ = 0;
  bool owned_only_ = false;
  // Points into the item table and doesn't own the rows.
  std::vector<const CustomizeItemRow*> list_;
  // Non-zero only while the buy-everything question is open; never set together with pending_row_.
  uint32_t pending_all_ = 0;
  const CustomizeItemRow* pending_row_ = nullptr;
  int32_t cursor_row_ = 0;
  int32_t page_top_ = 0;
  int32_t drawn_size_ = kPageRows;
  CPlayerBoard current_;
  CPlayerBoard preview_;
  // Declared before the managers, so the picture data is destroyed after the parts made from it.
  scene::CPaniData screen_data_;
  scene::CPaniData cursor_data_;
  scene::CPaniData_AnimeManager screen_;
  scene::CPaniData_AnimeManager rows_;
  std::array<scene::CPaniData_Anime*, kPageRows> boards_{};
  scene::CPaniData_Anime* pointer_ = nullptr;
  std::unique_ptr<scene::CSceneMessageDlg> dialog_;
};

}  // namespace

ItemState CustomizeItemState(const save::sysdata::SysSaveData& sysdata, const CustomizeItemRow& row, int32_t letter,
                             bool owned) {
  const bool unlocked = row.unlock_group >= 0 && row.unlock_index >= 0 &&
                        CustomizeItems_IsUnlocked(sysdata, letter, row.unlock_group, row.unlock_index);
  // Ownership comes first, so a bought item stays selectable whatever its unlock words say. Of the
  // rest, a negative index is for sale and one of 0 or more is locked until its condition is met.
  if (owned || row.unlock_index == kUnlockFree || unlocked) return kItemSelectable;
  return row.unlock_index < 0 ? kItemPurchasable : kItemLocked;
}

uint32_t BuyEverythingCost(const save::sysdata::SysSaveData& sysdata, const CustomizeItemTable& table, int32_t kind) {
  // Summed in 64 bits and capped at the end: a total of 5000000000 gives 4294967295, where a
  // 32-bit sum would wrap to 705032704 and undercharge. A negative cost counts as 0.
  uint64_t total = 0;
  for (const CustomizeItemRow& r : table.rows)
    if (r.unlock_index < 0 && !CustomizeItems_IsOwned(sysdata, kind, r.id)) total += static_cast<uint32_t>(std::max(r.cost, 0));
  return static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX));
}

// Returns null for a menu kind outside this family, so the caller has to test the result.
std::unique_ptr<CCustomizeMenuBase> CreateBoardListMenu(int32_t kind, save::sysdata::SysSaveData& sysdata) {
  const Family* f = FamilyOf(kind);
  if (f == nullptr) return nullptr;
  return std::make_unique<CCustomizeBoardListMenu>(*f, sysdata);
}

}  // namespace customize
