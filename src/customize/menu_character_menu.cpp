/*
 * Reads the announcer list into one shared vector and runs a grid picker over it that switches
 * menu voices on or off, or sells them for play points. The list has to be loaded before a
 * picker's Init, which takes the entries once and keeps their indices. Update gives each frame
 * either to the open dialog or to InputStep: InputStep asks the purchase question, and a later
 * Update carries it out when the dialog closes with yes. Icons, pictures and voice pairs are
 * parallel arrays in list order, which DrawView and InputStep index by the selected box.
 */
#include "customize/menu_character_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "audio/se_manager.h"
#include "battle/data/chara_table.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "customize/colour_menu_parts.h"
#include "customize/colour_menus.h"
#include "customize/customize_menu.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/play_points.h"
#include "save/sysdata_settings.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"

namespace customize {

namespace {

constexpr const char* kAnnouncerLayout = "./grpdat/Customize/CustomizeMainMenuCharaSelAnim.ini";
constexpr int32_t kAnnouncerColumns = 11;
// Counted in InputStep calls that are not sliding, so the count stands still while a dialog is
// open.
constexpr int32_t kAnnouncerEntryWait = 60;
constexpr int32_t kLastBundle = 33;
constexpr int32_t kVoiceIds = 64;
constexpr uint32_t kStatusColour = 0xFFFFFF00u;

std::vector<AnnouncerEntry>& List() {
  static std::vector<AnnouncerEntry> list;
  return list;
}

}  // namespace

void AnnounceCharaList_LoadText(const std::string& text, const char* where) {
  std::vector<AnnouncerEntry>& list = List();
  list.clear();
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  // Starts at 1 to skip the header row. The size test counts accepted entries, so rows left out
  // for a bad voice id do not use up the limit.
  for (uint32_t row = 1; row < csv.GetRowCount() && list.size() < static_cast<size_t>(kAnnouncerMax); ++row) {
    const char* cells[6];
    bool whole = true;
    for (uint32_t c = 0; c < 6; ++c) {
      cells[c] = csv.GetCell(c, row);
      whole = whole && cells[c] != nullptr;
    }
    // The first row lacking one of its six cells ends the reading; the entries before it stay in
    // the list.
    if (!whole) break;
    AnnouncerEntry e;
    e.name = std::string(cells[0]).substr(0, 63);
    e.chara = std::atoi(cells[1]);
    e.kind = std::atoi(cells[2]);
    e.folder = std::string(cells[3]).substr(0, 15);
    e.voice = std::atoi(cells[4]);
    e.bundle = std::atoi(cells[5]);
    // The voice id indexes 64 flags of the save: another number would reach
    // past them.
    if (e.voice < 0 || e.voice >= kVoiceIds) {
      std::fprintf(stderr, "customize: %s row %u: voice id %d is not 0 to 63; the announcer is left out\n", where, row,
                   e.voice);
      // Only this row is dropped, and the ones after it move up, so a list index is not a row
      // number.
      continue;
    }
    list.push_back(e);
  }
}

void AnnounceCharaList_Load() {
  std::vector<uint8_t> bytes;
  if (!core::ReadGameFileWhole(kAnnouncerListPath, &bytes)) {
    List().clear();
    std::fprintf(stderr, "customize: %s did not load; the menu character picker has no announcers\n",
                 kAnnouncerListPath);
    return;
  }
  AnnounceCharaList_LoadText(std::string(bytes.begin(), bytes.end()), kAnnouncerListPath);
}

int32_t AnnounceCharaList_Count() { return static_cast<int32_t>(List().size()); }

// The pointer aims into the shared vector, so a reload of the list invalidates it. The picker
// dereferences the result for its stored indices without a null test, which holds as long as the
// list does not shrink while a picker exists.
const AnnouncerEntry* AnnounceCharaList_At(int32_t i) {
  return i >= 0 && i < AnnounceCharaList_Count() ? &List()[static_cast<size_t>(i)] : nullptr;
}

// Ownership is enough for every kind. Without it, kind 2 with bundle 5 is available, while kind 1
// with bundle 5 or kind 2 with bundle -1 is not.
bool Announcer_IsAvailable(const save::sysdata::SysSaveData& sysdata, const AnnouncerEntry& e) {
  return save::sysdata::IsVoiceOwned(sysdata, e.voice) || (e.kind != 1 && e.bundle >= 0 && e.bundle <= kLastBundle);
}

namespace {

namespace sd = save::sysdata;

class MenuCharacterPicker : public CCustomizeMenuBase {
 public:
  explicit MenuCharacterPicker(sd::SysSaveData& sysdata) : sysdata_(sysdata) {}
  ~MenuCharacterPicker() override {
    // A picker can be destroyed with its dialog still open, so the input lock is given back here.
    if (dialog_ != nullptr) dialog_->ReleaseInputLock();
    for (auto& v : voices_)
      if (v != nullptr) v->Release();
    // The animations were added with the raw picture data, so the manager is finalized before that
    // data is deleted below.
    pictures_.Finalize();
    parts_.Release();
    for (scene::CPaniData* d : picture_data_) delete d;
  }

