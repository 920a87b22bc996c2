// Public header of src/app (namespace app).
// Start-up, per-frame and shutdown calls of the text services: the fonts
// (bitmap, grid and fixed), the glyph images, the word-replacement lists,
// the system messages and the credit service's status lines.
#pragma once

#include <cstdint>

namespace save {
class ReplayStoreFlow;
class SysDataSaveFlow;
}

namespace app {

// After the device and the game-file reader for textures exist (the start-up
// thread holds the device): loads everything in the start-up order.
void StartUpLoadFontsAndTexts(int32_t storefront_language);
// The language reload of the options screen.
void ReloadLanguageTexts(int32_t language);
// Scene 41 with the reload's steps: the search path, then the fonts and
// every language table again (the save flows' messages among them).
void InstallLanguageReload(save::SysDataSaveFlow& save_flow, save::ReplayStoreFlow& replay_store);
// Frees what start-up loaded (before the device goes).
void ReleaseFontsAndTexts();
// The credit service's calls up into the profiles, the name entry and the
// battle information, and its status lines as the notice layer's drawer.
void InstallCreditServices();
// The point-gain notice shows and clears the save data's play-point total.
void InstallPointGainTotal();
// The notice layer's drawer: the status lines into the notice list, which
// renders after the scene.
void DrawCreditStatus();

}  // namespace app
