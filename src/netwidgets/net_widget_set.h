// What the network menus' widgets keep from screen to screen (namespace
// netwidgets), in one object the network menu owns and hands to its screens
// at construction: the text engine over the game's fonts, the row tables
// and text cells, and the music list and choice. Members are built in this
// order and torn down in reverse, so a screen's first frame finds every
// part empty; nothing here is a process-wide object.
#pragma once

#include <cstdint>

#include "netwidgets/menu_bgm.h"
#include "netwidgets/net_csv.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "netwidgets/net_text_gfx.h"

namespace scene {
class CNowLoading;
}

namespace netwidgets {

struct NetworkWidgetSet {
  explicit NetworkWidgetSet(MenuMusic& music) : text(fonts), bgmSelection(bgmList, music) {}
  NetworkWidgetSet(const NetworkWidgetSet&) = delete;
  NetworkWidgetSet& operator=(const NetworkWidgetSet&) = delete;

  GfxNetTextFonts fonts;
  NetworkText text;
  NetworkCsvTables csvTables;
  NetworkMenuTextCells textCells;
  MenuBgmList bgmList;
  MenuBgmSelection bgmSelection;  // its destructor waits for a music switch
};

// Restarts the shared now-loading overlay at a priority for a network
// screen that waits: the overlay's animation starts over at that priority
// and fades in again from nothing.
void RestartNowLoadingOverlay(scene::CNowLoading& overlay, int32_t priority);

}  // namespace netwidgets
