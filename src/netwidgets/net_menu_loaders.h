// What the network menu loads off its game thread besides its resource set
// (namespace netwidgets): the card table with its card loader, the
// character illustrations with their loader, the chat sound loader, and
// the render texture the room screens draw their avatars into.
//
// The menu owns one; before it unloads (any leave but a match) it waits,
// one step a frame, until none of these threads runs: the card loader
// closed, the illustration switcher stopped, the chat sound loader idle.
// Members are built in this order and torn down in reverse: each loader
// thread is joined before what it writes goes.
#pragma once

#include <cstdint>

#include "netwidgets/net_board_loader.h"
#include "netwidgets/net_chat_sounds.h"
#include "netwidgets/net_illust.h"
#include "netwidgets/net_own_cards.h"
#include "netwidgets/net_render_texture.h"

namespace netwidgets {

struct NetMenuLoaders {
  // `cards` makes the menu's player cards; the chat sounds are loaded
  // from `chat_sets` (the resource set's) through `sounds`.
  NetMenuLoaders(const NetBoardCardMaker& cards, const ChatSoundSets& chat_sets, ChatSoundFactory& sounds)
      : boards(cards), chatLoader(chat_sets, sounds) {}
  NetMenuLoaders(const NetMenuLoaders&) = delete;
  NetMenuLoaders& operator=(const NetMenuLoaders&) = delete;

  // The menu starts: the card table opened with its preloaded cards
  // listed, the own card cleared, the illustration switcher started.
  void Open();
  // The leave's waits, each stepped once a frame until it says true.
  // The card table is stepped with its finish request set; true once it
  // has closed (the worker ended, every card released).
  bool StepCardLoaderClosed();
  // The switcher asked to stop (once) and stepped; true once it has.
  bool StepIllustrationsStopped();
  bool ChatLoaderIdle() const { return !IsResourceThreadBusy(&chatLoader); }

  NetRenderTexture renderTexture;
  NetworkBoardTable boards;
  // The player's own card under the menus (cards 0 to 7 of the table).
  CPlayerBoardFollower ownCard{boards};
  NetIllustrations illustrations;
  CNetworkSeLoadThread chatLoader;
};

}  // namespace netwidgets
