/*
 * Turns a side's request bits into one open setting screen and runs it until it finishes.
 * ReadRequest adds the bits to a side's input, and Step reads them from both inputs, so
 * ReadRequest must come first for a request to count. While window_ is set, Step only updates that
 * screen.
 */
#include "select/select_setting_window.h"

#include <memory>

#include "audio/se_manager.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "save/sysdata_settings.h"
#include "screens/setting_screens.h"

namespace selection {

namespace {

constexpr int32_t kSeWindow = 151;
constexpr int32_t kMenuKeyConfigEntry = 7;

}  // namespace

void SelectSettingWindow::ReadRequest(int32_t side, CharaSelectInput* in) const {
  input::CPadSnapshot snap;
  if (snap.ReadPlayerPad(side, 0) && snap.IsBackPushed()) in->buttons |= kSelKeyConfig;
  uint8_t keys[16];
  save::sysdata::GetKeyboardKeyConfig(sysdata_, keys, side);
  const vrk::KeyboardDevice* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard();
  const int32_t key = keys[kMenuKeyConfigEntry];
  // A stored key of 0 counts as unassigned and raises no request.
  if (key != 0 && keyboard != nullptr && keyboard->IsPushed(key)) {
    in->buttons |= kSelKeyConfig;
    // This second bit makes Step pick the keyboard screen, even when the pad asked too.
    in->extra |= kSelKeyConfig;
  }
}

SelectSettingWindow::SelectSettingWindow(save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {}

SelectSettingWindow::~SelectSettingWindow() { Close(); }

bool SelectSettingWindow::Step(const CharaSelectInput inputs[2]) {
  if (window_ != nullptr) {
    window_->Update();
    if (window_->IsFinished()) Close();
    return false;
  }
  // Side 0 wins when both ask, since opening a window returns at once.
  for (int32_t side = 0; side < 2; ++side) {
    const CharaSelectInput& in = inputs[side];
    if ((in.buttons & kSelKeyConfig) == 0) continue;
    if ((in.extra & kSelKeyConfig) != 0) {
      auto keys = std::make_unique<screens::CKeyboardSetCS>(sysdata_);
      keys->InitPageOptions();
      window_ = std::move(keys);
    } else {
      auto pads = std::make_unique<screens::CPadSetCS>(sysdata_);
      pads->SetPlayerConfig(0, input::GetPlayerPad(side));
      pads->SetPlayerConfig(1, -1);
      window_ = std::move(pads);
    }
    window_->StartLoad();
    audio::SoundEffectManager().PlayNormal(kSeWindow);
    return true;
  }
  return false;
}

void SelectSettingWindow::Draw() {
  if (window_ != nullptr) window_->Draw();
}

void SelectSettingWindow::Close() {
  // Release needs the live object, so it precedes the reset; repeated calls do nothing.
  if (window_ != nullptr) window_->Release();
  window_.reset();
}

}  // namespace selection
