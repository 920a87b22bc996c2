/*
 * Gives the dispatcher a provider whose calls all do nothing.
 */
#include "screens/system_screens_stand_in.h"

namespace screens {

void SystemScreensStandIn::ResetBlackoutScreen(int32_t /*kind*/) {}
void SystemScreensStandIn::SysVoicePlayer_Update() {}
void SystemScreensStandIn::InitNameEntrySlots() {}
void SystemScreensStandIn::AsyncSoundLoader_Stop() {}

SystemScreensStandIn& SystemScreensProvider() {
  // Built on the first call, then shared by every caller.
  static SystemScreensStandIn screens;
  return screens;
}

}  // namespace screens
