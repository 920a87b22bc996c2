/*
 * Lets the player choose which information item one line of the card shows. Update sends each
 * frame either to the open question or to the list's input, and its return value tells the caller
 * to stay or which menu comes next. Draw shows the candidate by writing it into the shared save
 * record for the length of one card draw and then putting the old value back. A lasting change to
 * the record is made in Choose, or in StepDialog once the empty title is confirmed. The key repeat
 * timing and the question's input lock are shared input state, so the destructor gives both back.
 */
#include "customize/player_info_menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "customize/colour_menu_parts.h"
#include "customize/customize_items.h"
#include "customize/customize_menu.h"
#include "customize/customize_top_menu.h"
#include "customize/word_list.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/play_points.h"
#include "save/player_result.h"
#include "save/sysdata_settings.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace customize {

namespace {

constexpr const char* kInfoScreenCut = "./grpdat/Customize/customize00.pat";
constexpr const char* kInfoCursorCut = "./grpdat/System/cursor_ef00.pat";
constexpr int32_t kLines = 3;
constexpr int32_t kListX = 88, kListY = 154, kRowStep = 40;
constexpr int32_t kCursorX = 64, kCursorY = 164;
constexpr int32_t kDialogPriority = 36;

// A missing row becomes an empty string, because a std::string must not be built from a null
// pointer and callers join rows with +.
std::string TextRow(int32_t row) {
  const char* t = CustomizeText(row);
  return t != nullptr ? t : "";
}

class CCustomizeMenuPlayerInfo : public CCustomizeMenuBase {
 public:
  explicit CCustomizeMenuPlayerInfo(save::sysdata::SysSaveData& sysdata)
      : sysdata_(sysdata), line_(std::clamp(CardInfoMenuCursor(), 0, kLines - 1)) {
    // The long list scrolls as the title picker's does: a held direction
    // repeats every fourth frame after 20 frames, every second after a
    // further 60.
    input::SetKeyRepeat(0, 20, 1);
    input::SetKeyRepeat(1, 60, 4);
    input::SetKeyRepeat(2, 0, 2);
  }
  // An editor closed while its question is open must release the input lock here, since
  // StepDialog, which otherwise does it, will not run again.
  ~CCustomizeMenuPlayerInfo() override {
    if (dialog_ != nullptr) dialog_->ReleaseInputLock();
    input::ResetKeyRepeatStates();
    screen_.Finalize();
    list_parts_.Finalize();
  }

  int32_t Init() override {
    // An item's number is its index in the table, and the first null ends the list. The number is
    // later stored in one byte, so the table has to stay within 256 entries.
    for (int32_t i = 0; CustomizeInfoItems_Get(i) != nullptr; ++i) items_.push_back(i);
    PlayerRecord_SetDisplayName(&PlayerResult_GetLocal(), "");
    CustomizeCard_SetContent(&preview_, sysdata_);
    CustomizeCard_SetContent(&stored_, sysdata_);
    stored_.SetTexts("", "", PlayerResult_GetLocal().Comment(), "");
    if (screen_data_.Load(kInfoScreenCut)) {
      Still(&screen_, &screen_data_, "Customize_BG", "cus_bg000", 11);
      Still(&screen_, &screen_data_, "CustomizeMenu_IP", "cus_ip000", 12);
      Still(&screen_, &screen_data_, "CustomizeMenu_Header", "cus_listbg200", 13);
      Still(&screen_, &screen_data_, "CustomizeMenu_BoardSitaji", "cus_preview_001", 14);
    }
    // If this cut does not load, boards_ and pointer_ stay null; Update and Draw test them before
    // use.
    if (cursor_data_.Load(kInfoCursorCut)) {
      for (int32_t k = 0; k < kWordListRows; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Back_Board_%d", k);
        scene::CPaniData_Anime* a = Still(&list_parts_, &cursor_data_, name, "Rcursor592_na_000", 28);
        // Still places a part at the screen centre, so each board is moved to its row afterwards:
        // row 3 lands at y 164 + 3 * 40 = 284.
        a->SetPosition(kCursorX, kCursorY + kRowStep * k);
        boards_[static_cast<size_t>(k)] = a;
      }
      pointer_ = ListRowPointer(&list_parts_, &cursor_data_, 29, kCursorX, kCursorY);
    }
    SetLoaded();
    return 0;
  }

  int32_t Update() override {
    int32_t result = kMenuStay;
    if (dialog_ != nullptr) {
      result = StepDialog();
    } else {
      result = ReadInput();
    }
    screen_.Update();
    list_parts_.Update();
    // Placed after the input step, so the pointer follows a cursor move in the same frame.
    if (pointer_ != nullptr) pointer_->SetPosition(kCursorX, kCursorY + kRowStep * cursor_.row);
    return result;
  }

