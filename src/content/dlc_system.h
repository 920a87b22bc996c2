// Public header of src/content (namespace content).
// The additional-content catalogue: which extra colours, round-call voice
// sets and characters the data set offers beside its base content. Every
// item is present; each item's table file ("./DLC/DLC_<id>.csv") says what
// it adds. The start-up scene builds the catalogue on a loader thread behind
// a short message dialog that stays at least 90 frames; character select,
// the single-player menus, the move list and the battle then read the
// tables below directly.
//
// Threads: the build writes the tables on its loader thread; nobody reads
// them until DLCSystem_PollLoad reports not busy (the loader is joined by
// then). The dialog and the overlay belong to the game thread.
#pragma once

#include <cstdint>
#include <string>

namespace content {

inline constexpr const char* kDlcTextPath = "System/str_jp/DLC.csv";
inline constexpr int32_t kDlcSlots = 14;
inline constexpr int32_t kDlcCharas = 39;
inline constexpr int32_t kDlcColors = 47;
inline constexpr int32_t kDlcBaseColors = 40;  // 0..39 are base content
inline constexpr int32_t kDlcRoundCalls = 34;
inline constexpr int32_t kDlcRoundCallNumbers = 28;  // n 0..27 in item tables
inline constexpr int32_t kDlcMinimumFrames = 90;

// The catalogue's tables (base state: see DLCSystem_ResetTables).
struct DlcTables {
  uint8_t item_present[kDlcSlots] = {};
  int32_t item_chara[kDlcSlots] = {};
  int32_t item_value[kDlcSlots] = {};
  uint8_t color_present[kDlcCharas][kDlcColors] = {};
  uint8_t chara_present[kDlcCharas] = {};
  uint8_t round_call_present[kDlcRoundCalls] = {};
  int32_t round_call_chara[kDlcRoundCalls] = {};
};
DlcTables& DLCTables();

// Every table to its base state: colours 0..39 present for every
// character, round calls 1, 27 and 28 present (27 in character 100's
// voice, 28 in 101's), items and characters absent.
void DLCSystem_ResetTables();
// The round-call entry an item table's number names: 0..24 -> 2..26,
// 25 -> 30, 26 -> 31, 27 -> 32; -1 for any other number.
int32_t DLCSystem_RoundCallEntry(int32_t number);
// The item id of a slot ("0001".."0006", "0014"), or null.
const char* DLCSystem_ItemId(int32_t slot);
// Reads one item table and applies its rows, filing them under `slot`
// until a row moves them. A file that cannot be read changes nothing (and
// is named on stderr); a row whose numbers fall outside the tables is
// skipped with a message naming the file and the row.
void DLCSystem_ApplyItemTable(const char* path, int32_t slot);
// The whole build: base state, then every item's table in slot order.
void DLCSystem_Build();

// The catalogue's message texts, rows 0..3 of "System/str_jp/DLC.csv"
// (first cell each); row 0 is the dialog's text.
class CDLCSystem {
 public:
  ~CDLCSystem() { FreeText(); }
  // Frees earlier texts and reads the file again; false (no texts) when it
  // cannot be read.
  bool LoadText(const char* path = kDlcTextPath);
  void FreeText();
  // Text 0, or "" when there is none.
  const char* GetMessage() const;
  const char* GetText(int32_t row) const;

 private:
  std::string texts_[4];
  bool present_[4] = {};
};
CDLCSystem& DLCSystem();

// The build behind its dialog (game thread). BeginLoad opens the dialog
// (and, when asked, the now-loading overlay) and starts the loader; PollLoad
// runs one frame and answers true while busy: the loader runs, fewer than
// 90 frames passed, or the dialog is still fading out; Draw draws the
// dialog, then the overlay when it was asked for.
void DLCSystem_BeginLoad(bool with_overlay);
bool DLCSystem_PollLoad();
void DLCSystem_Draw();
// Joins the loader and deletes the dialog (shutdown).
void DLCSystem_Release();
// Whether the catalogue's dialog exists (tests and the start-up's drawing).
bool DLCSystem_HasDialog();

}  // namespace content
