// The player card as the network menus' card table and card loader use it
// (namespace cards): the widget kit sits beneath the cards and reaches
// them through its card interface; the network menu hands in this maker.
#pragma once

#include "netwidgets/net_board_loader.h"

namespace cards {

netwidgets::NetBoardCardMaker NetBoardCardMaker();

}  // namespace cards