  int32_t Draw(uint32_t colour, int32_t priority) override {
    // The card with the item under the cursor on the edited line, then the
    // card as it is stored.
    const uint8_t kept = save::sysdata::CardInfoKind(sysdata_, line_);
    const int32_t n = static_cast<int32_t>(items_.size());
    // The candidate is in the record only while preview_ draws. With item 5 stored and the cursor
    // on item 12, the byte is 12 for that call and 5 again before stored_ draws; an early return
    // in between would leave the unconfirmed item in the save record.
    if (n > 0) SetLineByte(static_cast<uint8_t>(items_[static_cast<size_t>(cursor_.Index())]));
    preview_.SetPosition(744, 144);
    preview_.SetPriority(18);
    preview_.SetAlpha(255);
    preview_.Draw();
    SetLineByte(kept);
    stored_.SetPosition(744, 414);
    stored_.SetPriority(18);
    stored_.SetAlpha(255);
    stored_.Draw();
    DrawCustomizeWindowFrame(CustomizeNaviTexture(), colour, 0, 134, 1280, 686, priority);
    screen_.Render();
    list_parts_.Render();
    DrawPointsText(1208, 47, PlayPoints_Get(), colour, 30);
    gfx::DxTexHandle sheet = scene::GetGuideIconTexture();
    for (int32_t k = 0; k < kWordListRows && cursor_.top + k < n; ++k) {
      const CustomizeInfoItem* item = CustomizeInfoItems_Get(items_[static_cast<size_t>(cursor_.top + k)]);
      if (item != nullptr)
        scene::DrawGlyphTextAligned(kListX, kListY + kRowStep * k, item->name.c_str(), sheet, colour, 32, false, 100,
                                    100, 0);
    }
    if (n == 0) {
      const std::string empty = TextRow(14);
      // Half the measured width is taken off to centre the text on x 349: a width of 100 starts it
      // at 299.
      const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(empty.c_str(), 100, 100, 0));
      scene::DrawGlyphTextAligned(349 - w / 2, 334, empty.c_str(), sheet, colour, 32, false, 100, 100, 0);
    }
    // Visibility is touched only when the item count changes. The starting value kWordListRows
    // stands for every board shown, so a shorter list hides the surplus boards on the first draw,
    // and an empty one hides the pointer too.
    if (n != shown_boards_) {
      shown_boards_ = n;
      for (int32_t k = 0; k < kWordListRows; ++k)
        if (scene::CPaniData_Anime* b = boards_[static_cast<size_t>(k)]) b->SetView(k < n ? 1 : 0);
      if (pointer_ != nullptr) pointer_->SetView(n > 0 ? 1 : 0);
    }
    if (n > kWordListRows) scene::DrawScrollBar(682, 156, cursor_.top, kWordListRows, n, 490, 255, frames_, 33);
    // The line being edited, marked beside the card's lines.
    scene::DrawGlyphTextAligned(950, 240 + 22 * line_, "<", sheet, 0xFFFFE850u, 19, false, 100, 100, 0);
    if (dialog_ != nullptr) {
      dialog_->SetPriority(kDialogPriority);
      dialog_->Draw();
    } else {
      // A line this short never scrolls; held still, it draws alike
      // however long the menu has been open.
      DrawCustomizeGuideLine(CustomizeGuideText(), colour, 36, CustomizeGuideStillScroll());
    }
    return 0;
  }

  int32_t Line() const { return line_; }
  bool DialogOpen() const { return dialog_ != nullptr; }

 private:
  static scene::CPaniData_Anime* Still(scene::CPaniData_AnimeManager* m, scene::CPaniData* d, const char* name,
                                       const char* cell, int32_t priority) {
    scene::CPaniData_Anime* a = m->Add(d, name);
    a->AddFrame(cell, 1.0f);
    a->AddEnd(true);
    a->ResetPlay();
    a->SetPosition(640, 360);
    a->SetPrio(priority);
    return a;
  }

  void SetLineByte(uint8_t item) { save::sysdata::PreviewCardInfoKind(sysdata_, line_, item); }

