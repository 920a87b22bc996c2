#include "training/training_mode.h"

#include "core/battle_setting.h"
#include "hud/battle_cockpit.h"
#include "input/pad_input.h"
#include "training/training.h"
#include "training/training_control.h"

using namespace core;

namespace training {

namespace {

CBtlTrainingMode g_training_mode;
gfx::DxTexHandle g_demo_logo = nullptr;
int32_t g_dummy_pad_notice = 0;
// The dummy status that leaves the dummy to another pad, and skill training.
constexpr int32_t kDisplaysDummyOnOtherPad = 4;
constexpr int32_t kDisplaysSkillTraining = 5;

void ReleaseDemoLogo() {
  if (g_demo_logo != nullptr) gfx::DeleteDxTexture(g_demo_logo);
  g_demo_logo = nullptr;
}

}  // namespace

CBtlInputDisp::CBtlInputDisp(CBtlTrainingMode* owner) : owner(owner) { side[1].rightSide = 1; }

void CBtlInputDisp::Clear() {
  active = 0;
  for (InputDispSide& s : side) {
    s.mode = 0;
    s.head = 0;
    for (InputDispSide::Entry& e : s.entries) e = InputDispSide::Entry{};
  }
}

void CBtlTrainingMode::Reset() {
  if (created != 0) {
    if (damageInfo != nullptr) damageInfo->Stop();
    if (inputDisp != nullptr) inputDisp->Clear();
  }
  damageInfo.reset();
  inputDisp.reset();
  frameInfo.reset();
  hideDisplays = 0;
  created = 0;
}

void CBtlTrainingMode::Create() {
  Reset();
  damageInfo = std::make_unique<CBtlTmDamageInfo>();
  damageInfo->Start();
  inputDisp = std::make_unique<CBtlInputDisp>(this);
  frameInfo = std::make_unique<CBtlTmFrameInfo>(this);
  created = 1;
}

CBtlTrainingMode& CBtlTrainingMode_Get() { return g_training_mode; }

void CBtlTrainingMode_CreateForBattle() {
  ReleaseDemoLogo();
  g_training_mode.Reset();
  if (g_BtlSetting.IsDemo()) g_demo_logo = gfx::LoadTextureFromFile("./grpdat/System/demo_logo00");
  g_training_mode.Create();
}

void CBtlTrainingMode_Destroy() {
  ReleaseDemoLogo();
  hud::Cockpit_Destroy();
  g_training_mode.Reset();
}

gfx::DxTexHandle CBtlTrainingMode_DemoLogo() { return g_demo_logo; }

void Training_UpdateDisplays(int32_t) {
  g_training_mode.hideDisplays = Training_IsMenuBusy() ? 1 : 0;
  Training_UpdateDummyPad();
}

void Training_UpdateDummyPad() {
  g_dummy_pad_notice = 0;
  if (g_BtlSetting.GetGameMode() == kDisplaysSkillTraining) return;
  if (TrainingSetting().block.dummyStatus != kDisplaysDummyOnOtherPad) return;
  const int32_t dummy = 1 - g_BtlSetting.GetMainSide();
  if (input::GetPlayerPad(dummy) >= 0) return;
  g_dummy_pad_notice = 1;
  for (int32_t pad = 0; pad < input::kPadCount; ++pad) {
    if (input::GetPlayerPad(0) == pad || input::GetPlayerPad(1) == pad) continue;
    input::CPadSnapshot snap;
    if (!snap.ReadPadPlain(pad)) continue;
    bool pushed = false;
    for (uint8_t b : snap.buttons) pushed = pushed || (b & input::kPadPushed) != 0;
    if (!pushed) continue;
    input::SetPlayerPad(dummy, pad);
    g_dummy_pad_notice = 0;
    return;
  }
}

int32_t Training_DummyPadNotice() { return g_dummy_pad_notice; }

}  // namespace training
