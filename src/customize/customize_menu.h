// Public header of src/customize (namespace customize): the menus of the
// customisation scene and what they share.
//
// Each screen of the scene is a menu derived from CCustomizeMenuBase. The
// scene creates one by its kind, runs its Init on a worker thread, and once
// the menu says it has loaded calls UpdateExtra, Update and Draw every
// frame; Update answers the kind of the next menu (or -1 to stay) and the
// scene swaps menus behind a 12-frame fade. The two flags are the only
// things the game thread reads of a menu while its Init runs.
//
// Shared: the scene's text table ("System/str_jp/CustomizeText.csv", 111
// rows, first cells), the navigation texture the window frames are cut
// from, the points text, the key-guide line, the card preview and the menu
// sounds. A factory handed in (SetCustomizeMenuFactory) is asked first and
// may stand in for any kind: the scene's own tests watch it run a menu.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "cards/player_card.h"
#include "gfx/dx_texture.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace customize {

enum CustomizeMenuKind : int32_t {
  kMenuTop = 0,
  kMenuCardPlate = 1,
  kMenuFrame = 2,
  kMenuPanel = 3,
  kMenuChara = 4,
  kMenuPlateBase = 5,
  kMenuCardInfo = 6,
  kMenuPlayerInfo = 7,
  kMenuTitle = 8,
  kMenuDefaultColorCSel = 9,
  kMenuColor = 10,
  kMenuColorCSel = 11,
  kMenuMenuCharacter = 12,
  kMenuLeave = 13,
};
inline constexpr int32_t kMenuStay = -1;

inline constexpr int32_t kSeMove = 150;
inline constexpr int32_t kSeDecide = 156;
inline constexpr int32_t kSeCancel = 143;

class CCustomizeMenuBase {
 public:
  CCustomizeMenuBase() = default;
  virtual ~CCustomizeMenuBase() = default;
  CCustomizeMenuBase(const CCustomizeMenuBase&) = delete;
  CCustomizeMenuBase& operator=(const CCustomizeMenuBase&) = delete;

  // On the worker: textures, animations, tables, the card; sets the loaded
  // flag as its very last step. 0.
  virtual int32_t Init() = 0;
  // -1 to stay, else the next kind (0..13).
  virtual int32_t Update() = 0;
  // Texts and quads in `colour`; window frames at `priority`. 0.
  virtual int32_t Draw(uint32_t colour, int32_t priority) = 0;
  // The per-frame animation step; alone during the fade-in.
  virtual void UpdateExtra() {}

  bool IsLoaded() const { return loaded_.load(std::memory_order_acquire) != 0; }
  bool IsLeaving() const { return leaving_.load(std::memory_order_acquire) != 0; }
  void SetLeaving() { leaving_.store(1, std::memory_order_release); }

 protected:
  // What Init wrote is seen by the game thread once it sees the flag.
  void SetLoaded() { loaded_.store(1, std::memory_order_release); }

 private:
  std::atomic<uint8_t> loaded_{0};
  std::atomic<uint8_t> leaving_{0};
};

// A menu standing in for a kind; null leaves the kind to this folder.
using CustomizeMenuFactory = std::unique_ptr<CCustomizeMenuBase> (*)(int32_t kind);
void SetCustomizeMenuFactory(CustomizeMenuFactory factory);
// The menu of a kind 0..12; null for any other value, or for a kind nobody
// builds. Kind 11 resets the global palette preview first. The pickers
// sell from and edit `sysdata`, the system data, which outlives them.
std::unique_ptr<CCustomizeMenuBase> CreateCustomizeMenu(int32_t kind, save::sysdata::SysSaveData& sysdata);

// ---- shared texts and pictures ----
inline constexpr int32_t kCustomizeTextRows = 111;
inline constexpr const char* kCustomizeTextPath = "System/str_jp/CustomizeText.csv";
// Row i's first cell; null for a missing, empty or blank row.
const char* CustomizeText(int32_t row);
// Fills the table from the file's text; Clear empties it.
void CustomizeText_Set(const std::string& csv_text);
void CustomizeText_Clear();
gfx::DxTexHandle CustomizeNaviTexture();
void SetCustomizeNaviTexture(gfx::DxTexHandle texture);

// ---- shared drawing ----
// "1,234,567 IP".
std::string FormatPointsText(uint32_t points);
// The points text in bitmap font 0, ending at `right_edge`.
void DrawPointsText(int32_t right_edge, int32_t y, uint32_t points, uint32_t colour, int32_t priority);
// A framed window of five pieces of the navigation texture: the header
// above `top`, the body, the footer below `bottom`.
void DrawCustomizeWindowFrame(gfx::DxTexHandle texture, uint32_t colour, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int32_t priority);
// "%DPAD_V%<row 55> %OK%<row 56> %CANCEL%<row 57>".
std::string CustomizeGuideText();
// The guide line right-aligned at (1280, 688).
void DrawCustomizeGuideLine(const std::string& text, uint32_t colour, int32_t priority, int32_t scroll);
// The text menus' still guide line: 18 / (glyph height of font 0) x 100.
int32_t CustomizeGuideStillScroll();

// ---- input and sound ----
struct MenuInput {
  uint8_t dir = 0;  // with key repeat: 8 up, 2 down, 4 left, 6 right
  bool decide = false;
  bool cancel = false;
};
MenuInput ReadMenuInput();
void PlayMenuSe(int32_t n);

// ---- the card preview ----
// The player card of the menus (cards/player_card.h), kind 1: the
// profile's four part pictures, its name and guild, and the information
// lines the player has chosen, as labels.
using CPlayerBoard = cards::CPlayerBoard;

// Fills a card from the local profile: its part words (part 0..3 wearing
// `id` instead, for a preview), name, title, comment and the guild text when
// the stored plate base is 2; the textures are prepared. Its lines and
// title words are the ones chosen in `sysdata`, the system data.
void CustomizeCard_SetContent(CPlayerBoard* card, const save::sysdata::SysSaveData& sysdata, int32_t part = -1,
                              int32_t id = 0);

}  // namespace customize
