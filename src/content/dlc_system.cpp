/*
 * Builds the tables of available characters, colours and round calls from one CSV file per item,
 * behind a message dialog. DLCSystem_BeginLoad opens the dialog and starts a loader thread, which
 * resets the tables and applies the item files in slot order. DLCSystem_PollLoad then runs once a
 * frame until the thread has finished, the minimum time has passed and the dialog has closed. The
 * dialog's text comes from `g_system`, so it has to be loaded before the dialog is opened.
 */
#include "content/dlc_system.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "scene/now_loading.h"
#include "scene/scene_dlg.h"
#include "scene/scene_loader.h"

namespace content {
namespace {

constexpr int32_t kDialogPriority = 900;
constexpr int32_t kOverlayPriority = 900;

// Slot -> item id; slots 6..12 carry no item.
constexpr const char* kItemIds[kDlcSlots] = {"0001", "0002", "0003", "0004", "0005", "0006", nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "0014"};

// The loader thread writes this during a build without a lock, so other threads have to wait for
// DLCSystem_PollLoad to return false before reading it.
DlcTables g_tables;
CDLCSystem g_system;

class CDLCLoadThread : public scene::CSceneResourceThread {
 public:
  // Joined here and not left to the base class: Run belongs to this class, so the thread has to
  // end before this part of the object is gone.
  ~CDLCLoadThread() override { Join(); }

