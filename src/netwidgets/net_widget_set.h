// What the network menus' widgets keep from screen to screen (namespace
// netwidgets), in one object the network menu owns and hands to its screens
// at construction: the text engine over the game's fonts, the row tables
// and text cells, the music list and choice, the resource set that loads
// them with the menu's pictures and pattern files, and the drawers of the
// sheet pieces and value texts over them. Members are built
// in this order and torn down in reverse (the resource set, which joins its
// loader, first), so a screen's first frame finds every part empty;
// nothing here is a process-wide object.
#pragma once

#include <cstdint>

#include "netwidgets/menu_bgm.h"
#include "netwidgets/net_csv.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "netwidgets/net_text_gfx.h"
#include "netwidgets/net_value_text.h"

namespace scene {
class CNowLoading;
}

namespace netwidgets {

struct NetworkWidgetSet {
  // The network menu hands in what its screens do for the resource steps
  // they own and where pictures come from.
  NetworkWidgetSet(MenuMusic& music, NetMenuResourceHost& host, NetPictureSource& pictures)
      : text(fonts),
        bgmSelection(bgmList, music),
        resources(host, pictures, textCells, csvTables, text, bgmList, music, bgmSelection) {}
  // With the plain screen steps and the game's pictures.
  explicit NetworkWidgetSet(MenuMusic& music) : NetworkWidgetSet(music, plainHost_, gamePictures_) {}
  NetworkWidgetSet(const NetworkWidgetSet&) = delete;
  NetworkWidgetSet& operator=(const NetworkWidgetSet&) = delete;

  GfxNetTextFonts fonts;
  NetworkText text;
  NetworkCsvTables csvTables;
  NetworkMenuTextCells textCells;
  MenuBgmList bgmList;
  MenuBgmSelection bgmSelection;  // its destructor waits for a music switch

 private:
  PlainNetMenuResourceHost plainHost_;
  GfxPictureSource gamePictures_;

 public:
  CNetworkMenuResourceData resources;
  // The pieces of the resource set's sheets, and the value texts with the
  // labels its CSV step assigned. Player names need the screens' persona
  // names: a screen builds its NetNameDrawer over `text` and `sheets`.
  GfxQuadSink quads;
  NetSheetPainter sheets{resources.Slots(), quads};
  NetValueText values{text, resources};
};

// Restarts the shared now-loading overlay at a priority for a network
// screen that waits: the overlay's animation starts over at that priority
// and fades in again from nothing.
void RestartNowLoadingOverlay(scene::CNowLoading& overlay, int32_t priority);

}  // namespace netwidgets