  int32_t Init() override {
    for (int32_t i = 0; i < AnnounceCharaList_Count(); ++i) items_.push_back(i);
    std::vector<int32_t> none;
    boxes_.Resize(static_cast<int32_t>(items_.size()));
    // Lays the boxes out row by row, eleven to a row. Item 13 falls in column 2 of row 1, at x 104
    // and y 138.
    for (size_t k = 0; k < items_.size(); ++k)
      boxes_.Add(52 * (static_cast<int32_t>(k) % kAnnouncerColumns), 138 * (static_cast<int32_t>(k) / kAnnouncerColumns),
                 static_cast<int32_t>(k));
    boxes_.SetSelected(0);
    boxes_.SelectFirstEnabled();
    BoxViewLayout layout;
    layout.origin_x = 104;
    layout.origin_y = 116;
    layout.band[3] = 512;
    layout.cursor_frames = 1;
    view_.Bind(&boxes_, layout);
    view_.Init();
    parts_.LoadGrid(kAnnouncerLayout, "cus_info_2line", "cus_listbg500", true);
    // Each announcer's icon is the layout entry of its character number.
    for (int32_t item : items_) {
      const AnnouncerEntry& e = *AnnounceCharaList_At(item);
      // Entry 0 stays in place when no layout entry carries the character's number.
      int32_t entry = 0;
      for (int32_t n = 0; n < battle_view::IconLayout_Count(parts_.layout); ++n)
        if (battle_view::IconLayout_At(parts_.layout, n)->number == e.chara) {
          entry = n;
          break;
        }
      icon_of_.push_back(entry);
      char path[96], name[32];
      std::snprintf(path, sizeof path, "./grpdat/MainMenuCS/menucha/menucha_chr%03d.pat", e.chara);
      auto* data = new scene::CPaniData();
      picture_data_.push_back(data);
      // The icon was pushed just above, so the size less one is this item's own index.
      std::snprintf(name, sizeof name, "CHARA_IMAGE_%03d", static_cast<int32_t>(icon_of_.size()) - 1);
      // Added before the load is tried, so a picture that fails to load still takes its place and
      // the later ones keep matching their items.
      scene::CPaniData_Anime* a = pictures_.Add(data, name);
      if (data->Load(path)) {
        a->AddTag("PREVIEW");
        a->AddFrame("menu_preview000", 1.0f / 60.0f);
        a->AddEnd(true);
      }
      a->ResetPlay();
      a->SetPosition(640, 360);
      a->SetPrio(5 + 8);
      a->SetView(0);
      // Two samples per announcer, in this order: item 3 owns voices 6 and 7. A null element is
      // pushed as well, or every later pair would shift.
      for (const char* voice : {"sys_010_s_0600", "sys_010_s_0900"}) {
        std::unique_ptr<audio::CSoundEffect_Element> el = audio::CSoundEffect_Element::Create(&audio::SoundEffectManager());
        if (el != nullptr) el->LoadFile("se/mainmenu_se/" + e.folder + "/" + voice);
        voices_.push_back(std::move(el));
      }
    }
    entry_ = 0;
    toggle_ = 0;
    SetLoaded();
    return 0;
  }