 protected:
  int32_t Run() override {
    DLCSystem_Build();
    SetDone();
    return 1;
  }
};

struct BuildControl {
  std::unique_ptr<scene::CSceneMessageDlg> dialog;
  uint8_t close_requested = 0;
  int32_t frames = 0;
  int32_t minimum_frames = kDlcMinimumFrames;
  uint8_t overlay = 0;
  // Declared last, so it is destroyed first: the thread is joined while the other members still
  // exist.
  CDLCLoadThread loader;
};
BuildControl& Control() {
  static BuildControl control;
  return control;
}

bool InRange(int32_t v, int32_t count) { return v >= 0 && v < count; }

// Rows count from 0 in the code and from 1 in the message.
void ReportRow(const char* path, uint32_t row, const char* why) {
  std::fprintf(stderr, "%s: row %u %s; the row is left out\n", path, row + 1, why);
}

}  // namespace

DlcTables& DLCTables() { return g_tables; }

// Sets what holds without any item: the base colours for every character, and round call entries
// 1, 27 and 28. Item files add to this and take nothing away.
void DLCSystem_ResetTables() {
  DlcTables& t = g_tables;
  for (int32_t s = 0; s < kDlcSlots; ++s) {
    t.item_present[s] = 0;
    t.item_chara[s] = -1;
    t.item_value[s] = -1;
  }
  for (int32_t c = 0; c < kDlcCharas; ++c) {
    for (int32_t k = 0; k < kDlcColors; ++k) t.color_present[c][k] = k < kDlcBaseColors ? 1 : 0;
    t.chara_present[c] = 0;
  }
  for (int32_t e = 0; e < kDlcRoundCalls; ++e) {
    t.round_call_present[e] = 0;
    t.round_call_chara[e] = -1;
  }
  t.round_call_present[1] = 1;
  t.round_call_present[27] = 1;
  t.round_call_present[28] = 1;
  t.round_call_chara[27] = 100;
  t.round_call_chara[28] = 101;
}

// Turns a round call number from an item file into its table entry: 0 to 24 become 2 to 26, and 25
// to 27 become 30 to 32. Entries 1, 27 and 28, which the reset fills in, are not reachable this
// way, so no item row can change them.
int32_t DLCSystem_RoundCallEntry(int32_t number) {
  if (number >= 0 && number <= 24) return number + 2;
  if (number >= 25 && number <= 27) return number + 5;
  return -1;
}

const char* DLCSystem_ItemId(int32_t slot) { return InRange(slot, kDlcSlots) ? kItemIds[slot] : nullptr; }

// Applies the rows from top to bottom until one has no first cell. A bad row is left out and the
// rest still count. `slot` is where the rows are filed unless a row redirects them.
void DLCSystem_ApplyItemTable(const char* path, int32_t slot) {
  if (path == nullptr || !InRange(slot, kDlcSlots)) return;
  std::string text;
  if (!core::ReadGameFileText(path, &text)) {
    std::fprintf(stderr, "%s: cannot be read; the item adds nothing\n", path);
    return;
  }
  core::CCsvTable table(text.data(), static_cast<uint32_t>(text.size()));
  DlcTables& t = g_tables;
  int32_t current = slot;
  for (uint32_t row = 0;; ++row) {
    const char* key = table.GetCell(0, row);
    if (key == nullptr) break;
    const char* c1 = table.GetCell(1, row);
    const char* c2 = table.GetCell(2, row);
    const char* c3 = table.GetCell(3, row);
    if (std::strcmp(key, "COLOR") == 0 || std::strcmp(key, "ROUND_CALL") == 0) {
      // A row without both values is passed over without a message.
      if (c1 == nullptr || c2 == nullptr) continue;
      const int32_t chara = std::atoi(c1), value = std::atoi(c2);
      // A further cell files the row under the slot its character value
      // names; that slot must be one of the catalogue's.
      int32_t target = current;
      if (c3 != nullptr) {
        // The third cell matters by being there; its content is not read. A COLOR row with 5, 7
        // and a third cell opens colour 7 for character 5 and is filed under slot 5.
        if (!InRange(chara, kDlcSlots)) {
          ReportRow(path, row, "names a slot outside 0..13");
          continue;
        }
        target = chara;
      }
      // The first letter is enough, since just two keys reach this point.
      if (key[0] == 'C') {  // COLOR, not ROUND_CALL
        if (!InRange(chara, kDlcCharas) || !InRange(value, kDlcColors)) {
          ReportRow(path, row, "names a character or colour outside the catalogue");
          continue;
        }
        t.color_present[chara][value] = 1;
      } else {
        const int32_t entry = DLCSystem_RoundCallEntry(value);
        if (entry < 0) {
          ReportRow(path, row, "names a round call outside 0..27");
          continue;
        }
        t.round_call_present[entry] = 1;
        t.round_call_chara[entry] = chara;
      }
      // A slot holds one character and one value, so a later row replaces them, while the presence
      // marks set above add up.
      t.item_chara[target] = chara;
      t.item_value[target] = value;
      t.item_present[target] = 1;
    } else if (std::strcmp(key, "CHARACTER") == 0) {
      if (c1 == nullptr) continue;
      const int32_t chara = std::atoi(c1);
      if (!InRange(chara, kDlcCharas)) {
        ReportRow(path, row, "names a character outside the catalogue");
        continue;
      }
      t.chara_present[chara] = 1;
      t.item_chara[current] = chara;
      t.item_present[current] = 1;
    } else if (std::strcmp(key, "COLOR_SET") == 0) {
      // Opens one colour for all characters, so the slot gets no character or value of its own.
      if (c1 == nullptr) continue;
      const int32_t colour = std::atoi(c1);
      if (InRange(colour, kDlcColors)) {
        for (int32_t c = 0; c < kDlcCharas; ++c) t.color_present[c][colour] = 1;
      }
      t.item_present[current] = 1;
    } else if (std::strcmp(key, "DLC_NO_UNLOCK") == 0) {
      t.item_present[current] = 1;
    } else if (std::strcmp(key, "DLC_CHANGE_NO") == 0) {
      if (c1 == nullptr) continue;
      const int32_t to = std::atoi(c1);
      if (!InRange(to, kDlcSlots)) {
        ReportRow(path, row, "moves to a slot outside 0..13");
        continue;
      }
      // Holds for the rows that follow, until another change or DLC_RESET_NO. The next file starts
      // from its own slot again.
      current = to;
    } else if (std::strcmp(key, "DLC_RESET_NO") == 0) {
      current = slot;
    }
  }
}

// Starts from a clean reset, so running it again does not pile up old content. Files are read for
// slots 0 to 5 and 13, the last being "./DLC/DLC_0014.csv". They are applied in slot order, so a
// later item's character replaces an earlier one's for the same round call.
void DLCSystem_Build() {
  DLCSystem_ResetTables();
  for (int32_t slot = 0; slot < kDlcSlots; ++slot) {
    if (kItemIds[slot] == nullptr) continue;
    char path[64];
    std::snprintf(path, sizeof path, "./DLC/DLC_%s.csv", kItemIds[slot]);
    DLCSystem_ApplyItemTable(path, slot);
  }
}

// Takes the first cell of the first four rows. The old text is dropped before the file is read, so
// a failed load leaves no text.
bool CDLCSystem::LoadText(const char* path) {
  FreeText();
  std::string text;
  if (path == nullptr || !core::ReadGameFileText(path, &text)) {
    std::fprintf(stderr, "%s: cannot be read; the content dialog shows no text\n", path != nullptr ? path : "");
    return false;
  }
  core::CCsvTable table(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t row = 0; row < 4; ++row) {
    const char* cell = table.GetCell(0, row);
    if (cell == nullptr) continue;
    texts_[row] = cell;
    present_[row] = true;
  }
  return true;
}

void CDLCSystem::FreeText() {
  for (int32_t i = 0; i < 4; ++i) {
    texts_[i].clear();
    present_[i] = false;
  }
}

const char* CDLCSystem::GetText(int32_t row) const {
  // The presence mark separates a row that was missing, which gives null, from one whose text is
  // empty.
  if (row < 0 || row >= 4 || !present_[row]) return nullptr;
  return texts_[row].c_str();
}

// Falls back to an empty string, so the dialog gets a valid line even when no text was loaded.
const char* CDLCSystem::GetMessage() const {
  const char* text = GetText(0);
  return text != nullptr ? text : "";
}

CDLCSystem& DLCSystem() { return g_system; }

void DLCSystem_BeginLoad(bool with_overlay) {
  BuildControl& b = Control();
  b.dialog.reset();
  b.close_requested = 0;
  b.dialog = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg& d = *b.dialog;
  d.Open(scene::kDlgMessageOnly, 1);
  d.AddMessageLine(g_system.GetMessage(), 0);
  d.selected = 0;
  d.answer = 0;
  d.SetPriority(kDialogPriority);
  // Open at once: the dialog shows while the catalogue builds, it is not
  // a question that opens on its own time.
  d.state = scene::kDlgOpen;
  d.frame_counter = 0;
  d.shown = 1;
  d.cursor.SetKind(0);
  if (with_overlay) {
    scene::CNowLoading& overlay = scene::GetNowLoading();
    overlay.frame_counter = 0;
    overlay.anime_priority = kOverlayPriority;
    overlay.cover_flag = 1;
    overlay.fade_started = 0;
    // An overlay that is not loaded has its fields set but is not restarted.
    if (overlay.loaded != 0) overlay.Restart();
  }
  b.minimum_frames = kDlcMinimumFrames;
  b.frames = 0;
  b.overlay = with_overlay ? 1 : 0;
  // A loader that cannot start leaves the tables as they were; the dialog
  // still runs its frames and closes.
  if (!b.loader.Start()) std::fprintf(stderr, "content catalogue: its loader could not start\n");
}

// Call once a frame: each call counts as one frame and updates the dialog and the overlay. True
// means the load is still in progress; false means the dialog is gone and the thread joined.
bool DLCSystem_PollLoad() {
  BuildControl& b = Control();
  ++b.frames;
  if (b.dialog) b.dialog->Update();
  if (b.overlay != 0) scene::GetNowLoading().Update();
  if (b.loader.IsRunning()) return true;
  // Keeps the dialog up for a minimum number of frames, so a quick build does not make it flash
  // by.
  if (b.frames < b.minimum_frames) return true;
  // The thread is no longer running here, so no build is left to wait for.
  b.loader.Join();
  if (b.close_requested == 0) {
    if (!b.dialog) {
      b.close_requested = 0;
      return false;
    }
    // The flag is set once the dialog accepts the close, so that later frames do not ask again.
    if (b.dialog->Close(false)) b.close_requested = 1;
  }
  // Closing takes time, so the dialog is kept and updated until it reports idle.
  if (b.dialog && !b.dialog->IsIdle()) return true;
  b.dialog.reset();
  b.close_requested = 0;
  return false;
}

void DLCSystem_Draw() {
  BuildControl& b = Control();
  if (b.dialog) b.dialog->Draw();
  if (b.overlay != 0) scene::GetNowLoading().Draw();
}

// Waits for a build still under way, so it can block. The tables and the dialog text are left as
// they are.
void DLCSystem_Release() {
  BuildControl& b = Control();
  b.loader.Join();
  b.dialog.reset();
  b.close_requested = 0;
}

bool DLCSystem_HasDialog() { return Control().dialog != nullptr; }

}  // namespace content
