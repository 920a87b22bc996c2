/*
 * Composes a card title from up to three words and sells words the player does not own. Init sorts
 * the word table into groups, Rebuild filters them into the lists on screen, and HandleInput turns
 * the pads into cursor moves, added words or questions. While a dialog is open StepDialog runs
 * instead of HandleInput, and question_ says what its answer means. The chosen words live in
 * words_ and reach the profile and the save record only through CommitTitle, so cancelling leaves
 * the old title alone; purchases take effect as soon as they are confirmed.
 */
#include "customize/title_menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "customize/colour_menu_parts.h"
#include "customize/customize_menu.h"
#include "customize/title_words.h"
#include "customize/word_list.h"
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

constexpr const char* kTitleScreenCut = "./grpdat/Customize/customize00.pat";
constexpr const char* kTitleCursorCut = "./grpdat/System/cursor_ef00.pat";
constexpr int32_t kTitleListX = 88, kTitleListY = 154, kTitleRowStep = 40;
constexpr int32_t kTitleCursorX = 64, kTitleCursorY = 164;
constexpr int32_t kTitleMaxWords = 3;
constexpr int32_t kTitleDialogPriority = 37;
constexpr int32_t kTitleDlgNo = 1;

// Gives an empty string for a missing row, so the result can be joined without a null test.
std::string TitleRow(int32_t row) {
  const char* t = CustomizeText(row);
  return t != nullptr ? t : "";
}

