#include "app/text_services.h"

#include "scene/credit_service.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/font_ex_image.h"
#include "gfx/font_texture.h"
#include "gfx/gfx_frame.h"
#include "gfx/language_font.h"
#include "gfx/sys_font.h"
#include "scene/scene_procedures.h"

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
}

void ReloadLanguageTexts(int32_t language) {
  gfx::LoadSystemMessages();
  gfx::ReplaceSystemWord_Release();
  if (gfx::GetKeyGuideReplaceWords().Load("System/str_jp/key_guide_replace_word.csv"))
    gfx::GetGlobalReplaceWords().Load("System/str_jp/global_replace_word.csv");
  gfx::SetReplaceWordList(&gfx::GetGlobalReplaceWords());
  gfx::SetFontLanguage(language);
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
}

void InstallCreditServices() {
  SceneProcedures& p = g_SceneProcedures;
  p.ResetAppCreditState = [] { ResetAppCreditState(); };
  p.AppCredit_SetStatusWord = [](int32_t value) { GetAppCredit().SetEntryKind(value); };
}

void DrawCreditStatus() {
  CAppCredit& credit = GetAppCredit();
  credit.status_list = gfx::GetDefaultDrawList();
  gfx::g_credit_status_list = credit.status_list;
  credit.DrawAll();
}
