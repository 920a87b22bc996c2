#include "app/text_services.h"

#include "app/process_state.h"

#include <utility>

#include "content/dlc_system.h"
#include "core/csv_table.h"
#include "customize/customize_items.h"
#include "customize/menu_character_menu.h"
#include "customize/title_words.h"
#include "gallery/gallery_lists.h"
#include "menus/boot_sequence.h"
#include "menus/command_list.h"
#include "menus/language_reload_scene.h"
#include "options/option_texts.h"
#include "save/replay_store_flow.h"
#include "save/sysdata_save_flow.h"

#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/font_ex_image.h"
#include "gfx/font_texture.h"
#include "gfx/gfx_frame.h"
#include "gfx/language_font.h"
#include "gfx/sys_font.h"
#include "talk/message_config.h"
#include "talk/talk_ending.h"
#include "battle/battle_setup.h"
#include "options/name_entry.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "scene/point_gain_notice.h"
#include "training/pause_menu.h"
#include "battle/battle_state.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_list.h"
#include "training/training_menu.h"

using namespace scene;

namespace app {

void StartUpLoadFontsAndTexts(int32_t storefront_language) {
  gfx::DeviceContextScope scope;
  gfx::CreateTextDrawList();
  gfx::LoadSystemMessages();
  gfx::LoadFontExImages();
  gfx::LoadReplaceWordLists();
  gfx::SetReplaceWordList(&gfx::GetGlobalReplaceWords());
  gfx::GetSysGrpFont().Load();
  gfx::SysFontTexture_Load();
  gfx::ReloadLanguageFonts(storefront_language);
  talk::LoadTalkFontDrawInfo(storefront_language);
  // The pause menu's texts stay read for the run: a pause builds its items
  // from them at once.
  training::PauseMenu_LoadText();
}

void ReloadLanguageTexts(int32_t language) {
  gfx::LoadSystemMessages();
  gfx::ReplaceSystemWord_Release();
  if (gfx::GetKeyGuideReplaceWords().Load("System/str_jp/key_guide_replace_word.csv"))
    gfx::GetGlobalReplaceWords().Load("System/str_jp/global_replace_word.csv");
  gfx::SetReplaceWordList(&gfx::GetGlobalReplaceWords());
  gfx::SetFontLanguage(language);
  // The talk's layout follows the language: both configurations again, the
  // arcade's current, and the font placement of the new language.
  talk::UnloadAllMessageConfigs();
  talk::LoadStartUpMessageConfigs();
  talk::LoadTalkFontDrawInfo(language);
  talk::LoadEndingCgInfo();
  training::PauseMenu_FreeText();
  training::PauseMenu_LoadText();
}

void InstallLanguageReload(save::SysDataSaveFlow& save_flow, save::ReplayStoreFlow& replay_store) {
  menus::LanguageReloadSteps steps;
  // The new language's folder comes first on the search path before any
  // table is read again.
  steps.enter = [](int32_t language) { gfx::SetLanguageSearchPath(language); };
  steps.run = [&save_flow, &replay_store](int32_t language) {
    ReloadLanguageTexts(language);
    const bool options = options::ReloadOptionTexts();
    const bool dialog = LoadIpPlusDialogText();
    const bool save_texts = save_flow.SaveLoadText_Load();
    const bool replay_texts = replay_store.SaveLoadReplayText_Load();
    customize::CustomizeItems_LoadAll();
    // The title picker's words are the language's too (a title already
    // composed keeps its text: the card stores the words, not their rows).
    customize::CustomizeTitleList_Load();
    customize::CustomizePlayerInfoText_Load();
    customize::AnnounceCharaList_Load();
    gallery::GalleryLists_Load();
    // The content dialog's words, the UTF-8 table, the logos (a language
    // may have its own) and the move lists' files; the lists themselves
    // are parsed when the run is over.
    content::DLCSystem().LoadText();
    core::GetUtf8TextData().table.LoadUtf8Table();
    // The fighters' and stages' shown names; the training menu's words
    // (read again by the menu when it next opens, should this fail).
    battle::BtlCharaTbl_LoadNames();
    battle::BgList_LoadNames();
    training::TrainingMenu_FreeText();
    training::TrainingMenu_LoadText();
    menus::BootLogoList_Load();
    menus::ReleaseCommandLists();
    menus::ReadCommandListFiles();
    return options && dialog && save_texts && replay_texts;
  };
  steps.finish = [] {
    menus::LoadCommandLists();
    gfx::SetReplaceWordList(&gfx::GetGlobalReplaceWords());
  };
  static menus::CLanguageReloadScene reload(std::move(steps));
  scene::RegisterScene(scene::scene_no::kLanguageReload, &reload);
}

void ReleaseFontsAndTexts() {
  gfx::DeviceContextScope scope(false);
  gfx::SetReplaceWordList(nullptr);
  gfx::UnloadAllFonts();
  gfx::SysFontTexture_Release();
  gfx::GetSysGrpFont().Release();
  gfx::UninstallFontExImageSet();
  gfx::GetFontExImageSetInstance().Release();
  gfx::ReplaceSystemWord_Release();
  gfx::ReleaseSystemMessages();
  gfx::ReleaseTextDrawList();
  training::PauseMenu_FreeText();
}

void InstallCreditServices() {
  CreditServiceHooks& hooks = GetCreditServiceHooks();
  // The profiles sit above the credit service: a side that leaves, or whose
  // long countdown starts, has its profile saved through them.
  hooks.UsesPlayerResults = [] { return save::UsesPlayerResults(); };
  hooks.SavePlayerResult = [](int side) { save::SavePlayerResult(side); };
  hooks.NameEntry_UpdatePlayer = [](int side) { options::NameEntry_UpdatePlayer(side); };
  hooks.NameEntry_IsRunning = [](int side) { return options::NameEntry_IsRunning(side); };
  hooks.NameEntry_DrawForPlayer = [](int side, int x, int y, gfx::CDrawList* list) {
    options::NameEntry_DrawForPlayer(side, x, y, list);
  };
  // A side that leaves starts its next visit with fresh battle information.
  hooks.ResetBattleInfo = [](int side) { ShellBattle().BtlPcInfo[side].Reset(1); };
  gfx::SetNoticeLayerDrawer(&DrawCreditStatus);
}

void InstallPointGainTotal() {
  PointGain_SetTotalAccess([] { return &save::sysdata::Get().play_point_bonus_total; });
}

void DrawCreditStatus() {
  CAppCredit& credit = GetAppCredit();
  credit.status_list = gfx::GetNoticeDrawList();
  gfx::g_credit_status_list = credit.status_list;
  credit.DrawAll();
}

}  // namespace app
