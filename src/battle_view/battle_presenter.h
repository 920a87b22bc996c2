// Public header of src/battle_view (namespace battle_view).
// The battle view's side of the battle step: what BtlProc_StepFrame asks the
// presentation to draw, queued into the draw lists. The shell hands it to the
// battle in its host set at start-up (battle/battle_hosts.h).
//
// So far it draws the screen flash, the black screen of the online pacing,
// the stage (stage_view.h) and the battle objects (chara_draw_battle.h), and
// drops a repeated step's queued drawing, and keeps the head-up display: the
// cockpit (hud/battle_cockpit.h) fed and advanced every stepped frame, drawn
// over the battle with the combo counters, hit-display lines and GRV gauge
// (hud/battle_hud.h); the mode panels draw nothing until their drawing lands.
#pragma once

#include "battle/battle_proc.h"
#include "battle/view.h"
#include "battle_view/chara_draw_battle.h"
#include "battle_view/player_plate.h"
#include "battle_view/score_bonus_rows.h"
#include "gfx/stage_sprite.h"

namespace replay {
class ReplayHud;
}
namespace tutorial {
class MessageTextOps;
}

namespace battle_view {

// Built by the shell with the player card's drawing, which the plates over
// the cockpit and the result cards of an online match show; the talk,
// whose words light the fighters and lay their shadows while it runs over
// the battle; and what the lessons' texts over the battle are drawn with.
class BattleViewPresenter : public battle::BtlPresenter {
 public:
  // A played-back replay's HUD is `replay_hud`, which the pause menu's
  // host shares.
  BattleViewPresenter(PlateCardDrawer& cards, const gfx::TalkWordsSource& talk, tutorial::MessageTextOps& lesson_text,
                      replay::ReplayHud& replay_hud)
      : cards_(cards), talk_(talk), lesson_text_(lesson_text), replay_hud_(replay_hud) {}
  void DiscardFrameDrawing() override;
  void DrawScreenFlash(int32_t alpha, uint32_t color) override;
  // The announcers' calls (announce.h) follow the battle and draw.
  void DrawRoundInfo(const battle::BattleView& view) override;
  void DrawBlackScreen() override;
  void SetupStageMatrices(const battle::BattleView& view) override;
  void DrawStage(const battle::BattleView& view, bool grayscale) override;
  void DrawObject(const battle::BattleView& view, battle::CHARA_DATA* object, bool update, bool draw) override;
  void UpdateCockpit(const battle::BattleView& view) override;
  void ShowCockpitView(int32_t view) override;
  void SetCockpitOnTop(bool on) override;
  void HideCockpit() override;
  void StartCockpit(const battle::BattleView& view) override;
  // The display keeps its image (hud/battle_cockpit.h, Cockpit_SaveBlock).
  bool KeepsCockpitImage() const override { return true; }
  int32_t SaveCockpitImage(uint8_t* out, size_t room) const override;
  int32_t LoadCockpitImage(const uint8_t* in, size_t available) override;
  int32_t CheckCockpitImage(const uint8_t* in, size_t available) const override;
  void PlayBgm(int32_t number) override;
  void StartBattleMusic(int32_t number) override;
  void LoadStage(int32_t index) override;
  void DrawPanels(const battle::BattleView& view, bool update, bool full) override;
  void UpdateReplayHud(const battle::BattleView& view) override;
  void DrawReplayHud(const battle::BattleView& view) override;
  void DrawTrainingRecorderInfo(const battle::BattleView& view) override;
  void DrawTrainingDisplays(const battle::BattleView& view) override;
  void DrawDemoLogo() override;
  void DrawResultChoiceWindow() override;
  void ReleaseBattleResources() override;
  void PlayNormalSe(int32_t number, int32_t first_param) override;
  void PlaySe(const battle::BtlSoundRequest& request) override;
  void StopSe(int32_t list, int32_t number, int32_t category, int32_t fade_frames) override;
  void StopSoundEffects() override;
  void StopSounds(bool bgm) override;
  void FollowSoundFades(const battle::BtlSoundFades& fades) override;
  void SetSoundRollbackFrames(bool on, int32_t live_frame, int32_t simulated_frame) override;
  void RollbackSoundsLoaded(int32_t frame) override;
  void RollbackSoundsFinished() override;
  void DropOldSoundRequests() override;
  void StartNetWaitOverlay() override;
  void DrawNetWaitOverlay() override;
  void DrawPauseNotice(int32_t player, int32_t count, int32_t total) override;
  void DrawLeaveFade() override;
  void FreePlateTextures(int32_t player) override;

 private:
  PlateCardDrawer& cards_;
  const gfx::TalkWordsSource& talk_;
  tutorial::MessageTextOps& lesson_text_;
  replay::ReplayHud& replay_hud_;
  BattleViewMatrices matrices_ = MakeBattleViewMatrices(battle::CBtlCamera{});
  ScoreBonusSheet score_sheet_;
};

// The head-up display of a drawn frame (draw set), after the hit displays:
// the cockpit with the players' plates, the GRV gauge and every fighter's
// own gauge. The training's waiting text joins it with its drawing.
void BtlProc_DrawCockpit(const battle::BattleView& view, bool draw, PlateCardDrawer& cards);

}  // namespace battle_view
