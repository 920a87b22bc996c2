#include "menus/title_return.h"

#include "audio/player_se_list.h"
#include "battle/battle_mode.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/cutin_blackout.h"
#include "battle/replay_recorder.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"
#include "match/continue_scene.h"
#include "menus/framework_scenes.h"
#include "menus/win_demo.h"
#include "scene/credit_service.h"

namespace menus {

namespace {

constexpr uint32_t kLabelWhite = 0xFFFFFFFFu;
constexpr uint8_t kLabelFilterPoint = 1;
constexpr uint8_t kLabelFilterLinear = 2;
// Cells of the label sheet: the digits side by side on row 192, the dot
// after them, the badge to the right.
constexpr int32_t kLabelCellRow = 192;
constexpr int32_t kLabelDigitCell = 16;
constexpr int32_t kLabelDotU = 160;
constexpr int32_t kLabelBadgeU = 192;
constexpr int32_t kLabelBadgeCell = 32;
// Pen steps: digits (and anything else) 7, dots 3.
constexpr int32_t kLabelDigitStep = 7;
constexpr int32_t kLabelDotStep = 3;
constexpr int32_t kLabelCreditDisplayMode = 2;

GameVersion g_title_version;
gfx::DxTexHandle g_title_label_sheet = nullptr;

}  // namespace

const GameVersion& CurrentGameVersion() { return g_title_version; }

std::string GameVersionText(const GameVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

std::vector<VersionLabelCell> TitleVersionLabel_Layout(const std::string& text) {
  std::vector<VersionLabelCell> cells;
  int32_t dots = 0;
  for (char c : text) dots += c == '.' ? 1 : 0;
  const int32_t width = kLabelDigitStep * static_cast<int32_t>(text.size()) - 4 * dots;
  if (width == 0) return cells;
  int32_t x = kVersionLabelRight - width;
  const int32_t y = kVersionLabelY;
  cells.push_back({x - 24, y, kLabelBadgeU, kLabelCellRow, kLabelBadgeCell, kLabelBadgeCell});
  cells.push_back({x - 6, y, kLabelDotU, kLabelCellRow, kLabelDigitCell, kLabelDigitCell});
  for (char c : text) {
    if (c == '.') {
      cells.push_back({x, y, kLabelDotU, kLabelCellRow, kLabelDigitCell, kLabelDigitCell});
      x += kLabelDotStep;
    } else {
      if (c >= '0' && c <= '9') cells.push_back({x, y, kLabelDigitCell * (c - '0'), kLabelCellRow, kLabelDigitCell, kLabelDigitCell});
      x += kLabelDigitStep;
    }
  }
  return cells;
}

void TitleVersionLabel_Load() {
  if (g_title_label_sheet == nullptr) g_title_label_sheet = gfx::LoadTextureFromFile(kVersionLabelSheet);
}

void TitleVersionLabel_Release() {
  if (g_title_label_sheet != nullptr) gfx::DeleteDxTexture(g_title_label_sheet);
  g_title_label_sheet = nullptr;
}

void TitleVersionLabel_Draw() {
  // A missing sheet leaves the corner empty; the title goes on.
  if (g_title_label_sheet == nullptr) return;
  gfx::SetDrawFilter(kLabelFilterLinear);
  for (const VersionLabelCell& c : TitleVersionLabel_Layout(GameVersionText(CurrentGameVersion())))
    gfx::DrawTexQuad(nullptr, g_title_label_sheet, c.x, c.y, c.w, c.h, c.u, c.v, c.w, c.h, kLabelWhite, 0, kVersionLabelPriority,
                     1);
  gfx::SetDrawFilter(kLabelFilterPoint);
}

void TitleReturn_ResetSettings() {
  core::g_BtlSceneWords.pause_request = 0;
  core::g_BtlSceneWords.pause_counter = 0;
  battle::Btl_UpdatePauseState();
  // Name entry has no letter grid yet, so no side is ever left waiting in
  // it: there is nothing to move on here.
  scene::CAppCredit& credit = scene::GetAppCredit();
  credit.players[0].state = 0;
  credit.players[1].state = 0;
  credit.SetDisplayMode(kLabelCreditDisplayMode);
  credit.SetEntryKind(0);
  RestoreMusicVolume();
  credit.players[0].state = 0;
  credit.players[1].state = 0;
}

void TitleReturn_TearDown(TitleReturnHost& host, bool keep_music) {
  battle::ResetBattleForNewMatch();
  match::StopContinueVoice();
  host.CloseSaveStores();
  // The pictures go before what draws them: the fighters and their
  // portraits, the cut-ins, the stage; the screens after the battle last.
  host.ReleaseFighters();
  battle::BtlCutIn_ReleaseResources();
  host.ReleaseStage();
  audio::ReleaseCharaSoundBanks();
  WinDemoScene_Finalize(!keep_music);
  host.ReleaseTalk();
  host.ReleaseCharaSelect();
  host.StopVoiceLoader();
  battle::CReplayRecorder::Reset();
  battle::BtlSetup_MakeStartParam();
  battle::Btl_UpdatePauseState();
}

}  // namespace menus
