/*
 * Passes the dispatcher's calls on to the black interval's free functions.
 */
#include "screens/system_screens.h"

#include "screens/black_interval.h"

namespace screens {

// Without the screens:: qualifier this member would call itself forever.
void SystemScreens::ResetBlackoutScreen(int32_t kind) { screens::ResetBlackoutScreen(kind); }
void SystemScreens::SysVoicePlayer_Update() { SysVoicePlayer_Step(); }
void SystemScreens::InitNameEntrySlots() {}
void SystemScreens::AsyncSoundLoader_Stop() { SysVoicePlayer_StopLoader(); }

}  // namespace screens
