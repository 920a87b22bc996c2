/*
 * Starts the menu's card and illustration loading, then winds each down through step functions the
 * caller repeats until they return true.
 */
#include "netwidgets/net_menu_loaders.h"

namespace netwidgets {

void NetMenuLoaders::Open() {
  boards.ResetPlayerBoardRequests();
  boards.QueuePlayerBoardPreloads();
  ownCard.Clear();
  illustrations.switcher.Start();
}

bool NetMenuLoaders::StepCardLoaderClosed() {
  // A table never opened has no worker to wait for.
  if (boards.GetStatus() == NetworkBoardTable::kNotOpened) return !boards.IsBoardLoaderThreadBusy();
  boards.FinishPlayerBoardRequests();
  boards.SubmitPlayerBoardRequests();
  return boards.IsBoardTableClosed();
}

bool NetMenuLoaders::StepIllustrationsStopped() {
  CIllustSwitcher& switcher = illustrations.switcher;
  // The request is made once, but Update must run on every step for the stop to complete.
  if (!switcher.StopRequested()) switcher.RequestStop();
  return !switcher.Update();
}

}  // namespace netwidgets