  int32_t Update() override {
    int32_t result = kMenuStay;
    if (dialog_ != nullptr) {
      const bool yes = StepDialog(&dialog_);
      // StepDialog empties dialog_ once it is answered. A pending item tells a purchase question
      // from a plain notice, which closes without any effect.
      if (dialog_ == nullptr && pending_ >= 0) {
        const int32_t item = pending_;
        pending_ = -1;
        if (yes) Buy(*AnnounceCharaList_At(item));
      }
    } else {
      // Input is read only while no dialog is open, so the grid cannot move or be left under a
      // question.
      result = InputStep();
    }
    view_.Step([](int32_t) {});
    parts_.UpdateManagers();
    return result;
  }

  int32_t Draw(uint32_t colour, int32_t priority) override {
    const AnnouncerEntry* e = Current();
    if (e != nullptr) {
      DrawMenuText(190, 622, ColourText(105) + " - " + e->name, colour, 20);
      std::string status;
      // Tested in the order of InputStep's branches, so the text tells what decide would do: in
      // use, available, not for sale, or the price.
      if (sd::IsVoiceSelected(sysdata_, e->voice)) status = ColourText(54);
      else if (Announcer_IsAvailable(sysdata_, *e)) status = ColourText(50);
      else if (e->kind == 2) status = ColourText(110);
      else status = std::to_string(kAnnouncerPrice) + " " + ColourText(47);
      DrawMenuText(190, 650, status, kStatusColour, 20);
    }
    DrawPointsText(1208, 47, PlayPoints_Get(), colour, 20);
    DrawView();
    // An open dialog takes the place of the guide line.
    if (dialog_ != nullptr) {
      dialog_->SetPriority(123);
      dialog_->Draw();
    } else {
      DrawCustomizeGuideLine(ColourText(108), colour, 123, CustomizeGuideStillScroll());
    }
    (void)priority;
    return 0;
  }

 private:
  // Null when the selection lies outside the items, as with an empty list; Draw and InputStep both
  // test for it.
  const AnnouncerEntry* Current() {
    const int32_t k = boxes_.GetSelected();
    if (k < 0 || k >= static_cast<int32_t>(items_.size())) return nullptr;
    return AnnounceCharaList_At(items_[static_cast<size_t>(k)]);
  }

  // Bought: paid for, owned, and among the voices the menus speak with.
  void Buy(const AnnouncerEntry& e) {
    // The subtraction is unsigned, so the balance must cover the price. InputStep opens the
    // question only after checking that.
    PlayPoints_Set(sysdata_, PlayPoints_Get() - static_cast<uint32_t>(kAnnouncerPrice));
    sd::MarkVoiceOwned(sysdata_, e.voice);
    sd::SetVoiceSelected(sysdata_, e.voice, true);
    sd::SetSystemVoiceRandom(sysdata_);
  }

  int32_t InputStep() {
    if (view_.Sliding()) return kMenuStay;
    const ColourInput in = ReadColourInput();
    // The input is read before this test, so presses made during the wait are dropped. The
    // sixtieth counted call is the first to act.
    if (++entry_ < kAnnouncerEntryWait) return kMenuStay;
    int32_t result = kMenuStay;
    const AnnouncerEntry* e = Current();
    if (in.decide && e != nullptr) {
      // The branches run from in use, to available, to not for sale, to too few points, to the
      // purchase question. Each relies on the earlier ones having failed.
      if (Announcer_IsAvailable(sysdata_, *e) && sd::IsVoiceSelected(sysdata_, e->voice)) {
        // The last voice in use stays: the menus would have none to speak with.
        if (sd::SelectedVoiceCount(sysdata_) <= 1) return kMenuStay;
        sd::SetVoiceSelected(sysdata_, e->voice, false);
        sd::SetSystemVoiceRandom(sysdata_);
      } else if (Announcer_IsAvailable(sysdata_, *e)) {
        sd::SetVoiceSelected(sysdata_, e->voice, true);
        sd::SetSystemVoiceRandom(sysdata_);
      } else if (e->kind == 2) {
        PlayMenuSe(kSeCancel);
        // Returns here so that the decide sound below does not follow the cancel sound.
        return kMenuStay;
      } else if (PlayPoints_Get() < static_cast<uint32_t>(kAnnouncerPrice)) {
        dialog_ = OpenNotice(ColourText(22));
        // No pending item, so closing this notice buys nothing.
        pending_ = -1;
      } else {
        // Keeps the list index, so the purchase does not depend on the selection when the answer
        // comes.
        pending_ = items_[static_cast<size_t>(boxes_.GetSelected())];
        dialog_ = OpenQuestion(e->name, ColourText(8));
      }
      PlayMenuSe(kSeDecide);
    } else if (in.cancel) {
      PlayMenuSe(kSeCancel);
      result = kMenuTop;
    } else if (in.dir != 0) {
      PlayMenuSe(kSeMove);
      boxes_.MoveSelection(BoxDirection(in.dir));
      return kMenuStay;
    }
    if (in.Pushed(kButtonTriangle) && e != nullptr) {
      // Stops every sample first, so the new one does not sound over an earlier one.
      for (auto& v : voices_)
        if (v != nullptr) v->StopAndRewind();
      // Flipped before use: the first press plays the second sample of the pair and the next one
      // the first. The toggle is shared, so moving to another announcer does not reset it.
      toggle_ ^= 1;
      const size_t n = static_cast<size_t>(2 * boxes_.GetSelected() + toggle_);
      if (n < voices_.size() && voices_[n] != nullptr) voices_[n]->PlayIfLoaded();
    }
    return result;
  }

