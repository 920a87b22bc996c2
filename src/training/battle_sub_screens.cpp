/*
 * Hosts one setting screen at a time over a battle. Open builds the sound page, or a pad or
 * keyboard screen that starts loading, and records its kind; while that kind is set, a second Open
 * does nothing. Step then runs each frame, and once the screen is done it closes it and returns
 * false. At most one of the two pointers is set, and Step and Draw go by which one it is.
 */
#include "training/battle_sub_screens.h"

#include "audio/battle_sound_volume.h"
#include "options/option_pages.h"
#include "save/sys_save_data.h"
#include "scene/sys_window.h"
#include "screens/setting_screens.h"

namespace training {

BattleSubScreens::BattleSubScreens(save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {}
BattleSubScreens::~BattleSubScreens() { Close(); }

void BattleSubScreens::Open(Kind kind, int32_t priority) {
  if (kind_ != kNone) return;
  switch (kind) {
    case kSound: {
      auto page = std::make_unique<options::COptionSound>(sysdata_, 1);
      page->SetTextures(scene::GetSysSheet(scene::kSysSheetWindowA), scene::GetGuideIconTexture(),
                        scene::GetSysSheet(scene::kSysSheetTitle0));
      page->BuildItems();
      page->ResetZoomKind(4, 1);
      page->SetDrawPriority(priority);
      sound_page_ = std::move(page);
      break;
    }
    case kPad:
    case kKeyboard: {
      std::unique_ptr<screens::SettingScreenBase> screen;
      if (kind == kPad) {
        screen = std::make_unique<screens::CPadSetCS>(sysdata_);
      } else {
        auto keys = std::make_unique<screens::CKeyboardSetCS>(sysdata_);
        keys->InitPageOptions();
        screen = std::move(keys);
      }
      screen->StartLoad();
      setting_screen_ = std::move(screen);
      break;
    }
    // Returns before `kind_` is set, so an unknown kind leaves the host free for the next Open.
    default:
      return;
  }
  kind_ = kind;
}

bool BattleSubScreens::Step() {
  if (sound_page_) {
    // The battle's volumes follow the page at once, so a change is heard.
    audio::ApplyBattleSoundVolume();
    options::COptionCSComponent& page = *sound_page_;
    // A close answer only resets the zoom; the page is stepped on until IsClosed, and its settings
    // are stored then.
    if (page.Update() == options::kPageClose) page.ResetZoom();
    if (!page.IsClosed()) return true;
    page.StoreSettings();
    // The page's last Update ran after this frame's first apply, so the volumes are applied again.
    audio::ApplyBattleSoundVolume();
    Close();
    return false;
  }
  if (setting_screen_) {
    setting_screen_->Update();
    if (!setting_screen_->IsFinished()) return true;
    Close();
    return false;
  }
  return false;
}

void BattleSubScreens::Draw() {
  if (sound_page_) sound_page_->Draw();
  if (setting_screen_ && (setting_screen_->state() == screens::SettingScreenBase::kRunning ||
                          setting_screen_->state() == screens::SettingScreenBase::kClosing)) {
    setting_screen_->Draw();
  }
}

// The sound page is ready as soon as it is open; a setting screen is ready only while running, not
// while loading or closing.
bool BattleSubScreens::Ready() const {
  if (sound_page_) return true;
  return setting_screen_ && setting_screen_->state() == screens::SettingScreenBase::kRunning;
}

// With no screen open this changes nothing, so the destructor can call it after Step has closed
// the screen.
void BattleSubScreens::Close() {
  if (setting_screen_) setting_screen_->Release();
  setting_screen_.reset();
  sound_page_.reset();
  kind_ = kNone;
}

}  // namespace training
