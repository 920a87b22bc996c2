#include "battle_view/mode_overlays.h"

#include <cstring>
#include <vector>

#include "battle_view/battle_fonts.h"
#include "core/battle_setting.h"
#include "core/system_text.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "training/pause_menu.h"
#include "training/training_mode.h"

using namespace core;

namespace battle_view {

namespace {

constexpr int32_t kLogoX = 384, kLogoY = 180, kLogoW = 512, kLogoH = 256;
constexpr int32_t kLogoPriority = 1014;
constexpr uint8_t kLogoBlend = 2;

constexpr int32_t kGuideY = 600;
constexpr int32_t kGuideLeftX = 32, kGuideRightEdge = 1248;
constexpr int32_t kGuidePriority = 512;
constexpr uint32_t kGuideBoxColour = 0x96000000u;

// The pause menu's window: right of the centre, where the menu opens.
constexpr int32_t kMenuX = 460, kMenuY = 200, kMenuW = 360, kMenuRowH = 34;
constexpr int32_t kMenuPriority = 921;

struct Label {
  const char* key;
  const char* text;
};
// The items' labels, by their keys in the menu's text file.
constexpr Label kLabels[] = {
    {"ID_CONTINUE", "CONTINUE"},
    {"ID_NEXTCHALLENGE", "NEXT CHALLENGE"},
    {"ID_RETRY", "RETRY"},
    {"ID_CHALLENGRESTART", "RESTART CHALLENGE"},
    {"ID_VIEWDEMO", "VIEW DEMO"},
    {"ID_MISSIONASSIST_ON", "ASSIST ON"},
    {"ID_MISSIONASSIST_OFF", "ASSIST OFF"},
    {"ID_VIEWLASTATTEMPT", "VIEW LAST ATTEMPT"},
    {"ID_CHALLENGEHINT", "HINT"},
    {"ID_CHALLENGESELECT", "CHALLENGE SELECT"},
    {"ID_TOTRAINING", "TO TRAINING"},
    {"ID_BATTLESPEED", "BATTLE SPEED"},
    {"ID_INPUTDISP", "INPUT DISPLAY"},
    {"ID_REPLAY_PREVROUND", "PREVIOUS ROUND"},
    {"ID_REPLAY_NEXTROUND", "NEXT ROUND"},
    {"ID_FRAMEINFODISP", "FRAME DATA"},
    {"ID_TOREPLAYASSIST", "TAKE OVER"},
    {"ID_REPLAYASSIST_END", "END TAKE-OVER"},
    {"ID_REPLAYASSIST_RETRY", "RETRY TAKE-OVER"},
    {"ID_REPLAYASSISTPLUS_START", "TAKE OVER (EXTENDED)"},
    {"ID_REPLAYASSISTPLUS_END", "END TAKE-OVER (EXTENDED)"},
    {"ID_REPLAYASSISTPLUS_RETRY", "RETRY TAKE-OVER (EXTENDED)"},
    {"ID_COMMAND_LIST", "COMMAND LIST"},
    {"ID_SOUND_SETTING", "SOUND SETTINGS"},
    {"ID_BUTTON_SETTING", "BUTTON SETTINGS"},
    {"ID_TOTRAININGMODE", "TRAINING MODE"},
    {"ID_KEYBOARD_SETTING", "KEYBOARD SETTINGS"},
    {"ID_CHARACTERSELECT", "CHARACTER SELECT"},
    {"ID_RESTART", "RESTART"},
    {"ID_SINGLE_PLAY_MENU", "SINGLE PLAY MENU"},
    {"ID_EXIT", "EXIT"},
    {"ID_REPMENU", "REPLAY MENU"},
    {"ID_NETEXIT", "LEAVE MATCH"},
};

void OverlayQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 0);
}

}  // namespace

void DrawDemoLogo() {
  const gfx::DxTexHandle logo = training::CBtlTrainingMode_DemoLogo();
  if (logo == nullptr) return;
  const uint8_t old = gfx::SetDrawBlendMode(kLogoBlend);
  gfx::DrawTexQuad(nullptr, logo, kLogoX, kLogoY, kLogoW, kLogoH, 0, 0, kLogoW, kLogoH, 0xFFFFFFFFu, 0,
                   kLogoPriority, 0);
  gfx::SetDrawBlendMode(old);
}

int32_t TrainingGuideTextX(int32_t player_side, int32_t width) {
  return player_side == 1 ? kGuideLeftX : kGuideRightEdge - width;
}

void Training_DrawDisplays() {
  if (training::CBtlTrainingMode_Get().hideDisplays != 0) return;
  if (training::Training_DummyPadNotice() == 0) return;
  const char* text = GetSystemText(training::kDummyPadNoticeText);
  if (text == nullptr) text = "";
  // Measured first (a negative priority draws nothing), then boxed and drawn.
  const int32_t width = scene::DrawGuideText(0, 0, text, 0xFFFFFFFFu, -1);
  const int32_t x = TrainingGuideTextX(g_BtlSetting.GetMainSide(), width);
  OverlayQuad(x - 4, kGuideY - 4, width + 8, 32, kGuideBoxColour, kGuidePriority);
  scene::DrawGuideText(x, kGuideY, text, 0xFFFFFFFFu, kGuidePriority - 1);
}

const char* PauseItemLabel(const char* key) {
  for (const Label& l : kLabels) {
    if (std::strcmp(l.key, key) == 0) return l.text;
  }
  return key;
}

void BtlResult_DrawChoiceWindow() {
  if (!training::BtlPauseMenu_IsOpen()) return;
  const std::vector<training::PauseMenuItem>& items = training::BtlPauseMenu_Items();
  const int32_t alpha = training::BtlPauseMenu_Alpha();
  if (alpha <= 0) return;
  const uint32_t a = static_cast<uint32_t>(alpha > 255 ? 255 : alpha) << 24;
  // The battle behind is dimmed to half the menu's fade.
  OverlayQuad(0, 0, 1280, 720, (a >> 1) & 0xFF000000u, kMenuPriority - 2);
  const int32_t rows = static_cast<int32_t>(items.size());
  const int32_t h = rows * kMenuRowH + 24;
  scene::DrawChoiceWindowFrame(kMenuX, kMenuY, kMenuW, h, kMenuPriority - 1);
  gfx::CBMFont* font = FindBMFontSlot20();
  if (font == nullptr) return;
  // A confirmation asks its question under the items.
  if (const uint32_t ask = training::BtlPauseMenu_ConfirmText(); ask != 0) {
    const char* text = GetSystemText(ask);
    if (text != nullptr) font->DrawText(nullptr, kMenuX + 24, kMenuY + h + 12, text, a | 0xFFFF80u, kMenuPriority + 1);
  }
  const int32_t cursor = training::BtlPauseMenu_Cursor();
  for (int32_t i = 0; i < rows; ++i) {
    const training::PauseMenuItem& item = items[static_cast<size_t>(i)];
    const int32_t y = kMenuY + 12 + i * kMenuRowH;
    if (i == cursor) OverlayQuad(kMenuX + 8, y - 2, kMenuW - 16, kMenuRowH - 4, a | 0x3060A0u, kMenuPriority);
    const uint32_t colour = a | (item.enabled ? 0xFFFFFFu : 0x808080u);
    font->DrawText(nullptr, kMenuX + 24, y + 4, PauseItemLabel(item.key), colour, kMenuPriority + 1);
  }
}

}  // namespace battle_view