  void DrawView() {
    const BoxViewLayout& l = view_.Layout();
    if (parts_.grid_cursor != nullptr) {
      parts_.grid_cursor->SetPosition(l.origin_x + view_.CursorX() - view_.ScrollX() + 24,
                                      l.origin_y + view_.CursorY() - view_.ScrollY() + 80);
      // Hides the cursor during the wait, then fades it in over the last steps: 55 gives 0, 57
      // gives 102, 59 gives 204 and 60 gives 255.
      const int32_t alpha = entry_ <= 54 ? 0 : entry_ >= 60 ? 255 : (entry_ - 55) * 0x33;
      parts_.grid_cursor->colour = static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu;
    }
    for (size_t k = 0; k < items_.size(); ++k) {
      const AnnouncerEntry& e = *AnnounceCharaList_At(items_[k]);
      // Icon parts are named by layout entry, not by list index or character number.
      const int32_t n = icon_of_[k];
      const bool selected = sd::IsVoiceSelected(sysdata_, e.voice);
      const bool shown = sd::IsVoiceOwned(sysdata_, e.voice) || Announcer_IsAvailable(sysdata_, e);
      const char* look = selected ? "CharaIconC_" : shown ? "CharaIcon_" : "CharaIconH_";
      for (const char* stem : {"CharaIcon_", "CharaIconC_", "CharaIconH_"}) {
        char name[48];
        std::snprintf(name, sizeof name, "%s%d", stem, n);
        if (scene::CPaniData_Anime* a = parts_.icons.FindByName(name)) a->SetView(stem == look ? 1 : 0);
      }
    }
    parts_.Render();
    const int32_t k = boxes_.GetSelected();
    // Shows the selected item's picture alone, which works because pictures were added in item
    // order.
    for (size_t i = 0; i < pictures_.Count(); ++i)
      if (scene::CPaniData_Anime* a = pictures_.At(i)) a->SetView(static_cast<int32_t>(i) == k ? 1 : 0);
    pictures_.Update();
    pictures_.Render();
  }

  // The record whose voices the picker sells and selects.
  sd::SysSaveData& sysdata_;
  std::vector<int32_t> items_;
  // The layout entry of each item's icon, parallel to items_.
  std::vector<int32_t> icon_of_;
  scene::CBoxList boxes_;
  CCustomizeBoxView view_;
  ColourMenuParts parts_;
  // Owned here and deleted in the destructor.
  std::vector<scene::CPaniData*> picture_data_;
  scene::CPaniData_AnimeManager pictures_;
  // Two per item: 2k and 2k + 1 belong to item k.
  std::vector<std::unique_ptr<audio::CSoundEffect_Element>> voices_;
  std::unique_ptr<scene::CSceneMessageDlg> dialog_;
  // List index awaiting the answer to a purchase question, or -1.
  int32_t pending_ = -1;
  int32_t entry_ = 0;
  int32_t toggle_ = 0;
};

}  // namespace

std::unique_ptr<CCustomizeMenuBase> CreateMenuCharacterPicker(save::sysdata::SysSaveData& sysdata) {
  return std::make_unique<MenuCharacterPicker>(sysdata);
}

}  // namespace customize
