#include "training/training_mode.h"

#include "core/battle_setting.h"
#include "hud/battle_cockpit.h"

using namespace core;

namespace training {

namespace {

CBtlTrainingMode g_training_mode;
gfx::DxTexHandle g_demo_logo = nullptr;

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

}  // namespace training