  // Returns the menu to go to, or kMenuStay. Frames are counted even when the pads cannot be read.
  int32_t ReadInput() {
    input::CPadSnapshot snap;
    const bool read = snap.ReadAllPads();
    ++frames_;
    if (!read) return kMenuStay;
    const auto pushed = [&](int32_t b) { return (snap.buttons[b] & input::kPadPushed) != 0; };
    const auto held = [&](int32_t b) { return (snap.buttons[b] & input::kPadHeld) != 0; };
    const int32_t n = static_cast<int32_t>(items_.size());
    bool sound = false;
    if (pushed(input::kPadFaceY)) {
      flag_ = !flag_;
      cursor_.row = cursor_.top = 0;
      sound = true;
    }
    // StepWordList stands to the left of ||, so it runs even when sound is already true; the other
    // way round it would be skipped.
    if (n > 0)
      sound = StepWordList(&cursor_, n, input::DirByte(snap.dir, 1), input::DirByte(snap.dir, 0),
                           held(input::kPadLeftShoulder), held(input::kPadRightShoulder)) ||
              sound;
    // A frame that moves the cursor ends here, so a decide or cancel pushed in that same frame is
    // ignored.
    if (sound) {
      PlayMenuSe(kSeMove);
      return kMenuStay;
    }
    if (snap.IsDecidePushed(1) && n > 0) return Choose(items_[static_cast<size_t>(cursor_.Index())]);
    if (snap.IsCancelPushed(1)) {
      PlayMenuSe(kSeCancel);
      return kMenuCardInfo;
    }
    if (pushed(input::kPadStart) && !pushed(input::kPadFaceX)) AskSetTitle();
    return kMenuStay;
  }

  int32_t Choose(int32_t item) {
    for (int32_t other = 0; other < kLines; ++other) {
      if (other == line_ || item == 0) continue;
      if (save::sysdata::CardInfoKind(sysdata_, other) == item) {
        PlayMenuSe(kSeCancel);
        return kMenuStay;
      }
    }
    // The save record and the profile counter hold the same choice and have to be written
    // together.
    save::sysdata::SetCardInfoKind(sysdata_, line_, static_cast<uint8_t>(item));
    CPlayerResult& p = PlayerResult_GetLocal();
    PlayerRecord_SetCounter(&p, kCounterInfoKinds + line_, item);
    // The line's values are zeroed so that none gathered for the former item stand under the new
    // one.
    for (int32_t& v : p.info_values[line_]) v = 0;
    PlayMenuSe(kSeDecide);
    return kMenuCardInfo;
  }

  // No words are chosen here: the question is whether to set an empty
  // title.
  void AskSetTitle() {
    dialog_ = std::make_unique<scene::CSceneMessageDlg>();
    scene::CSceneMessageDlg& d = *dialog_;
    d.Open(scene::kDlgYesNo, 1);
    d.AcquireInputLock(1);
    d.SetPriority(kDialogPriority);
    d.AddMessage((TextRow(45) + TextRow(11) + TextRow(46)).c_str(), -1);
    d.AddMessageLine(TextRow(9).c_str(), -1);
    d.SetInputSource(1, 0);
    d.BeginOpen();
    PlayMenuSe(kSeDecide);
  }

  int32_t StepDialog() {
    scene::CSceneMessageDlg& d = *dialog_;
    // A dialog that is idle and has a result is finished and is not stepped again. Idle without a
    // result is not an answer yet, so the editor waits.
    if (!(d.IsIdle() && d.result != scene::kDlgResultNone)) d.Update();
    if (!d.IsIdle() || d.result == scene::kDlgResultNone) return kMenuStay;
    // The answer is copied out first, because d refers to the dialog that the reset destroys.
    const bool yes = d.result == scene::kDlgResultPositive;
    d.ReleaseInputLock();
    dialog_.reset();
    if (!yes) return kMenuStay;
    // The empty title: the profile's text and the chosen words' slots.
    PlayerResult_GetLocal().SetTitle("");
    for (int32_t i = 0; i < 3; ++i) save::sysdata::SetCardText(sysdata_, i, "");
    return kMenuTop;
  }

  // The record whose chosen lines the editor previews and stores.
  save::sysdata::SysSaveData& sysdata_;
  int32_t line_;
  std::vector<int32_t> items_;
  bool flag_ = false;
  WordListCursor cursor_;
  int32_t frames_ = 0;
  // Item count for which the boards were last shown or hidden.
  int32_t shown_boards_ = kWordListRows;
  CPlayerBoard preview_;
  CPlayerBoard stored_;
  // Both cut data objects are declared before the managers whose parts are made from them, so they
  // are destroyed after them.
  scene::CPaniData screen_data_;
  scene::CPaniData cursor_data_;
  scene::CPaniData_AnimeManager screen_;
  scene::CPaniData_AnimeManager list_parts_;
  // Parts obtained from list_parts_; this class does not delete them.
  std::array<scene::CPaniData_Anime*, kWordListRows> boards_{};
  scene::CPaniData_Anime* pointer_ = nullptr;
  std::unique_ptr<scene::CSceneMessageDlg> dialog_;
};

}  // namespace

std::unique_ptr<CCustomizeMenuBase> CreatePlayerInfoMenu(save::sysdata::SysSaveData& sysdata) {
  return std::make_unique<CCustomizeMenuPlayerInfo>(sysdata);
}

}  // namespace customize