class CCustomizeMenuTitle : public CCustomizeMenuBase {
 public:
  explicit CCustomizeMenuTitle(save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {
    // Long lists scroll on a slower first repeat than the other menus.
    input::SetKeyRepeat(0, 20, 1);
    input::SetKeyRepeat(1, 60, 4);
    input::SetKeyRepeat(2, 0, 2);
  }
  // Releases the lock of a dialog that was still open when the menu closed, and resets the repeat
  // timing the constructor changed.
  ~CCustomizeMenuTitle() override {
    if (dialog_ != nullptr) dialog_->ReleaseInputLock();
    input::ResetKeyRepeatStates();
    screen_.Finalize();
    list_parts_.Finalize();
  }

  int32_t Init() override {
    // The groups hold pointers into the word table, not copies, so its entries must not move while
    // the menu is open. Words whose group is out of range are left out, which keeps the index
    // below valid.
    for (auto& list : master_) list.clear();
    for (const TitleWordEntry& e : TitleWords().slots)
      if (IsTitleWordListed(sysdata_, e) && e.group >= 0 && e.group < kTitleGroups)
        master_[static_cast<size_t>(e.group)].push_back(&e);
    // Without its texts the picker still lists the words: it only lacks
    // the group names and the question's brackets.
    std::string text;
    if (core::ReadGameFileText(kTitleTextPath, &text)) {
      const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
      // Each text keeps its cell number as its index in texts_: the group names start at 0 and the
      // question's brackets are 37 and 38. A missing cell leaves its text empty.
      for (int32_t i = 0; i < kTitleTexts; ++i) {
        const char* cell = csv.GetCell(0, static_cast<uint32_t>(i));
        if (cell != nullptr) texts_[static_cast<size_t>(i)] = cell;
      }
    } else {
      std::fprintf(stderr, "customize: %s cannot be read; the title picker shows no group names\n", kTitleTextPath);
    }
    if (screen_data_.Load(kTitleScreenCut)) {
      ListPickerBackdrop(&screen_, &screen_data_, "cus_listbg201", "cus_preview_002");
      flash_ = screen_.Add(&screen_data_, "Cursor_Frash");
      // The flash gets its cells now but stays hidden until Decide adds an owned word.
      SetFlashFrames(20);
      flash_->SetPosition(640, 360);
      flash_->SetPrio(17);
      flash_->SetView(0);
      scene::CPaniData_Anime* need = StillPartAt(&screen_, &screen_data_, "Need_CP", "customize_win10", 18, 640, 360);
      need->SetView(0);
    }
    if (cursor_data_.Load(kTitleCursorCut)) {
      for (int32_t k = 0; k < kWordListRows; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Back_Board_%d", k);
        boards_[static_cast<size_t>(k)] = StillPartAt(&list_parts_, &cursor_data_, name, "Rcursor592_na_000", 28,
                                                      kTitleCursorX, kTitleCursorY + kTitleRowStep * k);
      }
      pointer_ = ListRowPointer(&list_parts_, &cursor_data_, 29, kTitleCursorX, kTitleCursorY);
    }
    // Has to follow the filling of master_, from which it builds the shown lists. The menu opens
    // with unowned words included.
    Rebuild(false);
    SetLoaded();
    return 0;
  }

  int32_t Update() override {
    // An open dialog takes the whole frame, so the list cannot move behind the question.
    const int32_t result = dialog_ != nullptr ? StepDialog() : HandleInput();
    screen_.Update();
    list_parts_.Update();
    if (pointer_ != nullptr) pointer_->SetPosition(kTitleCursorX, kTitleCursorY + kTitleRowStep * cursor_.row);
    return result;
  }

  int32_t Draw(uint32_t colour, int32_t priority) override {
    DrawCustomizeWindowFrame(CustomizeNaviTexture(), colour, 0, 134, 1280, 686, priority);
    const std::vector<const TitleWordEntry*>& list = Shown();
    const int32_t n = static_cast<int32_t>(list.size());
    screen_.Render();
    // Boards and pointer are drawn together, so an empty list needs no separate hiding of the
    // pointer.
    if (n > 0) list_parts_.Render();
    gfx::DxTexHandle sheet = scene::GetGuideIconTexture();
    const std::string header = TitleRow(23) + " " + texts_[static_cast<size_t>(group_)];
    Centred(355, 88, header, colour, 30);
    DrawPointsText(1208, 47, PlayPoints_Get(), colour, 30);
    if (gfx::DxTexHandle navi = CustomizeNaviTexture()) {
      for (int32_t i = 0; i < kTitleGroups; ++i)
        gfx::DrawTexQuad(nullptr, navi, 256 + 14 * i, 658, 16, 32, 720, 826, 32, 32,
                         i == group_ ? colour : 0xFF808080u, 0, 31, 1);
      // Three quads form one strip: 772 + 160 = 932 and 932 + 320 = 1252, so they meet without a
      // gap. Only the middle one is stretched, from 192 to 320 wide; a new strip width should
      // change that piece and move the last.
      gfx::DrawTexQuad(nullptr, navi, 772, 116, 160, 64, 512, 880, 160, 64, 0xFFFFFFFFu, 0, 32, 1);
      gfx::DrawTexQuad(nullptr, navi, 932, 116, 320, 64, 672, 880, 192, 64, 0xFFFFFFFFu, 0, 32, 1);
      gfx::DrawTexQuad(nullptr, navi, 1252, 116, 160, 64, 864, 880, 160, 64, 0xFFFFFFFFu, 0, 32, 1);
    }
    // DrawPreview reads the word under the cursor, so it must not be called with an empty list.
    if (n > 0) DrawPreview(list, sheet);
    DrawWordList(list, colour, sheet);
    if (n != shown_boards_) {
      // The boards change only with the list length, for example when the group or the filter
      // changes; a list of 4 words leaves boards 0..3 visible.
      shown_boards_ = n;
      for (int32_t k = 0; k < kWordListRows; ++k)
        if (scene::CPaniData_Anime* b = boards_[static_cast<size_t>(k)]) b->SetView(k < n ? 1 : 0);
    }
    if (n > kWordListRows) scene::DrawScrollBar(682, 156, cursor_.top, kWordListRows, n, 490, 255, 0, 34);
    if (dialog_ != nullptr) {
      dialog_->SetPriority(kTitleDialogPriority);
      dialog_->Draw();
    } else {
      const std::string guide = "%DPAD_ON%" + TitleRow(55) + " %OK%" + TitleRow(58) + " %CANCEL%" + TitleRow(57) + " %TRIANGLE%" +
                                TitleRow(60) + " %SQUARE%" + TitleRow(61) + " %L1%%R1%" + TitleRow(65) + " %START%" + TitleRow(63);
      DrawCustomizeGuideLine(guide, colour, kTitleDialogPriority, CustomizeGuideStillScroll());
    }
    if (gfx::DxTexHandle navi = CustomizeNaviTexture()) {
      const int32_t p = dialog_ != nullptr ? 41 : 40;
      // A second row of group marks; the source column, 16 or 0, picks the picture for the current
      // group or for another.
      for (int32_t i = 0; i < kTitleGroups; ++i)
        gfx::DrawTexQuad(nullptr, navi, 135 + 12 * i, 111, 16, 16, i == group_ ? 16 : 0, 0, 16, 16, 0xFFFFFFFFu, 0,
                         p, 1);
    }
    scene::DrawGlyphL1(157, 88, colour, 40);
    scene::DrawGlyphR1(511, 88, colour, 40);
    return 0;
  }

  void Fill(TitleMenuView* v) const {
    v->group = group_;
    v->cursor = cursor_.Index();
    v->shown = static_cast<int32_t>(Shown().size());
    v->chosen = static_cast<int32_t>(words_.size());
    v->composed = Compose();
    v->dialog_open = dialog_ != nullptr;
  }

 private:
  // What the open dialog asks. kNone is used for a notice, whose closing has no effect.
  enum class Question { kNone, kBuyOne, kSetTitle, kBuyAll };

  // Gives each of four cells frames / 60 as its duration, so 20 is about 0.33 and 5 about 0.08.
  // The old cells are cleared first, otherwise a second call would append to them, and play
  // restarts at the first cell.
  void SetFlashFrames(int32_t frames) {
    if (flash_ == nullptr) return;
    flash_->ClearFrame();
    char cell[32];
    for (int32_t i = 0; i < 4; ++i) {
      std::snprintf(cell, sizeof cell, "cursor_title%03d", 100 + i);
      flash_->AddFrame(cell, static_cast<float>(frames) / 60.0f);
    }
    flash_->AddEnd(false);
    flash_->ResetPlay();
  }

  const std::vector<const TitleWordEntry*>& Shown() const { return shown_[static_cast<size_t>(group_)]; }

  // Refills every group, so changing the group needs no rebuild. The filter is remembered for the
  // refresh after buying all words. A caller that may shorten the list must also reset the cursor,
  // or its index could lie past the end.
  void Rebuild(bool owned_only) {
    owned_only_ = owned_only;
    for (int32_t g = 0; g < kTitleGroups; ++g) {
      std::vector<const TitleWordEntry*>& out = shown_[static_cast<size_t>(g)];
      out.clear();
      for (const TitleWordEntry* e : master_[static_cast<size_t>(g)])
        if (!owned_only || IsTitleWordOwned(sysdata_, *e)) out.push_back(e);
    }
  }

  // Joins the words with nothing between them; any space has to be part of a word.
  std::string Compose() const {
    std::string s;
    for (const std::string& w : words_) s += w;
    return s;
  }

  int32_t HandleInput() {
    input::CPadSnapshot snap;
    const bool read = snap.ReadAllPads();
    ++frames_;
    if (!read) return kMenuStay;
    const auto pushed = [&](int32_t b) { return (snap.buttons[b] & input::kPadPushed) != 0; };
    const auto held = [&](int32_t b) { return (snap.buttons[b] & input::kPadHeld) != 0; };
    bool sound = false;
    // The filter is switched before n is counted, so the steps below see the new list's length.
    if (pushed(input::kPadFaceY)) {
      Rebuild(!owned_only_);
      cursor_.row = cursor_.top = 0;
      sound = true;
    }
    const int32_t n = static_cast<int32_t>(Shown().size());
    // The call comes first in the || so that an earlier sound does not skip it.
    if (n > 0)
      sound = StepWordList(&cursor_, n, input::DirByte(snap.dir, 1), input::DirByte(snap.dir, 0),
                           held(input::kPadLeftShoulder), held(input::kPadRightShoulder)) ||
              sound;
    // The group wraps at both ends, and the right shoulder wins if both are pushed. The cursor is
    // reset after StepWordList, so the new group opens at its first word whatever the held
    // shoulder did to the cursor.
    if (pushed(input::kPadRightShoulder)) {
      group_ = group_ + 1 >= kTitleGroups ? 0 : group_ + 1;
      cursor_.row = cursor_.top = 0;
      sound = true;
    } else if (pushed(input::kPadLeftShoulder)) {
      group_ = group_ <= 0 ? kTitleGroups - 1 : group_ - 1;
      cursor_.row = cursor_.top = 0;
      PlayMenuSe(kSeMove);
      return kMenuStay;
    }
    // Besides giving one sound per frame, this return keeps n, counted for the former group, from
    // being used below after a group change.
    if (sound) {
      PlayMenuSe(kSeMove);
      return kMenuStay;
    }
    if (snap.IsDecidePushed(1) && n > 0) {
      Decide(*Shown()[static_cast<size_t>(cursor_.Index())]);
      PlayMenuSe(kSeDecide);
    } else if (snap.IsCancelPushed(1)) {
      PlayMenuSe(kSeCancel);
      // With no word left, cancel leaves the menu; otherwise it takes back the last word and
      // stays.
      if (words_.empty()) return kMenuCardInfo;
      words_.pop_back();
    } else if (pushed(input::kPadFaceX)) {
      AskBuyAll();
    } else if (pushed(input::kPadStart)) {
      AskSetTitle();
    }
    return kMenuStay;
  }

  // An owned word is added at once, an unowned one leads to a notice or a question. A balance
  // equal to the price is enough: at a price of 50, 50 points bring the question and 49 the
  // notice.
  void Decide(const TitleWordEntry& e) {
    if (IsTitleWordOwned(sysdata_, e)) {
      if (flash_ != nullptr) {
        SetFlashFrames(5);
        flash_->SetView(1);
        flash_->SetPosition(kTitleListX, kTitleListY + kTitleRowStep * cursor_.row);
      }
      AddTitleWord(e.number);
    } else if (PlayPoints_Get() < kTitleWordCost) {
      Notice(22);
    } else {
      // Points into the word table rather than into a shown list, so it stays valid while the
      // question is open.
      pending_ = &e;
      Ask(Quote(e.text), TitleRow(3), Question::kBuyOne);
    }
  }

  std::string Quote(const std::string& s) const { return texts_[37] + s + texts_[38]; }

  void AskBuyAll() {
    // The sum is kept so that a yes charges the price that was asked. Zero means nothing is left
    // to buy, and whether the player can pay is checked only after the answer.
    buy_all_cost_ = SumUnownedWordCost(sysdata_);
    pending_ = nullptr;
    if (buy_all_cost_ == 0) {
      Notice(29);
      return;
    }
    char number[32];
    scene::FormatNumberWithCommas(buy_all_cost_, number);
    Ask(TitleRow(28), std::string(number) + " " + TitleRow(42), Question::kBuyAll);
  }

  void AskSetTitle() {
    pending_ = nullptr;
    // Without words the question names the empty title from the text rows; otherwise it quotes the
    // composed one.
    const std::string line = words_.empty() ? TitleRow(45) + TitleRow(11) + TitleRow(46) : Quote(Compose());
    Ask(line, TitleRow(9), Question::kSetTitle);
  }

  // A word past three is never added; one whose title would outgrow the
  // card is refused with a notice.
  void AddTitleWord(int32_t number) {
    if (static_cast<int32_t>(words_.size()) >= kTitleMaxWords) return;
    const int32_t slot = FindTitleWordSlot(number);
    if (slot < 0) return;
    const std::string& text = TitleWords().slots[static_cast<size_t>(slot)].text;
    if (text.size() > kTitleBytesMax) return;
    // The word is added first so that Compose measures the real title, and taken off again if it
    // is too long. The limit counts bytes, not characters, and a title of exactly kTitleBytesMax
    // still fits.
    words_.push_back(text);
    if (Compose().size() > kTitleBytesMax) {
      words_.pop_back();
      pending_ = nullptr;
      Notice(10);
      return;
    }
    // The third word opens the set-title question by itself. After a purchase this happens inside
    // StepDialog, which is why that method clears its own dialog and question beforehand.
    if (static_cast<int32_t>(words_.size()) == kTitleMaxWords) AskSetTitle();
  }

  void CommitTitle() {
    std::string title = Compose();
    // A title equal to the text that stands for the empty title is stored as empty, not as those
    // words.
    if (title == TitleRow(11)) title.clear();
    CPlayerResult& p = PlayerResult_GetLocal();
    p.SetTitle(title);
    // All three slots are written, the unused ones as empty, so no word of a longer earlier title
    // remains: two chosen words clear the third slot.
    for (int32_t i = 0; i < kTitleMaxWords; ++i)
      save::sysdata::SetCardText(sysdata_, i,
                                 i < static_cast<int32_t>(words_.size()) ? words_[static_cast<size_t>(i)].c_str() : "");
    if (PlayerRecord_GetCounter(p, kCounterSpecialTitle) == 1) {
      PlayerRecord_SetCounter(&p, kCounterSpecialTitle, 0);
      p.SetCountByKind(2, 0);
    }
    // The save is requested last, once the record holds the whole title.
    save::MarkSysDataSavePending();
  }

  void Ask(const std::string& line1, const std::string& line2, Question q) {
    OpenDialog(scene::kDlgYesNo);
    dialog_->AddMessage(line1.c_str(), -1);
    if (!line2.empty()) dialog_->AddMessageLine(line2.c_str(), -1);
    // Spending is asked with the cursor on "no".
    if (q != Question::kSetTitle) dialog_->SelectById(kTitleDlgNo);
    dialog_->BeginOpen();
    // Names the question for StepDialog; a new kind of question needs a case in its switch.
    question_ = q;
  }

  void Notice(int32_t row) {
    OpenDialog(scene::kDlgOk);
    dialog_->AddMessage(TitleRow(row).c_str(), -1);
    dialog_->CopyText(TitleRow(102).c_str());
    dialog_->BeginOpen();
    question_ = Question::kNone;
  }

  // Replaces dialog_ without releasing an earlier dialog's lock, so the earlier one must be closed
  // first. StepDialog does that before it acts on an answer, and HandleInput runs only without a
  // dialog.
  void OpenDialog(int32_t kind) {
    dialog_ = std::make_unique<scene::CSceneMessageDlg>();
    dialog_->Open(kind, 1);
    dialog_->AcquireInputLock(1);
    dialog_->SetInputSource(1, 0);
  }

  int32_t StepDialog() {
    scene::CSceneMessageDlg& d = *dialog_;
    if (!(d.IsIdle() && d.result != scene::kDlgResultNone)) d.Update();
    if (!d.IsIdle() || d.result == scene::kDlgResultNone) return kMenuStay;
    const bool yes = d.result == scene::kDlgResultPositive;
    // The old dialog goes before the switch, because several cases open a new one; resetting
    // afterwards would destroy that one instead.
    d.ReleaseInputLock();
    dialog_.reset();
    // The question that closed is answered alone: a purchase that opens
    // the set-title question leaves that question to the player.
    const Question q = question_;
    question_ = Question::kNone;
    switch (q) {
      case Question::kBuyOne: {
        const TitleWordEntry* e = pending_;
        pending_ = nullptr;
        if (!yes || e == nullptr) break;
        // Decide checked the balance before asking, so the subtraction does not go below zero. The
        // lists need no rebuild: an unowned word can be picked only while the filter is off, and
        // then it is listed already.
        PlayPoints_Set(sysdata_, PlayPoints_Get() - kTitleWordCost);
        save::sysdata::MarkTitleWordOwned(sysdata_, e->number);
        save::MarkSysDataSavePending();
        AddTitleWord(e->number);
        break;
      }
      case Question::kSetTitle:
        if (yes) {
          CommitTitle();
          return kMenuCardInfo;
        }
        // Refusing a full title of A, B, C leaves A, B, so another third word can be tried. With
        // fewer words, asked through start, a no changes nothing.
        if (static_cast<int32_t>(words_.size()) == kTitleMaxWords) words_.pop_back();
        break;
      case Question::kBuyAll: {
        const uint32_t cost = buy_all_cost_;
        buy_all_cost_ = 0;
        if (!yes) break;
        // A cost of 150 against 149 points ends in the notice with nothing charged or marked; 150
        // points pass and leave 0.
        if (cost > PlayPoints_Get()) {
          Notice(22);
          break;
        }
        PlayPoints_Set(sysdata_, PlayPoints_Get() - cost);
        // Uses the same listing test as Init, so the words marked as owned match those the menu
        // can offer.
        for (const TitleWordEntry& e : TitleWords().slots)
          if (IsTitleWordListed(sysdata_, e)) save::sysdata::MarkTitleWordOwned(sysdata_, e.number);
        // In the owned-only view the bought words now appear. The lists can only grow here, so the
        // cursor stays inside.
        Rebuild(owned_only_);
        save::MarkSysDataSavePending();
        break;
      }
      case Question::kNone: break;
    }
    return kMenuStay;
  }

  void Centred(int32_t cx, int32_t y, const std::string& text, uint32_t colour, int32_t priority) const {
    const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0));
    scene::DrawGlyphTextAligned(cx - w / 2, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false,
                                100, 100, 0);
  }

  // Lays the chosen words out from x 800, each starting where the last one ended, then the word
  // under the cursor. Its colour comes from the same byte limit AddTitleWord applies, so it shows
  // beforehand whether the word would be refused.
  void DrawPreview(const std::vector<const TitleWordEntry*>& list, gfx::DxTexHandle sheet) const {
    int32_t x = 800;
    for (const std::string& w : words_) {
      scene::DrawGlyphTextAligned(x, 182, w.c_str(), sheet, 0xFFFFFFFFu, 33, false, 100, 100, 0);
      x += static_cast<int32_t>(scene::MeasureGlyphText(w.c_str(), 100, 100, 0));
    }
    if (static_cast<int32_t>(words_.size()) >= kTitleMaxWords) return;
    const std::string& next = list[static_cast<size_t>(cursor_.Index())]->text;
    const bool fits = Compose().size() + next.size() <= kTitleBytesMax;
    scene::DrawGlyphTextAligned(x, 182, next.c_str(), sheet, fits ? 0xFFFFFF00u : 0xFFFF0000u, 33, false, 100, 100,
                                0);
  }

  void DrawWordList(const std::vector<const TitleWordEntry*>& list, uint32_t colour, gfx::DxTexHandle sheet) const {
    const int32_t n = static_cast<int32_t>(list.size());
    if (n == 0) {
      Centred(349, 334, TitleRow(14), colour, 33);
      return;
    }
    const std::string price = std::to_string(kTitleWordCost) + " " + TitleRow(47);
    for (int32_t k = 0; k < kWordListRows && cursor_.top + k < n; ++k) {
      const TitleWordEntry& e = *list[static_cast<size_t>(cursor_.top + k)];
      const int32_t y = kTitleListY + kTitleRowStep * k;
      scene::DrawGlyphTextAligned(kTitleListX, y, e.text.c_str(), sheet, colour, 33, false, 100, 100, 0);
      const std::string state = IsTitleWordOwned(sysdata_, e) ? TitleRow(21) : price;
      const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(state.c_str(), 100, 100, 0));
      // Right-aligned at x 612: a text 90 wide starts at 522.
      scene::DrawGlyphTextAligned(612 - w, y, state.c_str(), sheet, colour, 33, false, 100, 100, 0);
    }
  }

  std::array<std::string, kTitleTexts> texts_;
  // Listed words by group, fixed after Init; shown_ holds the part of them that passes the filter.
  std::array<std::vector<const TitleWordEntry*>, kTitleGroups> master_;
  std::array<std::vector<const TitleWordEntry*>, kTitleGroups> shown_;
  // The word a kBuyOne question is about, null for other questions.
  const TitleWordEntry* pending_ = nullptr;
  bool owned_only_ = false;
  uint32_t buy_all_cost_ = 0;
  Question question_ = Question::kNone;
  // The record whose title words the picker sells and whose card texts it sets.
  save::sysdata::SysSaveData& sysdata_;
  WordListCursor cursor_;
  int32_t group_ = 0;
  int32_t shown_boards_ = kWordListRows;
  // Copies of the chosen texts in title order, at most three, together within kTitleBytesMax.
  std::vector<std::string> words_;
  int32_t frames_ = 0;
  scene::CPaniData screen_data_;
  scene::CPaniData cursor_data_;
  scene::CPaniData_AnimeManager screen_;
  scene::CPaniData_AnimeManager list_parts_;
  std::array<scene::CPaniData_Anime*, kWordListRows> boards_{};
  scene::CPaniData_Anime* pointer_ = nullptr;
  scene::CPaniData_Anime* flash_ = nullptr;
  std::unique_ptr<scene::CSceneMessageDlg> dialog_;
};

}  // namespace

std::unique_ptr<CCustomizeMenuBase> CreateTitleMenu(save::sysdata::SysSaveData& sysdata) {
  return std::make_unique<CCustomizeMenuTitle>(sysdata);
}

// The cast yields null for another kind of menu and for a null menu; the result is then false and
// out is left untouched. Otherwise out must point to a view.
bool TitleMenu_View(const CCustomizeMenuBase* menu, TitleMenuView* out) {
  const auto* m = dynamic_cast<const CCustomizeMenuTitle*>(menu);
  if (m == nullptr) return false;
  m->Fill(out);
  return true;
}

}  // namespace customize
